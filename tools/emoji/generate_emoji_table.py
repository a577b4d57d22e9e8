#!/usr/bin/env python3
"""Makes the emoji table of the text layer from src/gui/text/emoji_packs.txt.

Usage: generate_emoji_table.py PACKS UNICODE_EMOJI_DIR OUTPUT_CPP

Checks the packs against Unicode's emoji data (emoji-data.txt,
emoji-sequences.txt, emoji-zwj-sequences.txt of the unicode-data package)
and against the table's fixed layout (counts, order, sequence numbers,
variants, cells), then writes the entries and the switches that find them.
Any mismatch stops the build with a message."""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from emoji_packs import JOINER, KEYCAP, MODIFIERS, SELECTOR, PackError, panel_cells, read_packs  # noqa: E402

M, W, G, B, K = 0x1F468, 0x1F469, 0x1F467, 0x1F466, 0x1F48B
H = (0x2764, SELECTOR)


def joined(*elements):
    codes = []
    for element in elements:
        if codes:
            codes.append(JOINER)
        codes.extend(element if isinstance(element, tuple) else (element,))
    return tuple(codes)


# Sequence k is entry 1018 + k; callers and stored data rely on the numbers.
SEQUENCES = [
    joined(M, W, G), joined(M, W, G, B), joined(M, W, B, B), joined(M, W, G, G),
    joined(W, W, B), joined(W, W, G), joined(W, W, G, B), joined(W, W, B, B), joined(W, W, G, G),
    joined(M, M, B), joined(M, M, G), joined(M, M, G, B), joined(M, M, B, B), joined(M, M, G, G),
    joined(W, H, W), joined(M, H, M), joined(W, H, K, W), joined(M, H, K, M),
    joined(0x1F441, 0x1F5E8),
]
TONED = [
    0x261D, 0x26F9, 0x270A, 0x270B, 0x270C, 0x270D, 0x1F385, 0x1F3C3, 0x1F3C4, 0x1F3C7, 0x1F3CA, 0x1F3CB,
    0x1F442, 0x1F443, 0x1F446, 0x1F447, 0x1F448, 0x1F449, 0x1F44A, 0x1F44B, 0x1F44C, 0x1F44D, 0x1F44E,
    0x1F44F, 0x1F450, 0x1F466, 0x1F467, 0x1F468, 0x1F469, 0x1F46E, 0x1F470, 0x1F471, 0x1F472, 0x1F473,
    0x1F474, 0x1F475, 0x1F476, 0x1F477, 0x1F478, 0x1F47C, 0x1F481, 0x1F482, 0x1F483, 0x1F485, 0x1F486,
    0x1F487, 0x1F4AA, 0x1F590, 0x1F595, 0x1F596, 0x1F645, 0x1F646, 0x1F647, 0x1F64B, 0x1F64C, 0x1F64D,
    0x1F64E, 0x1F64F, 0x1F6A3, 0x1F6B4, 0x1F6B5, 0x1F6B6, 0x1F6C0, 0x1F918,
]
PACK_COUNTS = [204, 147, 67, 57, 115, 178, 516]
PACK_TONED = [55, 0, 0, 9, 0, 0, 0]
PACK_FIRST = [0x1F600, 0x1F436, 0x1F34F, 0x26BD, 0x1F697, 0x231A, 0x2764]
GROUP_COUNTS = [("one-unit", 163), ("keycap", 12), ("pair", 843), ("sequence", 19), ("flag", 247)]
FLAG_COUNT = 247
POSTFIX_COUNT = 101
TOTAL = 1604
COLUMNS = 40
# Emoji of Emoji 1.0 left out of the panel, and country flags of Emoji 2.0
# left out (see the packs file).
LEFT_OUT = {0x23CF}
FLAGS_LEFT_OUT = {"AC", "CP", "DG", "EA", "EU", "IC", "TA", "BV", "HM", "UM"}


def packed(point):
    if point < 0x10000:
        return point
    offset = point - 0x10000
    return ((0xD800 + (offset >> 10)) << 16) | (0xDC00 + (offset & 0x3FF))


def utf16_length(codes):
    return sum(2 if c >= 0x10000 else 1 for c in codes)


def fail(message):
    raise PackError(message)


def read_ranges(path):
    """{property: {code point: emoji version}} of a Unicode emoji data file."""
    table = {}
    with open(path, encoding="utf-8") as source:
        for line in source:
            found = re.match(r"([0-9A-F]+)(?:\.\.([0-9A-F]+))?\s*;\s*(\w+)\s*#\s*E(\d+\.\d+)", line)
            if not found:
                continue
            first = int(found.group(1), 16)
            last = int(found.group(2) or found.group(1), 16)
            for point in range(first, last + 1):
                table.setdefault(found.group(3), {})[point] = float(found.group(4))
    return table


def read_sequences(path):
    """{codes without selectors: (kind, emoji version)} of a sequence file."""
    table = {}
    with open(path, encoding="utf-8") as source:
        for line in source:
            found = re.match(r"([0-9A-F ]+?)\s*;\s*(\w+)\s*;.*#\s*E(\d+\.\d+)", line)
            if found and " " in found.group(1).strip():
                codes = tuple(int(c, 16) for c in found.group(1).split() if int(c, 16) != SELECTOR)
                table[codes] = (found.group(2), float(found.group(3)))
    return table


def region(codes):
    return "".join(chr(c - 0x1F1E6 + ord("A")) for c in codes)


def check_against_unicode(packs, unicode_dir):
    data = read_ranges(os.path.join(unicode_dir, "emoji-data.txt"))
    sequences = read_sequences(os.path.join(unicode_dir, "emoji-sequences.txt"))
    sequences.update(read_sequences(os.path.join(unicode_dir, "emoji-zwj-sequences.txt")))
    emoji, components, bases = data["Emoji"], data["Emoji_Component"], data["Emoji_Modifier_Base"]
    listed = set()
    for pack in packs:
        for entry in pack:
            where = "line %d (%s)" % (entry.line, entry.name)
            key = tuple(c for c in entry.codes if c != SELECTOR)
            if key in listed:
                fail("%s: listed twice" % where)
            listed.add(key)
            if len(key) == 1:
                point = key[0]
                if emoji.get(point, 99) > 1.0 or point in components or point in LEFT_OUT:
                    fail("%s: not a single emoji of Emoji 1.0" % where)
                if entry.tones and point not in bases:
                    fail("%s: Unicode gives it no skin tones" % where)
            elif entry.is_keycap():
                if sequences.get(key, ("",))[0] != "Emoji_Keycap_Sequence":
                    fail("%s: not a keycap of Unicode's data" % where)
            elif entry.is_flag():
                kind, version = sequences.get(key, ("", 99))
                if kind != "RGI_Emoji_Flag_Sequence" or version > 2.0 or region(key) in FLAGS_LEFT_OUT:
                    fail("%s: not a country flag of Emoji 2.0" % where)
            elif tuple(entry.codes) not in SEQUENCES or sequences.get(key, ("",))[0] != "RGI_Emoji_ZWJ_Sequence":
                fail("%s: not one of the joiner sequences of the table" % where)
    for point, version in emoji.items():
        if version <= 1.0 and point >= 0x80 and point not in components and point not in LEFT_OUT:
            if (point,) not in listed:
                fail("U+%04X of Emoji 1.0 is missing from the packs" % point)
    for codes, (kind, version) in sequences.items():
        if kind == "RGI_Emoji_Flag_Sequence" and version <= 2.0 and region(codes) not in FLAGS_LEFT_OUT:
            if codes not in listed:
                fail("the flag %s is missing from the packs" % region(codes))


def check_packs(packs):
    for number, pack in enumerate(packs):
        if len(pack) != PACK_COUNTS[number]:
            fail("pack %d holds %d emoji, not %d" % (number, len(pack), PACK_COUNTS[number]))
        if sum(e.tones for e in pack) != PACK_TONED[number]:
            fail("pack %d has %d emoji with skin tones, not %d" % (number, sum(e.tones for e in pack), PACK_TONED[number]))
        if pack[0].codes != [PACK_FIRST[number]]:
            fail("pack %d must begin with U+%04X" % (number, PACK_FIRST[number]))
    symbols = packs[-1]
    if not all(e.is_flag() for e in symbols[-FLAG_COUNT:]) or any(e.is_flag() for e in symbols[:-FLAG_COUNT]):
        fail("the flags must be the last %d emoji of the last pack" % FLAG_COUNT)
    for k, codes in enumerate(SEQUENCES):
        pack = 0 if k < 18 else len(packs) - 1
        if not any(tuple(e.codes) == codes for e in packs[pack]):
            fail("sequence %d is not in pack %d" % (k, pack))
    toned = sorted(e.codes[0] for p in packs for e in p if e.tones)
    if toned != sorted(TONED):
        fail("the emoji with skin tones differ from the table's 64")


def build_table(packs):
    """The entries in table order as [x, y, code, code2, len, postfix, colour]."""
    cell = {}
    for number, (emoji, modifier) in enumerate(panel_cells(packs)):
        cell[(id(emoji), modifier)] = (number % COLUMNS, number // COLUMNS)
    everything = [e for p in packs for e in p]
    one_unit = sorted((e for e in everything if len(e.codes) == 1 and e.codes[0] < 0x10000), key=lambda e: e.codes[0])
    keycaps = sorted((e for e in everything if e.is_keycap()), key=lambda e: e.codes[0])
    pairs = sorted((e for e in everything if len(e.codes) == 1 and e.codes[0] >= 0x10000), key=lambda e: e.codes[0])
    sequences = sorted((e for e in everything if e.is_sequence()), key=lambda e: SEQUENCES.index(tuple(e.codes)))
    flags = sorted((e for e in everything if e.is_flag()), key=lambda e: e.codes)
    for (kind, count), group in zip(GROUP_COUNTS, (one_unit, keycaps, pairs, sequences, flags)):
        if len(group) != count:
            fail("%d %s emoji, not %d" % (len(group), kind, count))

    def row(emoji, code, code2, length, modifier=None):
        x, y = cell[(id(emoji), modifier)]
        return [x, y, code, code2, length, SELECTOR if emoji.postfix else 0, 0]

    table = [row(e, e.codes[0], 0, 1) for e in one_unit]
    table += [row(e, (e.codes[0] << 16) | KEYCAP, 0, 2) for e in keycaps]
    table += [row(e, packed(e.codes[0]), 0, 2) for e in pairs]
    table += [row(e, 0xFFFF0000 + k, 0, utf16_length(e.codes)) for k, e in enumerate(sequences)]

    def add_variants(bases):
        for emoji in (e for e in bases if e.tones):
            index = first_index_of[id(emoji)]
            table[index][6] = 0xFFFF0000 + len(table)
            for modifier in MODIFIERS:
                variant = row(emoji, table[index][2], 0, table[index][4] + 2, modifier)
                variant[6] = packed(modifier)
                table.append(variant)

    first_index_of = {}
    for index, emoji in enumerate(one_unit + keycaps + pairs):
        first_index_of[id(emoji)] = index
    add_variants(one_unit)
    table += [row(e, packed(e.codes[0]), packed(e.codes[1]), 4) for e in flags]
    add_variants(pairs)
    if len(table) != TOTAL:
        fail("%d entries, not %d" % (len(table), TOTAL))
    if sum(1 for r in table if r[5]) != POSTFIX_COUNT:
        fail("%d entries are written with U+FE0F, not %d" % (sum(1 for r in table if r[5]), POSTFIX_COUNT))
    return table, one_unit, pairs, flags


# Rows the rest of the program and stored data rely on.
TELLING_ROWS = {
    0: [4, 32, 0xA9, 0, 1, 0, 0],
    50: [5, 4, 0x261D, 0, 1, 0xFE0F, 0xFFFF040D],
    163: [25, 31, 0x2320E3, 0, 2, 0, 0],
    175: [3, 33, 0xD83CDC04, 0, 2, 0xFE0F, 0],
    1018: [36, 10, 0xFFFF0000, 0, 8, 0, 0],
    1036: [9, 33, 0xFFFF0012, 0, 5, 0, 0],
    1037: [6, 4, 0x261D, 0, 3, 0xFE0F, 0xD83CDFFB],
    1067: [2, 34, 0xD83CDDE6, 0xD83CDDE9, 4, 0, 0],
    1603: [12, 5, 0xD83EDD18, 0, 4, 0, 0xD83CDFFF],
}


def is_variant(row):
    return packed(MODIFIERS[0]) <= row[6] <= packed(MODIFIERS[-1])


def check_rows(table):
    for index, expected in TELLING_ROWS.items():
        if table[index] != expected:
            fail("entry %d is %s, not %s" % (index, table[index], expected))
    by_code = {r[2]: r for r in table if r[3] == 0 and not is_variant(r)}
    if by_code[0x203C][:2] != [13, 29] or by_code[0x2764][:2] != [8, 27] or by_code[0xD83DDE00][:2] != [0, 0]:
        fail("U+203C, U+2764 or U+1F600 is not in its cell")


def sequence_elements(codes):
    """The elements of a sequence as pairs of UTF-16 units, four with zeros."""
    units = []
    for code in codes:
        if code >= 0x10000:
            offset = code - 0x10000
            units += [0xD800 + (offset >> 10), 0xDC00 + (offset & 0x3FF)]
        else:
            units.append(code)
    elements = [(units[i] << 16) | units[i + 1] for i in range(0, len(units), 3)]
    if any(units[i] != JOINER for i in range(2, len(units), 3)) or len(units) % 3 != 2:
        fail("a sequence element is not two units long")
    return elements + [0] * (4 - len(elements))


def case_lines(pairs_of_code_and_index, indent):
    return "".join("%scase 0x%X: return %d;\n" % (indent, code, index) for code, index in pairs_of_code_and_index)


def write_cpp(path, table, one_unit_count, pair_range, flag_range, packs_cells):
    rows = ",\n".join("    {%d, %d, 0x%X, 0x%X, %d, 0x%X, 0x%X}" % tuple(r) for r in table)
    one_unit = [(table[i][2], i) for i in range(one_unit_count)]
    pairs = [(table[i][2], i) for i in range(*pair_range)]
    flags = {}
    for i in range(*flag_range):
        flags.setdefault(table[i][2], []).append((table[i][3], i))
    flag_cases = "".join(
        "    case 0x%X:\n        switch (code2) {\n%s        default: return -1;\n        }\n"
        % (code, case_lines(seconds, "        ")) for code, seconds in sorted(flags.items()))
    text = """// Generated by tools/emoji/generate_emoji_table.py from
// src/gui/text/emoji_packs.txt; edit those, not this file.
#include "gui/text/emoji_table_data.h"

const EmojiEntry emojiEntries[EmojiCount] = {
%s
};

int emojiOneUnitIndex(quint32 code) {
    switch (code) {
%s    default: return -1;
    }
}

int emojiPairIndex(quint32 code) {
    switch (code) {
%s    default: return -1;
    }
}

int emojiFlagIndex(quint32 code, quint32 code2) {
    switch (code) {
%s    default: return -1;
    }
}

%s

const quint16 *const emojiPacks[EmojiPackCount] = {%s};
const int emojiPackSizes[EmojiPackCount] = {%s};

const quint32 emojiSequenceElements[EmojiSequenceCount][4] = {
%s
};
""" % (rows, case_lines(one_unit, "    "), case_lines(pairs, "    "), flag_cases,
       "\n".join("static const quint16 pack%d[%d] = {\n%s\n};" % (n, len(p), "    " + ", ".join(str(i) for i in p))
                  for n, p in enumerate(packs_cells)),
       ", ".join("pack%d" % n for n in range(len(packs_cells))),
       ", ".join(str(len(p)) for p in packs_cells),
       ",\n".join("    {%s}" % ", ".join("0x%X" % e for e in sequence_elements(codes)) for codes in SEQUENCES))
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    packs_path, unicode_dir, output = sys.argv[1:]
    try:
        packs = read_packs(packs_path)
        check_against_unicode(packs, unicode_dir)
        check_packs(packs)
        table, one_unit, pairs, flags = build_table(packs)
        check_rows(table)
    except (PackError, OSError) as error:
        sys.exit("emoji table: %s" % error)
    index_of = {}
    for i, r in enumerate(table):
        if not is_variant(r):
            index_of[(r[2], r[3])] = i
    def key(e):
        if e.is_sequence():
            return (0xFFFF0000 + SEQUENCES.index(tuple(e.codes)), 0)
        if e.is_keycap():
            return ((e.codes[0] << 16) | KEYCAP, 0)
        if e.is_flag():
            return (packed(e.codes[0]), packed(e.codes[1]))
        return (packed(e.codes[0]), 0)
    packs_cells = [[index_of[key(e)] for e in pack] for pack in packs]
    first_pair = len(one_unit) + 12
    first_flag = first_pair + len(pairs) + 19 + 30
    write_cpp(output, table, len(one_unit), (first_pair, first_pair + len(pairs)),
              (first_flag, first_flag + len(flags)), packs_cells)


if __name__ == "__main__":
    main()
