"""The organisation's custom requests: a handler per namespace path, each
reading its protobuf request from the "req" child and answering with a
protobuf response in a "result" child of the same element.

Adding an exchange is one decorated function in a module that __main__
imports:

    @handles("/protocol/xmpp/iq/allinfosync", pb.AllSyncRequest)
    def all_info_sync(request, query):
        response = pb.AllSyncResponse()
        ...
        return response

The handler gets the Request (who asks, the store, the program) and the
parsed query; it answers with a response message, or raises Refusal for an
IQ error. Handlers with request type None get the query element itself and
answer with the payload element of their own form, or with a response
message when the request carries no payload."""

import asyncio
import logging

from google.protobuf.message import Message

from ..schema import BadPayload, decode, encode
from . import wire

log = logging.getLogger("iq")

HANDLERS = {}


class Refusal(Exception):
    def __init__(self, condition, text, error_type="cancel"):
        super().__init__(text)
        self.condition = condition
        self.text = text
        self.error_type = error_type


def handles(path, request_type):
    def register(function):
        if path in HANDLERS:
            raise RuntimeError("two handlers for " + path)
        HANDLERS[path] = (request_type, function)
        return function
    return register


class Request:
    """Who sent a request and what it can reach."""

    def __init__(self, program, stanza):
        self.program = program
        self.store = program.store
        self.settings = program.settings
        self.full = stanza.get("from")
        self.sender = wire.bare(self.full)
        self.account = wire.node_of(self.full) if wire.host_of(self.full) == program.settings["domain"] else ""


def _reply(stanza, payload):
    reply = wire.element(wire.COMPONENT_NS, "iq", {"type": "result", "id": stanza.get("id"),
                                                    "from": stanza.get("tarno-to"), "to": stanza.get("from")})
    if payload is not None:
        reply.append(payload)
    return reply


def _result_payload(query, response):
    ns, name = wire.split_tag(query.tag)
    payload = wire.element(ns, name)
    wire.child(payload, ns, "result", text=encode(response))
    return payload


def _apply_return_code(response, fault):
    if not response.DESCRIPTOR.fields_by_name.get("result"):
        raise Refusal("internal-server-error", "the answer has no result head for a return code")
    response.result.return_code = fault.return_code
    response.result.description = fault.description


async def answer(program, stanza):
    """The answer to a get or set IQ, or None when it stays unanswered."""
    query = wire.first_child(stanza)
    ns = wire.split_tag(query.tag)[0] if query is not None else ""
    base = program.settings["namespace_base"]
    path = ns[len(base):] if ns.startswith(base) else None
    if path is None:
        return wire.error_reply(stanza, "service-unavailable", "", "cancel")
    fault = program.faults.take_iq(path)
    if fault is not None and fault.kind == "silence":
        log.info("leaving %s from %s unanswered as asked", path, stanza.get("from"))
        return None
    if fault is not None and fault.kind == "slow":
        await asyncio.sleep(fault.delay_s)
    if fault is not None and fault.kind == "error":
        return wire.error_reply(stanza, fault.condition, fault.text, "cancel")
    handler = HANDLERS.get(path)
    if handler is None:
        log.warning("no handler for %s from %s", path, stanza.get("from"))
        return wire.error_reply(stanza, "feature-not-implemented", "", "cancel")
    request_type, function = handler
    request = Request(program, stanza)
    try:
        if not request.account:
            raise Refusal("forbidden", "only the domain's accounts may ask")
        parsed = query if request_type is None else decode(request_type, query.findtext("{%s}req" % ns))
        response = function(request, parsed)
        if asyncio.iscoroutine(response):
            response = await response
        if not isinstance(response, Message):
            # A handler of its own payload form answers with the element.
            return _reply(stanza, response)
        if fault is not None and fault.kind == "return-code":
            _apply_return_code(response, fault)
        if fault is not None and fault.kind == "clear-fields":
            for name in fault.fields:
                response.ClearField(name)
        return _reply(stanza, _result_payload(query, response))
    except BadPayload as failure:
        log.warning("bad request on %s from %s: %s", path, stanza.get("from"), failure)
        return wire.error_reply(stanza, "bad-request", str(failure))
    except OverflowError as failure:
        # a uint64 of the request past what the store's integers hold
        log.warning("bad request on %s from %s: %s", path, stanza.get("from"), failure)
        return wire.error_reply(stanza, "bad-request", "a number of the request is out of range")
    except Refusal as refusal:
        log.info("refused %s from %s: %s", path, stanza.get("from"), refusal.text)
        return wire.error_reply(stanza, refusal.condition, refusal.text, refusal.error_type)
