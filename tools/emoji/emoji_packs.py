"""Reads src/gui/text/emoji_packs.txt: the seven panel packs in tab order,
each a list of emoji in panel order (see that file for its format)."""

import re

PACK_NAMES = ["People", "Nature", "Food & Drink", "Activity", "Travel & Places", "Objects", "Symbols & Flags"]
MODIFIERS = [0x1F3FB, 0x1F3FC, 0x1F3FD, 0x1F3FE, 0x1F3FF]
JOINER = 0x200D
SELECTOR = 0xFE0F
KEYCAP = 0x20E3


class Emoji:
    def __init__(self, codes, postfix, tones, name, line):
        self.codes = codes      # the characters as written in the file
        self.postfix = postfix  # written with U+FE0F after it
        self.tones = tones      # has the five skin tones
        self.name = name
        self.line = line

    def is_sequence(self):
        return JOINER in self.codes

    def is_keycap(self):
        return len(self.codes) == 2 and self.codes[1] == KEYCAP

    def is_flag(self):
        return len(self.codes) == 2 and all(0x1F1E6 <= c <= 0x1F1FF for c in self.codes)

    def text(self):
        """The characters the sheet draws for this emoji."""
        if self.is_keycap():
            return chr(self.codes[0]) + chr(SELECTOR) + chr(KEYCAP)
        return "".join(chr(c) for c in self.codes) + (chr(SELECTOR) if self.postfix else "")


class PackError(Exception):
    pass


def read_packs(path):
    packs = []
    with open(path, encoding="utf-8") as source:
        for number, raw in enumerate(source, 1):
            line = raw.split("#", 1)
            body, name = line[0].strip(), line[1].strip() if len(line) > 1 else ""
            if not body:
                continue
            header = re.fullmatch(r"\[(.+)\]", body)
            if header:
                packs.append((header.group(1), []))
                continue
            if not packs:
                raise PackError("%s:%d: an emoji before the first pack" % (path, number))
            codes, marks = [], ""
            for token in body.split():
                if re.fullmatch(r"[0-9A-F]{4,6}", token):
                    if marks:
                        raise PackError("%s:%d: a code after the marks" % (path, number))
                    codes.append(int(token, 16))
                elif re.fullmatch(r"[+*]+", token):
                    marks += token
                else:
                    raise PackError("%s:%d: cannot read %r" % (path, number, token))
            packs[-1][1].append(Emoji(codes, "+" in marks, "*" in marks, name, number))
    if [name for name, _ in packs] != PACK_NAMES:
        raise PackError("%s: the packs must be %s" % (path, ", ".join(PACK_NAMES)))
    return [emoji for _, emoji in packs]


def panel_cells(packs):
    """Every sheet cell in order: (emoji, modifier or None)."""
    cells = []
    for pack in packs:
        for emoji in pack:
            cells.append((emoji, None))
            if emoji.tones:
                cells.extend((emoji, modifier) for modifier in MODIFIERS)
    return cells
