"""The organisation program's connection to prosody (an XEP-0114 component
through slixmpp) and the dispatch of what prosody hands it. A lost link (a
prosody restart, a dropped connection) is made again with back-off, and each
change of the link is told on standard output ("link down", "link up") for
the supervisor."""

import asyncio
import logging
import uuid
from xml.sax.saxutils import quoteattr

import slixmpp
from slixmpp.xmlstream.xmlstream import NotConnectedError
from slixmpp.xmlstream.handler import Callback
from slixmpp.xmlstream.matcher import MatchXPath

from .. import prosodyconf
from ..schema import encode, pb
from . import destroys, iqs, messages, readstatus, rooms, wire
from .faults import Faults

log = logging.getLogger("program")

CONTROL_NS = wire.CONTROL_NS
END_SESSION_PATH = "/protocol/xmpp/extend/endsession"
COMMAND_TIMEOUT_S = 10
# Reconnecting waits this long after a failed attempt, doubling up to the
# most: prosody is back within a second of a restart, and the link must
# follow it at once.
RECONNECT_FIRST_S = 0.2
RECONNECT_MOST_S = 2.0
# Room for the addresses prosody adds to an answer on its way.
ANSWER_MARGIN_BYTES = 4096


def _tell_supervisor(line):
    print(line, flush=True)


class Program(slixmpp.ComponentXMPP):
    def __init__(self, settings, store):
        super().__init__(settings["org_host"], settings["component_secret"], "127.0.0.1",
                         settings["ports"]["component"])
        self.settings = settings
        self.store = store
        self.faults = Faults()
        self.connected_once = asyncio.get_event_loop().create_future()
        self.pending_commands = {}
        self.stopping = False
        self.linked = False
        self._reconnect_wait_s = RECONNECT_FIRST_S
        self._reconnect_timer = None
        for kind in ("iq", "message", "presence"):
            self.register_handler(Callback("organisation " + kind, MatchXPath("{%s}%s" % (wire.COMPONENT_NS, kind)),
                                           self._received))
        self.add_event_handler("session_start", self._on_session_start)
        self.add_event_handler("disconnected", self._on_disconnected)
        self.add_event_handler("connection_failed", self._on_connection_failed)

    def _on_session_start(self, _event):
        self._reconnect_wait_s = RECONNECT_FIRST_S
        self.linked = True
        if not self.connected_once.done():
            self.connected_once.set_result(True)
            return
        log.info("the link to prosody is back")
        _tell_supervisor("link up")
        # A restarted prosody keeps the rooms it stored, but not a change the
        # program could not hand it while the link was down.
        asyncio.ensure_future(rooms.mirror_all(self))

    def _on_disconnected(self, _reason):
        was_linked, self.linked = self.linked, False
        for done in self.pending_commands.values():
            if not done.done():
                done.set_result(False)
        self.pending_commands.clear()
        if self.stopping:
            return
        if was_linked:
            log.warning("the link to prosody is down; connecting again")
            _tell_supervisor("link down")
        self._connect_later()

    def _on_connection_failed(self, _error):
        # slixmpp's own retry waits up to five minutes between attempts.
        self.cancel_connection_attempt()
        if not self.stopping:
            self._connect_later()

    def _connect_later(self):
        if self._reconnect_timer is not None:
            self._reconnect_timer.cancel()
        wait, self._reconnect_wait_s = self._reconnect_wait_s, min(RECONNECT_MOST_S, self._reconnect_wait_s * 2)
        self._reconnect_timer = asyncio.get_event_loop().call_later(wait, self._reconnect)

    def _reconnect(self):
        self._reconnect_timer = None
        if not self.stopping and not self.linked:
            self.connect()

    def stop(self):
        self.stopping = True
        if self._reconnect_timer is not None:
            self._reconnect_timer.cancel()
        self.cancel_connection_attempt()
        self.disconnect()

    def send_stanza(self, stanza):
        """Sends a stanza; False when the link is down (the stanza is lost, as
        it would be on a link that broke while it was on its way)."""
        try:
            self.send_raw(stanza if isinstance(stanza, str) else wire.to_text(stanza))
        except NotConnectedError:
            log.warning("not sent, the link to prosody is down: %s",
                        (stanza if isinstance(stanza, str) else wire.to_text(stanza))[:200])
            return False
        return True

    def deliver(self, to, content, skip=None):
        """The command that has prosody hand a stanza (client-namespace text)
        to every bound session of an address but skip (a full address)."""
        skipping = "" if not skip else " skip=%s" % quoteattr(skip)
        return '<message to="%s" from="%s"><deliver xmlns="%s" to="%s"%s>%s</deliver></message>' % (
            self.settings["domain"], self.settings["org_host"], CONTROL_NS, to, skipping, content)

    def _received(self, stanza):
        node = stanza.xml
        try:
            self.store.record_received(node.get("from") or "", node.get("tarno-to") or node.get("to") or "",
                                       wire.to_text(node))
        except Exception:  # a full disk must not stop the answers
            log.exception("could not record a received stanza")
        name = wire.split_tag(node.tag)[1]
        kind = node.get("type")
        if name == "iq" and kind in ("get", "set"):
            asyncio.ensure_future(self._answer_iq(node))
        elif name == "iq" and node.get("id") in self.pending_commands:
            self.pending_commands.pop(node.get("id")).set_result(kind == "result")
        elif name == "message" and readstatus.is_for_service(self, node):
            for out in readstatus.take(self, node):
                self.send_stanza(out)
        elif name == "message" and kind in ("chat", "groupchat") and node.get("tarno-to"):
            self._take_message(node)

    async def _answer_iq(self, node):
        try:
            reply = await iqs.answer(self, node)
        except Exception:
            log.exception("answering %s failed", wire.to_text(node)[:300])
            reply = wire.error_reply(node, "internal-server-error", "", "cancel")
        if reply is None:
            return
        text = wire.to_text(reply)
        if len(text.encode("utf-8")) > prosodyconf.COMPONENT_STANZA_LIMIT - ANSWER_MARGIN_BYTES:
            log.error("the answer to %s from %s has %d bytes, past what prosody takes: refused instead",
                      wire.first_child(node).tag if len(node) else "", node.get("from"), len(text))
            text = wire.to_text(wire.error_reply(node, "resource-constraint", "the answer is too large", "wait"))
        self.send_stanza(text)

    # Not _handle_message: that name is slixmpp's own handler of every message
    # with a body, which would run this a second time on its stanza object.
    def _take_message(self, node):
        try:
            if destroys.is_destruction_address(self, node.get("tarno-to")):
                out = destroys.handle(self, node)
            else:
                out = messages.handle(self, node)
        except Exception:
            log.exception("handling %s failed", wire.to_text(node)[:300])
            out = [wire.error_reply(node, "internal-server-error", "", "cancel")]
        for stanza in out:
            self.send_stanza(stanza)

    async def command(self, name, attrs, payload=None, to=None):
        """Has prosody's side (the domain's, or another host's such as the
        rooms') do something only it can; True once done. payload: an
        element or a list of them."""
        command_id = "org-" + str(uuid.uuid4())
        iq = wire.element(wire.COMPONENT_NS, "iq", {"type": "set", "id": command_id,
                                                    "to": to or self.settings["domain"],
                                                    "from": self.settings["org_host"]})
        order = wire.child(iq, CONTROL_NS, name, attrs)
        for part in payload if isinstance(payload, list) else [payload]:
            if part is not None:
                order.append(part)
        done = asyncio.get_event_loop().create_future()
        self.pending_commands[command_id] = done
        if not self.send_stanza(iq):
            self.pending_commands.pop(command_id, None)
            return False
        try:
            return await asyncio.wait_for(done, COMMAND_TIMEOUT_S)
        except asyncio.TimeoutError:
            self.pending_commands.pop(command_id, None)
            return False

    async def end_sessions(self, account, description):
        info = pb.EndSessionInfo(sessionendreason=pb.KICK, description=description)
        payload = wire.element(self.settings["namespace_base"] + END_SESSION_PATH, "info", text=encode(info))
        return await self.command("end-session", {"user": account, "condition": "conflict", "text": description},
                                  payload)

    async def drop_after(self, account, count):
        return await self.command("drop-after", {"user": account, "count": str(int(count))})

    async def clear_faults(self):
        self.faults.clear()
        return await self.command("clear", {})
