"""An account on a stack nobody here wrote (Debian's slixmpp) that sends
stanzas exactly as given: the rewritten copies of genuine messages an
attacker on the stanza path would deliver. Signs in by standard SASL over
STARTTLS, writes each line of the file as one raw stanza, prints
"sent <count>" and exits 0; 1 on a time-out or a failed sign-in.

python3 slixmpp_rewriter.py --host H --port P --jid J --password W --ca FILE
                            --stanzas FILE"""

import argparse
import asyncio
import logging
import sys

import slixmpp

from slixmpp_friend import Friend, run


class Rewriter(Friend):
    """Signs in as the friend does; sends the file's stanzas instead of a message."""

    def message(self, _message):
        pass

    def answer(self, _message):
        pass

    async def started(self, _event):
        with open(self.args.stanzas, encoding="utf-8") as stanzas:
            lines = [line.strip() for line in stanzas if line.strip()]
        for line in lines:
            self.send_raw(line)
        # A round trip behind the stanzas: once it is answered, the server
        # has taken every one of them.
        try:
            await self.plugin["xep_0199"].ping(jid=self.boundjid.host, timeout=10)
        except (slixmpp.exceptions.IqError, slixmpp.exceptions.IqTimeout):
            await asyncio.sleep(1)
        print("sent %d" % len(lines), flush=True)
        self.finish(0)


def main():
    parser = argparse.ArgumentParser()
    for name in ("host", "jid", "password", "ca", "stanzas"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--port", type=int, required=True)
    args = parser.parse_args()
    logging.basicConfig(level=logging.ERROR, stream=sys.stderr)
    rewriter = Rewriter(args)
    rewriter.register_plugin("xep_0199")
    sys.exit(asyncio.get_event_loop().run_until_complete(run(rewriter, args)))


if __name__ == "__main__":
    main()
