"""Starts prosody, the organisation program and the application server of one
run, reports when all are up, and stops all of them on SIGTERM, SIGINT or, in
the test drivers' mode, when its standard input ends."""

import ctypes
import json
import os
import select
import signal
import socket
import subprocess
import sys
import time

from . import certs, prosodyconf, settings as run_settings, store

START_TIMEOUT_S = 20
STOP_TIMEOUT_S = 5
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

    def __init__(self, name, command, folder, env=None, ready_line=False):
        self.name = name
        self.command = command
        self.log_path = os.path.join(folder, name + ".out")
        self.env = env
        self.ready_line = ready_line
        self.process = None

    def start(self, wait_until):
        log = open(self.log_path, "ab")
        self.process = subprocess.Popen(self.command, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE if self.ready_line else log, stderr=log,
                                        env=self.env, preexec_fn=_die_with_parent, cwd=HERE)
        log.close()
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

    def _wait_for_ready_line(self, deadline):
        line = b""
        while time.monotonic() < deadline and self.process.poll() is None:
            readable, _, _ = select.select([self.process.stdout], [], [], 0.2)
            if readable:
                chunk = os.read(self.process.stdout.fileno(), 1)
                if not chunk:
                    break
                line += chunk
                if line.endswith(b"\n"):
                    if line.strip() == b"ready":
                        return True
                    line = b""
        return False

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
        self.prosody = Child("prosody", ["prosody", "--config", paths["prosody_config"], "-F"], self.folder)
        self.organisation = Child("organisation", [PYTHON, "-m", "tarno.org", self.folder], self.folder, env, True)
        self.application = Child("application", [PYTHON, "-m", "tarno.app", self.folder], self.folder, env, True)
        self.stores = Child("stores", [PYTHON, "-m", "tarno.stores", self.folder], self.folder, env, True)

    def _settings(self, domain, setup):
        try:
            kept = run_settings.load(self.folder)
        except (OSError, ValueError):
            kept = None
        fresh = run_settings.create(self.folder, domain, setup)
        if kept and kept.get("domain") == domain and _ports_free(_bound_ports(kept)):
            # The same folder again keeps its ports and secrets, so clients
            # set up for the last start reconnect to this one.
            fresh["ports"] = dict(fresh["ports"], **kept["ports"])
            fresh["component_secret"] = kept["component_secret"]
            fresh["control_token"] = kept["control_token"]
        return fresh

    def prepare(self):
        s = self.settings
        certs.make(self.folder, s["domain"], s["paths"])
        prosodyconf.write_configuration(s)
        run_settings.save(s)
        data = store.Store(s["paths"]["database"])
        try:
            data.seed(self.setup.get("data", {}))
            for user, password in self.setup.get("accounts", {}).items():
                data.add_account(user, password)
            for session_id, user in self.setup.get("sessions", {}).items():
                data.add_login_session(session_id, user)
            data.write_prosody_files(s)
        finally:
            data.close()

    def start(self):
        c2s = self.settings["ports"]["c2s"]
        if not self.prosody.start(lambda: _listening(c2s)):
            raise RuntimeError("prosody did not start:\n" + self.prosody.tail())
        if self.settings["organisation"]:
            self.start_organisation()
            if not self.application.start(None):
                raise RuntimeError("the application server did not start:\n" + self.application.tail())
            if not self.stores.start(None):
                raise RuntimeError("the object stores did not start:\n" + self.stores.tail())

    def start_organisation(self):
        if not self.organisation.start(None):
            raise RuntimeError("the organisation program did not start:\n" + self.organisation.tail())

    def restart_organisation(self):
        self.organisation.stop()
        self.start_organisation()

    def stop(self):
        for child in (self.stores, self.application, self.organisation, self.prosody):
            child.stop()

    def broken(self):
        """The name of a program that ended by itself, if any."""
        children = [self.prosody]
        if self.settings["organisation"]:
            children += [self.organisation, self.application, self.stores]
        for child in children:
            if not child.running():
                return child.name
        return None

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
            broken = supervisor.broken()
            if broken:
                print("tarno-server: %s stopped by itself" % broken, file=sys.stderr)
                return 1
            if not control_stdin:
                time.sleep(0.5)
                continue
            readable, _, _ = select.select([sys.stdin], [], [], 0.5)
            if not readable:
                continue
            command = sys.stdin.readline()
            if not command:
                return 0
            if command.strip() == "restart organisation":
                supervisor.restart_organisation()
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
