"""The chat sessions of an account as the changed-session sync reports them,
from the stored conversations: the ones the client does not hold yet
(added), the ones that moved on or whose start moved (updated) and the ones
the client holds that the server no longer keeps (deleted); and the stored
statuses of a stretch of a session's messages."""

import logging
import xml.etree.ElementTree as ET

from ..schema import pb
from ..store import now_ms as store_now_ms
from . import conversations, messages, wire
from .iqs import Refusal, handles

log = logging.getLogger("sessions")


def _sessions_of(store, account):
    """peer -> conversation key of every conversation the account is in
    that holds messages: with accounts, groups and subscribed bots."""
    sessions = {}
    for row in store.db.execute("SELECT key FROM conversations WHERE last_seq > 0"):
        key = row["key"]
        if key.startswith("single:"):
            first, _, second = key[len("single:"):].partition("|")
            if account in (first, second):
                sessions[second if first == account else first] = key
        elif key.startswith("group:"):
            group_id = key[len("group:"):]
            if store.group_role(group_id, account) is not None:
                sessions[group_id] = key
        elif key.startswith("bot:"):
            own, _, bot_id = key[len("bot:"):].partition("|")
            if own == account and store.subscribes_to(account, "bot", bot_id):
                sessions[bot_id] = key
    return sessions


def _span(store, conversation):
    row = store.db.execute("SELECT MIN(seq) AS first, MAX(seq) AS last FROM messages WHERE conversation = ?",
                           (conversation,)).fetchone()
    return (row["first"] or 0), (row["last"] or 0)


def _fill(store, info, account, peer, conversation, unread):
    first, last = _span(store, conversation)
    info.sessionId = account + "_" + peer
    info.username = account
    info.peername = peer
    if conversation.startswith("bot:"):
        info.type = pb.BotChat
    else:
        info.type = pb.GroupChat if conversations.is_group_id(peer) else pb.SingleChat
    info.firstMessageSeqNo = first
    info.lastMessageSeqNo = last
    info.unReadCount = unread
    newest = store.db.execute("SELECT content FROM messages WHERE conversation = ? AND seq = ?",
                              (conversation, last)).fetchone()
    info.lastMessage = newest["content"] if newest else ""


@handles("/protocol/xmpp/iq/changedmessagesync", pb.ChangedMessageSyncRequest)
def changed_sessions(request, query):
    store, account = request.store, request.account
    held = {}
    for entry in query.changedSessionList:
        own, peer = conversations.of_session(entry.sessionId)
        if own != account or not peer:
            raise Refusal("forbidden", "a session id names the asking account first")
        held[peer] = entry
    current = _sessions_of(store, account)
    response = pb.ChangedMessageSyncResponse()
    response.result.return_code = 0
    response.result.description = ""
    for peer, conversation in sorted(current.items()):
        entry = held.get(peer)
        unread = store.unread_count(account, conversation)
        if entry is None or entry.lastMessageSeqNo == 0:
            _fill(store, response.addedSessionList.add(), account, peer, conversation, unread)
            continue
        first, last = _span(store, conversation)
        # The server keeps what the account read: a device that counted
        # otherwise (it forgets its counts when it stops) is told.
        moved = last != entry.lastMessageSeqNo or first != entry.firstMessageSeqNo
        if moved or entry.unReadCount != unread:
            _fill(store, response.updatedSessionList.add(), account, peer, conversation, unread)
    for peer, entry in sorted(held.items()):
        if peer not in current and entry.lastMessageSeqNo > 0:
            response.deletedSessionList.add().sessionId = entry.sessionId
    log.info("changed sessions of %s: %d added, %d updated, %d deleted", account, len(response.addedSessionList),
             len(response.updatedSessionList), len(response.deletedSessionList))
    return response


@handles("/protocol/xmpp/iq/sessionmessagestatus", pb.ChatSessionMessageStatusGetRequest)
def message_statuses(request, query):
    conversation = conversations.of_asking_account(request.store, request.account, query.sessionId)
    response = pb.ChatSessionMessageStatusGetResponse()
    response.result.return_code = 0
    response.result.description = ""
    first, last = sorted((query.firstMessageSeqNo, query.lastMessageSeqNo))
    for row in request.store.db.execute("SELECT id, seq, status FROM messages WHERE conversation = ? AND seq >= ? "
                                        "AND seq <= ? ORDER BY seq LIMIT 1000", (conversation, first, last)):
        status = response.msgs.add()
        status.id = row["id"]
        status.seqNo = row["seq"]
        status.status = row["status"]
    return response


def seed_history(store, body):
    """The test driver's stored history: {"account", "peer", "sender", "from",
    "template", "count", "prefix", optional "spacing_ms" and "deleted"}
    appends count copies of the template stanza (a chat message in the client
    namespace) to the conversation of account and peer, numbered on from its
    newest, with the ids "<prefix>-<n>", stamped now or, with a spacing, that
    many ms apart up to now; the copies whose n is in "deleted" are kept as
    destroyed for everyone. Returns the newest sequence number."""
    account, peer = str(body["account"]), str(body["peer"])
    conversation = conversations.group(peer) if conversations.is_group_id(peer) else \
        conversations.single(account, peer)
    template = ET.fromstring(str(body["template"]))
    count = max(0, min(int(body["count"]), 5000))
    spacing = max(0, min(int(body.get("spacing_ms", 0)), 86400000))
    deleted = {int(n) for n in body.get("deleted", [])}
    first_stamp = store_now_ms() - spacing * count
    db = store.db
    with store.transaction():
        row = db.execute("SELECT last_seq FROM conversations WHERE key = ?", (conversation,)).fetchone()
        last = row["last_seq"] if row else 0
        for seq in range(last + 1, last + count + 1):
            message_id = "%s-%d" % (body["prefix"], seq - last)
            timestamp = first_stamp + spacing * (seq - last) if spacing else store_now_ms()
            copy = ET.fromstring(ET.tostring(template))
            copy.set("id", message_id)
            copy.set("from", str(body["from"]))
            wire.set_property(copy, messages.MESSAGE_ID, message_id)
            wire.set_property(copy, messages.SEQ_NO, str(seq))
            wire.set_property(copy, messages.TIMESTAMP, str(timestamp))
            status = pb.Deleted if seq - last in deleted else 0
            db.execute("INSERT INTO messages VALUES (?, ?, ?, ?, ?, 0, ?, ?)",
                       (conversation, seq, message_id, str(body["sender"]), timestamp, status,
                        wire.to_text(copy, "")))
        last += count
        db.execute("INSERT INTO conversations VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET last_seq = ?",
                   (conversation, last, last))
    return last
