"""Claims on loopback ports among the server runs of one user. Runs started
side by side (the tests start many at once) could each find the same port
free before either binds it, and the later one's program would then fail to
bind or, worse, prosody would carry on without its port. A run claims each
port it picks by locking a file named after the port."""

import fcntl
import os
import stat
import tempfile

# the claims this process holds: port -> the locked file's descriptor, or
# None where claims cannot be made (the port is then this run's all the same)
_held = {}


def _folder():
    """The user's claims folder, or None when it cannot be trusted (another
    user made it or it is not a plain folder): then nothing is claimed."""
    base = os.environ.get("XDG_RUNTIME_DIR") or tempfile.gettempdir()
    folder = os.path.join(base, "tarno-port-claims-%d" % os.getuid())
    try:
        os.mkdir(folder, 0o700)
    except FileExistsError:
        pass
    except OSError:
        return None
    try:
        found = os.lstat(folder)
    except OSError:
        return None
    if not stat.S_ISDIR(found.st_mode) or found.st_uid != os.getuid():
        return None
    return folder


def holds(port):
    return port in _held


def claim(port):
    """True when this process now holds the port's claim (or held it already).
    A claim is a lock on the port's file: it ends with the process however
    that ends, so no run that was killed keeps its ports."""
    if port in _held:
        return True
    folder = _folder()
    if folder is None:
        _held[port] = None
        return True
    path = os.path.join(folder, str(port))
    while True:
        try:
            descriptor = os.open(path, os.O_RDWR | os.O_CREAT | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
        except OSError:
            # claims are a courtesy among runs: none can be made here
            _held[port] = None
            return True
        try:
            fcntl.flock(descriptor, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            os.close(descriptor)
            return False
        # A run releasing the port may have removed the file between the open
        # and the lock: a lock on a removed file claims nothing.
        try:
            if os.stat(path).st_ino == os.fstat(descriptor).st_ino:
                _held[port] = descriptor
                return True
        except FileNotFoundError:
            pass
        os.close(descriptor)


def release(ports):
    """Gives up this process's claims on the ports; others' stay."""
    folder = _folder()
    for port in ports:
        if port not in _held:
            continue
        descriptor = _held.pop(port)
        if descriptor is None:
            continue
        if folder is not None:
            try:
                os.unlink(os.path.join(folder, str(port)))
            except FileNotFoundError:
                pass
        os.close(descriptor)
