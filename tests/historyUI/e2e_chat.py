#!/usr/bin/python3
"""The messenger as a user drives it, end to end, on the virtual X screen
this runs under (xvfb-run), against its own local organisation server.

Plain, at 100 %: Bruno (u1002) waits on Debian's slixmpp. A copy of the
built messenger with a fresh data folder shows its login page; u1001 and
its password are typed with xdotool. The user leaves the security mode by
the title bar's brand button and its confirmation, clicks the chat list's
search field, types "Bru", Down and Return open Bruno's chat, a line typed
and Enter send it. Bruno gets exactly that line and replies; the reply
reaches the messenger's message list. A text of 5,000 characters put on the
X clipboard (xclip) and pasted with Ctrl+V reaches Bruno as two messages,
4,096 then 904 characters.

Secure, at 200 % (QT_SCALE_FACTOR=2), again with a fresh data folder, in
the security mode a new account starts in: Bruno is session-probe --secure.
Lines go both ways decrypted, while the server keeps only ciphertext.
Then Ada at 100 % and Bruno at 200 % are two copies of the messenger, each
with its own data folder and Bruno's on a second virtual screen (Xvfb),
each signed in by keystrokes:
a line typed at Ada's is shown at Bruno's, Bruno's reply at Ada's, and the
server again holds neither in the clear.

Pictures of each step go to the output folder. Everything started here is
stopped at the end, within the time given.

    e2e_chat.py --program Tarnovelix --generated BUILD/devserver --probe session-probe
                --source SOURCE_DIR --out FOLDER [--seconds 240]"""

import argparse
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import uuid

from PIL import Image

PYTHON = "/usr/bin/python3"
ADA, ADA_PASSWORD = "u1001", "demo-1001"
BRUNO, BRUNO_PASSWORD = "u1002", "demo-1002"
PASTE_LENGTH, MESSAGE_LENGTH = 5000, 4096


class Failure(Exception):
    pass


class Clock:
    def __init__(self, seconds):
        self.end = time.monotonic() + seconds

    def left(self):
        return self.end - time.monotonic()

    def wait_for(self, what, test, seconds, step=0.2):
        """test() until true, for at most seconds (and never past the end)."""
        until = min(time.monotonic() + seconds, self.end)
        while True:
            result = test()
            if result:
                return result
            if time.monotonic() > until:
                raise Failure("no " + what + " within %d s" % seconds)
            time.sleep(step)


def style_numbers(source):
    """The chat list's and title bar's sizes from the style table the
    messenger is built from: name -> list of numbers."""
    numbers = {}
    record = None
    with open(os.path.join(source, "src/style/style_constants.txt"), encoding="utf-8") as table:
        for line in table:
            words = line.split()
            if not words:
                continue
            if line.startswith("record "):
                record = words[1]
            elif line.startswith("  ") and record:
                numbers[record + "." + words[0]] = words[1:]
            else:
                record = None
                if len(words) >= 3 and words[0] in ("number", "point", "sprite", "margins"):
                    numbers[words[1]] = words[2:]
    return lambda name, index=0: int(float(numbers[name][index]))


class Processes:
    """Everything the run starts, stopped in reverse order at the end."""

    def __init__(self):
        self.started = []

    def start(self, command, log, **options):
        process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, start_new_session=True, **options)
        self.started.append(process)
        return process

    def stop(self, process, seconds=10):
        if process.poll() is None:
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                process.wait(seconds)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait(5)
        if process in self.started:
            self.started.remove(process)

    def stop_all(self):
        for process in reversed(list(self.started)):
            self.stop(process)


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as source:
            return source.read()
    except OSError:
        return ""


class Server:
    def __init__(self, work, args, processes, clock):
        self.folder = os.path.join(work, "server")
        self.log = os.path.join(work, "server.log")
        with open(self.log, "w") as log:
            processes.start([PYTHON, os.path.join(args.source, "devserver/serve.py"), "--generated", args.generated,
                             "--folder", self.folder, "--demo"], log)
        printed = clock.wait_for("local organisation server", lambda: "Stop with Ctrl-C" in read_text(self.log)
                                 and read_text(self.log), 60)

        def value(pattern):
            match = re.search(pattern, printed, re.M)
            if not match:
                raise Failure("the server did not print " + pattern)
            return match.group(1)
        self.domain = value(r"^  domain: *(\S+)")
        self.port = value(r"^  XMPP \(c2s\) port: *127\.0\.0\.1:(\d+)")
        self.app_port = value(r"^  application server: *https://127\.0\.0\.1:(\d+)")
        self.ca = value(r"^  certificate authority: *(\S+)")

    def query(self, sql, *values):
        db = sqlite3.connect("file:%s?mode=ro" % os.path.join(self.folder, "organisation.sqlite"), uri=True, timeout=10)
        try:
            # The received stanzas are logged in a database of their own.
            db.execute("ATTACH DATABASE ? AS log", ("file:%s?mode=ro" % os.path.join(self.folder, "received.sqlite"),))
            return db.execute(sql, values).fetchall()
        finally:
            db.close()

    def mark(self):
        """Where the stored messages and the received stanzas end now."""
        return (self.query("SELECT coalesce(max(rowid), 0) FROM messages")[0][0],
                self.query("SELECT coalesce(max(n), 0) FROM received")[0][0])

    def stored_ids(self, mark, sender):
        """The ids of the messages of the sender's account stored after the mark."""
        return [id for id, by in self.query("SELECT id, sender FROM messages WHERE rowid > ?", mark[0])
                if by.split("@")[0] == sender]

    def stored_since(self, mark):
        """(sender, security, content) of each message stored after the mark,
        and the text of every stanza the organisation received after it."""
        return (self.query("SELECT sender, security, content FROM messages WHERE rowid > ?", mark[0]),
                [row[0] for row in self.query("SELECT stanza FROM received WHERE n > ?", mark[1])])


def on_screen(display, command, check=True):
    """An X tool's output, run on the given display (None: the one this runs under)."""
    env = dict(os.environ, DISPLAY=display) if display else None
    return subprocess.run([str(word) for word in command], check=check, capture_output=True, text=True, timeout=30,
                          env=env).stdout


def second_screen(work, processes, clock):
    """A virtual screen of its own (Xvfb on the first free display): a second
    copy of the messenger there keeps its focus and its pictures to itself."""
    output = os.path.join(work, "xvfb.out")
    with open(output, "w") as log:
        processes.start(["Xvfb", "-displayfd", "1", "-screen", "0", "2200x1400x24", "-nolisten", "tcp"], log)
    # The display's number is the one line of digits among what it prints.
    return ":" + clock.wait_for("second virtual screen", lambda: re.search(r"^\d+$", read_text(output), re.M),
                                20).group(0)


class Messenger:
    """A copy of the program in a folder of its own: its deployment file,
    log and data live there."""

    def __init__(self, name, scale, work, args, server, processes, clock, account=(ADA, ADA_PASSWORD),
                 display=None, environment=None, start=True):
        """environment: more variables for the program; start=False leaves the
        start to the caller, once it has put more files beside the copy."""
        self.name, self.scale, self.processes, self.clock, self.out = name, scale, processes, clock, args.out
        self.account, self.display, self.environment = account, display, environment or {}
        self.folder = os.path.join(work, name)
        os.makedirs(self.folder)
        program = os.path.join(self.folder, "Tarnovelix")
        shutil.copy(args.program, program)
        with open(os.path.join(self.folder, "deployment.ini"), "w") as ini:
            ini.write("[server]\ndiscovery_host = 127.0.0.1:%s\nca_file = %s\nserver_public_key = test-server-key\n"
                      "[data]\nblock_key = %s\nblock_iv = %s\n"
                      % (server.app_port, server.ca, os.urandom(32).hex(), os.urandom(16).hex()))
        self.output = os.path.join(work, name + ".out")
        self.runs = 0
        if start:
            self.start()

    def start(self):
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=str(self.scale // 100),
                   ASAN_OPTIONS="detect_leaks=0", **self.environment)
        if self.display:
            env["DISPLAY"] = self.display
        with open(self.output, "a") as log:
            self.process = self.processes.start([os.path.join(self.folder, "Tarnovelix")], log, cwd=self.folder,
                                                env=env)
        self.window = self.clock.wait_for("messenger window", self.find_window, 60)
        self.xdotool("windowfocus", "--sync", self.window)
        self.wait_logged("Application manual login.", 30)
        time.sleep(1)

    def find_window(self):
        if self.process.poll() is not None:
            raise Failure("the messenger ended with status %s" % self.process.returncode)
        found = on_screen(self.display, ["xdotool", "search", "--onlyvisible", "--pid", self.process.pid, "--name",
                                         "^VelkChat$"], check=False).split()
        return found[0] if found else None

    def log(self):
        folder = os.path.join(self.folder, "DebugLogs")
        names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
        return "".join(read_text(os.path.join(folder, name)) for name in names)

    def wait_logged(self, text, seconds):
        self.clock.wait_for("log line %r" % text, lambda: text in self.log(), seconds)

    def geometry(self):
        shell = dict(line.split("=", 1) for line in self.xdotool("getwindowgeometry", "--shell", self.window).split())
        return int(shell["X"]), int(shell["Y"]), int(shell["WIDTH"]), int(shell["HEIGHT"])

    def xdotool(self, *words):
        return on_screen(self.display, ("xdotool",) + words)

    def snapshot(self, path):
        x, y, w, h = self.geometry()
        on_screen(self.display, ["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), path])
        return w, h

    def picture(self, step):
        again = "-again" if self.runs else ""
        path = os.path.join(self.out, "e2e-chat-%s-%s%s-%d.png" % (self.name, step, again, self.scale))
        self.snapshot(path)

    def confirm_box(self, style):
        """Clicks the confirmation of the box shown over the window: the box
        is found as the white rectangle at the window's centre, its button at
        its bottom right, inside the style table's button padding."""
        shot = os.path.join(self.folder, "box.png")
        w, h = self.snapshot(shot)
        factor = self.scale // 100
        image = Image.open(shot).convert("RGB")
        inside = w // 2 - style("baseBoxWidth") * factor // 2 + 4 * factor
        white = (255, 255, 255)
        if image.getpixel((inside, h // 2)) != white:
            raise Failure("no box at the window's centre")
        bottom = h // 2
        while bottom + 1 < h and image.getpixel((inside, bottom + 1)) == white:
            bottom += 1
        right = w // 2 + style("baseBoxWidth") * factor // 2
        self.click(right // factor - style("baseBoxButtonPadding", 2) - 12,
                   bottom // factor - style("baseBoxButtonPadding", 3) - style("baseBoxButton.height") // 2)

    def click(self, x, y):
        """A click at a point of the window given in interface pixels."""
        left, top, _, _ = self.geometry()
        factor = self.scale // 100
        self.xdotool("mousemove", "--sync", left + x * factor, top + y * factor, "click", "1")

    def type(self, text):
        self.xdotool("type", "--delay", "40", text)

    def key(self, *keys):
        self.xdotool("key", "--delay", "80", *keys)

    def paste(self, text, work):
        """The text on the X clipboard, held by xclip while Ctrl+V takes it."""
        path = os.path.join(work, "clipboard.txt")
        with open(path, "w", encoding="utf-8") as clip:
            clip.write(text)
        with open(path, encoding="utf-8") as clip, open(os.path.join(work, "xclip.out"), "w") as log:
            holder = self.processes.start(["xclip", "-selection", "clipboard", "-quiet"], log, stdin=clip)
        time.sleep(0.5)
        self.key("ctrl+v")
        time.sleep(0.5)
        self.picture("pasted")
        self.processes.stop(holder)
        self.key("Return")

    def sign_in(self):
        """The account, then its password; on a later start the page offers
        the last account and opens on its password."""
        self.picture("login")
        user, password = self.account
        if not self.runs:
            self.type(user)
            self.key("Return")
            time.sleep(1)
        self.type(password)
        self.key("Return")
        self.wait_logged("login page: signed in", 40)
        self.wait_logged("online.", 40)
        time.sleep(2)
        self.picture("main")

    def leave_security_mode(self, style):
        """The title bar's brand button, then the confirmation."""
        self.click(style("titleIconPos") + style("titleIconImg", 2) // 2,
                   style("titleIconPos", 1) + style("titleIconImg", 3) // 2)
        time.sleep(1)
        self.picture("leave-security")
        self.confirm_box(style)
        time.sleep(1)

    def open_chat_by_search(self, style, name="Bru"):
        # The search field: the chat list's filter, dialogsFilterSkip in
        # from the column's corner below the title bar.
        skip = style("dialogsFilterSkip")
        self.click(skip + style("dialogsFilter.width") // 2,
                   style("titleHeight") + skip + style("dialogsFilter.height") // 2)
        time.sleep(0.5)
        self.type(name)
        time.sleep(2)
        self.picture("search")
        self.key("Down", "Return")
        time.sleep(2)
        self.picture("chat")

    def send_line(self, text):
        self.type(text)
        time.sleep(0.3)
        self.picture("typed")
        self.key("Return")

    def stop(self):
        self.processes.stop(self.process, 20)
        # Each run's log goes aside, so that the next one reads only its own.
        self.runs += 1
        logs = os.path.join(self.folder, "DebugLogs")
        if os.path.isdir(logs):
            os.rename(logs, "%s.run%d" % (logs, self.runs))


def plain_run(work, args, server, processes, clock, style):
    line = "hello Bruno, the plain check %s" % uuid.uuid4().hex[:8]
    reply = "hello Ada, Bruno answers %s" % uuid.uuid4().hex[:8]
    reply_id = str(uuid.uuid4())
    friend_out = os.path.join(work, "friend.out")
    with open(friend_out, "w") as log:
        friend = processes.start([PYTHON, args.friend, "--host", "127.0.0.1", "--port", server.port,
                                  "--jid", "%s@%s" % (BRUNO, server.domain), "--password", BRUNO_PASSWORD,
                                  "--ca", server.ca, "--peer", "%s@%s" % (ADA, server.domain), "--id", reply_id,
                                  "--text", reply, "--answer", "--expect", "3", "--timeout", "120"], log)
    messenger = Messenger("plain", 100, work, args, server, processes, clock)
    messenger.sign_in()

    messenger.leave_security_mode(style)

    messenger.open_chat_by_search(style)
    messenger.send_line(line)
    expect_at_friend(clock, friend_out, [line])
    clock.wait_for("reply confirmed by the server", lambda: "confirmed " + reply_id in read_text(friend_out), 30)
    # The reply is filed under its own id. Outside the security mode the
    # open chat of a known peer shows it only once loaded again: after the
    # next start, from the messenger's store.
    messenger.wait_logged("message received: " + reply_id, 30)

    # A paste longer than one message leaves as two, in order.
    pasted = "".join("p%04d" % n for n in range(PASTE_LENGTH // 5))
    messenger.paste(pasted, work)
    expect_at_friend(clock, friend_out, [line, pasted[:MESSAGE_LENGTH], pasted[MESSAGE_LENGTH:]])
    friend_finished(friend, clock)
    processes.stop(friend)
    messenger.stop()
    messenger.start()
    messenger.sign_in()
    messenger.open_chat_by_search(style)
    messenger.picture("reply")
    messenger.stop()
    print("plain: the messenger sent %r, showed the reply %s and sent the paste as %d + %d characters"
          % (line, reply_id, MESSAGE_LENGTH, PASTE_LENGTH - MESSAGE_LENGTH))


def friend_finished(friend, clock):
    """slixmpp has ended by itself, having got what it waited for."""
    if friend.wait(min(30, max(1, clock.left()))) != 0:
        raise Failure("slixmpp ended with status %s" % friend.returncode)


def expect_at_friend(clock, friend_out, texts):
    """slixmpp has got exactly these plain texts from the messenger, in order."""
    def received():
        found = re.findall(r"^received \S+ single (\S+) (.*)$", read_text(friend_out), re.M)
        return found if len(found) >= len(texts) else None
    found = clock.wait_for("%d messages at slixmpp" % len(texts), received, 40)
    if found != [("plain", text) for text in texts]:
        raise Failure("slixmpp got %r, not %r" % ([(kind, text[:60] + "…(%d)" % len(text)) for kind, text in found],
                                                  [text[:60] + "…(%d)" % len(text) for text in texts]))


def expect_ciphertext_only(server, mark, texts, senders):
    """The server's copies since the mark: one from each sender, enciphered,
    none of the texts (nor their last words) in the clear."""
    stored, stanzas = server.stored_since(mark)
    if {sender.split("@")[0] for sender, _, _ in stored} != set(senders) or len(stored) != len(texts) \
            or any(security != 1 for _, security, _ in stored):
        raise Failure("the server did not store the lines as secure ones: %r" % stored)
    everything = "\n".join([content for _, _, content in stored] + stanzas)
    for text in texts:
        if text in everything or text.split()[-1] in everything:
            raise Failure("the server holds %r in the clear" % text)


def secure_run(work, args, server, processes, clock, style):
    line = "secret for Bruno %s" % uuid.uuid4().hex[:8]
    reply = "secret for Ada %s" % uuid.uuid4().hex[:8]
    probe_out = os.path.join(work, "probe.out")
    mark = server.mark()
    with open(probe_out, "w") as log:
        probe = processes.start([args.probe, "--host", "127.0.0.1", "--port", server.port, "--app-port",
                                 server.app_port, "--domain", server.domain, "--user", BRUNO, "--password", "-",
                                 "--ca", server.ca, "--to", ADA, "--secure", "--timeout", "60"], log,
                                stdin=subprocess.PIPE)
    probe.stdin.write((BRUNO_PASSWORD + "\n").encode())
    probe.stdin.flush()
    clock.wait_for("session-probe online", lambda: "progress 10: online" in read_text(probe_out), 60)

    messenger = Messenger("secure", 200, work, args, server, processes, clock)
    messenger.sign_in()
    messenger.open_chat_by_search(style)
    messenger.send_line(line)
    clock.wait_for("decrypted line at session-probe",
                   lambda: "received from %s single secure: %s" % (ADA, line) in read_text(probe_out), 40)
    probe.stdin.write((reply + "\n").encode())
    probe.stdin.close()
    if probe.wait(min(60, max(1, clock.left()))) != 0:
        raise Failure("session-probe ended with status %s" % probe.returncode)
    confirmed = re.findall(r"^confirmed (\S+)", read_text(probe_out), re.M)
    if len(confirmed) != 1:
        raise Failure("session-probe did not confirm its one reply")
    messenger.wait_logged("message received: " + confirmed[0], 30)
    time.sleep(2)
    messenger.picture("reply")
    messenger.stop()

    expect_ciphertext_only(server, mark, (line, reply), (ADA, BRUNO))
    print("secure: %r and %r went both ways; the server holds only ciphertext" % (line, reply))


def secure_pair_run(work, args, server, processes, clock, style):
    line = "secret from Ada's messenger %s" % uuid.uuid4().hex[:8]
    reply = "secret from Bruno's messenger %s" % uuid.uuid4().hex[:8]
    mark = server.mark()
    ada = Messenger("ada", 100, work, args, server, processes, clock)
    ada.sign_in()
    bruno = Messenger("bruno", 200, work, args, server, processes, clock, (BRUNO, BRUNO_PASSWORD),
                      second_screen(work, processes, clock))
    bruno.sign_in()
    ada.open_chat_by_search(style, "Bru")
    bruno.open_chat_by_search(style, "Ada")

    def exchange(sender, receiver, text, sender_account):
        sender.send_line(text)

        def shown():
            log = receiver.log()
            return any("message received: " + sent in log for sent in server.stored_ids(mark, sender_account))
        clock.wait_for("%s's line at the other messenger" % sender_account, shown, 30)
        time.sleep(2)
        receiver.picture("received")
    exchange(ada, bruno, line, ADA)
    exchange(bruno, ada, reply, BRUNO)
    ada.picture("sent-and-received")
    ada.stop()
    bruno.stop()
    expect_ciphertext_only(server, mark, (line, reply), (ADA, BRUNO))
    print("secure, two messengers: %r and %r went both ways; the server holds only ciphertext" % (line, reply))


def run_steps(args, prefix, messengers, steps):
    """Starts the run's server in a fresh work folder and runs each step
    (work, args, server, processes, clock, style) in turn; on a failure prints
    what the programs wrote and the named messengers' logs. Everything started
    is stopped at the end. 0 when every step passed, else 1."""
    args.friend = os.path.join(args.source, "tests/xmpp/session/slixmpp_friend.py")
    os.makedirs(args.out, exist_ok=True)
    clock = Clock(args.seconds)
    style = style_numbers(args.source)
    processes = Processes()
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        server = Server(work, args, processes, clock)
        for step in steps:
            step(work, args, server, processes, clock, style)
        return 0
    except (Failure, subprocess.SubprocessError) as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        for name in sorted(os.listdir(work)):
            if name.endswith(".out") or name.endswith(".log"):
                print("--- %s\n%s" % (name, read_text(os.path.join(work, name))[-3000:]), file=sys.stderr)
        for name in messengers:
            log = os.path.join(work, name, "DebugLogs")
            for file in sorted(os.listdir(log)) if os.path.isdir(log) else []:
                print("--- %s log\n%s" % (name, read_text(os.path.join(log, file))[-4000:]), file=sys.stderr)
        return 1
    finally:
        processes.stop_all()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("program", "generated", "probe", "source", "out"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--seconds", type=float, default=240)
    args = parser.parse_args()
    return run_steps(args, "tvx-e2e-chat-", ("plain", "secure", "ada", "bruno"),
                     (plain_run, secure_run, secure_pair_run))


if __name__ == "__main__":
    sys.exit(main())
