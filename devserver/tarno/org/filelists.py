"""The file messages of a conversation's stored history: a single chat's of
one content type, newest first, and a chat's or group's files, newest or
largest first. An account lists only its own chats and the groups it is in."""

import xml.etree.ElementTree as ET

from ..schema import pb
from . import conversations, wire
from .iqs import Refusal, handles
from .properties import answered

MESSAGE_KIND = "message.prop.im.msgtype"
# MessageContentType numbers and the kind words the messages carry
CONTENT_KINDS = {0: "text", 1: "image", 2: "audio", 3: "video", 4: "file", 5: "card", 7: "muc_vote",
                 8: "muc_review", 9: "articles", 10: "webpage"}
FILE_KINDS = ("image", "audio", "video", "file")
PAGE_LIMIT = 300


def _entries(store, conversation):
    """(kind, size, body, content) of each stored message, newest first."""
    entries = []
    for row in store.db.execute("SELECT content FROM messages WHERE conversation = ? ORDER BY seq DESC",
                                (conversation,)):
        try:
            stanza = ET.fromstring(row["content"])
        except ET.ParseError:
            continue
        body = stanza.findtext("{%s}body" % wire.CLIENT_NS) or ""
        try:
            described = wire.json_value(body)
        except ValueError:
            described = {}
        size = described.get("size") if isinstance(described, dict) else None
        kind = (wire.properties(stanza) or {}).get(MESSAGE_KIND, "text")
        entries.append((kind, size if isinstance(size, int) else 0, body, row["content"]))
    return entries


def _page(response_type, entries, query):
    response = answered(response_type)
    matching = [entry for entry in entries if not query.filter or query.filter in entry[2]]
    response.totalCount = len(matching)
    start = min(query.index, len(matching))
    for entry in matching[start:start + min(query.len, PAGE_LIMIT)]:
        response.msgContent.append(entry[3])
    return response


def _conversation_of(request, own, peer):
    if conversations.is_group_id(peer):
        if request.store.group_role(peer, own) is None:
            raise Refusal("forbidden", "not a member of the group")
        return conversations.group(peer)
    if not request.store.account_exists(peer):
        raise Refusal("item-not-found", "no such account")
    return conversations.single(own, peer)


@handles("/protocol/xmpp/iq/messagemanagement", pb.MessageManagementGetRequest)
def session_files(request, query):
    own, peer = conversations.of_session(query.sessionId)
    if own != request.account or not peer or conversations.is_group_id(peer):
        raise Refusal("forbidden", "a single chat's session id names the asking account first")
    kind = CONTENT_KINDS.get(query.msgtype, "")
    entries = [entry for entry in _entries(request.store, _conversation_of(request, own, peer)) if entry[0] == kind]
    return _page(pb.MessageManagementGetResponse, entries, query)


@handles("/protocol/xmpp/iq/capacitymanagement", pb.CapacityManagementGetRequest)
def chat_files(request, query):
    if (query.type == pb.GroupChat) != conversations.is_group_id(query.name):
        raise Refusal("bad-request", "the chat type does not fit the name", "modify")
    conversation = _conversation_of(request, request.account, query.name)
    entries = [entry for entry in _entries(request.store, conversation) if entry[0] in FILE_KINDS]
    if query.sortType == pb.SortBySizeDesc:
        entries.sort(key=lambda entry: entry[1], reverse=True)
    return _page(pb.CapacityManagementGetResponse, entries, query)
