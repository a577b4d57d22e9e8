#!/usr/bin/python3
"""write_nimrel_rc.py <picture list> <picture folder> <manifest> <out.rc>:
the resource script of the picture library: each picture as a resource of
the type named "PNG" in language 2052, and the manifest as resource 2 of
type 24 in language 1033."""

import sys

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from draw_nimrel import read_list  # noqa: E402


def quoted(path):
    return '"' + path.replace("\\", "/") + '"'


def main():
    pictures, folder, manifest, out = sys.argv[1:5]
    lines = ["LANGUAGE 4, 2"]
    for number, _kind, _name in read_list(pictures):
        lines.append('%d PNG %s' % (number, quoted("%s/%d.png" % (folder, number))))
    lines += ["LANGUAGE 9, 1", "2 24 %s" % quoted(manifest)]
    with open(out, "w", encoding="utf-8") as target:
        target.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
