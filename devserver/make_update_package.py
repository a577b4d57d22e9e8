#!/usr/bin/python3
"""Makes update packages as the organisation's update server does, and the
broken ones the tests need.

  make_update_package.py --key PRIVATE.pem --version 20301 --out FILE
      [--file NAME=PATH] [--fill NAME=BYTES] [--text NAME=TEXT]
      [--unsigned] [--tamper OFFSET] [--truncate BYTES] [--size-delta N] [--fast]

A package: a 128-byte RSA signature (PKCS#1 v1.5 over a SHA-1 DigestInfo of
the 20 digest bytes, which are signed as they stand), the SHA-1 of every
byte from offset 148, the LZMA SDK's 5 property bytes, the unpacked length
(32-bit little-endian) and the raw LZMA1 stream. The payload is a Qt data
stream of version 14: the version, the file count, then per file its name
(QString), its size and its data (QByteArray).

--fill makes BYTES of words that compress about three to one; --fast
compresses at the lowest preset (the same format, for large packages); --size-delta
declares the last file's size off by N; --tamper flips a byte of the
finished package; --truncate cuts it to BYTES."""

import argparse
import hashlib
import lzma
import random
import struct
import subprocess
import sys

DICTIONARY = 1 << 23
LC, LP, PB = 3, 0, 2


def qstring(text):
    data = text.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data


def filler(size, seed):
    words = [bytes(random.Random(seed + i).choices(b"abcdefghijklmnopqrstuvwxyz", k=random.Random(i).randint(3, 9)))
             for i in range(4096)]
    pick = random.Random(seed)
    parts, total = [], 0
    while total < size:
        chunk = b" ".join(pick.choices(words, k=8192)) + b"\n"
        parts.append(chunk)
        total += len(chunk)
    return b"".join(parts)[:size]


def payload(version, files, size_delta):
    out = [struct.pack(">iI", version, len(files))]
    for index, (name, data) in enumerate(files):
        declared = len(data) + (size_delta if index == len(files) - 1 else 0)
        out.append(qstring(name) + struct.pack(">i", declared) + struct.pack(">I", len(data)) + data)
    return b"".join(out)


def sign(key, digest):
    return subprocess.run(["openssl", "pkeyutl", "-sign", "-inkey", key, "-pkeyopt", "digest:sha1"],
                          input=digest, capture_output=True, check=True).stdout


def package(key, version, files, unsigned=False, size_delta=0, fast=False):
    body = payload(version, files, size_delta)
    options = {"id": lzma.FILTER_LZMA1, "dict_size": DICTIONARY, "lc": LC, "lp": LP, "pb": PB}
    if fast:
        options["preset"] = 0
    stream = lzma.compress(body, format=lzma.FORMAT_RAW, filters=[options])
    hashed = bytes([(PB * 5 + LP) * 9 + LC]) + struct.pack("<I", DICTIONARY) + struct.pack("<I", len(body)) + stream
    digest = hashlib.sha1(hashed).digest()
    signature = bytes(128) if unsigned else sign(key, digest)
    if len(signature) != 128:
        raise SystemExit("the signing key is not 1024 bits")
    return signature + digest + hashed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--key", required=True)
    parser.add_argument("--version", type=int, required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--file", action="append", default=[])
    parser.add_argument("--fill", action="append", default=[])
    parser.add_argument("--text", action="append", default=[])
    parser.add_argument("--unsigned", action="store_true")
    parser.add_argument("--tamper", type=int)
    parser.add_argument("--truncate", type=int)
    parser.add_argument("--size-delta", type=int, default=0)
    parser.add_argument("--fast", action="store_true")
    args = parser.parse_args()
    files = []
    for item in args.file:
        name, path = item.split("=", 1)
        with open(path, "rb") as source:
            files.append((name, source.read()))
    for index, item in enumerate(args.fill):
        name, size = item.split("=", 1)
        files.append((name, filler(int(size), index)))
    for item in args.text:
        name, text = item.split("=", 1)
        files.append((name, text.encode("utf-8")))
    data = bytearray(package(args.key, args.version, files, args.unsigned, args.size_delta, args.fast))
    if args.tamper is not None:
        data[args.tamper] ^= 0x01
    if args.truncate is not None:
        data = data[:args.truncate]
    with open(args.out, "wb") as target:
        target.write(data)


if __name__ == "__main__":
    sys.exit(main())
