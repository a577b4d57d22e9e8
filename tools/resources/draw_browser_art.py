"""Draws the pictures of the browser program and writes their resource list.

    draw_browser_art.py <output folder>

The browser program carries its own pictures: the title-bar logo and window
buttons, the program icon, the empty download history, the remove cross of a
download row and the twenty file-kind icons (normal and grey). Each is drawn
at its 1x size and at its 2x size ("@2x"; the window buttons are 47 x 38 at
2x) with the pens and shapes of the messenger's own picture scripts, so the
two programs look alike. The output folder receives gui/icons/, art/ and
browser_art.qrc, which the build embeds.
"""

import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import art_pictures  # noqa: E402
import draw_art as art  # noqa: E402
from draw_art import GREY, SUPER, WHITE, Pen  # noqa: E402

CLEAR = (0, 0, 0, 0)
DARK = (64, 64, 64, 255)
PALE = (196, 203, 209, 255)

FILE_KINDS = ['ppt', 'word', 'xls', 'pdf', 'rar', 'music', 'video', 'picture', 'docu', 'other']


def glyph(painter, color, share=0.55):
    """A painter that draws a square glyph centred in a box of any aspect."""
    def draw(pen):
        side = max(1, int(min(pen.w, pen.h) * share))
        square = Image.new('RGBA', (side, side), CLEAR)
        painter(Pen(square, color))
        pen.image.alpha_composite(square, ((pen.w - side) // 2, (pen.h - side) // 2))
    return draw


def greyed(painter):
    """A file icon drawn in pale grey, for a file that is no longer on disk."""
    def draw(pen):
        coloured = Image.new('RGBA', pen.image.size, CLEAR)
        painter(Pen(coloured, GREY))
        light = coloured.convert('L').point(lambda v: 150 + v * 105 // 255)
        grey = Image.merge('RGBA', (light, light, light, coloured.getchannel('A')))
        pen.image.alpha_composite(grey)
    return draw


def empty_history(pen):
    pen.circle(0.5, 0.5, 0.46, color=(238, 241, 244, 255))
    art.document(Pen(pen.image, PALE))
    pen.line([(0.5, 0.42), (0.5, 0.64)], 0.04, color=WHITE)
    pen.line([(0.42, 0.56), (0.5, 0.64), (0.58, 0.56)], 0.04, color=WHITE)


def close_glyph(pen):
    pen.line([(0.15, 0.15), (0.85, 0.85)], 0.1)
    pen.line([(0.85, 0.15), (0.15, 0.85)], 0.1)


# (resource folder, name, 1x size, 2x size, painter)
PICTURES = [
    ('gui/icons', 'channel_webbroswer_logo', (20, 20), (40, 40), art.logo),
    ('gui/icons', 'minimize', (23, 19), (47, 38), glyph(art_pictures.minimize, DARK)),
    ('gui/icons', 'maximize', (23, 19), (47, 38), glyph(art_pictures.maximize, DARK)),
    ('gui/icons', 'restore', (23, 19), (47, 38), glyph(art_pictures.restore, DARK)),
    ('gui/icons', 'close', (23, 19), (47, 38), glyph(close_glyph, DARK)),
    ('gui/icons', 'main', (256, 256), (512, 512), art.logo),
    ('gui/icons', 'webfileempty', (214, 214), (428, 428), empty_history),
    ('gui/icons', 'x', (12, 12), (24, 24), glyph(art.cross, GREY, 0.8)),
]
for kind in FILE_KINDS:
    painter = art_pictures.SHAPES['file_' + kind]
    PICTURES.append(('art', 'overview_icon_file_' + kind, (48, 48), (96, 96), painter))
    PICTURES.append(('art', 'overview_icon_file_%s_gray' % kind, (48, 48), (96, 96), greyed(painter)))


def render(painter, size):
    w, h = size
    big = Image.new('RGBA', (w * SUPER, h * SUPER), CLEAR)
    painter(Pen(big, GREY))
    return big.resize((w, h), Image.LANCZOS)


def main(argv):
    out = argv[1]
    entries = {}
    for folder, name, size1, size2, painter in PICTURES:
        os.makedirs(os.path.join(out, folder), exist_ok=True)
        for suffix, size in (('', size1), ('@2x', size2)):
            file_name = name + suffix + '.png'
            render(painter, size).save(os.path.join(out, folder, file_name), optimize=True)
            entries.setdefault(folder, []).append(file_name)
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">']
    for folder, names in entries.items():
        lines.append('    <qresource prefix="/%s">' % folder)
        lines += ['        <file alias="%s">%s/%s</file>' % (n, folder, n) for n in names]
        lines.append('    </qresource>')
    lines += ['</RCC>', '']
    with open(os.path.join(out, 'browser_art.qrc'), 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines))


if __name__ == '__main__':
    main(sys.argv)
