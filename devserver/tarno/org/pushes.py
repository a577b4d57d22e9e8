"""The notices the organisation pushes to its accounts' clients when their
data change. Every notice comes from the domain, except the user update
notice, which comes from the changed user's address. Each reaches every
bound session of the account it is for."""

import uuid

from ..schema import encode
from . import wire


def _deliver(program, account, stanza):
    address = account + "@" + program.settings["domain"]
    program.send_stanza(program.deliver(address, wire.to_text(stanza, wire.CLIENT_NS)))


def _stanza(program, name, sender):
    return wire.element(wire.CLIENT_NS, name, {"from": sender or program.settings["domain"],
                                               "id": "org-" + str(uuid.uuid4())})


def element_notice(program, account, path, text, name="presence", sender=None):
    """A stanza whose child "x", in the namespace of the path, carries the text."""
    stanza = _stanza(program, name, sender)
    wire.child(stanza, program.settings["namespace_base"] + path, "x", text=text)
    _deliver(program, account, stanza)


def property_notice(program, account, property_name, text, sender=None):
    """A presence whose property of that name carries the text."""
    stanza = _stanza(program, "presence", sender)
    wire.child(stanza, wire.PROPERTIES_NS, "properties")
    wire.set_property(stanza, property_name, text)
    _deliver(program, account, stanza)


def presence_notice(program, account, path, message):
    """A session notice (deletion, unread clearing, attention, ...) to the
    account's clients."""
    element_notice(program, account, path, encode(message))


def notice_from_driver(program, body):
    """The test driver's notice: {"account", "text", and "path" (carried by
    an "x" child) or "property" (a presence property); "stanza" "presence"
    (the default) or "message"}, from the domain."""
    account, text = str(body["account"]), str(body.get("text", ""))
    if "property" in body:
        property_notice(program, account, str(body["property"]), text)
    else:
        element_notice(program, account, str(body["path"]), text, name=str(body.get("stanza", "presence")))


def control_commands(program):
    """The test driver's commands of this module."""
    async def push_notice(body):
        notice_from_driver(program, body)
        return {}

    return {"push-notice": push_notice}
