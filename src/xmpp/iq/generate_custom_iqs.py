#!/usr/bin/env python3
"""Turns the custom IQ data file into C++.

Usage: generate_custom_iqs.py <data file> <output folder>
       generate_custom_iqs.py --makers <data file> <output header>

The first form writes customiqs.h and customiqs.cpp: one class per "class"
entry, with its element name and path made once per process, its IQ type and
the values it keeps. The second writes a header listing a maker for every
class (and every operation kind of a class with choices), for the tests and
fuzz targets that go through all of them. Fails with a message naming the
line when the data file is malformed.
"""

import os
import re
import sys

KINDS = {
    # kind: (member type, parameter type, getter return type, initialiser)
    'text': ('QString', 'const QString &', 'QString', ''),
    'u64': ('quint64', 'quint64', 'quint64', ' = 0'),
    'int': ('int', 'int', 'int', ' = 0'),
    'bool': ('bool', 'bool', 'bool', ' = false'),
    'seqnos': ('QVector<qint32>', 'const QVector<qint32> &', 'QVector<qint32>', ''),
    'callback': ('UploadTokenCallback', 'const UploadTokenCallback &', 'UploadTokenCallback', ''),
}
BASES = {
    'ProtoBufBaseIQ': 'xmpp/iq/xmppiq.h',
    'ProtoBufErrorTextIQ': 'xmpp/iq/xmppiqanswers.h',
    'ProtoBufErrorJsonIQ': 'xmpp/iq/xmppiqanswers.h',
}
TYPES = {'get': 'KXmppIq::Get', 'set': 'KXmppIq::Set'}
IDENT = re.compile(r'^[A-Za-z_]\w*$')
WORD = re.compile(r'^[a-z]+$')
PATH = re.compile(r'^/[a-z/]+(#[a-z_]+)?$')
PATH_PREFIX = '/protocol/xmpp/iq/'


class DataError(Exception):
    pass


class IqClass:
    def __init__(self, name, iq_type, element, path, where):
        self.name = name
        self.iq_type = iq_type
        self.element = element
        self.path = path
        self.where = where
        self.base = 'ProtoBufBaseIQ'
        self.choices = []  # (enum, value name, number, element or None)
        self.request = False
        self.keeps = []  # (name, kind)
        self.options = []  # (name, kind, default)
        self.constants = []  # (name, kind, value)

    @property
    def enum(self):
        return self.choices[0][0] if self.choices else None

    def member_names(self):
        names = [k[0] for k in self.keeps] + [o[0] for o in self.options] + [c[0] for c in self.constants]
        if self.enum:
            names.append(self.enum[0].lower() + self.enum[1:])
        return names


def check_ident(text, where):
    if not IDENT.match(text):
        raise DataError('%s: bad name %r' % (where, text))
    return text


def check_kind(kind, where):
    if kind not in KINDS:
        raise DataError('%s: unknown kind %r' % (where, kind))
    return kind


def literal(kind, text, where):
    if kind == 'int':
        if not re.match(r'^-?\d+$', text):
            raise DataError('%s: bad int %r' % (where, text))
        return text
    if kind == 'bool' and text in ('true', 'false'):
        return text
    raise DataError('%s: a %s value cannot be written here' % (where, kind))


def parse(path):
    classes = []
    current = None
    with open(path, encoding='utf-8') as data:
        for number, raw in enumerate(data, 1):
            where = '%s:%d' % (os.path.basename(path), number)
            line = raw.rstrip('\n')
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            words = line.split()
            if not line.startswith(' '):
                if words[0] != 'class' or len(words) not in (4, 5):
                    raise DataError('%s: expected "class <Name> <get|set> <element> [<path>]"' % where)
                name = check_ident(words[1], where)
                if words[2] not in TYPES:
                    raise DataError('%s: IQ type must be get or set, not %r' % (where, words[2]))
                element = words[3]
                if element != '-' and not WORD.match(element):
                    raise DataError('%s: bad element %r' % (where, element))
                iq_path = words[4] if len(words) == 5 else (PATH_PREFIX + element if element != '-' else None)
                if iq_path is not None and not PATH.match(iq_path):
                    raise DataError('%s: bad path %r' % (where, iq_path))
                if element == '-' and len(words) == 5:
                    raise DataError('%s: a class with choices takes its paths from them' % where)
                if any(c.name == name for c in classes):
                    raise DataError('%s: class %s given twice' % (where, name))
                current = IqClass(name, words[2], element if element != '-' else None, iq_path, where)
                classes.append(current)
                continue
            if current is None:
                raise DataError('%s: an indented line before any class' % where)
            what = words[0]
            if what == 'base' and len(words) == 2:
                if words[1] not in BASES:
                    raise DataError('%s: unknown base %r' % (where, words[1]))
                current.base = words[1]
            elif what == 'choice' and len(words) == 5:
                if current.element is not None:
                    raise DataError('%s: choices need the element "-"' % where)
                enum = check_ident(words[1], where)
                if current.enum and enum != current.enum:
                    raise DataError('%s: one choice enum per class' % where)
                if not words[3].isdigit():
                    raise DataError('%s: bad choice number %r' % (where, words[3]))
                element = None if words[4] == '-' else words[4]
                if element is not None and not WORD.match(element):
                    raise DataError('%s: bad element %r' % (where, element))
                current.choices.append((enum, check_ident(words[2], where), int(words[3]), element))
            elif what == 'request' and len(words) == 1:
                current.request = True
            elif what == 'keep' and len(words) == 3:
                current.keeps.append((check_ident(words[1], where), check_kind(words[2], where)))
            elif what in ('option', 'constant') and len(words) == 4:
                kind = check_kind(words[2], where)
                entry = (check_ident(words[1], where), kind, literal(kind, words[3], where))
                (current.options if what == 'option' else current.constants).append(entry)
            else:
                raise DataError('%s: cannot read %r' % (where, line.strip()))
            names = current.member_names()
            if len(names) != len(set(names)):
                raise DataError('%s: a value name is used twice in %s' % (where, current.name))
    for c in classes:
        if c.element is None and not c.choices:
            raise DataError('%s: %s has the element "-" but no choices' % (c.where, c.name))
    if not classes:
        raise DataError('%s: no classes' % path)
    return classes


def cpp_string(text):
    return 'QStringLiteral("%s")' % text


def upper_first(name):
    return name[0].upper() + name[1:]


def param(kind, name):
    cpp_type = KINDS[kind][1]
    return cpp_type + name if cpp_type.endswith('&') else cpp_type + ' ' + name


def parameters(c):
    params = []
    if c.enum:
        params.append('%s %s' % (c.enum, c.enum[0].lower() + c.enum[1:]))
    if c.request:
        params.append('const QString &requestText')
    params += [param(kind, name) for name, kind in c.keeps]
    return params


def closed(out):
    return '\n'.join(out + ['}  // namespace Xmpp']) + '\n'


def header(classes):
    includes = sorted({BASES[c.base] for c in classes})
    out = ['// Generated by generate_custom_iqs.py from custom_iqs.txt; do not edit.',
           '#pragma once', '']
    out += ['#include "%s"' % i for i in includes]
    out += ['#include "xmpp/iq/uploadtokencallback.h"', '', '#include <QString>', '#include <QVector>', '',
            'namespace Xmpp {', '']
    for c in classes:
        out.append('// IQ of type %s.' % c.iq_type)
        out.append('class %s : public %s' % (c.name, c.base))
        out.append('{')
        out.append('public:')
        if c.enum:
            values = ', '.join('%s = %d' % (v, n) for _, v, n, _e in c.choices)
            out.append('    enum %s { %s };' % (c.enum, values))
            out.append('')
        params = parameters(c)
        explicit = 'explicit ' if len(params) == 1 else ''
        out.append('    %s%s(%s);' % (explicit, c.name, ', '.join(params)))
        out.append('')
        if c.enum:
            arg = c.enum[0].lower() + c.enum[1:]
            out.append('    // Empty for a kind that writes no payload.')
            out.append('    static const QString &element(%s %s);' % (c.enum, arg))
            out.append('    static const QString &path(%s %s);' % (c.enum, arg))
            out.append('    %s %s() const { return m_%s; }' % (c.enum, arg, arg))
        else:
            out.append('    static const QString &element();')
            out.append('    static const QString &path();')
        for name, kind, value in c.constants:
            out.append('    static constexpr %s %s = %s;' % (KINDS[kind][0], name, value))
        for name, kind in c.keeps:
            out.append('    %s %s() const { return m_%s; }' % (KINDS[kind][2], name, name))
        for name, kind, _value in c.options:
            out.append('    %s %s() const { return m_%s; }' % (KINDS[kind][2], name, name))
            out.append('    void set%s(%s) { m_%s = value; }' % (upper_first(name), param(kind, 'value'), name))
        if any(kind == 'callback' for _n, kind in c.keeps):
            out.append('    // Calls the kept callback, when there is one.')
            out.append('    void operator()(bool success, const QString &token, int errorCode, '
                       'const QString &text) const;')
        members = [(c.enum[0].lower() + c.enum[1:], None, c.enum)] if c.enum else []
        members += [(n, k, None) for n, k in c.keeps] + [(n, k, v) for n, k, v in c.options]
        if members:
            out.append('')
            out.append('private:')
            for name, kind, extra in members:
                if kind is None:
                    out.append('    %s m_%s;' % (extra, name))
                elif extra is not None and kind in ('int', 'bool'):
                    out.append('    %s m_%s = %s;' % (KINDS[kind][0], name, extra))
                else:
                    out.append('    %s m_%s%s;' % (KINDS[kind][0], name, KINDS[kind][3]))
        out.append('};')
        out.append('')
    return closed(out)


def source(classes):
    out = ['// Generated by generate_custom_iqs.py from custom_iqs.txt; do not edit.',
           '#include "xmpp/iq/customiqs.h"', '', '#include "xmpp/model/addressing.h"', '',
           'namespace Xmpp {', '']
    for c in classes:
        params = parameters(c)
        inits = ['%s(%s)' % (c.base, TYPES[c.iq_type])]
        if c.enum:
            arg = c.enum[0].lower() + c.enum[1:]
            inits.append('m_%s(%s)' % (arg, arg))
        inits += ['m_%s(%s)' % (name, name) for name, _k in c.keeps]
        out.append('%s::%s(%s)' % (c.name, c.name, ', '.join(params)))
        out.append('    : ' + '\n    , '.join(inits))
        out.append('{')
        if c.enum:
            out.append('    const QString &name = element(%s);' % arg)
            out.append('    if (!name.isEmpty()) {')
            out.append('        setElementName(name);')
            out.append('        setElementNamespace(customNamespace(path(%s)));' % arg)
            out.append('    }')
        else:
            out.append('    setElementName(element());')
            out.append('    setElementNamespace(customNamespace(path()));')
        if c.request:
            out.append('    setRequestText(requestText);')
        out.append('}')
        out.append('')
        if c.enum:
            for what, make in (('element', lambda e: e), ('path', lambda e: PATH_PREFIX + e)):
                out.append('const QString &%s::%s(%s %s)' % (c.name, what, c.enum, arg))
                out.append('{')
                texts = [cpp_string(make(e)) if e else 'QString()' for _en, _v, _n, e in c.choices]
                out.append('    static const QString texts[] = {%s};' % ', '.join(texts))
                out.append('    switch (%s) {' % arg)
                for index, (_en, value, _n, _e) in enumerate(c.choices):
                    out.append('    case %s:' % value)
                    out.append('        return texts[%d];' % index)
                out.append('    }')
                out.append('    static const QString none;')
                out.append('    return none;')
                out.append('}')
                out.append('')
        else:
            for what, text in (('element', c.element), ('path', c.path)):
                out.append('const QString &%s::%s()' % (c.name, what))
                out.append('{')
                out.append('    static const QString text = %s;' % cpp_string(text))
                out.append('    return text;')
                out.append('}')
                out.append('')
        if any(kind == 'callback' for _n, kind in c.keeps):
            name = next(n for n, kind in c.keeps if kind == 'callback')
            out.append('void %s::operator()(bool success, const QString &token, int errorCode, '
                       'const QString &text) const' % c.name)
            out.append('{')
            out.append('    if (m_%s)' % name)
            out.append('        m_%s(success, token, errorCode, text);' % name)
            out.append('}')
            out.append('')
    return closed(out)


def makers(classes):
    out = ['// Generated by generate_custom_iqs.py from custom_iqs.txt; do not edit.',
           '// A maker for every custom IQ class, and for every operation kind of a',
           '// class with choices, each made with empty values.',
           '#pragma once', '', '#include "xmpp/iq/customiqs.h"', '',
           'struct CustomIqMaker', '{', '    const char *name;', '    Xmpp::ProtoBufBaseIQ *(*make)();', '};', '',
           'inline const CustomIqMaker customIqMakers[] = {']
    for c in classes:
        rest = ['{}'] * ((1 if c.request else 0) + len(c.keeps))
        if c.enum:
            for _en, value, _n, _e in c.choices:
                args = ', '.join(['Xmpp::%s::%s' % (c.name, value)] + rest)
                out.append('    {"%s::%s", []() -> Xmpp::ProtoBufBaseIQ * { return new Xmpp::%s(%s); }},'
                           % (c.name, value, c.name, args))
        else:
            out.append('    {"%s", []() -> Xmpp::ProtoBufBaseIQ * { return new Xmpp::%s(%s); }},'
                       % (c.name, c.name, ', '.join(rest)))
    out.append('};')
    return '\n'.join(out) + '\n'


def write(path, text):
    with open(path, 'w', encoding='utf-8') as target:
        target.write(text)


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == '--makers':
            write(argv[3], makers(parse(argv[2])))
            return 0
        if len(argv) != 3:
            print(__doc__, file=sys.stderr)
            return 2
        classes = parse(argv[1])
        os.makedirs(argv[2], exist_ok=True)
        write(os.path.join(argv[2], 'customiqs.h'), header(classes))
        write(os.path.join(argv[2], 'customiqs.cpp'), source(classes))
        return 0
    except DataError as error:
        print('generate_custom_iqs.py: %s' % error, file=sys.stderr)
        return 1


if __name__ == '__main__':
    sys.exit(main(sys.argv))
