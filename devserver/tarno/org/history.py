"""Stretches of a conversation's stored history for the session's pulls."""

from ..schema import pb
from . import conversations
from .iqs import handles

MAX_STRETCH = 1000
# The stored text one answer carries at most. The answer travels as base64
# (a third more) and a client takes no stanza past 4 MiB, prosody none past
# the component stream's limit: a long stretch of large messages comes in
# several answers, each the stretch asked for cut short, and the next pull
# goes on from the last message it holds.
ANSWER_BUDGET_BYTES = 2 * 1024 * 1024


@handles("/protocol/xmpp/iq/sessionmessage", pb.ChatSessionMessageGetRequest)
def session_messages(request, query):
    conversation = conversations.of_asking_account(request.store, request.account, query.sessionId)
    length = max(-MAX_STRETCH, min(MAX_STRETCH, query.len))
    response = pb.ChatSessionMessageGetResponse()
    response.result.return_code = 0
    response.result.description = ""
    for row in request.store.message_stretch(conversation, query.messageSeqNo, length, ANSWER_BUDGET_BYTES,
                                             request.account):
        message = response.msgs.add()
        message.id = row["id"]
        message.seqNo = row["seq"]
        message.timestamp = row["timestamp_ms"]
        message.content = row["content"]
        message.status = row["status"]
        message.security = bool(row["security"])
    return response
