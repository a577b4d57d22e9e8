"""Draws the individual interface pictures of src/resources/art_pictures.txt.

Each picture is a simple vector drawing of what its slot shows (a cross for a
close button, a camera for the video buttons, a document with a coloured band
and a stroked letter for a file type, a generated grid for a QR code), drawn
supersampled with the pens of draw_art.py at its size and at twice its size
("@2x"). Nothing is copied from another picture set or font.
"""

import os
import random

from PIL import Image

import draw_art as art
from draw_art import BLUE, DARKBLUE, GREEN, GREY, LIGHT, SUPER, WHITE, Pen

RED = (228, 114, 114, 255)
ORANGE = (239, 164, 76, 255)
BLACK = (51, 51, 51, 255)
CLEAR = (0, 0, 0, 0)


def read_table(path):
    """[(slot, file, w, h, shape, load)] in file order."""
    rows = []
    for line in open(path, encoding='utf-8'):
        words = line.split()
        if not words or words[0].startswith('#'):
            continue
        slot, name, w, h, shape = words[:5]
        rows.append((slot, name, int(w), int(h), shape, words[5] if len(words) > 5 else 'scaled'))
    return rows


# --- painters of this table ----------------------------------------------------

def coloured(painter, color):
    return lambda pen: painter(Pen(pen.image, color))


def round_badge(inner, ground=BLUE, color=WHITE):
    def painter(pen):
        pen.circle(0.5, 0.5, 0.48, color=ground)
        inner(Pen(pen.image, color))
    return painter


def slashed(painter):
    def draw(pen):
        painter(pen)
        pen.line([(0.2, 0.2), (0.8, 0.8)], 0.09)
    return draw


def letter(strokes):
    """A letter drawn as strokes inside the box (0.3..0.7, 0.35..0.75)."""
    def painter(pen):
        for stroke in strokes:
            pen.line([(0.3 + 0.4 * x, 0.35 + 0.4 * y) for x, y in stroke], 0.07)
    return painter


LETTERS = {
    'T': [[(0, 0), (1, 0)], [(0.5, 0), (0.5, 1)]],
    'W': [[(0, 0), (0.25, 1), (0.5, 0.35), (0.75, 1), (1, 0)]],
    'X': [[(0, 0), (1, 1)], [(1, 0), (0, 1)]],
    'P': [[(0.1, 1), (0.1, 0), (0.8, 0), (0.9, 0.25), (0.8, 0.5), (0.1, 0.5)]],
    'Z': [[(0, 0), (1, 0), (0, 1), (1, 1)]],
    'A': [[(0, 1), (0.5, 0), (1, 1)], [(0.25, 0.55), (0.75, 0.55)]],
}


def minimize(pen):
    pen.line([(0.15, 0.55), (0.85, 0.55)], 0.1)


def maximize(pen):
    pen.rect(0.15, 0.15, 0.85, 0.85, outline=pen.color, width=0.1)


def restore(pen):
    pen.rect(0.3, 0.12, 0.88, 0.7, outline=pen.color, width=0.09)
    pen.rect(0.12, 0.3, 0.7, 0.88, color=WHITE, outline=pen.color, width=0.09)


def info(pen):
    pen.circle(0.5, 0.5, 0.46, color=pen.color)
    pen.circle(0.5, 0.28, 0.07, color=WHITE)
    pen.line([(0.5, 0.44), (0.5, 0.76)], 0.12, WHITE)


def failed(pen):
    pen.circle(0.5, 0.5, 0.46, color=RED)
    pen.line([(0.5, 0.22), (0.5, 0.58)], 0.12, WHITE)
    pen.circle(0.5, 0.74, 0.07, color=WHITE)


def dot(radius):
    return lambda pen: pen.circle(0.5, 0.5, radius, color=pen.color)


def rect_outline(pen):
    pen.rect(0.15, 0.25, 0.85, 0.75, outline=pen.color, width=0.09)


def ellipse_outline(pen):
    pen.draw.ellipse(pen.box(0.12, 0.22, 0.88, 0.78), outline=pen.color, width=pen.width(0.09))


def brush(pen):
    pen.line([(0.2, 0.8), (0.75, 0.25)], 0.12)
    pen.circle(0.78, 0.22, 0.1, color=pen.color)


def undo(pen):
    pen.draw.arc(pen.box(0.25, 0.3, 0.85, 0.85), 180, 90, fill=pen.color, width=pen.width(0.1))
    pen.poly([(0.12, 0.55), (0.38, 0.55), (0.25, 0.35)])


def save(pen):
    art.down_arrow(pen)
    pen.line([(0.2, 0.82), (0.8, 0.82)], 0.1)


def cloud(pen):
    pen.circle(0.5, 0.5, 0.5, color=LIGHT)
    for cx, cy, r in ((0.38, 0.56, 0.16), (0.55, 0.46, 0.2), (0.7, 0.58, 0.13)):
        pen.circle(cx, cy, r, color=BLUE)
    pen.rect(0.3, 0.56, 0.76, 0.7, color=BLUE)


def megaphone(pen):
    pen.poly([(0.15, 0.4), (0.35, 0.4), (0.8, 0.15), (0.8, 0.85), (0.35, 0.6), (0.15, 0.6)])


def robot(pen):
    pen.rect(0.2, 0.3, 0.8, 0.82, color=pen.color, radius=0.12)
    pen.circle(0.38, 0.52, 0.07, color=WHITE)
    pen.circle(0.62, 0.52, 0.07, color=WHITE)
    pen.line([(0.5, 0.3), (0.5, 0.14)], 0.07)


def flame(pen):
    pen.poly([(0.5, 0.1), (0.75, 0.45), (0.78, 0.7), (0.5, 0.9), (0.22, 0.7), (0.3, 0.45), (0.42, 0.55)],
             ORANGE)


def ballot(pen):
    pen.rect(0.12, 0.12, 0.88, 0.88, color=pen.color, radius=0.12)
    art.tick(Pen(pen.image, WHITE))


def checkbox_empty(pen):
    pen.rect(0.12, 0.12, 0.88, 0.88, outline=pen.color, radius=0.1, width=0.1)


def review(pen):
    pen.rect(0.2, 0.1, 0.8, 0.9, color=pen.color, radius=0.08)
    for y in (0.32, 0.5, 0.68):
        pen.line([(0.32, y), (0.68, y)], 0.06, WHITE)


def speaker(pen):
    pen.poly([(0.12, 0.38), (0.3, 0.38), (0.52, 0.18), (0.52, 0.82), (0.3, 0.62), (0.12, 0.62)])


def speaker_off(pen):
    speaker(pen)
    pen.line([(0.64, 0.36), (0.9, 0.64)], 0.08)
    pen.line([(0.9, 0.36), (0.64, 0.64)], 0.08)


def at(pen):
    pen.circle(0.5, 0.5, 0.14, outline=pen.color, width=0.08)
    pen.draw.arc(pen.box(0.15, 0.15, 0.85, 0.85), 20, 340, fill=pen.color, width=pen.width(0.08))
    pen.line([(0.64, 0.38), (0.64, 0.6), (0.8, 0.62)], 0.08)


def keyboard(pen):
    pen.rect(0.08, 0.25, 0.92, 0.75, outline=pen.color, radius=0.08, width=0.07)
    for row, y in enumerate((0.4, 0.55)):
        for i in range(4 - row):
            x = 0.22 + i * 0.19 + row * 0.09
            pen.rect(x - 0.04, y - 0.04, x + 0.04, y + 0.04, color=pen.color)
    pen.line([(0.3, 0.66), (0.7, 0.66)], 0.06)


def scissors(pen):
    pen.circle(0.28, 0.75, 0.12, outline=pen.color, width=0.07)
    pen.circle(0.72, 0.75, 0.12, outline=pen.color, width=0.07)
    pen.line([(0.35, 0.65), (0.75, 0.15)], 0.07)
    pen.line([(0.65, 0.65), (0.25, 0.15)], 0.07)


def eye_closed(pen):
    pen.draw.arc(pen.box(0.1, 0.1, 0.9, 0.7), 20, 160, fill=pen.color, width=pen.width(0.09))
    for x in (0.3, 0.5, 0.7):
        pen.line([(x, 0.68), (x + (x - 0.5) * 0.3, 0.82)], 0.07)


def person(pen):
    pen.circle(0.5, 0.32, 0.18, color=pen.color)
    pen.draw.chord(pen.box(0.18, 0.55, 0.82, 1.15), 180, 360, fill=pen.color)


def man(pen):
    pen.circle(0.42, 0.58, 0.24, outline=BLUE, width=0.1)
    pen.line([(0.58, 0.42), (0.85, 0.15)], 0.1, BLUE)
    pen.line([(0.62, 0.15), (0.85, 0.15), (0.85, 0.38)], 0.1, BLUE)


def woman(pen):
    pen.circle(0.5, 0.38, 0.24, outline=RED, width=0.1)
    pen.line([(0.5, 0.62), (0.5, 0.92)], 0.1, RED)
    pen.line([(0.34, 0.78), (0.66, 0.78)], 0.1, RED)


def triangle_down(pen):
    pen.poly([(0.1, 0.15), (0.9, 0.15), (0.5, 0.85)])


def backdrop(top, bottom):
    def painter(pen):
        w, h = pen.image.size
        for y in range(0, h, SUPER):
            t = y / h
            color = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
            pen.draw.rectangle([0, y, w, y + SUPER], fill=color)
        for i in range(9):
            pen.circle((i * 0.37) % 1, (i * 0.23 + 0.1) % 1, 0.05 + (i % 3) * 0.04, color=(255, 255, 255, 40))
    return painter


def sms(pen):
    art.speech_bubbles(pen)


def key(pen):
    pen.circle(0.32, 0.5, 0.18, outline=pen.color, width=0.1)
    pen.line([(0.5, 0.5), (0.9, 0.5), (0.9, 0.66)], 0.1)
    pen.line([(0.76, 0.5), (0.76, 0.64)], 0.1)


def key_filled(pen):
    pen.circle(0.5, 0.5, 0.48, color=pen.color)
    key(Pen(pen.image, WHITE))


def article(pen):
    pen.rect(0.12, 0.15, 0.88, 0.85, outline=pen.color, radius=0.06, width=0.08)
    pen.rect(0.24, 0.3, 0.46, 0.52, color=pen.color)
    for y in (0.32, 0.48, 0.66):
        pen.line([(0.54 if y < 0.6 else 0.24, y), (0.76, y)], 0.06)


def grid(pen):
    for y in (0.15, 0.55):
        for x in (0.15, 0.55):
            pen.rect(x, y, x + 0.3, y + 0.3, color=pen.color, radius=0.06)


def grid_empty(pen):
    for y in (0.15, 0.55):
        for x in (0.15, 0.55):
            pen.rect(x, y, x + 0.3, y + 0.3, outline=LIGHT, radius=0.06, width=0.04)


def play_round(pen):
    pen.circle(0.5, 0.5, 0.46, color=GREEN)
    pen.poly([(0.4, 0.3), (0.72, 0.5), (0.4, 0.7)], WHITE)


def app_tile(pen):
    pen.rect(0.05, 0.05, 0.95, 0.95, color=pen.color, radius=0.2)
    grid(Pen(pen.image, WHITE))


def building(pen):
    pen.rect(0.22, 0.12, 0.78, 0.9, color=pen.color, radius=0.04)
    for y in (0.24, 0.42, 0.6):
        for x in (0.32, 0.56):
            pen.rect(x, y, x + 0.12, y + 0.1, color=WHITE)
    pen.rect(0.44, 0.74, 0.56, 0.9, color=WHITE)


def plus(pen):
    pen.line([(0.5, 0.18), (0.5, 0.82)], 0.12)
    pen.line([(0.18, 0.5), (0.82, 0.5)], 0.12)


def file_icon(band, label):
    def painter(pen):
        pen.poly([(0.18, 0.06), (0.64, 0.06), (0.82, 0.24), (0.82, 0.94), (0.18, 0.94)], band)
        pen.poly([(0.64, 0.06), (0.64, 0.24), (0.82, 0.24)], (255, 255, 255, 110))
        label(Pen(pen.image, WHITE))
    return painter


def three_dots(pen):
    for x in (0.35, 0.5, 0.65):
        pen.circle(x, 0.6, 0.05, color=pen.color)


def hang_up(pen):
    pen.circle(0.5, 0.5, 0.48, color=RED)
    pen.draw.chord(pen.box(0.2, 0.35, 0.8, 0.85), 180, 360, fill=WHITE)
    pen.draw.chord(pen.box(0.3, 0.47, 0.7, 0.8), 180, 360, fill=RED)


def layout(pen):
    pen.rect(0.15, 0.2, 0.85, 0.8, outline=pen.color, width=0.08)
    pen.line([(0.5, 0.2), (0.5, 0.8)], 0.08)


def qr(seed):
    def painter(pen):
        w, h = pen.image.size
        pen.draw.rectangle([0, 0, w, h], fill=WHITE)
        cells = 25
        rng = random.Random(seed)
        cell = w / (cells + 4)
        for y in range(cells):
            for x in range(cells):
                finder = any(fx <= x < fx + 7 and fy <= y < fy + 7 for fx, fy in ((0, 0), (18, 0), (0, 18)))
                if finder:
                    fx, fy = (0 if x < 9 else 18), (0 if y < 9 else 18)
                    ring = max(abs(x - fx - 3), abs(y - fy - 3))
                    on = ring != 2
                else:
                    on = rng.random() < 0.5
                if on:
                    pen.draw.rectangle([(x + 2) * cell, (y + 2) * cell, (x + 3) * cell, (y + 3) * cell], fill=BLACK)
    return painter


def folder(pen):
    pen.poly([(0.08, 0.22), (0.4, 0.22), (0.48, 0.32), (0.92, 0.32), (0.92, 0.84), (0.08, 0.84)], ORANGE)


def poll(pen):
    for i, length in enumerate((0.7, 0.45, 0.58)):
        y = 0.25 + i * 0.25
        pen.rect(0.15, y - 0.07, 0.15 + length, y + 0.07, color=pen.color, radius=0.05)


def bell(pen):
    pen.draw.chord(pen.box(0.22, 0.15, 0.78, 0.95), 180, 360, fill=pen.color)
    pen.rect(0.22, 0.52, 0.78, 0.72, color=pen.color)
    pen.circle(0.5, 0.82, 0.08, color=pen.color)


def share(pen):
    for x, y in ((0.25, 0.5), (0.75, 0.22), (0.75, 0.78)):
        pen.circle(x, y, 0.13, color=pen.color)
    pen.line([(0.75, 0.22), (0.25, 0.5), (0.75, 0.78)], 0.07)


def globe(pen):
    pen.circle(0.5, 0.5, 0.42, outline=pen.color, width=0.07)
    pen.draw.ellipse(pen.box(0.32, 0.08, 0.68, 0.92), outline=pen.color, width=pen.width(0.06))
    pen.line([(0.1, 0.5), (0.9, 0.5)], 0.06)


def upgrade(pen):
    pen.circle(0.5, 0.5, 0.48, color=GREEN)
    art.up_arrow(Pen(pen.image, WHITE))


def offline(pen):
    for r in (0.42, 0.28):
        pen.draw.arc(pen.box(0.5 - r, 0.62 - r, 0.5 + r, 0.62 + r), 225, 315, fill=GREY, width=pen.width(0.08))
    pen.circle(0.5, 0.68, 0.07, color=GREY)
    pen.line([(0.15, 0.15), (0.85, 0.85)], 0.09, RED)


SHAPES = {
    'logo': coloured(art.logo, BLUE),
    'logo_large': art.logo_large,
    'logo_round': round_badge(art.logo),
    'padlock_round': round_badge(art.padlock(False), GREEN),
    'padlock': coloured(art.padlock(False), GREEN),
    'upgrade': upgrade,
    'info': coloured(info, BLUE),
    'cross': coloured(art.cross, GREY),
    'cross_red': coloured(art.cross, RED),
    'cross_white': coloured(art.cross, WHITE),
    'cross_grey': coloured(art.cross, LIGHT),
    'cross_round': round_badge(art.cross, GREY),
    'offline': offline,
    'tick_green': coloured(art.tick, GREEN),
    'tick': coloured(art.tick, BLUE),
    'brush': coloured(brush, GREY),
    'undo': coloured(undo, GREY),
    'save': coloured(save, GREY),
    'rect_outline': coloured(rect_outline, GREY),
    'ellipse_outline': coloured(ellipse_outline, GREY),
    'letter_t': coloured(letter(LETTERS['T']), GREY),
    'star': coloured(art.star, ORANGE),
    'dot_small': coloured(dot(0.14), RED),
    'dot_mid': coloured(dot(0.26), RED),
    'dot_big': coloured(dot(0.4), RED),
    'cloud': cloud,
    'megaphone': coloured(megaphone, DARKBLUE),
    'robot': coloured(robot, DARKBLUE),
    'group': coloured(art.group, GREY),
    'group_blue': coloured(art.group, BLUE),
    'group_round': round_badge(art.group, GREEN),
    'bubbles': coloured(art.speech_bubbles, GREY),
    'bubbles_blue': coloured(art.speech_bubbles, BLUE),
    'flame': flame,
    'ballot': coloured(ballot, BLUE),
    'checkbox_empty': coloured(checkbox_empty, GREY),
    'review': coloured(review, GREEN),
    'failed': failed,
    'speaker_off': coloured(speaker_off, GREY),
    'speaker_off_black': coloured(speaker_off, BLACK),
    'microphone': coloured(art.microphone, GREY),
    'microphone_black': coloured(art.microphone, BLACK),
    'microphone_red': coloured(art.microphone, RED),
    'at_badge': round_badge(at),
    'reply_badge': round_badge(art.reply),
    'camera': coloured(art.camera, GREY),
    'camera_blue': coloured(art.camera, BLUE),
    'keyboard': coloured(keyboard, GREY),
    'document': coloured(art.document, GREY),
    'document_big': coloured(art.document, LIGHT),
    'picture': coloured(art.picture, GREY),
    'picture_big': coloured(art.picture, LIGHT),
    'smiley': coloured(art.smiley, GREY),
    'at': coloured(at, GREY),
    'scissors': coloured(scissors, GREY),
    'scissors_grey': coloured(scissors, LIGHT),
    'eye': coloured(art.eye_outline, GREY),
    'eye_closed': coloured(eye_closed, GREY),
    'man': man,
    'woman': woman,
    'triangle_down': coloured(triangle_down, GREY),
    'backdrop_blue': backdrop((88, 160, 220, 255), (45, 110, 180, 255)),
    'backdrop_green': backdrop((110, 196, 140, 255), (50, 140, 100, 255)),
    'backdrop_vote': backdrop((120, 180, 235, 255), (80, 130, 205, 255)),
    'sms': coloured(sms, BLUE),
    'key': coloured(key, GREY),
    'key_blue': coloured(key, BLUE),
    'key_filled': coloured(key_filled, GREY),
    'key_filled_blue': coloured(key_filled, BLUE),
    'minimize': coloured(minimize, GREY),
    'maximize': coloured(maximize, GREY),
    'restore': coloured(restore, GREY),
    'person': coloured(person, GREY),
    'person_round': round_badge(person, ORANGE),
    'article': coloured(article, DARKBLUE),
    'grid': coloured(grid, GREY),
    'grid_blue': coloured(grid, BLUE),
    'grid_empty': grid_empty,
    'play_round': play_round,
    'app_tile': coloured(app_tile, BLUE),
    'building': coloured(building, DARKBLUE),
    'plus': coloured(plus, BLUE),
    'plus_round': round_badge(plus),
    'file_docu': file_icon(BLUE, letter(LETTERS['T'])),
    'file_music': file_icon((170, 120, 220, 255), art.note),
    'file_other': file_icon(GREY, three_dots),
    'file_pdf': file_icon(RED, letter(LETTERS['P'])),
    'file_picture': file_icon(GREEN, art.picture),
    'file_ppt': file_icon(ORANGE, letter(LETTERS['P'])),
    'file_rar': file_icon((150, 110, 80, 255), letter(LETTERS['Z'])),
    'file_video': file_icon((90, 100, 200, 255), art.play),
    'file_word': file_icon((60, 110, 200, 255), letter(LETTERS['W'])),
    'file_xls': file_icon((60, 160, 90, 255), letter(LETTERS['X'])),
    'camera_round': round_badge(art.camera, DARKBLUE),
    'camera_off_round': round_badge(slashed(art.camera), GREY),
    'microphone_round': round_badge(art.microphone, DARKBLUE),
    'microphone_off_round': round_badge(slashed(art.microphone), GREY),
    'eye_round': round_badge(art.eye_outline, DARKBLUE),
    'eye_open_round': round_badge(art.eye, BLUE),
    'person_plus_round': round_badge(art.person_plus, DARKBLUE),
    'invite_round': round_badge(art.person_plus, GREEN),
    'layout_round': round_badge(layout, DARKBLUE),
    'hang_up': hang_up,
    'qr_person': qr(1),
    'qr_company': qr(2),
    'folder': folder,
    'back': coloured(art.chevron('left'), GREY),
    'poll': coloured(poll, BLUE),
    'bell_off': coloured(slashed(bell), GREY),
    'share': coloured(share, GREY),
    'globe': coloured(globe, BLUE),
}


def render(shape, w, h):
    big = Image.new('RGBA', (w * SUPER, h * SUPER), CLEAR)
    SHAPES[shape](Pen(big, GREY))
    return big.resize((w, h), Image.LANCZOS)


def draw(root, out):
    """Draws every picture of the table; returns the file names written."""
    written = []
    for slot, name, w, h, shape, load in read_table(os.path.join(root, 'src', 'resources', 'art_pictures.txt')):
        if shape in ('-', 'existing'):
            continue
        sizes = (('', 1),) if load in ('plain', 'vote') else (('', 1), ('@2x', 2))
        for suffix, factor in sizes:
            render(shape, w * factor, h * factor).save(os.path.join(out, name + suffix + '.png'), optimize=True)
            written.append(name + suffix + '.png')
    return written


def write_qrc(root, written):
    """The resource bundle of the pictures drawn here."""
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '    <qresource prefix="/gui/art">']
    lines += ['        <file alias="%s">art/%s</file>' % (name, name) for name in written]
    lines += ['    </qresource>', '</RCC>', '']
    with open(os.path.join(root, 'src', 'resources', 'art_pictures.qrc'), 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines))
