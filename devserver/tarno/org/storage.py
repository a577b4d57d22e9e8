"""The organisation directory by department and the object stores' side of
uploads: how much a chat, the cloud notebook or an account holds, and the
tokens and file ids the transmitters upload under.

Tokens and file ids are signed with the run's store secret (see
tarno/signing.py), so the stores of the file transfer can tell ours from
made-up ones and a token of one run is worthless in the next.
An account gets tokens and ids only for its own chats and sees only its own
space."""

import secrets

from .. import signing
from ..schema import pb
from . import conversations
from .iqs import Refusal, handles

PAGE_LIMIT = 300
CHUNK_SIZE = 4 * 1024 * 1024
# what one chat and one account may hold, in bytes
SESSION_LIMIT = 2 * 1024 ** 3
ACCOUNT_LIMIT = 20 * 1024 ** 3
TOKEN_SECONDS_LIMIT = 43200
MAX_FILE_SIZE = 1 << 40
# the return code of a chunk-store id refused for want of space
LACK_OF_SPACE = 4005
# the messenger's default name of the customer-service account
CUSTOMER_SERVICE = "customerservice"


def _ok(response):
    response.result.return_code = 0
    response.result.description = ""
    return response


def department_number(key):
    """The numeric id of a stored department key ("d12" or "12"); 0 for none."""
    digits = key[1:] if key[:1] == "d" else key
    return int(digits) if digits.isdigit() else 0


# Department directory

@handles("/protocol/xmpp/iq/publicuserdepartment", pb.PublicUserDepartmentRequest)
def department_users(request, query):
    # kept for the tests to read back which pages were asked for
    request.store.db.execute("INSERT INTO department_queries (account, department_id, start, length) "
                             "VALUES (?, ?, ?, ?)", (request.account, query.departmentId, query.index, query.len))
    departments = request.store.departments()
    numbers = {department_number(row["id"]): row for row in departments}
    if query.departmentId and query.departmentId not in numbers:
        raise Refusal("item-not-found", "no such department")
    profiles = request.store.db.execute("SELECT * FROM profiles ORDER BY account").fetchall()
    counts = {}
    for profile in profiles:
        counts[profile["department"]] = counts.get(profile["department"], 0) + 1
    wanted = numbers[query.departmentId]["id"] if query.departmentId else None
    members = [row for row in profiles if wanted is None or row["department"] == wanted]
    response = _ok(pb.PublicUserDepartmentResponse())
    if query.needDepartmentId:
        for number, row in numbers.items():
            if not number:
                continue
            record = response.department.add()
            record.departmentId = number
            record.name = row["name"]
            record.count = counts.get(row["id"], 0)
            record.parentDepartmentId = department_number(row["parent"])
            record.priority = max(0, row["priority"])
            record.is_virtual = bool(row["is_virtual"])
    response.totalCount = len(members)
    start = min(query.index, len(members))
    for row in members[start:start + min(query.len, PAGE_LIMIT)]:
        card = response.publicUserList.add()
        card.username = row["account"]
        card.nickname = row["nickname"]
        card.departmentId = department_number(row["department"])
    return response


# Space and upload tokens

def own_chat(request, session_id):
    """The peer of a session id of the asking account's own chats; refuses
    anything else. The account alone (no "_") names the whole account."""
    own, peer = conversations.of_session(session_id)
    if own != request.account:
        raise Refusal("forbidden", "a session id names the asking account first")
    if not peer or peer == own:
        return peer
    if conversations.is_group_id(peer):
        if request.store.group_role(peer, own) is None:
            raise Refusal("forbidden", "not a member of the group")
    elif not (request.store.account_exists(peer) or _known(request, peer)):
        raise Refusal("item-not-found", "no such peer")
    return peer


def _known(request, name):
    for table in ("channels", "bots"):
        if request.store.db.execute("SELECT 1 FROM %s WHERE id = ?" % table, (name,)).fetchone():
            return True
    return name.startswith("bot_")


@handles("/protocol/xmpp/iq/seaweedfscapacity", pb.GetSeaweedfsCapacityRequest)
def capacity(request, query):
    peer = own_chat(request, query.sessionId)
    db = request.store.db
    if peer:
        used = db.execute("SELECT COALESCE(SUM(size), 0) FROM stored_files WHERE session_id = ?",
                          (query.sessionId,)).fetchone()[0]
        limit = SESSION_LIMIT
    else:
        used = db.execute("SELECT COALESCE(SUM(size), 0) FROM stored_files WHERE account = ?",
                          (request.account,)).fetchone()[0]
        limit = ACCOUNT_LIMIT
    response = _ok(pb.GetSeaweedfsCapacityResponse())
    response.currentcapacity = used
    response.maxcapacity = limit
    return response


def _new_fid(settings):
    return signing.new_fid(settings, "%d,%s" % (secrets.randbelow(90) + 10, secrets.token_hex(8)))


def _used_space(request, session_id):
    return request.store.db.execute("SELECT COALESCE(SUM(size), 0) FROM stored_files WHERE session_id = ?",
                                    (session_id,)).fetchone()[0]


@handles("/protocol/xmpp/iq/seaweedfschunksuploadtoken", pb.GetSeaweedfsUploadTokenRequest)
def seaweed_token(request, query):
    peer = own_chat(request, query.sessionId)
    if not peer:
        raise Refusal("bad-request", "an upload goes into a chat")
    if query.size > MAX_FILE_SIZE:
        raise Refusal("not-acceptable", "the file is larger than a store takes")
    if _used_space(request, query.sessionId) + query.size > SESSION_LIMIT:
        # the client tells the user by this code that the chat is full
        response = pb.GetSeaweedfsUploadTokenResponse()
        response.result.return_code = LACK_OF_SPACE
        response.result.description = "the chat has no space left"
        return response
    response = _ok(pb.GetSeaweedfsUploadTokenResponse())
    response.fid = _new_fid(request.settings)
    # the chunk store's address without a scheme, as the client expects it
    base = "127.0.0.1:%d" % request.settings["ports"]["chunk"]
    response.publicUrl = base
    response.url = base
    chunks = (query.size + CHUNK_SIZE - 1) // CHUNK_SIZE if query.size > CHUNK_SIZE else 0
    if chunks:
        response.chunksize = CHUNK_SIZE
        response.chunkfidList.extend(_new_fid(request.settings) for _ in range(chunks))
    response.count = str(max(1, chunks))
    with request.store.transaction():
        request.store.db.execute("INSERT INTO stored_files (fid, account, session_id, size) VALUES (?, ?, ?, ?)",
                                 (response.fid, request.account, query.sessionId, query.size))
    return response


def _receiver_allowed(request, receiver, chat_type):
    if chat_type == pb.GroupChat:
        return request.store.group_role(receiver, request.account) is not None
    if chat_type == pb.SingleChat:
        return receiver == CUSTOMER_SERVICE or request.store.account_exists(receiver)
    return _known(request, receiver)


@handles("/protocol/xmpp/iq/uploadtoken", pb.GetUploadTokeRequest)
def upload_token(request, query):
    if not query.policy:
        raise Refusal("bad-request", "an upload token needs a policy")
    if not query.HasField("type") or not _receiver_allowed(request, query.receiver, query.type):
        raise Refusal("forbidden", "tokens only for the account's own chats")
    claims = {"account": request.account, "receiver": query.receiver, "type": query.type, "size": query.size,
              "seconds": min(query.duration, TOKEN_SECONDS_LIMIT), "policy": query.policy}
    response = _ok(pb.GetUploadToketResponse())
    response.uploadToken = signing.new_token(request.settings, claims)
    return response
