#!/usr/bin/env python3
"""Turns the style constants data file into C++.

Usage: generate_style_tables.py <data file> <output folder>

Writes style_records.h (the record types), style_constants.h (the constants)
and style_constants.cpp (their 100 % values, the scaled re-assignment, the
colour and font pass and the catalog). Fails with a message naming the line
when the data file is malformed.
"""

import os
import re
import sys

CPP_TYPES = {
    'number': 'double', 'color': 'StyleColor', 'font': 'StyleFont', 'sprite': 'SpriteRect',
    'point': 'QPoint', 'size': 'QSize', 'margins': 'QMargins', 'cursor': 'int', 'align': 'int',
    'transition': 'AnimTransition',
}
FONT_FLAGS = {'bold': 1, 'italic': 2, 'underline': 4}
TRANSITIONS = {'easeLinear', 'easeSineInOut', 'easeInCirc', 'easeOutCirc'}
IDENT = re.compile(r'^[A-Za-z_]\w*$')


class DataError(Exception):
    pass


class Value:
    """One parsed value of a given kind."""

    def __init__(self, kind, text, where):
        self.kind = kind
        self.where = where
        parts = text.split()
        if not parts:
            raise DataError('%s: missing %s value' % (where, kind))
        self.fixed = False
        if kind == 'number':
            self.fixed = parts[1:] == ['fixed']
            if len(parts) > 1 and not self.fixed:
                raise DataError('%s: bad number %r' % (where, text))
            self.number = float(parts[0])
            if not self.fixed and not self.number.is_integer():
                raise DataError('%s: a scaled number must be whole: %r' % (where, text))
        elif kind in ('point', 'size', 'margins', 'sprite'):
            want = 2 if kind in ('point', 'size') else 4
            if len(parts) != want:
                raise DataError('%s: %s needs %d numbers: %r' % (where, kind, want, text))
            self.ints = [int(p) for p in parts]
        elif kind == 'color':
            m = re.match(r'^#([0-9A-F]{6})([0-9A-F]{2})?$', text.strip())
            if not m:
                raise DataError('%s: bad colour %r' % (where, text))
            rgb = m.group(1)
            self.rgba = [int(rgb[0:2], 16), int(rgb[2:4], 16), int(rgb[4:6], 16),
                         int(m.group(2), 16) if m.group(2) else 255]
        elif kind == 'font':
            self.size = int(parts[0])
            self.flags = 0
            for word in parts[1:]:
                if word not in FONT_FLAGS:
                    raise DataError('%s: bad font flag %r' % (where, word))
                self.flags |= FONT_FLAGS[word]
        elif kind in ('cursor', 'align'):
            self.integer = int(parts[0])
        elif kind == 'transition':
            if parts[0] not in TRANSITIONS:
                raise DataError('%s: unknown transition %r' % (where, text))
            self.function = parts[0]
        else:
            raise DataError('%s: unknown kind %r' % (where, kind))

    def scaled_expression(self, scales):
        """C++ expression of the value for the StyleScales variable `scales`
        (colours and fonts come later, in the colour and font pass)."""
        k = self.kind
        if k == 'number':
            if self.fixed:
                return number_literal(self.number)
            return 'double(scaleStyleValue(%d, %s.scale))' % (int(self.number), scales)
        if k == 'sprite':
            return 'scaleStyleSprite(%d, %d, %d, %d, %s.spriteScale)' % (tuple(self.ints) + (scales,))
        if k == 'point':
            return 'scaleStylePoint(%d, %d, %s.scale)' % (tuple(self.ints) + (scales,))
        if k == 'size':
            return 'scaleStyleSize(%d, %d, %s.scale)' % (tuple(self.ints) + (scales,))
        if k == 'margins':
            return 'scaleStyleMargins(%d, %d, %d, %d, %s.scale)' % (tuple(self.ints) + (scales,))
        if k in ('cursor', 'align'):
            return str(self.integer)
        if k == 'transition':
            return self.function
        return '%s()' % CPP_TYPES[k]

    def built_expression(self):
        if self.kind == 'color':
            return 'StyleColor(%d, %d, %d, %d)' % tuple(self.rgba)
        return 'StyleFont(scaleStyleValue(%d, scale), %d, 0)' % (self.size, self.flags)


def default_expression(kind):
    return {'number': '0.', 'cursor': '0', 'align': '0', 'transition': 'easeLinear'}.get(
        kind, '%s()' % CPP_TYPES[kind])


def number_literal(x):
    text = repr(float(x))
    return text if ('.' in text or 'e' in text) else text + '.'


class Tables:
    def __init__(self):
        self.types = {}          # name -> [(field, kind)]
        self.type_order = []
        self.sheets = {}         # scale -> (path, width, height)
        self.strings = []        # (name, text)
        self.items = []          # ('section', title) | ('const', name, Value) | ('record', name, type, {field: Value})
        self.names = set()


def parse(path):
    tables = Tables()
    current_type = None
    current_record = None
    with open(path, encoding='utf-8') as f:
        for number, raw in enumerate(f, 1):
            where = '%s:%d' % (os.path.basename(path), number)
            line = raw.rstrip('\n')
            stripped = line.strip()
            if not stripped:
                continue
            if stripped.startswith('#'):
                continue
            indented = line.startswith(' ')
            words = stripped.split(None, 2)
            if indented:
                if current_type is not None and words[0] == 'field':
                    field, kind = words[1], words[2]
                    if kind not in CPP_TYPES:
                        raise DataError('%s: unknown field kind %r' % (where, kind))
                    tables.types[current_type].append((field, kind))
                elif current_record is not None:
                    fields = dict(tables.types[current_record[2]])
                    field = words[0]
                    if field not in fields:
                        raise DataError('%s: %s has no field %r' % (where, current_record[2], field))
                    if field in current_record[3]:
                        raise DataError('%s: field %r given twice' % (where, field))
                    current_record[3][field] = Value(fields[field], stripped[len(field):].strip(), where)
                else:
                    raise DataError('%s: indented line outside a type or record' % where)
                continue
            current_type = None
            current_record = None
            head = words[0]
            if head == 'type':
                current_type = words[1]
                tables.types[current_type] = []
                tables.type_order.append(current_type)
                continue
            if head == 'section':
                tables.items.append(('section', stripped[len('section'):].strip()))
                continue
            if head == 'sheet':
                scale, rest = words[1], words[2].split()
                tables.sheets[int(scale)] = (rest[0], int(rest[1]), int(rest[2]))
                continue
            name = words[1] if len(words) > 1 else ''
            if not IDENT.match(name):
                raise DataError('%s: bad name %r' % (where, name))
            if name in tables.names:
                raise DataError('%s: %r defined twice' % (where, name))
            tables.names.add(name)
            if head == 'string':
                tables.strings.append((name, words[2]))
            elif head == 'record':
                if len(words) < 3 or words[2] not in tables.types:
                    raise DataError('%s: unknown record type in %r' % (where, stripped))
                current_record = ('record', name, words[2], {})
                tables.items.append(current_record)
            elif head in CPP_TYPES:
                tables.items.append(('const', name, Value(head, words[2] if len(words) > 2 else '', where)))
            else:
                raise DataError('%s: unknown line %r' % (where, stripped))
    if sorted(tables.sheets) != [1, 2, 3, 4]:
        raise DataError('%s: sheets for scales 1 to 4 are needed' % path)
    return tables


def const_cpp_type(value):
    if value.kind == 'number' and value.fixed:
        return 'const double'
    if value.kind == 'transition':
        return 'const AnimTransition'
    return CPP_TYPES[value.kind]


GENERATED_HEADER = ['// Generated from the style constants data file. Do not edit.', '#pragma once', '']


def write_records(tables, out):
    w = out.append
    out.extend(GENERATED_HEADER + [
        '#include "style/sprite_rect.h"',
        '#include "style/style_color.h"',
        '#include "style/style_font.h"',
        '#include "style/style_transitions.h"',
        '',
        '#include <QMargins>',
        '#include <QPoint>',
        '#include <QSize>',
        '',
        '// Plain records that configure one widget each. Fields are in declaration',
        '// order, which is also the order of brace initialisation. Copies share',
        '// colour and font data; a record owns nothing else.',
    ])
    for t in tables.type_order:
        w('')
        w('struct %s {' % t)
        for field, kind in tables.types[t]:
            init = default_expression(kind)
            if kind in ('color', 'font', 'sprite', 'point', 'size', 'margins'):
                w('    %s %s;' % (CPP_TYPES[kind], field))
            else:
                w('    %s %s = %s;' % (CPP_TYPES[kind], field, init))
        w('};')


def write_header(tables, out):
    w = out.append
    out.extend(GENERATED_HEADER + [
        '#include "style/style_records.h"',
        '#include "style/style_scaling.h"',
        '',
        '#include <QString>',
        '',
    ])
    w('// The style constants. Before startStyles() each holds its 100 % value with')
    w('// colours and fonts null; startStyles() sets them for the interface scale')
    w('// once, and from then on they are read-only.')
    w('')
    w('struct StyleSheet {')
    w('    const char *path;')
    w('    int width;')
    w('    int height;')
    w('};')
    w('')
    w('// The sprite sheet of interface scale 1..4.')
    w('const StyleSheet &styleSheetForScale(int scale);')
    w('')
    w('// Resource path of the sprite sheet in use.')
    w('extern QString styleSpritePath;')
    for name, _ in tables.strings:
        w('extern const QString %s;' % name)
    for item in tables.items:
        if item[0] == 'section':
            w('')
            w('// %s' % item[1])
        elif item[0] == 'const':
            w('extern %s %s;' % (const_cpp_type(item[2]), item[1]))
        else:
            w('extern %s %s;' % (item[2], item[1]))
    w('')
    w('// Re-assigns every scale-dependent number, sprite, point, size, margins')
    w('// and record from its 100 % value; record colours and fonts become null.')
    w('void assignStyleConstants(const StyleScales &scales);')
    w('// Builds every colour and font, fonts at interface scale `scale`.')
    w('void buildStyleColorsAndFonts(int scale);')


def record_initializer(tables, item, scales):
    _, name, t, members = item
    parts = []
    for field, kind in tables.types[t]:
        v = members.get(field)
        parts.append(v.scaled_expression(scales) if v else default_expression(kind))
    return '%s{%s}' % (t, ', '.join(parts))


def write_source(tables, out):
    w = out.append
    w('// Generated from the style constants data file. Do not edit.')
    w('#include "style/style_constants.h"')
    w('')
    w('#include "style/style_catalog.h"')
    w('')
    w('namespace {')
    w('')
    w('const StyleScales kScales100;')
    w('')
    w('const StyleSheet kSheets[] = {')
    for scale in (1, 2, 3, 4):
        path, width, height = tables.sheets[scale]
        w('    {"%s", %d, %d},' % (path, width, height))
    w('};')
    w('')
    for item in tables.items:
        if item[0] == 'record':
            w('%s make_%s([[maybe_unused]] const StyleScales &scales) {' % (item[2], item[1]))
            w('    return %s;' % record_initializer(tables, item, 'scales'))
            w('}')
    w('')
    w('} // namespace')
    w('')
    w('const StyleSheet &styleSheetForScale(int scale) {')
    w('    return kSheets[(scale >= 1 && scale <= 4) ? scale - 1 : 0];')
    w('}')
    w('')
    w('QString styleSpritePath = QStringLiteral("%s");' % tables.sheets[1][0])
    for name, text in tables.strings:
        w('const QString %s = QStringLiteral("%s");' % (name, text))
    for item in tables.items:
        if item[0] == 'const':
            v = item[2]
            if v.kind in ('color', 'font'):
                w('%s %s;' % (const_cpp_type(v), item[1]))
            else:
                w('%s %s = %s;' % (const_cpp_type(v), item[1], v.scaled_expression('kScales100')))
        elif item[0] == 'record':
            w('%s %s = make_%s(kScales100);' % (item[2], item[1], item[1]))
    w('')
    w('void assignStyleConstants(const StyleScales &scales) {')
    for item in tables.items:
        if item[0] == 'const':
            v = item[2]
            if v.kind in ('color', 'font', 'transition') or (v.kind == 'number' and v.fixed):
                continue
            w('    %s = %s;' % (item[1], v.scaled_expression('scales')))
        elif item[0] == 'record':
            w('    %s = make_%s(scales);' % (item[1], item[1]))
    w('}')
    w('')
    w('void buildStyleColorsAndFonts(int scale) {')
    for item in tables.items:
        if item[0] == 'const' and item[2].kind in ('color', 'font'):
            w('    %s = %s;' % (item[1], item[2].built_expression()))
        elif item[0] == 'record':
            for field, kind in tables.types[item[2]]:
                v = item[3].get(field)
                if v and kind in ('color', 'font'):
                    w('    %s.%s = %s;' % (item[1], field, v.built_expression()))
    w('}')
    colors, fonts, sprites = [], [], []
    for item in tables.items:
        if item[0] == 'const':
            entries = [(item[1], item[1], item[2])]
        elif item[0] == 'record':
            entries = [('%s.%s' % (item[1], f), '%s.%s' % (item[1], f), item[3][f])
                       for f, _ in tables.types[item[2]] if f in item[3]]
        else:
            continue
        for label, ref, v in entries:
            if v.kind == 'color':
                colors.append('{"%s", &%s}' % (label, ref))
            elif v.kind == 'font':
                fonts.append('{"%s", &%s, %d, %d}' % (label, ref, v.size, v.flags))
            elif v.kind == 'sprite' and v.ints[2] > 0 and v.ints[3] > 0:
                sprites.append('{"%s", &%s, %d, %d, %d, %d}' % ((label, ref) + tuple(v.ints)))
    for fn, entry, rows in (('styleColorCatalog', 'StyleColorEntry', colors),
                            ('styleFontCatalog', 'StyleFontEntry', fonts),
                            ('styleSpriteCatalog', 'StyleSpriteEntry', sprites)):
        w('')
        w('const std::vector<%s> &%s() {' % (entry, fn))
        w('    static const std::vector<%s> entries = {' % entry)
        for row in rows:
            w('        %s,' % row)
        w('    };')
        w('    return entries;')
        w('}')


def write_if_changed(path, lines):
    text = '\n'.join(lines) + '\n'
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    try:
        tables = parse(argv[1])
    except (DataError, ValueError, IndexError) as error:
        sys.stderr.write('style tables: %s\n' % error)
        return 1
    os.makedirs(argv[2], exist_ok=True)
    for name, writer in (('style_records.h', write_records), ('style_constants.h', write_header),
                         ('style_constants.cpp', write_source)):
        lines = []
        writer(tables, lines)
        write_if_changed(os.path.join(argv[2], name), lines)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
