"""The settings of one server run, written once by the supervisor into the run
folder and read by every program of the run, so that they agree on ports,
names and paths."""

import json
import os
import random
import secrets
import socket

from . import portclaims

NAMESPACE_BASE = "http://im.tarnovelix.com"

# Service subdomains of the organisation whose traffic the organisation
# program answers. Adding a service is adding its name here.
SERVICES = ("serverreceipts", "mucmessagestatus", "remotedestroy", "gremotedestroy", "bot", "channel")

# Deployment names that discovery answers besides the domain itself; "tvx" is
# the messenger's built-in default.
DEPLOYMENT_NAMES = ("tvx",)

FILE_NAME = "settings.json"


# A run's ports are drawn from below the range the system gives the local
# ends of connections: a port found free then stays free until its program
# binds it, however many connections the machine opens meanwhile (a port the
# system picked itself could go to the next connection of another program).
LOWEST_PORT = 10000
CONNECTION_PORTS_FILE = "/proc/sys/net/ipv4/ip_local_port_range"


def _first_connection_port():
    try:
        with open(CONNECTION_PORTS_FILE) as ports:
            return int(ports.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 32768  # Linux's default


def _bindable(port):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        try:
            probe.bind(("127.0.0.1", port))
        except OSError:
            return False
        return True


def _claimed_if_free(port):
    # a port this run holds already is the run's own under another name
    if portclaims.holds(port) or not portclaims.claim(port):
        return False
    if _bindable(port):
        return True
    portclaims.release([port])
    return False


def free_port():
    """A free loopback port, claimed for this process until it releases it
    (portclaims), so that no other run picks it meanwhile; never one this
    process holds already."""
    below = _first_connection_port()
    if below > LOWEST_PORT:
        for _ in range(100):
            port = random.randrange(LOWEST_PORT, below)
            if _claimed_if_free(port):
                return port
    while True:
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        if not portclaims.holds(port) and portclaims.claim(port):
            return port


def free_ports(names):
    """A free port for each name, no two the same."""
    return {name: free_port() for name in names}


def create(folder, domain, setup):
    """New settings for a run in folder; ports are free loopback ports."""
    folder = os.path.abspath(folder)
    return {
        "folder": folder,
        "domain": domain,
        "muc_host": "conference." + domain,
        "org_host": "org." + domain,
        "services": [name + "." + domain for name in SERVICES],
        "namespace_base": setup.get("namespaceBase", NAMESPACE_BASE),
        "deployment_names": list(DEPLOYMENT_NAMES) + [domain],
        "organisation": bool(setup.get("organisation", True)),
        "own_mechanisms": bool(setup.get("ownMechanisms", True)),
        "refuse_by_challenge": bool(setup.get("refuseByChallenge", False)),
        "server_key": setup.get("serverKey", "test-server-key"),
        "ports": free_ports(("c2s", "component", "app", "control", "app_elsewhere", "bucket", "chunk")),
        "component_secret": secrets.token_hex(16),
        "control_token": secrets.token_hex(16),
        # signs the object stores' upload tokens and file ids (tarno/signing.py)
        "store_secret": secrets.token_hex(32),
        "bucket_name": setup.get("bucketName", "tarnovelix"),
        "paths": {
            "data": os.path.join(folder, "prosody-data"),
            "sessions": os.path.join(folder, "login-sessions"),
            "tokens": os.path.join(folder, "access-tokens"),
            # The text of the next refusals' second challenge, when present.
            "refusal": os.path.join(folder, "sasl-refusal"),
            "database": os.path.join(folder, "organisation.sqlite"),
            "ca": os.path.join(folder, "ca.crt"),
            "certificate": os.path.join(folder, "server.crt"),
            "key": os.path.join(folder, "server.key"),
            "other_ca": os.path.join(folder, "other.crt"),
            "elsewhere_certificate": os.path.join(folder, "elsewhere.crt"),
            "elsewhere_key": os.path.join(folder, "elsewhere.key"),
            "prosody_config": os.path.join(folder, "prosody.cfg.lua"),
            "prosody_log": os.path.join(folder, "prosody.log"),
        },
    }


def save(settings):
    # it holds the component secret and the control token: the owner's only
    path = os.path.join(settings["folder"], FILE_NAME)
    descriptor = os.open(path + ".new", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(descriptor, "w", encoding="utf-8") as out:
        json.dump(settings, out, indent=1)
    os.replace(path + ".new", path)


def load(folder):
    with open(os.path.join(folder, FILE_NAME), encoding="utf-8") as source:
        return json.load(source)
