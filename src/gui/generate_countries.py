#!/usr/bin/env python3
"""Turns the country list (name, key, calling code per line, tab-separated)
into the C++ table of the country picker."""
import sys


def escape(text):
    return ''.join(c if c.isascii() and c not in '"\\' else
                   ''.join('\\%03o' % b for b in c.encode('utf-8')) for c in text)


def main(source, target):
    rows = []
    with open(source, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            parts = line.split('\t')
            if len(parts) != 3 or not parts[2].isdigit() or not 1 <= len(parts[2]) <= 4:
                sys.exit('%s:%d: expected name, key and a code of 1 to 4 digits' % (source, number))
            rows.append(parts)
    out = ['// Generated from countries.txt by generate_countries.py; do not edit.',
           '#include "gui/countries.h"', '', 'namespace {', 'const CountryInfo kCountries[] = {']
    out += ['    {"%s", "%s", "%s"},' % (escape(n), k, c) for n, k, c in rows]
    out += ['};', '} // namespace', '',
            'const CountryInfo *countriesBegin() { return kCountries; }',
            'const CountryInfo *countriesEnd() { return kCountries + %d; }' % len(rows), '']
    with open(target, 'w', encoding='utf-8') as f:
        f.write('\n'.join(out))


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
