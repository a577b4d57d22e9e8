"""An account on a stack nobody here wrote (Debian's slixmpp) that applies to
join a group: signs in by standard SASL over STARTTLS, sends the join
application as the organisation's group request (its JSON in the "req" child
of a "mucroom" element of the namespace base's "mucroom#sub" namespace),
prints "applied" once the server took it, and exits 0; 1 on a refusal, a
time-out or a failed sign-in.

python3 slixmpp_applicant.py --host H --port P --jid J --password W --ca FILE
                             --namespace-base NS --group G --reason TEXT
                             [--timeout SECONDS]"""

import argparse
import asyncio
import json
import logging
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "xmpp", "session"))
from slixmpp_friend import Account, run  # noqa: E402
from slixmpp.exceptions import IqError, IqTimeout  # noqa: E402


class Applicant(Account):
    def __init__(self, args):
        super().__init__(args)
        self.add_event_handler("session_start", self.started)

    async def started(self, _event):
        ns = self.args.namespace_base + "/protocol/xmpp/iq/mucroom#sub"
        iq = self.make_iq_set(ito=self.boundjid.domain)
        request = ET.Element("{%s}mucroom" % ns)
        ET.SubElement(request, "{%s}req" % ns).text = json.dumps(
            {"mucroomname": self.args.group, "reason": self.args.reason})
        iq.append(request)
        try:
            await iq.send(timeout=20)
        except (IqError, IqTimeout) as refusal:
            self.finish(1, "refused %s" % refusal)
            return
        self.finish(0, "applied")


def main():
    parser = argparse.ArgumentParser()
    for name in ("--host", "--jid", "--password", "--ca", "--namespace-base", "--group", "--reason"):
        parser.add_argument(name, required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--timeout", type=float, default=40)
    args = parser.parse_args()
    logging.basicConfig(level=logging.ERROR, stream=sys.stderr)
    sys.exit(asyncio.get_event_loop().run_until_complete(run(Applicant(args), args, args.timeout)))


if __name__ == "__main__":
    main()
