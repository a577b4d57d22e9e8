"""Changes to an account's chat sessions made on one of its devices: deleting
a session, deleting some of its messages and clearing its unread count. Each
is answered, and the account's other signed-in devices hear of it through a
presence notice from the domain; the clear-all notice is sent on the control
request "clear-all"."""

import logging

from ..schema import encode, pb
from . import conversations, wire
from .iqs import Refusal, handles

log = logging.getLogger("sessions")

NOTICE_BASE = "/protocol/xmpp/presence/"


def notice(program, account, path, payload, skip=None):
    """The delivery of a notice presence to the account's bound sessions but
    skip (a full address)."""
    return notice_at(program, account, NOTICE_BASE + path, payload, skip)


def notice_at(program, account, full_path, payload, skip=None):
    """The same for a notice whose path is not under the presence base."""
    settings = program.settings
    presence = wire.element(wire.CLIENT_NS, "presence", {"from": settings["domain"]})
    wire.child(presence, settings["namespace_base"] + full_path, "x", text=encode(payload))
    return program.deliver(account + "@" + settings["domain"], wire.to_text(presence, ""), skip)


def _own_session(request, session_id):
    own, peer = conversations.of_session(session_id)
    if own != request.account or not peer:
        raise Refusal("forbidden", "a session id names the asking account first")


def _answered(response):
    response.result.return_code = 0
    response.result.description = ""
    return response


def _told(request, query, path, presence_type, response_type):
    """Answers a change of one whole session and tells the other devices."""
    _own_session(request, query.sessionId)
    request.program.send_stanza(notice(request.program, request.account, path,
                                       presence_type(sessionId=query.sessionId), request.full))
    return _answered(response_type())


@handles("/protocol/xmpp/iq/session#delete", pb.ChatSessionDeleteRequest)
def delete_session(request, query):
    return _told(request, query, "session#delete", pb.ChatSessionDeletePresence, pb.ChatSessionDeleteResponse)


@handles("/protocol/xmpp/iq/session#cleanunread", pb.ChatSessionCleanUnreadRequest)
def clean_unread(request, query):
    request.store.mark_read(request.account,
                            conversations.of_asking_account(request.store, request.account, query.sessionId))
    return _told(request, query, "session#cleanunread", pb.ChatSessionCleanUnreadPresence,
                 pb.ChatSessionCleanUnreadResponse)


@handles("/protocol/xmpp/iq/singlechatmessage#delete", pb.ChatMessageDeleteRequest)
def delete_messages(request, query):
    conversation = conversations.of_asking_account(request.store, request.account, query.sessionId)
    numbers = [seq for seq in query.seqNos if seq > 0]
    if numbers:
        request.store.delete_messages_for(request.account, conversation, numbers)
        payload = pb.ChatMessageDeletePresence(sessionId=query.sessionId, seqNos=numbers)
        request.program.send_stanza(notice(request.program, request.account, "singlechatmessage#delete",
                                           payload, request.full))
    return _answered(pb.ChatMessageDeleteResponse())


def clear_all(program, account):
    payload = pb.CleanAllMessageForUserPresenece(username=account)
    program.send_stanza(notice(program, account, "cleanmessage#cleanallmessageforuser", payload))
