"""The cloud notebook's categories: every account's two built-in ones (0 the
default category, 1 favourites) and its own, with server-made ids above
them; notebook messages filed into them by sequence number, and pages of the
filed messages as their stored stanza XML, newest first."""

from ..schema import pb
from . import conversations
from .iqs import Refusal, _result_payload, handles

NAME_LIMIT = 45
PAGE_LIMIT = 100
BUILT_IN = (0, 1)


def _ok(response):
    response.result.return_code = 0
    response.result.description = ""
    return response


def _own_category(request, category_id):
    if category_id in BUILT_IN:
        return {"id": category_id, "account": request.account, "name": "", "parent": 0}
    row = request.store.db.execute("SELECT * FROM categories WHERE id = ? AND account = ?",
                                   (category_id, request.account)).fetchone()
    if row is None:
        # another account's category looks the same as none at all
        raise Refusal("item-not-found", "no such category")
    return row


def _check_name(name):
    if not 1 <= len(name) <= NAME_LIMIT:
        raise Refusal("not-acceptable", "a category name has 1 to %d characters" % NAME_LIMIT)


@handles("/protocol/xmpp/iq/peltodirectorycreate", pb.PeltoDirectoryCreateRequest)
def create(request, query):
    _check_name(query.name)
    if query.parentDirectoryId:
        _own_category(request, query.parentDirectoryId)
    with request.store.transaction():
        cursor = request.store.db.execute(
            "INSERT INTO categories (id, account, name, parent) "
            "VALUES ((SELECT MAX(COALESCE(MAX(id), 0), ?) + 1 FROM categories), ?, ?, ?)",
            (max(BUILT_IN), request.account, query.name, query.parentDirectoryId))
    response = _ok(pb.PeltoDirectoryCreateResponse())
    response.directoryId = cursor.lastrowid
    return response


@handles("/protocol/xmpp/iq/peltodirectoryquery", None)
def list_categories(request, query):  # noqa: ARG001 - the request carries nothing
    response = _ok(pb.PeltoDirectoryQueryResponse())
    db = request.store.db
    for row in db.execute("SELECT * FROM categories WHERE account = ? ORDER BY id", (request.account,)):
        record = response.peltoDirectory.add()
        record.directoryId = row["id"]
        record.name = row["name"]
        record.count = db.execute("SELECT COUNT(*) FROM category_messages WHERE category = ? AND account = ?",
                                  (row["id"], request.account)).fetchone()[0]
        if row["parent"]:
            record.parentDirectoryId = row["parent"]
    return _result_payload(query, response)


def _made_category(request, category_id):
    if category_id in BUILT_IN:
        raise Refusal("not-allowed", "a built-in category stays as it is")
    return _own_category(request, category_id)


@handles("/protocol/xmpp/iq/peltodirectorymodify", pb.PeltoDirectoryModifyRequest)
def rename(request, query):
    _made_category(request, query.directoryId)
    _check_name(query.name)
    with request.store.transaction():
        request.store.db.execute("UPDATE categories SET name = ? WHERE id = ?", (query.name, query.directoryId))
    return _ok(pb.PeltoDirectoryModifyResponse())


@handles("/protocol/xmpp/iq/peltodirectorydelete", pb.PeltoDirectoryDeleteRequest)
def delete(request, query):
    _made_category(request, query.directoryId)
    with request.store.transaction():
        request.store.db.execute("DELETE FROM category_messages WHERE category = ?", (query.directoryId,))
        request.store.db.execute("DELETE FROM categories WHERE id = ?", (query.directoryId,))
    return _ok(pb.PeltoDirectoryDeleteResponse())


def _notebook(request):
    return conversations.single(request.account, request.account)


@handles("/protocol/xmpp/iq/peltomessageset", pb.PeltoMessageSetRequest)
def file_messages(request, query):
    _own_category(request, query.directoryId)
    db = request.store.db
    notebook = _notebook(request)
    for seq in query.seqNos:
        if db.execute("SELECT 1 FROM messages WHERE conversation = ? AND seq = ?", (notebook, seq)).fetchone() is None:
            raise Refusal("item-not-found", "no notebook message %d" % seq)
    with request.store.transaction():
        for seq in query.seqNos:
            # a message sits in one category at a time
            db.execute("DELETE FROM category_messages WHERE account = ? AND seq = ?", (request.account, seq))
            db.execute("INSERT INTO category_messages VALUES (?, ?, ?)", (request.account, query.directoryId, seq))
    return _ok(pb.PeltoMessageSetResponse())


@handles("/protocol/xmpp/iq/peltomessagedirectoryquery", pb.PeltoMessageDirectoryQueryRequest)
def category_page(request, query):
    _own_category(request, query.directoryId)
    db = request.store.db
    rows = db.execute("SELECT m.content FROM category_messages c JOIN messages m ON m.conversation = ? AND m.seq = c.seq "
                      "WHERE c.category = ? AND c.account = ? ORDER BY c.seq DESC LIMIT ? OFFSET ?",
                      (_notebook(request), query.directoryId, request.account, min(query.len, PAGE_LIMIT),
                       min(query.index, 1 << 62))).fetchall()
    response = _ok(pb.PeltoMessageDirectoryQueryResponse())
    response.totalCount = db.execute("SELECT COUNT(*) FROM category_messages WHERE category = ? AND account = ?",
                                     (query.directoryId, request.account)).fetchone()[0]
    response.msgContent.extend(row["content"] for row in rows)
    return response
