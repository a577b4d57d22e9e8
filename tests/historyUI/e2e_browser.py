#!/usr/bin/python3
"""A link of a chat opened in the browser window and shared back, end to
end, on the virtual X screen this runs under (xvfb-run), against its own
local organisation server.

Bruno (u1002) on Debian's slixmpp sends Ada (u1001) the address of a channel
article's page on the organisation's application server, then waits. A copy
of the built messenger, with the built browser program beside it in
"webview", signs in as u1001 with keystrokes, leaves the security mode and
opens Bruno's chat by the search field. A click on the link starts the
browser program through the messenger's link server: its window shows the
page over HTTPS (the engine trusts the run's authority through an NSS
database in the run's HOME), and the application server saw the request,
without the account's token. A click on the browser's "Share" button brings
the messenger's forward chooser up; a click on Bruno's row and on the
question's Send button puts the address into his chat's field, and Return
sends it: Bruno gets it. Pictures of each step go to the output folder;
everything started here is stopped at the end, within the time given.

    e2e_browser.py --program Tarnovelix --browser VelkChatWebBroswer --generated BUILD/devserver
                   --source SOURCE_DIR --out FOLDER [--seconds 200] [--scale 100]"""

import argparse
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time
import uuid

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_chat import (ADA, BRUNO, BRUNO_PASSWORD, PYTHON, Failure, Messenger,  # noqa: E402
                      expect_at_friend, friend_finished, on_screen, read_text, run_steps)

IN_BUBBLE = (0xFF, 0xFF, 0xFF)      # historyMsgInBg
ACTIVE_ROW = (0x64, 0xAE, 0x6F)     # dialogsActiveBg
BROWSER_TITLE = (244, 76, 76)       # the browser's title bar, the messenger's title colour


def runs(values, least, gap=0):
    """(start, end) runs of the true entries at least `least` long; gaps of
    up to `gap` false entries stay inside a run."""
    found, start, last = [], None, None
    for index, value in enumerate(values):
        if value:
            if start is None:
                start = index
            elif index - last - 1 > gap:
                if last + 1 - start >= least:
                    found.append((start, last + 1))
                start = index
            last = index
    if start is not None and last + 1 - start >= least:
        found.append((start, last + 1))
    return found


def trusting_home(work, ca):
    """A HOME whose NSS database trusts the run's certificate authority, as
    the browser engine reads it."""
    home = os.path.join(work, "home")
    nss = os.path.join(home, ".pki", "nssdb")
    os.makedirs(nss)
    subprocess.run(["certutil", "-d", "sql:" + nss, "-N", "--empty-password"], check=True, timeout=30)
    subprocess.run(["certutil", "-d", "sql:" + nss, "-A", "-t", "C,,", "-n", "tarnovelix-run-ca", "-i", ca],
                   check=True, timeout=30)
    return home


class BrowserWindow:
    """The browser program's window, found among the X windows of the name."""

    def __init__(self, messenger, clock):
        self.messenger = messenger

        def found():
            ids = on_screen(None, ["xdotool", "search", "--onlyvisible", "--name", "^VelkChat$"], check=False).split()
            others = [id for id in ids if id != messenger.window]
            return others[0] if others else None
        self.window = clock.wait_for("browser window", found, 60)

    def geometry(self):
        shell = dict(line.split("=", 1) for line in
                     on_screen(None, ["xdotool", "getwindowgeometry", "--shell", self.window]).split())
        return int(shell["X"]), int(shell["Y"]), int(shell["WIDTH"]), int(shell["HEIGHT"])

    def snapshot(self, path):
        x, y, w, h = self.geometry()
        on_screen(None, ["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), path])

    def title_buttons(self, work, factor):
        """The title-bar buttons as (left, right) runs of their pixels on
        the title colour, in device pixels, from the left: the logo, Refresh,
        Favourite, Share, Downloads, the page's own button, then the window's
        three."""
        shot = os.path.join(work, "browser-title.png")
        self.snapshot(shot)
        image = Image.open(shot).convert("RGB")
        rows = [y for y in range(image.height) if image.getpixel((image.width // 2, y)) == BROWSER_TITLE]
        if not rows:
            raise Failure("the browser window has no title bar of its colour")
        top, bottom = rows[0], max(y for y in rows if y < 60 * factor)
        marked = [any(image.getpixel((x, y)) != BROWSER_TITLE for y in range(top + 2, bottom - 1))
                  for x in range(image.width)]
        return runs(marked, 2 * factor, 6 * factor), (top + bottom) // 2


def in_bubbles(image, x, factor, below, above):
    """The incoming bubbles' (top, bottom) along column x between `below`
    and `above`; the text's strokes across the column stay inside."""
    return [(below + top, below + bottom) for top, bottom in
            runs([image.getpixel((x, y)) == IN_BUBBLE for y in range(below, above)], 30 * factor, 14 * factor)]


def question_send(work, messenger, list_right, style, factor):
    """The Send button of the chooser's question, in interface pixels: the
    question is the white box at the middle of the chat page, its buttons at
    its bottom right inside the box buttons' padding."""
    shot = os.path.join(work, "question.png")
    width, height = messenger.snapshot(shot)
    image = Image.open(shot).convert("RGB")
    centre = (list_right + width) // 2
    boxes = runs([image.getpixel((centre, y)) == IN_BUBBLE for y in range(height)], 30 * factor, 14 * factor)
    boxes = [box for box in boxes if box[0] < height // 2 < box[1] + 60 * factor]
    if not boxes:
        raise Failure("no question box over the chat page")
    bottom = boxes[0][1] - 1
    right = centre
    while right + 1 < width and image.getpixel((right + 1, bottom - 2)) == IN_BUBBLE:
        right += 1
    return (right // factor - style("baseBoxButtonPadding", 2) - 12,
            bottom // factor - style("baseBoxButtonPadding", 3) - style("baseBoxButton.height") // 2)


def run(work, args, server, processes, clock, style):
    # The article page of the demo channel, for the reader Bruno names.
    page = "https://localhost:%s/app/show_article?article_id=a1&username=%s" % (
        server.app_port, base64.b64encode(ADA.encode()).hex())
    friend_out = os.path.join(work, "friend.out")
    with open(friend_out, "w") as log:
        friend = processes.start([PYTHON, args.friend, "--host", "127.0.0.1", "--port", server.port,
                                  "--jid", "%s@%s" % (BRUNO, server.domain), "--password", BRUNO_PASSWORD,
                                  "--ca", server.ca, "--peer", "%s@%s" % (ADA, server.domain),
                                  "--id", str(uuid.uuid4()), "--text", page, "--expect", "2",
                                  "--timeout", str(int(args.seconds))], log)
    clock.wait_for("the link sent", lambda: "sent " in read_text(friend_out), 60)

    home = trusting_home(work, server.ca)
    # The sockets live in the user's private runtime folder, whose path is
    # kept short for the socket names' length limit.
    runtime = tempfile.mkdtemp(prefix="tvx-", dir="/tmp")
    try:
        exchange(work, args, server, processes, clock, style, page, friend, friend_out, home, runtime)
    finally:
        processes.stop_all()
        shutil.rmtree(runtime, ignore_errors=True)


def exchange(work, args, server, processes, clock, style, page, friend, friend_out, home, runtime):
    factor = args.scale // 100
    environment = {"HOME": home, "XDG_RUNTIME_DIR": runtime, "QTWEBENGINE_CHROMIUM_FLAGS": "--disable-gpu"}
    if os.geteuid() == 0:
        environment["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    messenger = Messenger("browser", args.scale, work, args, server, processes, clock, environment=environment,
                          start=False)
    os.makedirs(os.path.join(messenger.folder, "webview"))
    shutil.copy(args.browser, os.path.join(messenger.folder, "webview", "VelkChatWebBroswer"))
    messenger.start()
    messenger.sign_in()
    messenger.leave_security_mode(style)
    messenger.open_chat_by_search(style, "Bru")
    # A line to Bruno gives his chat its row in the chat list.
    greeting = "hello Bruno %s" % uuid.uuid4().hex[:6]
    messenger.send_line(greeting)
    expect_at_friend(clock, friend_out, [greeting])
    time.sleep(1)

    # The link's bubble: the newest incoming one in the chat, above the
    # input bar; the address starts at its left padding.
    shot = os.path.join(work, "chat.png")
    width, height = messenger.snapshot(shot)
    image = Image.open(shot).convert("RGB")
    above = height - 120 * factor
    column = width // 2
    # Below the chat's header.
    bubbles = in_bubbles(image, column, factor, 100 * factor, above)
    if not bubbles:
        raise Failure("no incoming bubble found in Bruno's chat")
    # Its top edge is sure (the input bar below is white too): the left edge
    # is found along a row above the text.
    top = bubbles[-1][0]
    left = column
    while left > 0 and image.getpixel((left - 1, top + 3 * factor)) == IN_BUBBLE:
        left -= 1
    mark = server.query("SELECT coalesce(max(n), 0) FROM app_requests")[0][0]
    messenger.click((left + 24 * factor) // factor, (top + 15 * factor) // factor)
    time.sleep(0.5)
    messenger.picture("link-clicked")

    browser = BrowserWindow(messenger, clock)

    def page_requests():
        return server.query("SELECT query, token FROM app_requests WHERE n > ? AND path = '/app/show_article'", mark)
    requests = clock.wait_for("the browser's request of the page", page_requests, 60)
    if any(token for _, token in requests):
        raise Failure("a plain link's page was asked with the account's token")
    if "article_id=a1" not in requests[0][0]:
        raise Failure("the browser asked for another page: %r" % requests[0][0])
    time.sleep(4)
    browser.snapshot(os.path.join(args.out, "e2e-browser-page-%d.png" % args.scale))
    messenger.picture("link-opened")

    buttons, title_middle = browser.title_buttons(work, factor)
    if len(buttons) != 9:
        raise Failure("the browser's title bar shows %d buttons, not 9: %r" % (len(buttons), buttons))
    share = buttons[3]
    x, y, _, _ = browser.geometry()
    on_screen(None, ["xdotool", "mousemove", "--sync", x + (share[0] + share[1]) // 2, y + title_middle, "click", "1"])

    # The chooser over the messenger's chat page: Bruno's row, then Send.
    time.sleep(2)
    messenger.xdotool("windowfocus", "--sync", messenger.window)
    shot = os.path.join(work, "chooser.png")
    messenger.snapshot(shot)
    messenger.picture("share-chooser")
    image = Image.open(shot).convert("RGB")
    rows = runs([image.getpixel((62 * factor, y)) == ACTIVE_ROW for y in range(image.height)],
                style("baseRowHeight") * factor - 2)
    if len(rows) != 1:
        raise Failure("Bruno's row was not found in the chat list: %r" % rows)
    row_middle = (rows[0][0] + rows[0][1]) // 2
    list_right = 62 * factor
    while list_right + 1 < image.width and image.getpixel((list_right + 1, row_middle)) == ACTIVE_ROW:
        list_right += 1
    messenger.click(100, row_middle // factor)
    time.sleep(1.5)
    messenger.picture("share-question")
    messenger.click(*question_send(work, messenger, list_right, style, factor))
    time.sleep(1.5)
    # The field holds the address, and the focus.
    messenger.picture("share-field")
    messenger.key("Return")
    expect_at_friend(clock, friend_out, [greeting, page])
    time.sleep(1)
    messenger.picture("share-sent")
    friend_finished(friend, clock)
    messenger.stop()
    print("browser at %d %%: the link opened in the browser window without the token; its share reached Bruno"
          % args.scale)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("program", "browser", "generated", "source", "out"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--seconds", type=float, default=200)
    parser.add_argument("--scale", type=int, default=100)
    return run_steps(parser.parse_args(), "tvx-e2e-browser-", ("browser",), (run,))


if __name__ == "__main__":
    sys.exit(main())
