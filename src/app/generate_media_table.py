#!/usr/bin/env python3
"""Turns the picture list of src/resources/art_pictures.txt into the slot
table of the media set-up: an enumeration of the slots and, per slot, the
file it loads and how."""
import re
import sys

LOADS = {'scaled': 'MediaLoad::Scaled', 'circle': 'MediaLoad::Circle', 'plain': 'MediaLoad::Plain',
         'vote': 'MediaLoad::Vote'}


def main(source, header, table):
    rows = []
    for number, line in enumerate(open(source, encoding='utf-8'), 1):
        words = line.split()
        if not words or words[0].startswith('#'):
            continue
        if len(words) not in (5, 6) or (len(words) == 6 and words[5] not in LOADS):
            sys.exit('%s:%d: expected slot, file, width, height, shape and an optional load' % (source, number))
        slot = re.sub(r'\W', '_', words[0])
        rows.append((slot, words[1], LOADS[words[5] if len(words) == 6 else 'scaled']))
    with open(header, 'w', encoding='utf-8') as f:
        f.write('// Generated from art_pictures.txt by generate_media_table.py; do not edit.\n'
                '#pragma once\n\nnamespace App {\n\n'
                'enum class MediaPicture : int {\n%s\n    Count\n};\n\n'
                'enum class MediaLoad { Scaled, Circle, Plain, Vote };\n\n'
                'struct MediaPictureFile {\n    const char *name;\n    MediaLoad load;\n};\n\n'
                '// Indexed by MediaPicture.\nextern const MediaPictureFile kMediaPictureFiles[%d];\n\n'
                '}  // namespace App\n' % ('\n'.join('    %s,' % r[0] for r in rows), len(rows)))
    with open(table, 'w', encoding='utf-8') as f:
        f.write('// Generated from art_pictures.txt by generate_media_table.py; do not edit.\n'
                '#include "app/media_pictures_table.h"\n\nnamespace App {\n\n'
                'const MediaPictureFile kMediaPictureFiles[%d] = {\n%s\n};\n\n}  // namespace App\n'
                % (len(rows), '\n'.join('    {"%s", %s},' % (r[1], r[2]) for r in rows)))


if __name__ == '__main__':
    main(*sys.argv[1:4])
