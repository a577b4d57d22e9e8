#!/usr/bin/python3
"""Draws the interface pictures into src/resources/art.

Usage: tools/resources/draw_art.py [repository root]

Needs Python 3 with PIL (Debian: python3-pil). Reads the sprite rectangles of
src/style/style_constants.txt and draws, for each one, a simple vector
picture of its kind into the four sprite sheets at the rectangle scaled by
the style rule for that sheet. Also draws the check-box and vote-type
pictures, the two chat backgrounds, the new-message sound and (through
art_pictures.py) the individual pictures listed in
src/resources/art_pictures.txt. Everything is
drawn from scratch here; nothing is copied from another picture set.
"""

import math
import os
import re
import struct
import sys
import wave

from PIL import Image, ImageDraw, ImageFilter

SHEETS = ((1, 'sprite.png', 1.0), (2, 'sprite_125x.png', 1.25), (3, 'sprite_150x.png', 1.5),
          (4, 'sprite_200x.png', 2.0))
SUPER = 8  # supersampling factor of every picture

GREY = (122, 139, 153, 255)
BLUE = (77, 163, 224, 255)
GREEN = (93, 184, 93, 255)
DARKBLUE = (91, 148, 191, 255)
WHITE = (255, 255, 255, 255)
LIGHT = (220, 228, 235, 255)


def scale_value(value, scale):
    """The style rule: magnitude times factor minus 0.01, to nearest, sign kept."""
    factor = {1: 1.0, 2: 1.25, 3: 1.5, 4: 2.0}[scale]
    if value == 0 or scale == 1:
        return value
    scaled = int(math.floor(abs(value) * factor - 0.01 + 0.5))
    return -scaled if value < 0 else scaled


def read_sprites(path):
    """(x, y, w, h) -> sorted list of the names that use it."""
    sprites = {}
    fields = {}
    current_type = None
    record = None
    for line in open(path, encoding='utf-8'):
        words = line.split()
        if not words or words[0].startswith('#'):
            continue
        if not line.startswith(' '):
            current_type = words[1] if words[0] == 'type' else None
            record = (words[1], words[2]) if words[0] == 'record' else None
            if current_type:
                fields[current_type] = {}
            if words[0] == 'sprite':
                sprites.setdefault(tuple(map(int, words[2:6])), set()).add(words[1])
            continue
        if current_type and words[0] == 'field':
            fields[current_type][words[1]] = words[2]
        elif record and fields[record[1]].get(words[0]) == 'sprite':
            rect = tuple(map(int, words[1:5]))
            if rect[2] > 0 and rect[3] > 0:
                sprites.setdefault(rect, set()).add('%s.%s' % (record[0], words[0]))
    return {rect: sorted(names) for rect, names in sprites.items()}


# --- pictures -----------------------------------------------------------------
# Each painter draws into a supersampled RGBA canvas of size (w, h) with a
# colour; coordinates are fractions of the canvas.

class Pen:
    def __init__(self, image, color):
        self.image = image
        self.draw = ImageDraw.Draw(image)
        self.w, self.h = image.size
        self.color = color
        self.unit = min(self.w, self.h)

    def p(self, x, y):
        return (x * self.w, y * self.h)

    def box(self, x0, y0, x1, y1):
        return [x0 * self.w, y0 * self.h, x1 * self.w, y1 * self.h]

    def width(self, fraction):
        return max(1, int(fraction * self.unit))

    def line(self, points, width=0.1, color=None):
        self.draw.line([self.p(x, y) for x, y in points], fill=color or self.color, width=self.width(width),
                       joint='curve')

    def poly(self, points, color=None):
        self.draw.polygon([self.p(x, y) for x, y in points], fill=color or self.color)

    def circle(self, cx, cy, r, color=None, outline=None, width=0.08):
        rx, ry = r * self.unit, r * self.unit
        x, y = cx * self.w, cy * self.h
        self.draw.ellipse([x - rx, y - ry, x + rx, y + ry], fill=color, outline=outline,
                          width=self.width(width) if outline else 0)

    def rect(self, x0, y0, x1, y1, color=None, outline=None, radius=0.0, width=0.08):
        self.draw.rounded_rectangle(self.box(x0, y0, x1, y1), radius=radius * self.unit, fill=color,
                                    outline=outline, width=self.width(width) if outline else 0)


def tick(pen):
    pen.line([(0.12, 0.52), (0.4, 0.8), (0.9, 0.22)], 0.14)


def double_tick(pen):
    pen.line([(0.02, 0.52), (0.27, 0.78), (0.66, 0.25)], 0.12)
    pen.line([(0.42, 0.7), (0.5, 0.78), (0.96, 0.25)], 0.12)


def clock(pen):
    pen.circle(0.5, 0.5, 0.4, outline=pen.color, width=0.1)
    pen.line([(0.5, 0.24), (0.5, 0.52), (0.68, 0.62)], 0.1)


def eye(pen):
    pen.draw.chord(pen.box(0.05, 0.1, 0.95, 0.9), 0, 360, outline=pen.color, width=pen.width(0.12))
    pen.circle(0.5, 0.5, 0.22, color=pen.color)


def eye_outline(pen):
    pen.draw.ellipse(pen.box(0.05, 0.15, 0.95, 0.85), outline=pen.color, width=pen.width(0.12))
    pen.circle(0.5, 0.5, 0.12, color=pen.color)


def in_circle(inner):
    def painter(pen):
        pen.circle(0.5, 0.5, 0.48, color=pen.color)
        inner(Pen(pen.image, WHITE))
    return painter


def document(pen):
    pen.poly([(0.3, 0.22), (0.6, 0.22), (0.72, 0.34), (0.72, 0.78), (0.3, 0.78)])
    pen.poly([(0.6, 0.22), (0.6, 0.34), (0.72, 0.34)], color=(0, 0, 0, 0))


def down_arrow(pen):
    pen.line([(0.5, 0.24), (0.5, 0.72)], 0.1)
    pen.line([(0.32, 0.56), (0.5, 0.74), (0.68, 0.56)], 0.1)


def play(pen):
    pen.poly([(0.38, 0.28), (0.74, 0.5), (0.38, 0.72)])


def pause(pen):
    pen.rect(0.34, 0.3, 0.45, 0.7, color=pen.color)
    pen.rect(0.55, 0.3, 0.66, 0.7, color=pen.color)


def note(pen):
    pen.line([(0.58, 0.26), (0.58, 0.64)], 0.07)
    pen.line([(0.58, 0.26), (0.72, 0.34)], 0.07)
    pen.circle(0.48, 0.66, 0.11, color=pen.color)


def chevron(direction):
    shapes = {
        'left': [(0.7, 0.08), (0.28, 0.5), (0.7, 0.92)],
        'right': [(0.3, 0.08), (0.72, 0.5), (0.3, 0.92)],
        'down': [(0.2, 0.35), (0.5, 0.65), (0.8, 0.35)],
    }

    def painter(pen):
        pen.line(shapes[direction], 0.16 if direction == 'down' else 0.3 * min(pen.w, pen.h) / pen.unit)
    return painter


def cross(pen):
    pen.line([(0.15, 0.15), (0.85, 0.85)], 0.16)
    pen.line([(0.85, 0.15), (0.15, 0.85)], 0.16)


def magnifier(pen):
    pen.circle(0.44, 0.44, 0.22, outline=pen.color, width=0.09)
    pen.line([(0.6, 0.6), (0.8, 0.8)], 0.11)


def reply(pen):
    pen.poly([(0.08, 0.45), (0.4, 0.15), (0.4, 0.75)])
    pen.draw.arc(pen.box(0.3, 0.3, 0.95, 1.1), 180, 300, fill=pen.color, width=pen.width(0.14))


def forward(pen):
    pen.poly([(0.92, 0.45), (0.6, 0.15), (0.6, 0.75)])
    pen.draw.arc(pen.box(0.05, 0.3, 0.7, 1.1), 240, 360, fill=pen.color, width=pen.width(0.14))


def paperclip(pen):
    pen.draw.rounded_rectangle(pen.box(0.3, 0.12, 0.66, 0.88), radius=0.18 * pen.unit, outline=pen.color,
                               width=pen.width(0.08))
    pen.line([(0.48, 0.3), (0.48, 0.7)], 0.08)


def picture(pen):
    pen.rect(0.1, 0.18, 0.9, 0.82, outline=pen.color, width=0.08, radius=0.08)
    pen.poly([(0.18, 0.74), (0.42, 0.44), (0.58, 0.62), (0.68, 0.52), (0.82, 0.74)])
    pen.circle(0.68, 0.34, 0.07, color=pen.color)


def microphone(pen):
    pen.rect(0.36, 0.08, 0.64, 0.58, color=pen.color, radius=0.14)
    pen.draw.arc(pen.box(0.24, 0.3, 0.76, 0.74), 0, 180, fill=pen.color, width=pen.width(0.07))
    pen.line([(0.5, 0.74), (0.5, 0.9)], 0.07)
    pen.line([(0.34, 0.92), (0.66, 0.92)], 0.07)


def group(pen):
    pen.circle(0.34, 0.3, 0.2, color=pen.color)
    pen.draw.pieslice(pen.box(0.06, 0.55, 0.62, 1.4), 180, 360, fill=pen.color)
    pen.circle(0.7, 0.34, 0.17, color=pen.color)
    pen.draw.pieslice(pen.box(0.5, 0.62, 0.96, 1.4), 180, 360, fill=pen.color)


def person_plus(pen):
    pen.circle(0.32, 0.3, 0.24, color=pen.color)
    pen.draw.pieslice(pen.box(0.02, 0.6, 0.62, 1.5), 180, 360, fill=pen.color)
    pen.line([(0.8, 0.28), (0.8, 0.72)], 0.14)
    pen.line([(0.6, 0.5), (1.0, 0.5)], 0.14)


def dots_vertical(pen):
    for y in (0.15, 0.5, 0.85):
        pen.circle(0.5, y, 0.45 * pen.w / pen.unit, color=pen.color)


def chequer(pen):
    half_w, half_h = pen.w // 2, pen.h // 2
    pen.draw.rectangle([0, 0, pen.w, pen.h], fill=WHITE)
    pen.draw.rectangle([0, 0, half_w - 1, half_h - 1], fill=(204, 204, 204, 255))
    pen.draw.rectangle([half_w, half_h, pen.w, pen.h], fill=(204, 204, 204, 255))


def camera(pen, size=1.0):
    """A camera centred in the canvas, `size` of its full extent."""
    def at(v):
        return 0.5 + (v - 0.5) * size
    pen.rect(at(0.1), at(0.28), at(0.9), at(0.82), color=pen.color, radius=0.1 * size)
    pen.rect(at(0.34), at(0.18), at(0.66), at(0.32), color=pen.color, radius=0.04 * size)
    pen.circle(0.5, at(0.55), 0.18 * size, color=WHITE)
    pen.circle(0.5, at(0.55), 0.11 * size, color=pen.color)


def camera_plus(pen):
    pen.circle(0.5, 0.5, 0.48, color=LIGHT)
    camera(pen, 0.58)


def empty_photo(pen):
    pen.circle(0.5, 0.5, 0.5, color=LIGHT)
    pen.circle(0.5, 0.4, 0.16, color=GREY)
    pen.draw.pieslice(pen.box(0.24, 0.6, 0.76, 1.05), 180, 360, fill=GREY)


def logo(pen):
    pen.circle(0.5, 0.5, 0.48, color=GREEN)
    pen.rect(0.26, 0.3, 0.74, 0.62, color=WHITE, radius=0.12)
    pen.poly([(0.36, 0.6), (0.5, 0.6), (0.34, 0.76)], color=WHITE)


def logo_large(pen):
    """The logo with its glyph grown to the edge, for the 16 and 32 px icons."""
    pen.circle(0.5, 0.5, 0.5, color=GREEN)
    pen.rect(0.14, 0.2, 0.86, 0.68, color=WHITE, radius=0.16)
    pen.poly([(0.28, 0.64), (0.5, 0.64), (0.24, 0.88)], color=WHITE)


def speech_bubbles(pen):
    pen.rect(0.08, 0.16, 0.72, 0.6, color=LIGHT, radius=0.12)
    pen.poly([(0.2, 0.58), (0.36, 0.58), (0.16, 0.74)], color=LIGHT)
    pen.rect(0.36, 0.42, 0.92, 0.8, color=(200, 214, 226, 255), radius=0.1)
    for x in (0.26, 0.4, 0.54):
        pen.circle(x, 0.38, 0.035, color=GREY)


def up_arrow(pen):
    pen.line([(0.5, 0.85), (0.5, 0.2)], 0.14)
    pen.line([(0.22, 0.45), (0.5, 0.17), (0.78, 0.45)], 0.14)


def padlock(opened):
    def painter(pen):
        pen.rect(0.18, 0.45, 0.82, 0.92, color=pen.color, radius=0.08)
        # An open shackle stops short on the right and lifts off the body.
        pen.draw.arc(pen.box(0.3, 0.08, 0.68, 0.66), 180, 330 if opened else 360, fill=pen.color,
                     width=pen.width(0.12))
        pen.line([(0.3, 0.37), (0.3, 0.47)], 0.12)
        if not opened:
            pen.line([(0.68, 0.37), (0.68, 0.47)], 0.12)
        pen.circle(0.5, 0.66, 0.07, color=WHITE)
    return painter


def star(pen):
    points = []
    for i in range(10):
        angle = -math.pi / 2 + i * math.pi / 5
        r = 0.48 if i % 2 == 0 else 0.2
        points.append((0.5 + r * math.cos(angle), 0.52 + r * math.sin(angle)))
    pen.poly(points)


def checkbox(checked, disabled):
    def painter(pen):
        color = (204, 204, 204, 255) if disabled else BLUE
        if checked:
            pen.rect(0.08, 0.08, 0.92, 0.92, color=color, radius=0.16)
            Pen(pen.image, WHITE).line([(0.26, 0.52), (0.44, 0.7), (0.76, 0.32)], 0.12)
        else:
            pen.rect(0.08, 0.08, 0.92, 0.92, color=WHITE, outline=color, radius=0.16, width=0.08)
    return painter


def smiley(pen):
    pen.circle(0.5, 0.5, 0.42, outline=pen.color, width=0.09)
    pen.circle(0.36, 0.42, 0.06, color=pen.color)
    pen.circle(0.64, 0.42, 0.06, color=pen.color)
    pen.draw.arc(pen.box(0.3, 0.4, 0.7, 0.72), 20, 160, fill=pen.color, width=pen.width(0.08))


def flower(pen):
    for i in range(5):
        a = i * 2 * math.pi / 5
        pen.circle(0.5 + 0.2 * math.cos(a), 0.45 + 0.2 * math.sin(a), 0.14, color=pen.color)
    pen.circle(0.5, 0.45, 0.1, color=WHITE)
    pen.line([(0.5, 0.62), (0.5, 0.95)], 0.08)


def apple(pen):
    pen.circle(0.38, 0.58, 0.3, color=pen.color)
    pen.circle(0.62, 0.58, 0.3, color=pen.color)
    pen.line([(0.5, 0.3), (0.58, 0.1)], 0.08)


def ball(pen):
    pen.circle(0.5, 0.5, 0.42, outline=pen.color, width=0.09)
    pen.line([(0.1, 0.5), (0.9, 0.5)], 0.07)
    pen.draw.arc(pen.box(0.28, 0.08, 0.72, 0.92), 270, 90, fill=pen.color, width=pen.width(0.07))


def car(pen):
    pen.rect(0.06, 0.42, 0.94, 0.72, color=pen.color, radius=0.08)
    pen.poly([(0.22, 0.44), (0.34, 0.22), (0.66, 0.22), (0.78, 0.44)])
    pen.circle(0.28, 0.74, 0.11, color=WHITE)
    pen.circle(0.72, 0.74, 0.11, color=WHITE)


def bulb(pen):
    pen.circle(0.5, 0.4, 0.3, color=pen.color)
    pen.rect(0.38, 0.62, 0.62, 0.86, color=pen.color, radius=0.04)


def heart(pen):
    pen.circle(0.33, 0.38, 0.22, color=pen.color)
    pen.circle(0.67, 0.38, 0.22, color=pen.color)
    pen.poly([(0.13, 0.48), (0.5, 0.9), (0.87, 0.48)])


EMOJI_TABS = {'Recent': clock, 'Category1': smiley, 'Category2': flower, 'Category3': apple,
              'Category4': ball, 'Category5': car, 'Category6': bulb, 'Category7': heart}


def shadow_alpha(w, h, name):
    """Alpha of each pixel of a shadow patch, as a list of rows."""
    if name == 'boxTitleShadow':
        # A fade down from the title band's lower edge.
        fade = [21, 10, 3, 0]
        return [[fade[min(len(fade) - 1, int(y * len(fade) / h))] for _ in range(w)] for y in range(h)]
    if h == 1:
        # One row repeated down a column: strongest at the column's edge.
        return [[int(24 * (1 - x / (w - 1)) ** 2) for x in range(w)]]
    # A square patch: the top-left corner of the shadow around a box whose
    # corner touches the patch's bottom-right corner. The shadow painter
    # mirrors it to the other corners and takes its last row as the edge, so
    # the shadow fades outwards from the bottom-right.
    alpha = []
    for y in range(h):
        row = []
        for x in range(w):
            fx, fy = (w - 0.5 - x) / w, (h - 0.5 - y) / h
            d = min(1.0, math.hypot(fx, fy))
            row.append(int(48 * (1 - d) ** 2))
        alpha.append(row)
    return alpha


def colour_for(names):
    text = ' '.join(names)
    if 'Img' in text or 'Active' in text or 'title' in text or 'ImgIcon' in text:
        return WHITE
    if 'Selected' in text:
        return DARKBLUE
    if 'Out' in text:
        return GREEN
    if 'In' in text:
        return BLUE
    return GREY


# Pictures chosen by the names of the constants that point at a sprite. The
# first pattern that matches any of the names wins.
PICTURES = [
    (r'Shadow$|\.shadow$|shadowSprite', 'shadow'),
    (r'appShadowCorner', 'mask'),
    (r'TransparentTile', chequer),
    (r'chatEmojiTab', 'emoji'),
    (r'Checkbox.*\.chk', 'checked'),
    (r'Checkbox.*\.(dis|over)ImageRect', 'unchecked'),
    (r'Sending', clock),
    (r'ReadIcon|ReadImgIcon', double_tick),
    (r'Received', tick),
    (r'CounterAlt', eye_outline),
    (r'Counter', eye),
    (r'FileInIcon|baseFileIcon', in_circle(document)),
    (r'AudioDownload', in_circle(down_arrow)),
    (r'AudioPlay', in_circle(play)),
    (r'AudioPause', in_circle(pause)),
    (r'AudioFile', in_circle(note)),
    (r'ReplyIcon', reply),
    (r'ForwardIcon', forward),
    (r'HistoryToEnd', in_circle(chevron('down'))),
    (r'AttachFile', paperclip),
    (r'AttachPhoto', picture),
    (r'Record', microphone),
    (r'Search.*Field|Filter', magnifier),
    (r'Close|Cancel', cross),
    (r'ChatIcon', group),
    (r'ArrowRight|RightIcon|submenuArrow|Arrow$', chevron('right')),
    (r'ArrowLeft|LeftIcon|BackIcon|titleBackStyle', chevron('left')),
    (r'mediaViewDownload', down_arrow),
    (r'MoreIcon', dots_vertical),
    (r'SavedIcon|CheckIcon|Chosen', tick),
    (r'introBackButton', in_circle(chevron('left'))),
    (r'PhotoIcon', camera),
    (r'PhotoAdd', camera_plus),
    (r'profilePhoto', empty_photo),
    (r'titleIcon', logo),
    (r'titleUpdate', up_arrow),
    (r'titleLocked', padlock(False)),
    (r'titleLock', padlock(True)),
    (r'AddIcon', person_plus),
    (r'EmptyHistory', speech_bubbles),
    (r'ServiceBadge', star),
]


def picture_for(names):
    for pattern, picture in PICTURES:
        if any(re.search(pattern, n) for n in names):
            return picture
    raise SystemExit('no picture for %s' % ', '.join(names))


def render(names, rect100, w, h):
    """The picture of one sprite, w x h device pixels."""
    picture = picture_for(names)
    if picture in ('shadow', 'mask'):
        alpha = shadow_alpha(rect100[2], rect100[3], names[0])
        patch = Image.new('RGBA', (rect100[2], rect100[3]))
        for y, row in enumerate(alpha):
            for x, a in enumerate(row):
                # The sprite shadow reads its alpha as 255 minus blue, so its
                # patches are opaque grey; the corner mask is a plain alpha.
                patch.putpixel((x, y), (0, 0, 0, a * 4) if picture == 'mask' else (255 - a, 255 - a, 255 - a, 255))
        return patch.resize((w, h), Image.BILINEAR)
    big = Image.new('RGBA', (w * SUPER, h * SUPER))
    if picture == 'emoji':
        tab = re.search(r'chatEmojiTab(\w+?)\.', names[0]).group(1)
        selected = any('.chk' in n for n in names)
        EMOJI_TABS[tab](Pen(big, BLUE if selected else GREY))
    elif picture in ('checked', 'unchecked'):
        disabled = any('.chkDis' in n or '.disImage' in n for n in names)
        checkbox(picture == 'checked', disabled)(Pen(big, BLUE))
    else:
        picture(Pen(big, colour_for(names)))
    return big.resize((w, h), Image.LANCZOS)


def draw_sheets(sprites, out):
    # Larger pictures first, so that a picture nested in another (the camera
    # inside the empty photo) lands on top.
    order = sorted(sprites, key=lambda r: -r[2] * r[3])
    for scale, filename, _ in SHEETS:
        width, height = scale_value(396, scale), scale_value(480, scale)
        sheet = Image.new('RGBA', (width, height))
        for rect in order:
            x, y, w, h = (scale_value(v, scale) for v in rect)
            patch = render(sprites[rect], rect, w, h)
            sheet.alpha_composite(patch, (x, y))
        sheet.save(os.path.join(out, filename), optimize=True)


def draw_small_pictures(out):
    for name, checked, disabled in (('checked_22', True, False), ('checked_gray_22', True, True),
                                    ('unchecked_22', False, False), ('unchecked_gray_22', False, True)):
        for suffix, size in (('', 22), ('@2x', 44)):
            big = Image.new('RGBA', (size * SUPER, size * SUPER))
            checkbox(checked, disabled)(Pen(big, BLUE))
            big.resize((size, size), Image.LANCZOS).save(os.path.join(out, name + suffix + '.png'), optimize=True)
    for name, chosen in (('vote_type_select', True), ('vote_type_unselect', False)):
        for suffix, size in (('', 16), ('@2x', 32)):
            big = Image.new('RGBA', (size * SUPER, size * SUPER))
            pen = Pen(big, BLUE)
            pen.circle(0.5, 0.5, 0.44, color=WHITE, outline=BLUE if chosen else (191, 191, 191, 255), width=0.1)
            if chosen:
                pen.circle(0.5, 0.5, 0.22, color=BLUE)
            big.resize((size, size), Image.LANCZOS).save(os.path.join(out, name + suffix + '.png'), optimize=True)


def draw_backgrounds(out):
    # A soft blue-grey tile of scattered rounded marks, and a plain one.
    tile = Image.new('RGB', (256, 256), (214, 226, 235))
    pen = Pen(tile, (204, 218, 229))
    for i in range(24):
        x = (i * 97 % 256) / 256
        y = (i * 61 % 256) / 256
        pen.circle(x, y, 0.03 + (i % 3) * 0.012, color=(203, 216, 228))
    tile.filter(ImageFilter.GaussianBlur(1)).save(os.path.join(out, 'bg.jpg'), quality=85)
    Image.new('RGB', (64, 64), (230, 235, 240)).save(os.path.join(out, 'bg0.jpg'), quality=90)


def write_sound(out):
    # Two short rising sine tones with a soft fade, 16-bit mono.
    rate = 22050
    frames = bytearray()
    for frequency, length in ((880.0, 0.09), (1318.5, 0.16)):
        count = int(rate * length)
        for i in range(count):
            fade = min(1.0, i / 200.0) * (1 - i / count) ** 2
            frames += struct.pack('<h', int(12000 * fade * math.sin(2 * math.pi * frequency * i / rate)))
    with wave.open(os.path.join(out, 'newmsg.wav'), 'wb') as sound:
        sound.setnchannels(1)
        sound.setsampwidth(2)
        sound.setframerate(rate)
        sound.writeframes(bytes(frames))


def write_blank(out):
    # The placeholder of pictures that are not there (yet): one transparent
    # pixel, so it draws nothing wherever it stands in.
    blank = Image.new('P', (1, 1), 0)
    blank.putpalette([255, 255, 255] + [0, 0, 0] * 255)
    blank.save(os.path.join(out, 'blank.gif'), transparency=0)


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
    out = os.path.join(root, 'src', 'resources', 'art')
    os.makedirs(out, exist_ok=True)
    draw_sheets(read_sprites(os.path.join(root, 'src', 'style', 'style_constants.txt')), out)
    draw_small_pictures(out)
    draw_backgrounds(out)
    write_sound(out)
    write_blank(out)
    # The individual pictures of the media set-up, with their resource list.
    import art_pictures
    art_pictures.write_qrc(root, art_pictures.draw(root, out))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
