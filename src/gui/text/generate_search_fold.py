#!/usr/bin/env python3
"""Turns search_fold.txt into the switch that folds accented letters and
full-width forms of search keys to their base characters."""
import re
import sys


def code_points(ranges):
    result = []
    for part in ranges.split(","):
        part = part.strip()
        m = re.fullmatch(r"U\+([0-9A-F]{4,6})(?:\.\.U\+([0-9A-F]{4,6}))?", part)
        if not m:
            raise ValueError(part)
        first = int(m.group(1), 16)
        last = int(m.group(2), 16) if m.group(2) else first
        result.extend(range(first, last + 1))
    return result


def main(data_path, out_path):
    fold = {}
    with open(data_path, encoding="utf-8") as data:
        for number, line in enumerate(data, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            target, _, sources = line.partition(":")
            points = code_points(sources)
            if ".." in target:
                first, last = target.split("..")
                targets = [chr(c) for c in range(ord(first), ord(last) + 1)]
                if len(targets) != len(points):
                    sys.exit(f"{data_path}:{number}: {len(points)} sources for {len(targets)} targets")
            else:
                targets = [target] * len(points)
            for point, folded in zip(points, targets):
                if point in fold:
                    sys.exit(f"{data_path}:{number}: U+{point:04X} folds twice")
                fold[point] = folded
    by_target = {}
    for point, folded in sorted(fold.items()):
        by_target.setdefault(folded, []).append(point)
    lines = ['#include "gui/text/message_text.h"', "", "// Generated from search_fold.txt; do not edit.", "",
             "char32_t foldedSearchChar(char32_t ch) {", "    switch (ch) {"]
    for folded, points in sorted(by_target.items()):
        for i in range(0, len(points), 6):
            lines.append("    " + " ".join(f"case 0x{p:04X}:" for p in points[i:i + 6]))
        lines.append(f"        return U'{folded}';")
    lines += ["    default:", "        return 0;", "    }", "}", ""]
    with open(out_path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
