#!/usr/bin/python3
"""draw_nimrel.py <picture list> <output folder>: draws every picture of the
list as <id>.png (8-bit RGBA, not interlaced, 2835 pixels per metre, a white
background hint, transparent ground). Symbols are drawn four times larger
and scaled down, so their edges are smooth."""

import math
import struct
import sys

from PIL import Image, ImageDraw, ImageFilter, PngImagePlugin

WHITE = (255, 255, 255)
BLUE = (18, 150, 219)
RED = (255, 0, 0)
SCALE = 4


def read_list(path):
    pictures = []
    with open(path, encoding="utf-8") as source:
        for line in source:
            line = line.split("#", 1)[0].strip()
            if line:
                number, kind, symbol = line.split()
                pictures.append((int(number), kind, symbol))
    return pictures


def canvas(size):
    image = Image.new("L", (size * SCALE, size * SCALE), 0)
    return image, ImageDraw.Draw(image)


def finish(mask, size):
    return mask.resize((size, size), Image.LANCZOS)


def p(points, size, unit=100.0):
    """Points given on a 0..100 grid, on the drawing canvas."""
    factor = size * SCALE / unit
    return [(x * factor, y * factor) for x, y in points]


def w(width, size, unit=100.0):
    return max(1, int(round(width * size * SCALE / unit)))


def arc_arrow(draw, size, clockwise):
    box = p([(22, 22), (78, 78)], size)
    draw.arc(box, 200 if clockwise else -20, 520 if clockwise else 300, fill=255, width=w(7, size))
    head = [(70, 10), (88, 30), (62, 36)] if clockwise else [(30, 10), (12, 30), (38, 36)]
    draw.polygon(p(head, size), fill=255)


def symbol(name, size):
    mask, draw = canvas(size)
    line = w(7, size)
    if name == "pointer":
        draw.polygon(p([(28, 14), (28, 80), (44, 65), (56, 88), (66, 83), (54, 60), (75, 60)], size), fill=255)
    elif name == "pencil":
        draw.line(p([(20, 80), (70, 30), (80, 40), (30, 90), (20, 80)], size), fill=255, width=w(5, size), joint="curve")
        draw.line(p([(20, 80), (14, 94), (30, 90)], size), fill=255, width=w(5, size))
        draw.line(p([(62, 38), (72, 48)], size), fill=255, width=w(5, size))
    elif name == "redo":
        arc_arrow(draw, size, True)
    elif name == "undo":
        return symbol("redo", size).transpose(Image.FLIP_LEFT_RIGHT)
    elif name == "eraser":
        draw.polygon(p([(18, 62), (52, 28), (82, 58), (48, 92)], size), outline=255, width=w(6, size))
        draw.line(p([(35, 45), (65, 75)], size), fill=255, width=w(6, size))
        draw.pieslice(p([(14, 58), (40, 96)], size), 90, 270, fill=255)
    elif name == "trash":
        draw.rectangle(p([(26, 30), (74, 90)], size), outline=255, width=w(6, size))
        draw.line(p([(16, 24), (84, 24)], size), fill=255, width=w(7, size))
        draw.rectangle(p([(40, 12), (60, 24)], size), outline=255, width=w(5, size))
        for x in (38, 50, 62):
            draw.line(p([(x, 42), (x, 78)], size), fill=255, width=w(5, size))
    elif name == "save":
        draw.polygon(p([(16, 16), (72, 16), (86, 30), (86, 86), (16, 86)], size), outline=255, width=w(6, size))
        draw.rectangle(p([(30, 16), (64, 38)], size), outline=255, width=w(5, size))
        draw.rectangle(p([(28, 56), (74, 86)], size), fill=255)
    elif name in ("wand", "small_wand"):
        draw.line(p([(34, 34), (88, 88)], size), fill=255, width=w(10, size))
        for angle in range(0, 360, 45):
            x, y = 24 + 18 * math.cos(math.radians(angle)), 24 + 18 * math.sin(math.radians(angle))
            draw.line(p([(24 + 8 * math.cos(math.radians(angle)), 24 + 8 * math.sin(math.radians(angle))), (x, y)],
                        size), fill=255, width=w(4, size))
    elif name == "wave":
        points = [(10 + i, 50 + 18 * math.sin(i / 80 * 2 * math.pi)) for i in range(0, 81, 2)]
        draw.line(p(points, size), fill=255, width=line, joint="curve")
    elif name == "line":
        draw.line(p([(14, 86), (86, 14)], size), fill=255, width=line)
    elif name in ("rectangle", "filled_rectangle", "grid_rectangle"):
        box = p([(14, 22), (86, 78)], size)
        if name == "filled_rectangle":
            draw.rectangle(box, fill=255)
        else:
            draw.rectangle(box, outline=255, width=line)
        if name == "grid_rectangle":
            for x in range(32, 80, 18):
                draw.line(p([(x, 22), (x, 78)], size), fill=255, width=w(3, size))
            for y in range(40, 78, 18):
                draw.line(p([(14, y), (86, y)], size), fill=255, width=w(3, size))
    elif name in ("ellipse", "filled_ellipse", "dotted_ellipse"):
        box = p([(10, 22), (90, 78)], size)
        if name == "filled_ellipse":
            draw.ellipse(box, fill=255)
        else:
            draw.ellipse(box, outline=255, width=line)
        if name == "dotted_ellipse":
            for x in range(26, 80, 12):
                for y in range(36, 70, 12):
                    if ((x - 50) / 36) ** 2 + ((y - 50) / 24) ** 2 < 0.8:
                        draw.ellipse(p([(x - 2.5, y - 2.5), (x + 2.5, y + 2.5)], size), fill=255)
        if name == "ellipse":
            mask = mask.point(lambda value: value // 2)
    elif name in ("block_arrow", "small_block_arrow"):
        draw.polygon(p([(12, 38), (56, 38), (56, 18), (90, 50), (56, 82), (56, 62), (12, 62)], size), fill=255)
    elif name == "cross":
        draw.line(p([(18, 18), (82, 82)], size), fill=255, width=line)
        draw.line(p([(82, 18), (18, 82)], size), fill=255, width=line)
    elif name == "arrow_lower_left":
        draw.line(p([(84, 16), (22, 78)], size), fill=255, width=line)
        draw.polygon(p([(12, 88), (16, 56), (44, 84)], size), fill=255)
    elif name == "double_arrow":
        draw.line(p([(26, 74), (74, 26)], size), fill=255, width=line)
        draw.polygon(p([(12, 88), (16, 58), (42, 84)], size), fill=255)
        draw.polygon(p([(88, 12), (84, 42), (58, 16)], size), fill=255)
    elif name == "highlighter":
        points = [(12 + i, 50 + 14 * math.sin(i / 76 * 2 * math.pi)) for i in range(0, 77, 2)]
        draw.line(p(points, size), fill=255, width=w(16, size), joint="curve")
    elif name == "diamond":
        draw.polygon(p([(50, 10), (90, 50), (50, 90), (10, 50)], size), outline=255, width=line)
    elif name == "tick":
        draw.line(p([(14, 52), (40, 78), (88, 24)], size), fill=255, width=w(9, size), joint="curve")
    else:
        raise SystemExit("no drawing for " + name)
    return finish(mask, size)


def coloured(mask, colour, opacity=1.0):
    image = Image.new("RGBA", mask.size, colour + (0,))
    image.putalpha(mask if opacity == 1.0 else mask.point(lambda value: int(value * opacity)))
    return image


def picture(kind, name):
    if kind == "strip":
        mask = symbol(name, 200)
        image = Image.new("RGBA", (400, 200), (0, 0, 0, 0))
        # The active cell is the normal one with its white turned blue.
        image.paste(coloured(mask, WHITE), (0, 0))
        image.paste(coloured(mask, BLUE), (200, 0))
        return image
    if kind == "tool":
        return coloured(symbol(name, 35), WHITE)
    if kind == "small28":
        size = 28
        mask, draw = canvas(size)
        if name == "laser_pointer":
            draw.ellipse(p([(34, 34), (66, 66)], size), fill=255)
            draw.ellipse(p([(10, 10), (90, 90)], size), outline=255, width=w(6, size))
            mask = mask.filter(ImageFilter.GaussianBlur(SCALE * 0.6))
        else:
            draw.ellipse(p([(22, 22), (78, 78)], size), fill=255)
            mask = mask.filter(ImageFilter.GaussianBlur(SCALE * 3))
        return coloured(finish(mask, size), RED)
    if kind == "small36":
        backdrop = Image.new("RGBA", (36, 36), WHITE + (0,))
        ground = Image.new("L", (36 * SCALE, 36 * SCALE), 0)
        ImageDraw.Draw(ground).rounded_rectangle([0, 0, 36 * SCALE - 1, 36 * SCALE - 1], radius=6 * SCALE, fill=40)
        backdrop.putalpha(finish(ground, 36))
        return Image.alpha_composite(backdrop, coloured(symbol(name, 36), WHITE))
    raise SystemExit("unknown kind " + kind)


def save(image, path):
    info = PngImagePlugin.PngInfo()
    info.add(b"bKGD", struct.pack(">HHH", 255, 255, 255))
    image.save(path, "PNG", dpi=(72, 72), pnginfo=info, optimize=False)


def main():
    pictures = read_list(sys.argv[1])
    for number, kind, name in pictures:
        save(picture(kind, name), "%s/%d.png" % (sys.argv[2], number))


if __name__ == "__main__":
    main()
