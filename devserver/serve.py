#!/usr/bin/python3
"""Runs the local organisation server: prosody, the organisation program and
the application server on loopback, until SIGTERM or Ctrl-C.

    serve.py --generated DIR [--folder DIR | --data-root DIR] [--domain D] [--demo] [--setup FILE]
             [--control-stdin]

--generated names the folder holding the schema classes protoc made at build
time (velkchat_pb2.py) and, for --demo, the demo key bundles. --folder is
the run folder (a new temporary one by default); --data-root keeps one folder per domain below it instead. --setup reads a JSON object with the run's accounts,
login sessions, data set and options (the test driver writes it).
--control-stdin is the test drivers' mode: one "ready" line with the run's
ports in JSON, commands read from standard input, and a stop when it ends."""

import argparse
import json
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tarno import demo, supervisor  # noqa: E402


def describe_for_people(run):
    summary = run.summary()
    print("Tarnovelix local organisation server")
    print("  domain:              %s" % summary["domain"])
    print("  XMPP (c2s) port:     127.0.0.1:%d" % summary["c2sPort"])
    if summary["appPort"]:
        print("  application server:  https://127.0.0.1:%d (discovery: /app/discovery?server=%s)"
              % (summary["appPort"], summary["domain"]))
    if summary["bucketPort"]:
        print("  bucket store:        upload https://127.0.0.1:%d/upload, download https://127.0.0.1:%d/%s"
              % (summary["bucketPort"], summary["bucketPort"], summary["bucketName"]))
        print("  chunk store:         127.0.0.1:%d" % summary["chunkPort"])
    print("  certificate authority: %s" % summary["caFile"])
    # The key text the clients' settings carry (kxmpp-probe --server-key): the
    # desktop sign-in proves it knows it.
    print("  login key:           %s" % run.settings["server_key"])
    print("  run folder:          %s" % summary["folder"])
    accounts = run.setup.get("data", {}).get("accounts", {})
    for name, account in sorted(accounts.items()):
        phone = "  phone +%s" % account["phone"] if account.get("phone") else ""
        print("  account %s  password %s%s  (%s)" % (name, account["password"], phone, account.get("nickname", "")))
    print("Stop with Ctrl-C.", flush=True)


def _add_demo_key_bundles(setup, generated):
    """The demo accounts' and groups' key bundles the build made (see
    make_demo_keys.py); bundles the setup names itself stay."""
    path = os.path.join(generated, "demo_key_bundles.json")
    if not os.path.exists(path):
        print("serve.py: no demo key bundles in %s; secure chats will not start" % generated, file=sys.stderr)
        return
    with open(path, encoding="utf-8") as source:
        made = json.load(source)["key_bundles"]
    bundles = setup["data"].setdefault("key_bundles", {})
    for owner, bundle in made.items():
        bundles.setdefault(owner, bundle)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--generated", required=True)
    parser.add_argument("--folder")
    parser.add_argument("--data-root")
    parser.add_argument("--domain", default="tarno.test")
    parser.add_argument("--demo", action="store_true")
    parser.add_argument("--setup")
    parser.add_argument("--control-stdin", action="store_true")
    args = parser.parse_args()
    # the programs of the run start in another folder
    args.generated = os.path.abspath(args.generated)

    if not re.match(r"^[a-z0-9]([a-z0-9-]*[a-z0-9])?(\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)*$", args.domain):
        parser.error("the domain takes lower-case letters, digits, hyphens and dots")
    setup = {}
    if args.setup:
        with open(args.setup, encoding="utf-8") as source:
            setup = json.load(source)
    if args.demo or setup.get("demo"):
        setup.setdefault("data", {})
        for key, value in demo.data(args.domain).items():
            if isinstance(value, dict):
                setup["data"].setdefault(key, {}).update(value)
            else:
                setup["data"].setdefault(key, []).extend(value)
    if args.demo:
        _add_demo_key_bundles(setup, args.generated)
    if args.folder:
        folder = args.folder
    elif args.data_root:
        folder = os.path.join(args.data_root, args.domain)
    else:
        folder = tempfile.mkdtemp(prefix="tarno-server-")
    describe = supervisor.describe_json if args.control_stdin else describe_for_people
    return supervisor.run(folder, args.domain, setup, args.generated, args.control_stdin, describe)


if __name__ == "__main__":
    sys.exit(main())
