#!/usr/bin/python3
"""Makes the demo data set's key bundles at build time: one for every demo
account and group, written by the messenger's own key generation (the
key-bundle-maker program) into a JSON file that serve.py --demo seeds.

    make_demo_keys.py MAKER OUT"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tarno import demo  # noqa: E402


def main():
    maker, out = sys.argv[1:3]
    data = demo.data("")
    owners = sorted(data["accounts"]) + sorted(data["groups"])
    # The maker is built with the sanitizers in the test build; its leak
    # check has no place in a build step.
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    return subprocess.run([maker, "--out", out] + owners, env=env, check=False).returncode


if __name__ == "__main__":
    sys.exit(main())
