#!/usr/bin/env python3
"""Turns counter_badges.txt into the C++ tables of the unread badges."""
import sys

COLUMNS = {"badge": 11, "icon": 7}
EXPECTED = {"badge": [16, 20, 24, 32], "icon": [16, 32, 64]}


def main(data_path, out_path):
    rows = {"badge": [], "icon": []}
    with open(data_path, encoding="utf-8") as data:
        for number, line in enumerate(data, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            kind = words[0]
            if kind not in COLUMNS or len(words) != COLUMNS[kind]:
                sys.exit(f"{data_path}:{number}: expected 'badge' with 10 numbers or 'icon' with 6")
            try:
                rows[kind].append([int(word) for word in words[1:]])
            except ValueError:
                sys.exit(f"{data_path}:{number}: not a number")
    for kind, sizes in EXPECTED.items():
        if [row[0] for row in rows[kind]] != sizes:
            sys.exit(f"{data_path}: {kind} rows for sizes {sizes} expected, in that order")
    lines = ['#include "window/counter_badges.h"', "", "// Generated from counter_badges.txt; do not edit.", ""]
    lines.append(f"const std::array<BadgeMetrics, {len(rows['badge'])}> kBadgeMetrics = {{{{")
    for side, *v in rows["badge"]:
        lines.append(f"    {{{side}, {{{v[0]}, {v[1]}, {v[2]}}}, {{{v[3]}, {v[4]}, {v[5]}}}, {{{v[6]}, {v[7]}, {v[8]}}}}},")
    lines.append("}};")
    lines.append("")
    lines.append(f"const std::array<IconBadgeMetrics, {len(rows['icon'])}> kIconBadgeMetrics = {{{{")
    for size, font, margin1, margin, radius1, radius in rows["icon"]:
        lines.append(f"    {{{size}, {font}, {{{margin1}, {margin}}}, {{{radius1}, {radius}}}}},")
    lines.append("}};")
    lines.append("")
    with open(out_path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
