"""A burst sender on a stack nobody here wrote (Debian's slixmpp): signs in by
standard SASL over STARTTLS and sends COUNT plain chat messages to the peer,
ids "<prefix>-1" to "<prefix>-COUNT", at most WINDOW unconfirmed at a time
and at most RATE a second. A message counts as sent once the server's
receipt for it came; after a dropped connection the sender signs in again
and sends every unconfirmed one once more under its id, as it does with
one whose receipt has not come within RESEND_S. Prints "confirmed
N" each time N reaches a multiple of STEP, and "done N" at the end. Exits 0
once all are confirmed, 1 when they are not within the time limit.

python3 slixmpp_burst.py --host H --port P --jid J --password W --ca FILE
                         --peer BARE --prefix P --count N [--window W]
                         [--rate R] [--step S] [--limit SECONDS]"""

import argparse
import asyncio
import logging
import os
import ssl
import sys
import time

import slixmpp
from slixmpp.xmlstream.handler import Callback
from slixmpp.xmlstream.matcher import MatchXPath

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from slixmpp_friend import properties_element  # noqa: E402

RECONNECT_S = 0.2
RESEND_S = 10


class Burst(slixmpp.ClientXMPP):
    def __init__(self, args):
        super().__init__(args.jid, args.password)
        self.args = args
        # number -> when it was last sent
        self.unconfirmed = {}
        self.next = 1
        self.confirmed = 0
        self.online = False
        self.outcome = asyncio.get_event_loop().create_future()
        self.ssl_context = ssl.create_default_context(cafile=args.ca)
        self.add_event_handler("session_start", self.started)
        self.add_event_handler("disconnected", self.dropped)
        self.add_event_handler("failed_auth", lambda _e: self.finish(1, "sign-in refused"))
        self.register_handler(Callback("receipts", MatchXPath("{jabber:client}message"), self.answer))

    def finish(self, code, line):
        print(line, flush=True)
        if not self.outcome.done():
            self.outcome.set_result(code)

    def started(self, _event):
        self.online = True
        self.send_presence()
        # What the dropped connection may have lost goes again, oldest first.
        for number in sorted(self.unconfirmed):
            self.send_one(number)
        asyncio.ensure_future(self.pump())
        asyncio.ensure_future(self.resend_late())

    def dropped(self, _event):
        self.online = False
        if not self.outcome.done():
            asyncio.get_event_loop().call_later(RECONNECT_S, self.reconnect_once)

    def reconnect_once(self):
        if not self.outcome.done() and not self.online:
            self.connect(address=(self.args.host, self.args.port), force_starttls=True)

    def send_one(self, number):
        message_id = "%s-%d" % (self.args.prefix, number)
        message = self.make_message(mto=self.args.peer, mbody="burst %d" % number, mtype="chat")
        message["id"] = message_id
        message.append(properties_element([
            ("message.prop.type", "message.prop.type.chat"), ("message.prop.timestamp", str(int(time.time() * 1000))),
            ("message.prop.chattype", "single"), ("message.prop.id", message_id),
            ("message.prop.security", "plain"), ("message.prop.destroy", "never_burn"),
            ("message.prop.with", self.args.peer), ("message.prop.im.msgtype", "text"),
        ]))
        message.send()
        self.unconfirmed[number] = time.monotonic()

    async def pump(self):
        pause = 1.0 / self.args.rate if self.args.rate > 0 else 0
        while self.online and self.next <= self.args.count:
            if len(self.unconfirmed) >= self.args.window:
                await asyncio.sleep(0.01)
                continue
            self.send_one(self.next)
            self.next += 1
            await asyncio.sleep(pause)

    async def resend_late(self):
        """A receipt lost on the server's way back (a link made again) would
        leave its message unconfirmed for good: it goes once more."""
        while self.online and not self.outcome.done():
            await asyncio.sleep(1)
            late = [n for n, at in self.unconfirmed.items() if time.monotonic() - at > RESEND_S]
            for number in sorted(late):
                if self.online:
                    self.send_one(number)

    def answer(self, message):
        for received in message.xml:
            if not received.tag.endswith("}received"):
                continue
            message_id = received.get("id", "")
            prefix, _, number = message_id.rpartition("-")
            if prefix != self.args.prefix or not number.isdigit() or int(number) not in self.unconfirmed:
                continue
            del self.unconfirmed[int(number)]
            self.confirmed += 1
            if self.confirmed % self.args.step == 0:
                print("confirmed %d" % self.confirmed, flush=True)
            if self.confirmed == self.args.count:
                self.finish(0, "done %d" % self.confirmed)


async def run(client, args):
    client.connect(address=(args.host, args.port), force_starttls=True)
    try:
        code = await asyncio.wait_for(client.outcome, args.limit)
    except asyncio.TimeoutError:
        print("timed out with %d confirmed" % client.confirmed, flush=True)
        code = 1
    client.disconnect()
    return code


def main():
    parser = argparse.ArgumentParser()
    for name in ("host", "jid", "password", "ca", "peer", "prefix"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--count", type=int, required=True)
    parser.add_argument("--window", type=int, default=100)
    parser.add_argument("--rate", type=float, default=0)
    parser.add_argument("--step", type=int, default=100)
    parser.add_argument("--limit", type=float, default=150)
    args = parser.parse_args()
    logging.basicConfig(level=logging.CRITICAL, stream=sys.stderr)
    sys.exit(asyncio.get_event_loop().run_until_complete(run(Burst(args), args)))


if __name__ == "__main__":
    main()
