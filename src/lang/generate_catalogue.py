#!/usr/bin/env python3
"""Turns the language key catalogue into C++ sources and default language files.

Usage: generate_catalogue.py CATALOGUE OUTDIR COVERKEYS

Writes into OUTDIR:
  langkeys.h / langkeys.cpp            the key and tag enumerations, the key-name
                                       table, the built-in texts and the name lookups
  langfunctions.h / langfunctions.cpp  one text function per tagged key
  lang_zh.strings / lang_zh_cover.strings
                                       the default language file and its cover file
                                       (COVERKEYS, comma separated, go to the cover)
"""

import os
import re
import sys

PLACEHOLDER_CHAR = 0x10
PLACEHOLDER_BASE = 0x20
TAG_PATTERN = re.compile(r'\{([A-Za-z0-9_]+)\}')


class CatalogueError(Exception):
    pass


def unescape(text, lineno):
    """Splits a catalogue text into literal segments and tag names."""
    segments = []  # (kind, value): ('text', str) or ('tag', name)
    literal = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == '\\':
            if i + 1 >= len(text):
                raise CatalogueError('line %d: backslash at the end of a text' % lineno)
            n = text[i + 1]
            mapped = {'n': '\n', '"': '"', '\\': '\\', '{': '{'}.get(n)
            if mapped is None:
                raise CatalogueError('line %d: unknown escape \\%s' % (lineno, n))
            literal.append(mapped)
            i += 2
        elif c == '{':
            m = TAG_PATTERN.match(text, i)
            if not m:
                raise CatalogueError('line %d: "{" that opens no tag' % lineno)
            if literal:
                segments.append(('text', ''.join(literal)))
                literal = []
            segments.append(('tag', m.group(1)))
            i = m.end()
        elif c == '"':
            raise CatalogueError('line %d: unescaped quote' % lineno)
        else:
            literal.append(c)
            i += 1
    if literal:
        segments.append(('text', ''.join(literal)))
    return segments


class Key:
    def __init__(self, value, name, segments):
        self.value = value
        self.name = name
        self.segments = segments
        self.tags = []  # tag values in order of first appearance
        self.counted = []  # (tag value, first form key value)

    @property
    def tagged(self):
        return self.name.endswith('__tagged')

    @property
    def base(self):
        return self.name[:-len('__tagged')] if self.tagged else self.name


def read_catalogue(path):
    tags, keys = [], []
    with open(path, encoding='utf-8') as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            m = re.fullmatch(r'tag ([a-z_]+)', line)
            if m:
                if keys:
                    raise CatalogueError('line %d: tags come before keys' % lineno)
                tags.append(m.group(1))
                continue
            m = re.fullmatch(r'(lng_[A-Za-z0-9_]+) "(.*)"', line)
            if not m:
                raise CatalogueError('line %d: not a tag or key line' % lineno)
            keys.append(Key(len(keys), m.group(1), unescape(m.group(2), lineno)))
    return tags, keys


def resolve(tags, keys):
    tag_value = {name: v for v, name in enumerate(tags)}
    names = set()
    for k in keys:
        if k.name in names:
            raise CatalogueError('key %s listed twice' % k.name)
        names.add(k.name)
        for kind, value in k.segments:
            if kind != 'tag':
                continue
            if value not in tag_value:
                raise CatalogueError('key %s: unknown tag %s' % (k.name, value))
            if tag_value[value] in k.tags:
                raise CatalogueError('key %s: tag %s used twice' % (k.name, value))
            k.tags.append(tag_value[value])
    form_keys = set()
    for k in keys:
        if not k.tagged:
            continue
        nxt = k.value + 1
        while nxt + 2 < len(keys):
            m = re.fullmatch(re.escape(k.base) + r'__([a-z_]+)0', keys[nxt].name)
            if not m or m.group(1) not in tag_value:
                break
            tag = tag_value[m.group(1)]
            for form in range(3):
                want = '%s__%s%d' % (k.base, m.group(1), form)
                if keys[nxt + form].name != want:
                    raise CatalogueError('key %s: form %s missing' % (k.name, want))
                form_keys.add(nxt + form)
            if tag not in k.tags:
                raise CatalogueError('key %s counts tag %s it does not hold' % (k.name, m.group(1)))
            k.counted.append((tag, nxt))
            nxt += 3
        if not k.tags:
            raise CatalogueError('tagged key %s holds no tag' % k.name)
    for k in keys:
        if k.tagged or k.value in form_keys:
            if k.value in form_keys:
                k.tags = []  # forms hold their number's place but take no tag
            continue
        if k.tags:
            raise CatalogueError('plain key %s holds a tag' % k.name)
        if '__' in k.name:
            raise CatalogueError('key %s has an ending of no known kind' % k.name)
    return form_keys


def cpp_literal(text):
    """A u"" literal (or a concatenation of them) of the UTF-16 units of text."""
    units = text.encode('utf-16-le')
    units = [units[i] | (units[i + 1] << 8) for i in range(0, len(units), 2)]
    parts, cur = [], []
    for u in units:
        ch = chr(u)
        if 0x20 <= u < 0x7F and ch not in '\\"?':
            cur.append(ch)
        elif ch in '\\"?':
            cur.append('\\' + ch)
        else:
            cur.append('\\x%04x' % u)
            parts.append(''.join(cur))
            cur = []
    if cur or not parts:
        parts.append(''.join(cur))
    return ' '.join('u"%s"' % p for p in parts)


def stored_text(segments, tags):
    tag_value = {name: v for v, name in enumerate(tags)}
    out = []
    for kind, value in segments:
        if kind == 'text':
            out.append(value)
        else:
            out.append(chr(PLACEHOLDER_CHAR) + chr(PLACEHOLDER_BASE) +
                       chr(PLACEHOLDER_BASE + tag_value[value]) + chr(PLACEHOLDER_CHAR))
    return ''.join(out)


def file_text(segments, escape_hash=False):
    out = []
    for kind, value in segments:
        if kind == 'tag':
            out.append('{%s}' % value)
            continue
        for ch in value:
            if ch == '\n':
                out.append('\\n')
            elif ch in '"\\{':
                out.append('\\' + ch)
            elif ch == '#' and escape_hash:
                out.append('\\#')
            else:
                out.append(ch)
    return ''.join(out)


def form_file_text(segments, tag_name):
    out = []
    for kind, value in segments:
        if kind == 'tag':
            if value != tag_name:
                raise CatalogueError('a form holds the foreign tag %s' % value)
            out.append('#')
        else:
            if '|' in value or '}' in value:
                raise CatalogueError('a form holds "|" or "}", which a file cannot write')
            out.append(file_text([(kind, value)], escape_hash=True))
    return ''.join(out)


def entry_value(key, keys, tags):
    counted = {tag: first for tag, first in key.counted}
    out = []
    for kind, value in key.segments:
        if kind == 'tag' and tags.index(value) in counted:
            first = counted[tags.index(value)]
            forms = [form_file_text(keys[first + i].segments, value) for i in range(3)]
            out.append('{%s:%s}' % (value, '|'.join(forms)))
        else:
            out.append(file_text([(kind, value)]))
    return ''.join(out)


def write(path, text):
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8', newline='\n') as f:
        f.write(text)
    if os.path.exists(path):
        with open(path, encoding='utf-8', newline='\n') as f:
            if f.read() == text:
                os.remove(tmp)
                return
    os.replace(tmp, path)


GENERATED = '// Generated from catalogue.txt by generate_catalogue.py; do not edit.\n'


def emit_keys_header(tags, keys):
    out = [GENERATED, '#pragma once\n\n#include <QByteArray>\n\n']
    out.append('// Every interface text has one key; values run 0 .. lngkeys_cnt - 1 without\n'
               '// gaps, and lngkeys_cnt stands for no key.\nenum LanguageKey : int {\n')
    for k in keys:
        out.append('    %s = %d,\n' % (k.name, k.value))
    out.append('    lngkeys_cnt = %d,\n};\n\n' % len(keys))
    out.append('// The named variable parts of texts; lngtags_cnt stands for no tag.\n'
               'enum LanguageTag : unsigned short {\n')
    for v, name in enumerate(tags):
        out.append('    lt_%s = %d,\n' % (name, v))
    out.append('    lngtags_cnt = %d,\n};\n\n' % len(tags))
    out.append('// Stands for tag T in the argument list of a per-key text function.\n'
               'template <LanguageTag T>\nstruct LangTagArg {};\n\n')
    for name in tags:
        out.append('inline constexpr LangTagArg<lt_%s> lt_%s_tag{};\n' % (name, name))
    out.append('''
// The name of key k with its ending (such as "lng_reconnecting__count0"); null
// for a value outside the table.
const char *langKeyName(int key);

// The name of a tag; null for a value outside the enumeration.
const char *langTagName(int tag);

// The key a language file addresses by name (a tagged key without "__tagged");
// lngkeys_cnt when none does. Plural forms have no file name.
LanguageKey langKeyByName(const QByteArray &name);

// The tag of that name; lngtags_cnt when none.
LanguageTag langTagByName(const QByteArray &name);

// Whether key is a tagged key whose text takes tag.
bool langKeyTakesTag(int key, int tag);

// The key holding form index (0 zero, 1 one, 2 many) of counted tag of key;
// lngkeys_cnt when the tag is not counted in that key.
LanguageKey langPluralSubKey(int key, int tag, unsigned short index);

// Fills the current-text table with the built-in texts; runs once, before main.
void langInitDefaults();
''')
    return ''.join(out)


def emit_keys_source(tags, keys):
    out = [GENERATED, '#include "lang/langkeys.h"\n\n#include "lang/langtext.h"\n\n'
           '#include <QString>\n\n#include <algorithm>\n#include <cstring>\n\nnamespace {\n\n']
    out.append('const char *const kKeyNames[lngkeys_cnt] = {\n')
    for k in keys:
        out.append('    "%s",\n' % k.name)
    out.append('};\n\nconst char *const kTagNames[lngtags_cnt] = {\n')
    for name in tags:
        out.append('    "%s",\n' % name)
    out.append('};\n\n')
    out.append('struct NameEntry {\n    const char *name;\n    int length;\n    int value;\n};\n\n')
    file_names = sorted(((k.base if k.tagged else k.name).encode(), k.value)
                        for k in keys if k.tagged or not k.counted_form)
    out.append('// File names of the keys, sorted by their bytes.\nconst NameEntry kKeysByName[] = {\n')
    for name, value in file_names:
        out.append('    {"%s", %d, %d},\n' % (name.decode(), len(name), value))
    out.append('};\n\nconst NameEntry kTagsByName[] = {\n')
    for name, value in sorted((n.encode(), v) for v, n in enumerate(tags)):
        out.append('    {"%s", %d, %d},\n' % (name.decode(), len(name), value))
    out.append('};\n\n')
    out.append('// Tags of each tagged key as a bit set over the tag values.\n'
               'struct KeyTags {\n    int key;\n    unsigned long long low;\n    unsigned long long high;\n};\n\n'
               'const KeyTags kKeyTags[] = {\n')
    for k in keys:
        if k.tagged:
            low = sum(1 << t for t in k.tags if t < 64)
            high = sum(1 << (t - 64) for t in k.tags if t >= 64)
            out.append('    {%d, 0x%xULL, 0x%xULL},\n' % (k.value, low, high))
    out.append('};\n\nstruct CountedTag {\n    int key;\n    int tag;\n    int firstForm;\n};\n\n'
               'const CountedTag kCountedTags[] = {\n')
    for k in keys:
        for tag, first in k.counted:
            out.append('    {%d, %d, %d},\n' % (k.value, tag, first))
    out.append('''};

// Orders a name against an entry by its bytes, a shorter prefix first.
int compareName(const NameEntry &entry, const char *data, int length) {
    const int common = std::min(entry.length, length);
    const int byBytes = std::memcmp(entry.name, data, size_t(common));
    if (byBytes != 0) {
        return byBytes;
    }
    return entry.length - length;
}

template <size_t N>
int findName(const NameEntry (&table)[N], const QByteArray &name, int none) {
    const char *data = name.constData();
    const int length = name.size();
    const NameEntry *found = std::lower_bound(
        table, table + N, 0, [data, length](const NameEntry &entry, int) {
            return compareName(entry, data, length) < 0;
        });
    if (found != table + N && compareName(*found, data, length) == 0) {
        return found->value;
    }
    return none;
}

}  // namespace

const char *langKeyName(int key) {
    return (key >= 0 && key < lngkeys_cnt) ? kKeyNames[key] : nullptr;
}

const char *langTagName(int tag) {
    return (tag >= 0 && tag < lngtags_cnt) ? kTagNames[tag] : nullptr;
}

LanguageKey langKeyByName(const QByteArray &name) {
    if (name.size() < 5 || std::memcmp(name.constData(), "lng_", 4) != 0) {
        return lngkeys_cnt;
    }
    return LanguageKey(findName(kKeysByName, name, lngkeys_cnt));
}

LanguageTag langTagByName(const QByteArray &name) {
    if (name.isEmpty()) {
        return lngtags_cnt;
    }
    return LanguageTag(findName(kTagsByName, name, lngtags_cnt));
}

bool langKeyTakesTag(int key, int tag) {
    if (tag < 0 || tag >= lngtags_cnt) {
        return false;
    }
    const KeyTags *end = std::end(kKeyTags);
    const KeyTags *found = std::lower_bound(
        std::begin(kKeyTags), end, key, [](const KeyTags &entry, int k) { return entry.key < k; });
    if (found == end || found->key != key) {
        return false;
    }
    const unsigned long long bits = tag < 64 ? found->low : found->high;
    return (bits >> (tag % 64)) & 1U;
}

LanguageKey langPluralSubKey(int key, int tag, unsigned short index) {
    for (const CountedTag &counted : kCountedTags) {
        if (counted.key == key && counted.tag == tag) {
            return index < 3 ? LanguageKey(counted.firstForm + index) : lngkeys_cnt;
        }
    }
    return lngkeys_cnt;
}

void langInitDefaults() {
''')
    for k in keys:
        text = stored_text(k.segments, tags)
        value = 'QString()' if not text else 'QStringLiteral(%s)' % cpp_literal(text)
        out.append('    langSetBuiltinValue(%s, %s);\n' % (k.name, value))
    out.append('}\n')
    return ''.join(out)


def function_signature(key, tags):
    counted = {tag for tag, _ in key.counted}
    args = ['LangTagArg<lt_%s>, %s %s' % (tags[t], 'double' if t in counted else 'const QString &', tags[t])
            for t in key.tags]
    return 'QString %s(%s)' % (key.base, ', '.join(args))


def emit_functions_header(tags, keys):
    out = [GENERATED, '#pragma once\n\n#include "lang/langkeys.h"\n\n#include <QString>\n\n'
           '// One function per tagged key, named after it without "__tagged". Each takes\n'
           '// one value per tag, in the order the tags first appear in the built-in text,\n'
           '// each preceded by its tag marker; a counted tag takes a number, from which\n'
           '// the fitting plural form is chosen. Filled values are shown as plain text.\n\n']
    for k in keys:
        if k.tagged:
            out.append(function_signature(k, tags) + ';\n')
    return ''.join(out)


def emit_functions_source(tags, keys):
    out = [GENERATED, '#include "lang/langfunctions.h"\n\n#include "lang/langfill.h"\n'
           '#include "lang/langtext.h"\n\n']
    for k in keys:
        if not k.tagged:
            continue
        counted = dict(k.counted)
        out.append(function_signature(k, tags) + ' {\n')
        fills = []
        for t in k.tags:
            name = tags[t]
            if t in counted:
                out.append('    const QString %s_form = langPlural(LanguageKey(%d), lt_%s, %s);\n'
                           % (name, counted[t], name, name))
                fills.append('{lt_%s, %s_form}' % (name, name))
            else:
                fills.append('{lt_%s, %s}' % (name, name))
        out.append('    return langFillTags(langText(%s), {%s});\n}\n\n' % (k.name, ', '.join(fills)))
    return ''.join(out)


def emit_language_file(keys, tags, selected, title):
    out = ['// %s\n// Written from the key catalogue when the program is built.\n\n' % title]
    for k in keys:
        if k.counted_form or k.name not in selected:
            continue
        out.append('"%s" = "%s";\n' % (k.base, entry_value(k, keys, tags)))
    return ''.join(out)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    catalogue, outdir, cover = argv[1], argv[2], [c for c in argv[3].split(',') if c]
    try:
        tags, keys = read_catalogue(catalogue)
        forms = resolve(tags, keys)
        for k in keys:
            k.counted_form = k.value in forms
        known = {k.name for k in keys if not k.counted_form}
        for name in cover:
            if name not in known:
                raise CatalogueError('cover key %s is not a key with a file name' % name)
        os.makedirs(outdir, exist_ok=True)
        write(os.path.join(outdir, 'langkeys.h'), emit_keys_header(tags, keys))
        write(os.path.join(outdir, 'langkeys.cpp'), emit_keys_source(tags, keys))
        write(os.path.join(outdir, 'langfunctions.h'), emit_functions_header(tags, keys))
        write(os.path.join(outdir, 'langfunctions.cpp'), emit_functions_source(tags, keys))
        write(os.path.join(outdir, 'lang_zh.strings'),
              emit_language_file(keys, tags, known, 'Default language file'))
        write(os.path.join(outdir, 'lang_zh_cover.strings'),
              emit_language_file(keys, tags, set(cover), 'Edition texts that override the language file'))
    except CatalogueError as error:
        sys.stderr.write('%s: %s\n' % (catalogue, error))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
