"""Bots: the search, subscribing and leaving (each change announced to the
account's other devices), a changed record told to every subscriber, and the
bot sync by the versions the client holds."""

import json

from ..schema import pb
from .channels import change, ok, row_of, search, subscribed, tell
from .iqs import handles


def fill_bot(info, row):
    info.versioncode = row["versioncode"]
    info.inner_id = row["id"]
    info.name = row["name"]
    info.description = row["description"]
    if row["bot_id"]:
        info.bot_id = row["bot_id"]
    if row["manager"]:
        info.manager = row["manager"]
    info.is_public = bool(row["is_public"])
    for item in json.loads(row["menu"]):
        entry = info.menu.add()
        entry.name = item["name"]
        entry.content = item["content"]
        if "type" in item:
            entry.type = item["type"]
    info.create_time = info.update_time = 0


@handles("/protocol/xmpp/iq/querybot", pb.BotQueryRequest)
def query_bot(request, query):
    response = ok(pb.BotQueryResponse())
    return search(request, query, "bots", (pb.BotInnerIdType, pb.ExactBotNameOrId, pb.SubBotNameOrId),
                  response, response.bots, fill_bot)


@handles("/protocol/xmpp/iq/subscribebot", pb.SubscribeBotRequest)
def subscribe_bot(request, query):
    response, changed = change(request, "bot", "bots", query.inner_id, True, pb.SubscribeBotResponse())
    if changed:
        notice = pb.BotSubscribePresence()
        fill_bot(notice.botInfo, changed[0])
        tell(request.program, request.account, "/protocol/xmpp/iq/subscribebot", notice, request.full)
    return response


@handles("/protocol/xmpp/iq/unsubscribebot", pb.UnSubscribeBotRequest)
def unsubscribe_bot(request, query):
    response, changed = change(request, "bot", "bots", query.inner_id, False, pb.UnSubscribeBotResponse())
    if changed:
        notice = pb.BotUnSubscribePresence(bot_inner_id=query.inner_id)
        tell(request.program, request.account, "/protocol/xmpp/iq/unsubscribebot", notice, request.full)
    return response


def update_bot(program, inner_id, fields):
    """The control switch: changes a bot's record, moves its version on and
    tells every device of each subscriber. False for an unknown bot."""
    store = program.store
    row = row_of(store, "bots", inner_id)
    if row is None:
        return False
    with store.transaction():
        for name in ("name", "description", "bot_id", "manager"):
            if name in fields:
                store.db.execute("UPDATE bots SET %s = ? WHERE id = ?" % name, (str(fields[name]), inner_id))
        if "menu" in fields:
            store.db.execute("UPDATE bots SET menu = ? WHERE id = ?", (json.dumps(fields["menu"]), inner_id))
        store.db.execute("UPDATE bots SET versioncode = ? WHERE id = ?",
                         (int(fields.get("versioncode", row["versioncode"] + 1)), inner_id))
    notice = pb.BotInfoUpdatePresence()
    fill_bot(notice.botInfo, row_of(store, "bots", inner_id))
    for (account,) in store.db.execute("SELECT account FROM subscriptions WHERE kind = 'bot' AND peer = ?",
                                       (inner_id,)).fetchall():
        tell(program, account, "/protocol/xmpp/iq/updatebot", notice)
    return True


@handles("/protocol/xmpp/iq/allbotsinfosync", pb.AllBotsInfoSyncRequest)
def all_bots(request, query):
    """By what the client holds: bots it lists at an older version come as
    updated, subscribed ones it does not list as added, and listed ones no
    longer subscribed as deleted. An empty list gets every subscribed bot."""
    store = request.store
    held = {entry.inner_id: entry.versioncode for entry in query.myBot}
    response = ok(pb.AllBotsInfoSyncResponse())
    mine = subscribed(store, request.account, "bot")
    for inner_id in mine:
        row = row_of(store, "bots", inner_id)
        if row is None:
            continue
        if inner_id not in held:
            fill_bot(response.addBots.add(), row)
        elif held[inner_id] < row["versioncode"]:
            fill_bot(response.updateBots.add(), row)
    response.deleteBots.extend(sorted(set(held) - set(mine)))
    return response
