#!/usr/bin/python3
"""Forwarding by a drag, end to end, on the virtual X screen this runs under
(xvfb-run), against its own local organisation server.

Bruno (u1002) waits on Debian's slixmpp. A copy of the built messenger signs
in as u1001 with keystrokes, leaves the security mode, greets Bruno in his
chat (so that it has its row in the chat list), then opens Chiara's (u1003)
chat by the search field and sends three lines there. The mouse then selects the three
messages (a press beside the first, a move down to the last), presses on the
selection and drags it in several steps onto Bruno's row; Return sends the
forwarding set from Bruno's chat. Bruno gets the three lines in chat order.
Pictures during the drag and of the result go to the output folder;
everything started here is stopped at the end, within the time given.

    e2e_forward.py --program Tarnovelix --generated BUILD/devserver --source SOURCE_DIR --out FOLDER
                   [--seconds 200]"""

import argparse
import os
import sys
import time
import uuid

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_chat import (ADA, BRUNO, BRUNO_PASSWORD, PYTHON, Failure, Messenger,  # noqa: E402
                      expect_at_friend, friend_finished, run_steps)

OUT_BUBBLE = (0xEF, 0xFD, 0xDE)   # historyMsgOutBg
ACTIVE_ROW = (0x64, 0xAE, 0x6F)   # dialogsActiveBg


def bands(image, x, colour, least):
    """The (top, bottom) runs of rows where column x has the colour, each at
    least `least` pixels high."""
    found, top = [], None
    for y in range(image.height):
        inside = image.getpixel((x, y)) == colour
        if inside and top is None:
            top = y
        elif not inside and top is not None:
            if y - top >= least:
                found.append((top, y))
            top = None
    return found


def out_bubbles(image, factor):
    """The outgoing bubbles' (top, bottom, right edge), in device pixels, from
    the right half of the window: a bubble's colour scanned along a column a
    little inside the bubbles' common right side."""
    width = image.width
    for x in range(width - 1, width // 2, -1):
        column = bands(image, x, OUT_BUBBLE, 12 * factor)
        if column:
            inside = x - 20 * factor
            return [(top, bottom, inside) for top, bottom in bands(image, inside, OUT_BUBBLE, 12 * factor)]
    return []


def run(work, args, server, processes, clock, style):
    lines = ["forward me %d %s" % (n, uuid.uuid4().hex[:6]) for n in (1, 2, 3)]
    friend_out = os.path.join(work, "friend.out")
    with open(friend_out, "w") as log:
        friend = processes.start([PYTHON, args.friend, "--host", "127.0.0.1", "--port", server.port,
                                  "--jid", "%s@%s" % (BRUNO, server.domain), "--password", BRUNO_PASSWORD,
                                  "--ca", server.ca, "--peer", "%s@%s" % (ADA, server.domain),
                                  "--id", str(uuid.uuid4()), "--text", "hello Ada, forward me something",
                                  "--answer", "--expect", "4", "--timeout", "150"], log)
    messenger = Messenger("forward", args.scale, work, args, server, processes, clock)
    factor = args.scale // 100
    messenger.sign_in()
    messenger.leave_security_mode(style)
    greeting = "hello Bruno %s" % uuid.uuid4().hex[:6]
    messenger.open_chat_by_search(style, "Bru")
    messenger.send_line(greeting)
    expect_at_friend(clock, friend_out, [greeting])
    messenger.open_chat_by_search(style, "Chi")
    for line in lines:
        messenger.send_line(line)
        time.sleep(0.7)
    time.sleep(2)

    shot = os.path.join(work, "chat.png")
    messenger.snapshot(shot)
    image = Image.open(shot).convert("RGB")
    bubbles = out_bubbles(image, factor)
    if len(bubbles) < 3:
        raise Failure("%d outgoing bubbles found in Chiara's chat, not 3" % len(bubbles))
    first, last = bubbles[-3], bubbles[-1]
    # Between the avatar and the name.
    rows = bands(image, 62 * factor, ACTIVE_ROW, style("baseRowHeight") * factor - 2)
    if len(rows) != 1:
        raise Failure("the open chat's row was not found in the chat list: %r" % rows)
    # Chiara's row is on top, now that it holds the newest message; Bruno's
    # follows it.
    bruno_row = rows[0][1] + style("baseRowHeight") * factor // 2

    left, top, _, _ = messenger.geometry()
    x_text = last[2] - 30 * factor

    def move(x, y):
        messenger.xdotool("mousemove", "--sync", left + x, top + y)
        time.sleep(0.15)

    # Whole messages: a press beside the first bubble, then down to the last.
    beside = (image.width // 2 + x_text) // 2
    move(beside, (first[0] + first[1]) // 2)
    messenger.xdotool("mousedown", "1")
    for step in range(1, 6):
        move(beside, (first[0] + first[1]) // 2 + ((last[0] + last[1]) // 2 - (first[0] + first[1]) // 2) * step // 5)
    messenger.xdotool("mouseup", "1")
    time.sleep(0.5)
    messenger.picture("forward-selected")

    # The drag: pressed on the selection, moved in steps onto Bruno's row.
    start_y = (last[0] + last[1]) // 2
    move(x_text, start_y)
    messenger.xdotool("mousedown", "1")
    steps = 12
    target_x = 100 * factor
    for step in range(1, steps + 1):
        move(x_text + (target_x - x_text) * step // steps, start_y + (bruno_row - start_y) * step // steps)
    move(target_x + 4 * factor, bruno_row)
    messenger.picture("forward-drag")
    messenger.xdotool("mouseup", "1")
    time.sleep(1.5)
    messenger.picture("forward-dropped")
    dropped = os.path.join(work, "dropped.png")
    messenger.snapshot(dropped)
    active = bands(Image.open(dropped).convert("RGB"), 62 * factor, ACTIVE_ROW, style("baseRowHeight") * factor - 2)
    # Only Bruno's row, below Chiara's, is the open chat now.
    if len(active) != 1 or active[0][0] <= rows[0][0]:
        raise Failure("after the drop the active rows are %r, not Bruno's alone" % active)
    messenger.key("Return")
    expect_at_friend(clock, friend_out, [greeting] + lines)
    time.sleep(1.5)
    messenger.picture("forward-sent")
    friend_finished(friend, clock)
    messenger.stop()
    print("forward at %d %%: three messages dragged onto Bruno's row reached him in chat order" % args.scale)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("program", "generated", "source", "out"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--seconds", type=float, default=200)
    parser.add_argument("--scale", type=int, default=100)
    return run_steps(parser.parse_args(), "tvx-e2e-forward-", ("forward",), (run,))


if __name__ == "__main__":
    sys.exit(main())
