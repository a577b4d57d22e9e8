#!/usr/bin/python3
"""check_nimrel.py <nimrel.dll> <picture list>: checks the built picture
library as a program that loads it would find it: a 32-bit DLL with the four
exports, exactly the listed pictures under the type named "PNG" in language
2052 and the manifest (type 24, id 2, language 1033, "asInvoker"), each
picture an 8-bit RGBA PNG, not interlaced, 2835 pixels per metre, with a
white background hint, of its kind's size and colours, and in each strip
the active cell the normal one in blue. Prints what is wrong; exit 1 then."""

import io
import struct
import sys

import pefile
from PIL import Image

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from draw_nimrel import BLUE, RED, WHITE, read_list  # noqa: E402

SIZES = {"strip": (400, 200), "tool": (35, 35), "small28": (28, 28), "small36": (36, 36)}
COLOURS = {"tool": WHITE, "small28": RED, "small36": WHITE}
EXPORTS = {b"_Z8fnnimrelv", b"nnimrel", b"_ZN7CnimrelC1Ev", b"_ZN7CnimrelaSERKS_"}
problems = []


def fault(text):
    problems.append(text)


def chunks(data):
    found, offset = {}, 8
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        found.setdefault(kind, data[offset + 8:offset + 8 + length])
        offset += 12 + length
    return found


def colours_of(image, box):
    cell = image.crop(box)
    return {pixel[:3] for pixel in cell.getdata() if pixel[3] > 0}, \
        sum(1 for pixel in cell.getdata() if pixel[3] == 255), [pixel[3] for pixel in cell.getdata()]


def check_picture(number, kind, data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return fault("%d: not a PNG" % number)
    found = chunks(data)
    width, height, depth, colour_type, _c, _f, interlace = struct.unpack(">IIBBBBB", found[b"IHDR"])
    if (depth, colour_type, interlace) != (8, 6, 0):
        fault("%d: not 8-bit RGBA without interlacing" % number)
    if found.get(b"pHYs") != struct.pack(">IIB", 2835, 2835, 1):
        fault("%d: not 2835 pixels per metre" % number)
    if found.get(b"bKGD") != struct.pack(">HHH", 255, 255, 255):
        fault("%d: no white background hint" % number)
    image = Image.open(io.BytesIO(data)).convert("RGBA")
    if image.size != SIZES[kind] or (width, height) != SIZES[kind]:
        return fault("%d: %dx%d, not %dx%d" % ((number,) + image.size + SIZES[kind]))
    if image.getpixel((0, 0))[3] != 0 or image.getpixel((width - 1, height - 1))[3] != 0:
        fault("%d: the ground is not transparent" % number)
    if kind == "strip":
        left, left_opaque, left_alpha = colours_of(image, (0, 0, 200, 200))
        right, right_opaque, right_alpha = colours_of(image, (200, 0, 400, 200))
        if left != {WHITE} or right != {BLUE}:
            fault("%d: the cells are not white and blue: %s %s" % (number, sorted(left)[:3], sorted(right)[:3]))
        if left_opaque != right_opaque or left_alpha != right_alpha or left_opaque == 0:
            fault("%d: the cells differ: %d and %d opaque pixels" % (number, left_opaque, right_opaque))
    else:
        seen, _opaque, alpha = colours_of(image, (0, 0, width, height))
        if seen != {COLOURS[kind]} or max(alpha) < 100:
            fault("%d: colours %s" % (number, sorted(seen)[:4]))


def main():
    dll, pictures = sys.argv[1], read_list(sys.argv[2])
    pe = pefile.PE(dll)
    if pe.FILE_HEADER.Machine != pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"] or not pe.is_dll():
        fault("not a 32-bit DLL")
    exported = {symbol.name for symbol in pe.DIRECTORY_ENTRY_EXPORT.symbols}
    if not EXPORTS <= exported:
        fault("exports missing: %s" % sorted(EXPORTS - exported))
    wanted = {number: kind for number, kind, _name in pictures}
    seen = {}
    manifest = None
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        name = str(kind.name) if kind.name is not None else None
        for item in kind.directory.entries:
            for language in item.directory.entries:
                entry = language.data.struct
                data = pe.get_data(entry.OffsetToData, entry.Size)
                if name == "PNG":
                    if language.id != 2052:
                        fault("%s: language %d" % (item.id, language.id))
                    seen[item.id] = seen.get(item.id, 0) + 1
                    if item.id in wanted:
                        check_picture(item.id, wanted[item.id], data)
                elif kind.id == 24 and item.id == 2 and language.id == 1033:
                    manifest = data
                else:
                    fault("a resource of another kind: %s %s %s" % (name or kind.id, item.id, language.id))
    if set(seen) != set(wanted) or any(count != 1 for count in seen.values()):
        fault("pictures %s, not the listed %s" % (sorted(seen), sorted(wanted)))
    if manifest is None or b'level="asInvoker"' not in manifest or b'uiAccess="false"' not in manifest:
        fault("no manifest asking for asInvoker")
    for text in problems:
        print(text)
    print("%d pictures, %d problems" % (len(seen), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
