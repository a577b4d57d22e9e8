"""Starts prosody, the organisation program, the application server and the
object stores of one run, reports when all are up, tells on its output when
a part goes down or comes back (a program that ends by itself starts again),
and stops all of them on SIGTERM, SIGINT or, in the test drivers' mode, when
its standard input ends."""

import ctypes
import json
import os
import select
import signal
import socket
import subprocess
import sys
import time

from . import certs, portclaims, prosodyconf, settings as run_settings, store

START_TIMEOUT_S = 20
STOP_TIMEOUT_S = 5
# A program that ends by itself more often than this within the time is not
# started again: the run stops with its log.
REPEATED_ENDS = 3
REPEATED_END_S = 60
HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PYTHON = "/usr/bin/python3"  # Debian's, which sees Debian's python3-slixmpp and python3-protobuf


def _die_with_parent():
    # A child must not outlive a supervisor that was killed outright.
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGTERM)


def _listening(port):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.settimeout(0.5)
        return probe.connect_ex(("127.0.0.1", port)) == 0


def _ports_free(ports):
    for port in ports.values():
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
            # as the servers bind: a port whose last connections linger closed is free
            probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                probe.bind(("127.0.0.1", port))
            except OSError:
                return False
    return True


def _claimed_and_free(ports):
    """Claims the ports for this run when they are free; claims nothing when
    one is not."""
    claimed = []
    for port in ports.values():
        if not portclaims.claim(port):
            break
        claimed.append(port)
    else:
        if _ports_free(ports):
            return True
    portclaims.release(claimed)
    return False


def tell(news):
    """A line on the run's output about a part of the server."""
    print("tarno-server: " + news, flush=True)


def _bound_ports(settings):
    """The ports a run listens on. Without the organisation program only
    prosody's client port is bound, and the others may meanwhile belong to
    anyone: they must not make a restart move to new ports."""
    ports = settings["ports"]
    if settings.get("organisation", True):
        return ports
    return {"c2s": ports["c2s"]}


class Child:
    """One program of the run, its output going to a log file in the folder."""

    def __init__(self, name, title, command, folder, env=None, ready_line=False):
        self.name = name
        self.title = title
        self.command = command
        self.log_path = os.path.join(folder, name + ".out")
        self.env = env
        self.ready_line = ready_line
        self.process = None
        self._printed = b""
        self._unread = []

    def start(self, wait_until):
        log = open(self.log_path, "ab")
        self.process = subprocess.Popen(self.command, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE if self.ready_line else log, stderr=log,
                                        env=self.env, preexec_fn=_die_with_parent, cwd=HERE)
        log.close()
        self._printed = b""
        self._unread = []
        deadline = time.monotonic() + START_TIMEOUT_S
        if self.ready_line:
            return self._wait_for_ready_line(deadline)
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return False
            if wait_until():
                return True
            time.sleep(0.1)
        return False

    def start_or_fail(self, wait_until):
        if not self.start(wait_until):
            raise RuntimeError("%s did not start:\n%s" % (self.title, self.tail()))

    def _wait_for_ready_line(self, deadline):
        while time.monotonic() < deadline and self.process.poll() is None:
            lines = self.lines(0.2)
            if "ready" in lines:
                self._unread = lines[lines.index("ready") + 1:]
                return True
        return False

    def lines(self, wait_s):
        """The whole lines the program printed since the last call, waiting
        up to wait_s for the first (a program started with ready_line)."""
        lines, self._unread = self._unread, []
        if lines:
            return lines
        readable, _, _ = select.select([self.process.stdout], [], [], wait_s)
        if readable:
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:  # it ended: what waits for its lines must not spin
                time.sleep(wait_s)
            self._printed += chunk
        *whole, self._printed = self._printed.split(b"\n")
        return [line.decode(errors="replace").strip() for line in whole]

    def running(self):
        return self.process is not None and self.process.poll() is None

    def stop(self):
        if self.process is None:
            return
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(STOP_TIMEOUT_S)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(STOP_TIMEOUT_S)
        if self.process.stdout:
            self.process.stdout.close()
        self.process = None

    def tail(self):
        try:
            with open(self.log_path, "rb") as log:
                return log.read()[-2000:].decode(errors="replace")
        except OSError:
            return ""


class Supervisor:
    def __init__(self, folder, domain, setup, generated):
        # keys, passwords and secrets live here: the owner's only
        os.makedirs(folder, mode=0o700, exist_ok=True)
        os.chmod(folder, 0o700)
        self.folder = os.path.abspath(folder)
        self.settings = self._settings(domain, setup)
        self.setup = setup
        env = dict(os.environ, PYTHONPATH=os.pathsep.join([HERE, generated]))
        env.pop("PYTHONHOME", None)
        paths = self.settings["paths"]
        self.prosody = Child("prosody", "prosody", ["prosody", "--config", paths["prosody_config"], "-F"],
                             self.folder)
        self.organisation = Child("organisation", "the organisation program",
                                  [PYTHON, "-m", "tarno.org", self.folder], self.folder, env, True)
        self.application = Child("application", "the application server",
                                 [PYTHON, "-m", "tarno.app", self.folder], self.folder, env, True)
        self.stores = Child("stores", "the object stores", [PYTHON, "-m", "tarno.stores", self.folder],
                            self.folder, env, True)
        # when each program last ended by itself
        self.ended = {}

    def _settings(self, domain, setup):
        try:
            kept = run_settings.load(self.folder)
        except (OSError, ValueError):
            kept = None
        keep = bool(kept) and kept.get("domain") == domain and _claimed_and_free(_bound_ports(kept))
        fresh = run_settings.create(self.folder, domain, setup)
        if keep:
            # The same folder again keeps its ports and secrets, so clients
            # set up for the last start reconnect to this one.
            picked = fresh["ports"]
            fresh["ports"] = dict(picked, **kept["ports"])
            portclaims.release(set(picked.values()) - set(fresh["ports"].values()))
            fresh["component_secret"] = kept["component_secret"]
            fresh["control_token"] = kept["control_token"]
        return fresh

    def prepare(self):
        s = self.settings
        certs.make(self.folder, s["domain"], s["paths"], tell)
        prosodyconf.write_configuration(s)
        run_settings.save(s)
        data = store.Store(s["paths"]["database"])
        try:
            # Every start seeds; what users changed since the first stays.
            data.seed(self.setup.get("data", {}), once=True)
            for user, password in self.setup.get("accounts", {}).items():
                data.add_account(user, password, keep=True)
            for session_id, user in self.setup.get("sessions", {}).items():
                data.add_login_session(session_id, user)
            data.write_prosody_files(s, keep_accounts=True)
        finally:
            data.close()

    def start(self):
        for child in self._children():
            self._start(child)

    def _start(self, child):
        c2s = self.settings["ports"]["c2s"]
        child.start_or_fail((lambda: _listening(c2s)) if child is self.prosody else None)

    def restart_organisation(self):
        self.organisation.stop()
        self._start(self.organisation)

    def restart_prosody(self):
        """Stops and starts prosody; done once the organisation program is
        linked to it again."""
        self.prosody.stop()
        self._start(self.prosody)
        if self.settings["organisation"] and not self._organisation_linked(time.monotonic() + START_TIMEOUT_S):
            raise RuntimeError("the organisation program did not link to prosody again:\n"
                               + self.organisation.tail())

    def stop(self):
        for child in (self.stores, self.application, self.organisation, self.prosody):
            child.stop()
        portclaims.release(self.settings["ports"].values())

    def _children(self):
        children = [self.prosody]
        if self.settings["organisation"]:
            children += [self.organisation, self.application, self.stores]
        return children

    def watch(self, wait_s):
        """Tells of each part of the server that goes down or comes back,
        waiting up to wait_s for news: the organisation program's link to
        prosody, and a program that ended by itself, which starts again."""
        if self.settings["organisation"] and self.organisation.running():
            self._organisation_linked(time.monotonic() + wait_s)
        else:
            time.sleep(wait_s)
        for child in self._children():
            if not child.running():
                self._start_again(child)

    def _organisation_linked(self, deadline):
        """Reads the organisation program's news until its link is up or the
        deadline passes; True when the link came up."""
        while True:
            for line in self.organisation.lines(max(0.0, deadline - time.monotonic())):
                if line == "link down":
                    tell("the organisation program lost its link to prosody; it connects again")
                elif line == "link up":
                    tell("the organisation program is linked to prosody again")
                    return True
            if time.monotonic() >= deadline or not self.organisation.running():
                return False

    def _start_again(self, child):
        now = time.monotonic()
        self.ended[child.name] = [at for at in self.ended.get(child.name, []) if now - at < REPEATED_END_S] + [now]
        if len(self.ended[child.name]) > REPEATED_ENDS:
            raise RuntimeError("%s keeps stopping by itself:\n%s" % (child.title, child.tail()))
        tell("%s stopped by itself; starting it again" % child.title)
        child.stop()
        self._start(child)
        tell("%s is back" % child.title)

    def summary(self):
        s = self.settings
        return {"domain": s["domain"], "mucDomain": s["muc_host"], "folder": s["folder"],
                "c2sPort": s["ports"]["c2s"], "appPort": s["ports"]["app"] if s["organisation"] else 0,
                "appElsewherePort": s["ports"]["app_elsewhere"] if s["organisation"] else 0,
                "controlPort": s["ports"]["control"] if s["organisation"] else 0,
                "controlToken": s["control_token"], "caFile": s["paths"]["ca"],
                "otherCaFile": s["paths"]["other_ca"], "namespaceBase": s["namespace_base"],
                "bucketPort": s["ports"]["bucket"] if s["organisation"] else 0,
                "chunkPort": s["ports"]["chunk"] if s["organisation"] else 0, "bucketName": s["bucket_name"]}


class _Stop(Exception):
    pass


def _raise_stop(signum, frame):  # noqa: ARG001
    raise _Stop()


def run(folder, domain, setup, generated, control_stdin, describe):
    """Runs until asked to stop; returns the exit status."""
    signal.signal(signal.SIGTERM, _raise_stop)
    signal.signal(signal.SIGINT, _raise_stop)
    supervisor = Supervisor(folder, domain, setup, generated)
    try:
        supervisor.prepare()
        supervisor.start()
        describe(supervisor)
        while True:
            supervisor.watch(0 if control_stdin else 0.5)
            if not control_stdin:
                continue
            readable, _, _ = select.select([sys.stdin], [], [], 0.5)
            if not readable:
                continue
            command = sys.stdin.readline()
            if not command:
                return 0
            restarts = {"restart organisation": supervisor.restart_organisation,
                        "restart prosody": supervisor.restart_prosody}
            if command.strip() in restarts:
                restarts[command.strip()]()
                print("restarted", flush=True)
            else:
                print("unknown command", flush=True)
    except _Stop:
        return 0
    except RuntimeError as failure:
        print("tarno-server: %s" % failure, file=sys.stderr)
        return 1
    finally:
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        supervisor.stop()


def describe_json(supervisor):
    print("ready " + json.dumps(supervisor.summary()), flush=True)
