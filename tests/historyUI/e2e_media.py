#!/usr/bin/python3
"""Pictures from the messenger, end to end, on the virtual X screen this runs
under (xvfb-run), against its own local organisation server.

A copy of the built messenger signs in as u1001 with keystrokes, leaves the
security mode and opens Bruno's (u1002) chat, who waits on Debian's slixmpp.
A picture put on the X clipboard (xclip, image/png) and pasted with Ctrl+V
goes as a photo: Bruno gets an image message, and the object store holds the
picture as a JPEG of its size and its thumbnail. A JPEG file put on the
clipboard as a file address and pasted goes as it is: the store holds it byte
for byte. Pictures of each step go to the output folder; everything started
here is stopped at the end, within the time given.

    e2e_media.py --program Tarnovelix --generated BUILD/devserver --source SOURCE_DIR --out FOLDER
                 [--seconds 200]"""

import argparse
import io
import os
import sys
import time
import uuid

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_chat import (ADA, BRUNO, BRUNO_PASSWORD, PYTHON, Failure, Messenger,  # noqa: E402
                      friend_finished, read_text, run_steps)

PASTED_SIZE = (900, 600)
THUMBNAIL_SIDE = 640


def picture(path, size, format):
    """A picture with some detail, so that it compresses as a photo would."""
    image = Image.new("RGB", size)
    image.putdata([((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256) for y in range(size[1]) for x in range(size[0])])
    image.save(path, format, quality=90)


def stored_objects(server):
    """The bytes of every object the run's two stores hold."""
    found = []
    for folder, _, names in os.walk(os.path.join(server.folder, "objects")):
        for name in names:
            with open(os.path.join(folder, name), "rb") as source:
                found.append(source.read())
    return found


def jpeg_sizes(objects):
    sizes = []
    for data in objects:
        try:
            image = Image.open(io.BytesIO(data))
            if image.format == "JPEG":
                sizes.append(image.size)
        except Exception:  # not a picture: another object of the run
            pass
    return sizes


def clipboard(processes, work, target, path):
    """The file's bytes on the X clipboard as the target, held by xclip."""
    with open(os.path.join(work, "xclip.out"), "w") as log:
        holder = processes.start(["xclip", "-selection", "clipboard", "-t", target, "-i", path], log)
    time.sleep(0.5)
    return holder


def media_at_friend(clock, friend_out, count):
    """slixmpp's lines for the messenger's messages, once it has count."""
    def received():
        found = [line.split(" ")[4] for line in read_text(friend_out).splitlines() if line.startswith("received ")]
        return found if len(found) >= count else None
    return clock.wait_for("%d messages at slixmpp" % count, received, 60)


def run(work, args, server, processes, clock, style):
    friend_out = os.path.join(work, "friend.out")
    with open(friend_out, "w") as log:
        friend = processes.start([PYTHON, args.friend, "--host", "127.0.0.1", "--port", server.port,
                                  "--jid", "%s@%s" % (BRUNO, server.domain), "--password", BRUNO_PASSWORD,
                                  "--ca", server.ca, "--peer", "%s@%s" % (ADA, server.domain),
                                  "--id", str(uuid.uuid4()), "--text", "pictures arrived", "--answer", "--kinds",
                                  "--expect", "2", "--timeout", "150"], log)
    messenger = Messenger("media", 100, work, args, server, processes, clock)
    messenger.sign_in()
    messenger.leave_security_mode(style)
    messenger.open_chat_by_search(style)

    pasted = os.path.join(work, "pasted.png")
    picture(pasted, PASTED_SIZE, "PNG")
    holder = clipboard(processes, work, "image/png", pasted)
    messenger.key("ctrl+v")
    if media_at_friend(clock, friend_out, 1) != ["image"]:
        raise Failure("slixmpp got %r for the pasted picture" % read_text(friend_out))
    processes.stop(holder)
    thumbnail = (THUMBNAIL_SIDE, PASTED_SIZE[1] * THUMBNAIL_SIDE // PASTED_SIZE[0])
    clock.wait_for("the pasted picture and its thumbnail in the store",
                   lambda: {PASTED_SIZE, thumbnail} <= set(jpeg_sizes(stored_objects(server))), 30)
    time.sleep(2)
    messenger.picture("pasted-picture")

    sent = os.path.join(work, "camera.jpg")
    picture(sent, (1200, 800), "JPEG")
    with open(sent, "rb") as source:
        original = source.read()
    address = os.path.join(work, "address.txt")
    with open(address, "w") as text:
        text.write("file://%s\r\n" % sent)
    holder = clipboard(processes, work, "text/uri-list", address)
    messenger.key("ctrl+v")
    if media_at_friend(clock, friend_out, 2)[1] != "image":
        raise Failure("slixmpp got %r for the pasted file" % read_text(friend_out))
    processes.stop(holder)
    clock.wait_for("the JPEG byte for byte in the store", lambda: original in stored_objects(server), 30)
    time.sleep(2)
    messenger.picture("pasted-file")
    friend_finished(friend, clock)
    messenger.stop()
    print("media: a pasted %dx%d picture reached Bruno as a photo with its thumbnail, a pasted JPEG file byte for "
          "byte" % PASTED_SIZE)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("program", "generated", "source", "out"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--seconds", type=float, default=200)
    return run_steps(parser.parse_args(), "tvx-e2e-media-", ("media",), (run,))


if __name__ == "__main__":
    sys.exit(main())
