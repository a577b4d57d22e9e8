"""A friend on a stack nobody here wrote (Debian's slixmpp): signs in by
standard SASL over STARTTLS, sends one plain chat message to the peer with
the message properties written here by hand, and prints one line per chat
message it gets from the peer ("received <id> <chat type> <security> <body>")
until it has the number asked for. Exits 0 then, 1 on a time-out or a failed
sign-in.

python3 slixmpp_friend.py --host H --port P --jid J --password W --ca FILE
                          --peer BARE --id ID --text TEXT --expect N"""

import argparse
import asyncio
import logging
import ssl
import sys
import time
import xml.etree.ElementTree as ET

import slixmpp

PROPERTIES_NS = "http://www.jivesoftware.com/xmlns/xmpp/properties"
TIMEOUT_S = 40


def properties_element(props):
    element = ET.Element("{%s}properties" % PROPERTIES_NS)
    for name, value in props:
        prop = ET.SubElement(element, "{%s}property" % PROPERTIES_NS)
        ET.SubElement(prop, "{%s}name" % PROPERTIES_NS).text = name
        ET.SubElement(prop, "{%s}value" % PROPERTIES_NS, {"type": "string"}).text = value
    return element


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


class Friend(slixmpp.ClientXMPP):
    def __init__(self, args):
        super().__init__(args.jid, args.password)
        self.args = args
        self.received = 0
        self.outcome = asyncio.get_event_loop().create_future()
        context = ssl.create_default_context(cafile=args.ca)
        self.ssl_context = context
        self.add_event_handler("session_start", self.started)
        self.add_event_handler("message", self.message)
        self.add_event_handler("failed_auth", lambda _e: self.finish(1, "sign-in refused"))
        self.add_event_handler("disconnected", lambda _e: self.finish(1, "disconnected"))

    def finish(self, code, line=None):
        if line:
            print(line, flush=True)
        if not self.outcome.done():
            self.outcome.set_result(code)

    def started(self, _event):
        self.send_presence()
        message = self.make_message(mto=self.args.peer, mbody=self.args.text, mtype="chat")
        message["id"] = self.args.id
        now = str(int(time.time() * 1000))
        message.append(properties_element([
            ("message.prop.type", "message.prop.type.chat"), ("message.prop.timestamp", now),
            ("message.prop.chattype", "single"), ("message.prop.id", self.args.id),
            ("message.prop.security", "plain"), ("message.prop.destroy", "never_burn"),
            ("message.prop.with", self.args.peer), ("message.prop.im.msgtype", "text"),
        ]))
        message.send()
        print("sent " + self.args.id, flush=True)
        if self.args.expect == 0:
            self.finish(0)

    def message(self, message):
        if message["type"] != "chat" or message["from"].bare != self.args.peer:
            return
        props = read_properties(message.xml)
        if props.get("message.prop.type") != "message.prop.type.chat":
            return
        print("received %s %s %s %s" % (props.get("message.prop.id", ""), props.get("message.prop.chattype", ""),
                                        props.get("message.prop.security", ""), message["body"]), flush=True)
        self.received += 1
        if self.received >= self.args.expect:
            self.finish(0)


async def run(args):
    friend = Friend(args)
    friend.connect(address=(args.host, args.port), force_starttls=True)
    try:
        code = await asyncio.wait_for(friend.outcome, TIMEOUT_S)
    except asyncio.TimeoutError:
        print("timed out", flush=True)
        code = 1
    friend.disconnect()
    return code


def main():
    parser = argparse.ArgumentParser()
    for name in ("host", "jid", "password", "ca", "peer", "id", "text"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--expect", type=int, default=1)
    args = parser.parse_args()
    logging.basicConfig(level=logging.ERROR, stream=sys.stderr)
    sys.exit(asyncio.get_event_loop().run_until_complete(run(args)))


if __name__ == "__main__":
    main()
