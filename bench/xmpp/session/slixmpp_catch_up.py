"""The catch-up on a stack nobody here wrote (Debian's slixmpp): signs in by
standard SASL over STARTTLS, then pulls a stretch of a one-to-one session's
history by the organisation's session-message request (the protobuf
ChatSessionMessageGetRequest in base64 in the "req" child of a
"sessionmessage" element of the namespace base's
"/protocol/xmpp/iq/sessionmessage" namespace), decodes the answer and reads
every message it carries into a slixmpp message stanza (id, body and
properties). Timed from the request's send to the last message read; prints
one line, "pulled <count> in <ms> first <ms>" (the second figure: until the
first message was read), and exits 0; 1 on a refusal, a time-out or a failed
sign-in. Secure messages stay closed: their keys are the messenger's own.

python3 slixmpp_catch_up.py --host H --port P --jid J --password W --ca FILE
                            --namespace-base NS --generated DIR
                            --session ID --seq N --length L [--timeout SECONDS]

DIR holds the schema classes protoc made (velkchat_pb2.py)."""

import argparse
import asyncio
import base64
import logging
import os
import sys
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "xmpp",
                                "session"))
from slixmpp_friend import Account, read_properties, run  # noqa: E402
import slixmpp  # noqa: E402
from slixmpp.exceptions import IqError, IqTimeout  # noqa: E402

PATH = "/protocol/xmpp/iq/sessionmessage"


class CatchUp(Account):
    def __init__(self, args):
        super().__init__(args)
        sys.path.insert(0, args.generated)
        import velkchat_pb2
        self.pb = velkchat_pb2
        self.add_event_handler("session_start", self.started)

    def request(self):
        ns = self.args.namespace_base + PATH
        query = self.pb.ChatSessionMessageGetRequest(sessionId=self.args.session, messageSeqNo=self.args.seq,
                                                     len=self.args.length)
        iq = self.make_iq_get(ito=self.boundjid.domain)
        element = ET.Element("{%s}sessionmessage" % ns)
        ET.SubElement(element, "{%s}req" % ns).text = base64.b64encode(query.SerializeToString()).decode("ascii")
        iq.append(element)
        return iq, ns

    async def started(self, _event):
        iq, ns = self.request()
        began = time.perf_counter()
        try:
            answer = await iq.send(timeout=self.args.timeout)
        except (IqError, IqTimeout) as refusal:
            self.finish(1, "refused %s" % refusal)
            return
        text = answer.xml.findtext("{%s}sessionmessage/{%s}result" % (ns, ns))
        response = self.pb.ChatSessionMessageGetResponse()
        response.ParseFromString(base64.b64decode(text or ""))
        if response.result.return_code != 0:
            self.finish(1, "return code %d" % response.result.return_code)
            return
        first_ms = None
        read = 0
        for pulled in response.msgs:
            message = slixmpp.Message(xml=ET.fromstring(pulled.content))
            if message["id"] and (message["body"] or read_properties(message.xml)):
                read += 1
            if first_ms is None:
                first_ms = (time.perf_counter() - began) * 1000
        total_ms = (time.perf_counter() - began) * 1000
        self.finish(0, "pulled %d in %.3f first %.3f" % (read, total_ms, first_ms or total_ms))


def main():
    parser = argparse.ArgumentParser()
    for name in ("--host", "--jid", "--password", "--ca", "--namespace-base", "--generated", "--session"):
        parser.add_argument(name, required=True)
    for name in ("--port", "--seq", "--length"):
        parser.add_argument(name, type=int, required=True)
    parser.add_argument("--timeout", type=float, default=60)
    args = parser.parse_args()
    logging.basicConfig(level=logging.ERROR, stream=sys.stderr)
    sys.exit(asyncio.get_event_loop().run_until_complete(run(CatchUp(args), args, args.timeout + 20)))


if __name__ == "__main__":
    main()
