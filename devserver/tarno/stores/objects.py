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

    def receiving(self):
        """with objects.receiving() as sink: sink.to(name), sink.write(...) as
        the bytes come, then sink.keep(); left without keep(), nothing of it
        stays."""
        return _Receiving(self)

    def put(self, name, data):
        with self.receiving() as sink:
            sink.to(name).write(data)
            sink.keep()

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


class _Receiving:
    def __init__(self, objects):
        self.objects = objects
        self.name = None
        self.partial = None
        self.out = None

    def __enter__(self):
        return self

    def to(self, name):
        self.name = name
        return self

    def write(self, data):
        if self.out is None:
            self.partial = "%s.%s.part" % (self.objects._path(self.name), secrets.token_hex(4))
            self.out = open(self.partial, "wb")
        self.out.write(data)

    def keep(self):
        self.write(b"")
        self.out.close()
        os.replace(self.partial, self.objects._path(self.name))

    def __exit__(self, kind, value, trace):
        if self.out is not None and not self.out.closed:
            self.out.close()
            os.remove(self.partial)
        return False
