"""An account on a stack nobody here wrote (Debian's slixmpp) that waits for
a contact request: signs in by standard SASL over STARTTLS, prints "ready"
once online, then one line "subscribe <from> <status>" for the first
subscription request from the peer, and exits 0; 1 on a time-out or a failed
sign-in. It neither accepts nor refuses the request.

python3 slixmpp_subscription.py --host H --port P --jid J --password W --ca FILE
                                --peer BARE [--timeout SECONDS]"""

import argparse
import asyncio
import logging
import os
import sys

# The friend's sign-in and wait, shared.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "xmpp", "session"))
from slixmpp_friend import Account, run  # noqa: E402


class Subscription(Account):
    def __init__(self, args):
        super().__init__(args)
        # The request stays unanswered: the test reads it as it came.
        self.roster.auto_authorize = None
        self.roster.auto_subscribe = False
        self.add_event_handler("session_start", self.started)
        self.add_event_handler("presence_subscribe", self.asked)

    async def started(self, _event):
        # Only a resource that asked for its roster is told of requests.
        await self.get_roster()
        self.send_presence()
        print("ready", flush=True)

    def asked(self, presence):
        if presence["from"].bare != self.args.peer:
            return
        self.finish(0, "subscribe %s %s" % (presence["from"].bare, presence["status"]))


def main():
    parser = argparse.ArgumentParser()
    for name in ("--host", "--jid", "--password", "--ca", "--peer"):
        parser.add_argument(name, required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--timeout", type=float, default=40)
    args = parser.parse_args()
    logging.basicConfig(level=logging.ERROR, stream=sys.stderr)
    sys.exit(asyncio.get_event_loop().run_until_complete(run(Subscription(args), args, args.timeout)))


if __name__ == "__main__":
    main()
