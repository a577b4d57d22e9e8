#!/usr/bin/env python3
"""Turns link_domains.txt into the C++ tables of the link domain sets.

Each name is kept as the reflected CRC-32 (zlib's crc32) of its UTF-16
little-endian code units, the form the recogniser hashes a found name into.
"""
import sys
import zlib

EXPECTED = {"scheme": 5, "domain": 317}


def main(data_path, out_path):
    names = {"scheme": [], "domain": []}
    with open(data_path, encoding="utf-8") as data:
        for number, line in enumerate(data, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            kind, _, name = line.partition(" ")
            if kind not in names or not name or name != name.lower():
                sys.exit(f"{data_path}:{number}: expected 'scheme|domain <lower-case name>'")
            names[kind].append(name)
    for kind, count in EXPECTED.items():
        if len(names[kind]) != count or len(set(names[kind])) != count:
            sys.exit(f"{data_path}: {len(names[kind])} distinct {kind} names, expected {count}")
    lines = ['#include "gui/text/text_entities.h"', "", "// Generated from link_domains.txt; do not edit.", ""]
    for kind, symbol in (("scheme", "linkSchemeHashes"), ("domain", "linkDomainHashes")):
        hashes = [zlib.crc32(name.encode("utf-16-le")) for name in names[kind]]
        if len(set(hashes)) != len(hashes):
            sys.exit(f"{data_path}: two {kind} names share a hash")
        lines.append(f"const std::array<quint32, {len(hashes)}> {symbol} = {{")
        for i in range(0, len(hashes), 6):
            lines.append("    " + " ".join(f"0x{h:08X}u," for h in hashes[i:i + 6]))
        lines.append("};")
        lines.append("")
    with open(out_path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
