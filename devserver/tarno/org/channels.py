"""Channels: the search, subscribing and leaving (each change announced to
the account's other devices), a channel's article history and the top
articles. The search and subscription rules serve the bots too."""

from ..schema import pb
from . import accountsync, sessions
from .iqs import handles

UNKNOWN = 40401
NOT_PUBLIC = 40301
TOP_PAGE_MAX = 60


def ok(response):
    response.result.return_code = 0
    response.result.description = ""
    return response


def refused(response, code, text):
    response.result.return_code = code
    response.result.description = text
    return response


def row_of(store, table, key):
    return store.db.execute("SELECT * FROM %s WHERE id = ?" % table, (key,)).fetchone()


def search(request, query, table, kinds, response, records, fill):
    """The response with a record of each row the search finds: one by inner
    id (public or not), else the public ones whose name or id equals or holds
    the text (no case). kinds: the query types by id, exact and by part."""
    store, text = request.store, query.filter
    by_id, by_exact, by_part = kinds
    if query.query_type == by_id:
        rows = [row_of(store, table, text)]
    elif query.query_type == by_exact:
        rows = store.db.execute("SELECT * FROM %s WHERE is_public = 1 AND (lower(name) = lower(?) OR id = ?) "
                                "ORDER BY id" % table, (text, text)).fetchall()
    elif query.query_type == by_part:
        pattern = "%" + text.lower().replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_") + "%"
        rows = store.db.execute("SELECT * FROM %s WHERE is_public = 1 AND (lower(name) LIKE ? ESCAPE '\\' "
                                "OR lower(id) LIKE ? ESCAPE '\\') ORDER BY id" % table, (pattern, pattern)).fetchall()
    else:
        rows = []
    for row in rows:
        if row is not None:
            fill(records.add(), row)
    return response


def tell(program, account, path, notice, skip=None):
    """Sends the notice to the account's devices but skip (a full address)."""
    program.send_stanza(sessions.notice_at(program, account, path, notice, skip))


def fill_channel(info, row):
    info.versioncode = 1
    info.inner_id = row["id"]
    info.name = row["name"]
    info.description = row["description"]
    info.organization = row["organization"]
    info.manager = row["manager"]
    info.create_time = info.update_time = 0


def subscribed(store, account, kind):
    return [row["peer"] for row in store.db.execute(
        "SELECT peer FROM subscriptions WHERE account = ? AND kind = ? ORDER BY peer", (account, kind))]


def change(request, kind, table, inner_id, subscribe, response):
    """Subscribes or unsubscribes the asking account; the response, refused
    for an unknown peer and, to subscribe, for one that is not public. A
    change of the channel list raises the account's channel sync version."""
    store = request.store
    row = row_of(store, table, inner_id)
    if row is None:
        return refused(response, UNKNOWN, "no such %s" % kind), None
    if subscribe and not row["is_public"]:
        return refused(response, NOT_PUBLIC, "the %s is not public" % kind), None
    with store.transaction():
        if subscribe:
            store.db.execute("INSERT OR IGNORE INTO subscriptions VALUES (?, ?, ?)", (request.account, kind, inner_id))
        else:
            store.db.execute("DELETE FROM subscriptions WHERE account = ? AND kind = ? AND peer = ?",
                             (request.account, kind, inner_id))
        version = 0
        if kind == "channel":
            version = accountsync.raise_version(store, request.account, accountsync.CHANNELS, inner_id,
                                                "add" if subscribe else "delete")
    return ok(response), (row, version)


@handles("/protocol/xmpp/iq/querychannel", pb.ChannelQueryRequest)
def query_channel(request, query):
    response = ok(pb.ChannelQueryResponse())
    return search(request, query, "channels", (pb.ChannelInnerIdType, pb.ExactChannelNameOrId, pb.SubChannelNameOrId),
                  response, response.channels, fill_channel)


def _channel_notice(request, path, row_and_version):
    # Both paths carry the form the client reads, the one naming the channel.
    row, version = row_and_version
    notice = pb.ChannelUnSubscribePrecense(subscriber=request.account, subscriber_channels_versioncode=version,
                                           channel_inner_id=row["id"])
    tell(request.program, request.account, path, notice, request.full)


@handles("/protocol/xmpp/iq/subscribechannel", pb.SubscribeChannelRequest)
def subscribe_channel(request, query):
    response, changed = change(request, "channel", "channels", query.inner_id, True, pb.SubscribeChannelResponse())
    if changed:
        _channel_notice(request, "/protocol/xmpp/iq/subscribechannel", changed)
    return response


@handles("/protocol/xmpp/iq/unsubscribechannel", pb.UnSubscribeChannelRequest)
def unsubscribe_channel(request, query):
    response, changed = change(request, "channel", "channels", query.inner_id, False,
                                pb.UnSubscribeChannelResponse())
    if changed:
        _channel_notice(request, "/protocol/xmpp/iq/unsubscribechannel", changed)
    return response


def _fill_article(article, row):
    article.article_id = row["id"]
    article.channel_inner_id = row["channel"]
    article.title = row["title"]
    article.digest = row["digest"]
    article.title_img_key = row["title_img_key"]
    article.update_time = row["update_time"]
    article.channel_name = row["channel_name"]
    if row["allow_forwarding"] is not None:
        article.allow_forwarding = bool(row["allow_forwarding"])


ARTICLE_ROWS = ("SELECT a.*, c.name AS channel_name FROM articles a JOIN channels c ON c.id = a.channel "
                "WHERE %s ORDER BY a.update_time DESC, a.id LIMIT ? OFFSET ?")


@handles("/protocol/xmpp/iq/channelarticlehistory", pb.ChannelArticleHistoryQueryRequest)
def article_history(request, query):
    store = request.store
    response = ok(pb.ChannelArticleHistoryQueryResponse())
    if row_of(store, "channels", query.channel_inner_id) is None:
        return refused(response, UNKNOWN, "no such channel")
    response.totalCount = store.db.execute("SELECT count(*) FROM articles WHERE channel = ?",
                                           (query.channel_inner_id,)).fetchone()[0]
    for row in store.db.execute(ARTICLE_ROWS % "a.channel = ?", (query.channel_inner_id, min(query.len, 1000),
                                                                 query.index)):
        _fill_article(response.articles.add(), row)
    return response


@handles("/protocol/xmpp/iq/toparticle", pb.TopArticleQueryRequest)
def top_articles(request, query):
    store = request.store
    response = ok(pb.TopArticleQueryResponse())
    response.totalCount = store.db.execute("SELECT count(*) FROM articles WHERE top = 1").fetchone()[0]
    for row in store.db.execute(ARTICLE_ROWS % "a.top = 1", (min(query.len, TOP_PAGE_MAX), query.index)):
        _fill_article(response.articles.add(), row)
    return response
