"""A friend on a stack nobody here wrote (Debian's slixmpp): signs in by
standard SASL over STARTTLS, sends one plain chat message to the peer with
the message properties written here by hand, and prints one line per chat
message it gets from the peer ("received <id> <chat type> <security> <body>")
until it has the number asked for. Exits 0 then, 1 on a time-out or a failed
sign-in. With --kinds it also takes the peer's pictures, files and other
content messages, and each line names the message's kind before its body
("received <id> <chat type> <security> <kind> <body>": text, image, file, ...).

--chattype group sends to the group room named by --peer instead. Each
--extra NAME=VALUE appends one more property after the usual ones, as a
forger would (NAME alone: a property without a value). With --confirm it
waits instead for the server's answer to its message and prints "confirmed
<id>" or "error <id> <condition>". With --answer it sends its message only
once the peer's first chat message has come, as the reply to it, and then
waits for the server's answer as with --confirm, and for the peer's messages
until it has the number asked for.

python3 slixmpp_friend.py --host H --port P --jid J --password W --ca FILE
                          --peer BARE --id ID --text TEXT --expect N
                          [--chattype single|group] [--extra NAME[=VALUE]]...
                          [--confirm | --answer] [--kinds] [--timeout SECONDS]"""

import argparse
import asyncio
import logging
import ssl
import sys
import time
import xml.etree.ElementTree as ET

import slixmpp
from slixmpp.xmlstream.handler import Callback
from slixmpp.xmlstream.matcher import MatchXPath

PROPERTIES_NS = "http://www.jivesoftware.com/xmlns/xmpp/properties"
STANZAS_NS = "urn:ietf:params:xml:ns:xmpp-stanzas"
TIMEOUT_S = 40


# The kinds of the control messages that carry content, not receipts.
CONTENT_KINDS = ("audio", "image", "video", "file", "card", "muc_vote", "muc_review", "articles", "webpage")


def properties_element(props):
    element = ET.Element("{%s}properties" % PROPERTIES_NS)
    for name, value in props:
        prop = ET.SubElement(element, "{%s}property" % PROPERTIES_NS)
        ET.SubElement(prop, "{%s}name" % PROPERTIES_NS).text = name
        if value is not None:
            ET.SubElement(prop, "{%s}value" % PROPERTIES_NS, {"type": "string"}).text = value
    return element


def extra_property(text):
    name, equals, value = text.partition("=")
    return name, value if equals else None


def read_properties(xml):
    found = {}
    element = xml.find("{%s}properties" % PROPERTIES_NS)
    if element is None:
        return found
    for prop in element.findall("{%s}property" % PROPERTIES_NS):
        name = prop.findtext("{%s}name" % PROPERTIES_NS)
        if name:
            found[name] = prop.findtext("{%s}value" % PROPERTIES_NS) or ""
    return found


class Account(slixmpp.ClientXMPP):
    """An account of the run's server, trusting its CA, whose outcome is the
    exit code: 1 when the sign-in is refused or the stream drops."""

    def __init__(self, args):
        super().__init__(args.jid, args.password)
        self.args = args
        self.outcome = asyncio.get_event_loop().create_future()
        self.ssl_context = ssl.create_default_context(cafile=args.ca)
        self.add_event_handler("failed_auth", lambda _e: self.finish(1, "sign-in refused"))
        self.add_event_handler("disconnected", lambda _e: self.finish(1, "disconnected"))

    def finish(self, code, line=None):
        if line:
            print(line, flush=True)
        if not self.outcome.done():
            self.outcome.set_result(code)


class Friend(Account):
    def __init__(self, args):
        super().__init__(args)
        self.received = 0
        self.replied = False
        self.confirmed = False
        self.add_event_handler("session_start", self.started)
        self.add_event_handler("message", self.message)
        self.register_handler(Callback("any message", MatchXPath("{jabber:client}message"), self.answer))

    def started(self, _event):
        self.send_presence()
        if not self.args.answer:
            self.send_own()

    def send_own(self):
        group = self.args.chattype == "group"
        message = self.make_message(mto=self.args.peer, mbody=self.args.text, mtype="groupchat" if group else "chat")
        message["id"] = self.args.id
        now = str(int(time.time() * 1000))
        message.append(properties_element([
            ("message.prop.type", "message.prop.type.chat"), ("message.prop.timestamp", now),
            ("message.prop.chattype", self.args.chattype), ("message.prop.id", self.args.id),
            ("message.prop.security", "plain"), ("message.prop.destroy", "never_burn"),
            ("message.prop.with", self.args.peer), ("message.prop.im.msgtype", "text"),
        ] + [extra_property(text) for text in self.args.extra]))
        message.send()
        print("sent " + self.args.id, flush=True)
        if self.args.expect == 0 and not self.args.confirm and not self.args.answer:
            self.finish(0)

    def answer(self, message):
        """The server's receipt for the message sent, or its error."""
        if not self.args.confirm and not self.replied:
            return
        xml = message.xml
        if xml.get("type") == "error" and xml.get("id") == self.args.id:
            error = xml.find("{jabber:client}error")
            condition = next((c.tag.partition("}")[2] for c in error if c.tag.startswith("{%s}" % STANZAS_NS)
                              and not c.tag.endswith("}text")), "") if error is not None else ""
            self.finish(0, "error %s %s" % (self.args.id, condition))
        for received in xml:
            if received.tag.endswith("}received") and received.get("id") == self.args.id and not self.confirmed:
                self.confirmed = True
                print("confirmed " + self.args.id, flush=True)
                self.finish_answered()

    def finish_answered(self):
        if self.confirmed and (self.args.confirm or self.received >= self.args.expect):
            self.finish(0)

    def message(self, message):
        if self.args.confirm:
            return
        if message["type"] != "chat" or message["from"].bare != self.args.peer:
            return
        props = read_properties(message.xml)
        # Pictures, files and cards come as control messages naming their kind.
        media = self.args.kinds and props.get("message.prop.type") == "message.prop.type.ctrl" \
            and props.get("message.prop.ctrl.msgtype") in CONTENT_KINDS and props.get("message.prop.ctrl.msgtype")
        if props.get("message.prop.type") != "message.prop.type.chat" and not media:
            return
        kind = (media or props.get("message.prop.im.msgtype") or "text") + " " if self.args.kinds else ""
        print("received %s %s %s %s%s" % (props.get("message.prop.id", ""), props.get("message.prop.chattype", ""),
                                          props.get("message.prop.security", ""), kind, message["body"]), flush=True)
        self.received += 1
        if self.args.answer:
            if not self.replied:
                self.replied = True
                self.send_own()
            self.finish_answered()
        elif self.received >= self.args.expect:
            self.finish(0)


async def run(client, args, timeout_s=TIMEOUT_S):
    """Connects the client and waits for its outcome (1 on a time-out)."""
    client.connect(address=(args.host, args.port), force_starttls=True)
    try:
        code = await asyncio.wait_for(client.outcome, timeout_s)
    except asyncio.TimeoutError:
        print("timed out", flush=True)
        code = 1
    client.disconnect()
    return code


def main():
    parser = argparse.ArgumentParser()
    for name in ("host", "jid", "password", "ca", "peer", "id", "text"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--expect", type=int, default=1)
    parser.add_argument("--chattype", choices=("single", "group"), default="single")
    parser.add_argument("--extra", action="append", default=[])
    parser.add_argument("--confirm", action="store_true")
    parser.add_argument("--answer", action="store_true")
    parser.add_argument("--kinds", action="store_true")
    parser.add_argument("--timeout", type=float, default=TIMEOUT_S)
    args = parser.parse_args()
    logging.basicConfig(level=logging.ERROR, stream=sys.stderr)
    sys.exit(asyncio.get_event_loop().run_until_complete(run(Friend(args), args, args.timeout)))


if __name__ == "__main__":
    main()
