"""Where a store keeps its objects: one file each, under a name made from
the object's name (never the name itself), written beside and renamed once
whole, so that a cut upload leaves nothing behind."""

import hashlib
import os
import secrets


class Objects:
    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, mode=0o700, exist_ok=True)

    def _path(self, name):
        return os.path.join(self.folder, hashlib.sha256(name.encode("utf-8")).hexdigest())

    def put(self, name, data):
        path = self._path(name)
        partial = "%s.%s.part" % (path, secrets.token_hex(4))
        with open(partial, "wb") as out:
            out.write(data)
        os.replace(partial, path)

    def get(self, name):
        try:
            with open(self._path(name), "rb") as source:
                return source.read()
        except FileNotFoundError:
            return None

    def size(self, name):
        try:
            return os.path.getsize(self._path(name))
        except FileNotFoundError:
            return None
