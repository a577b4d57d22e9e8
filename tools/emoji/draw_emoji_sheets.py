#!/usr/bin/env python3
"""Draws the five emoji sheets from the packs and the Noto Color Emoji font.

Usage: draw_emoji_sheets.py PACKS FONT OUTPUT_DIR

Each sheet has 40 columns of square cells in panel order (an emoji with skin
tones is followed by its five variants), at 18, 22, 27, 36 and 45 px per
cell. Every cell is drawn once from the font's 136 px bitmaps and scaled
down. A cell the font cannot draw as one picture (a missing character, a
sequence or flag it does not join, the font's unknown-flag picture) stops
the build with a message."""

import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from emoji_packs import PackError, panel_cells, read_packs  # noqa: E402

SHEETS = [(18, "emoji.webp"), (22, "emoji_125x.webp"), (27, "emoji_150x.webp"),
          (36, "emoji_200x.webp"), (45, "emoji_250x.webp")]
COLUMNS, ROWS = 40, 41
# The one size at which the font's colour bitmaps are drawn.
BITMAP_SIZE = 109
CELL = 136


def draw(font, text):
    picture = Image.new("RGBA", (CELL, CELL))
    # The bitmaps are 136 x 128; centred in the square cell.
    ImageDraw.Draw(picture).text((0, (CELL - 128) // 2), text, font=font, embedded_color=True)
    return picture


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    packs_path, font_path, output = sys.argv[1:]
    try:
        cells = panel_cells(read_packs(packs_path))
        font = ImageFont.truetype(font_path, BITMAP_SIZE, layout_engine=ImageFont.Layout.RAQM)
    except (PackError, OSError) as error:
        sys.exit("emoji sheets: %s" % error)
    one_picture = font.getlength("\U0001F600")
    letter = chr(0x1F1E6)
    unknown_flag = draw(font, letter + letter)
    pictures = []
    for emoji, modifier in cells:
        text = emoji.text() + (chr(modifier) if modifier else "")
        picture = draw(font, text)
        drawn = font.getlength(text) == one_picture and picture.getbbox() is not None
        if drawn and emoji.is_flag():
            drawn = ImageChops.difference(picture, unknown_flag).getbbox() is not None
        if not drawn:
            sys.exit("emoji sheets: %s cannot draw line %d (%s)%s" % (
                os.path.basename(font_path), emoji.line, emoji.name, " with a skin tone" if modifier else ""))
        pictures.append(picture.convert("RGBa"))
    os.makedirs(output, exist_ok=True)
    for size, name in SHEETS:
        sheet = Image.new("RGBa", (COLUMNS * size, ROWS * size))
        for number, picture in enumerate(pictures):
            cell = picture.resize((size, size), Image.LANCZOS)
            sheet.paste(cell, ((number % COLUMNS) * size, (number // COLUMNS) * size))
        sheet.convert("RGBA").save(os.path.join(output, name), "WEBP", quality=85, method=4)


if __name__ == "__main__":
    main()
