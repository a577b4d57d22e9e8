"""The bot sync: every bot of the organisation, as new to the client (the
client's list of what it holds is not compared yet)."""

from ..schema import pb
from .iqs import handles


@handles("/protocol/xmpp/iq/allbotsinfosync", pb.AllBotsInfoSyncRequest)
def all_bots(request, _query):
    response = pb.AllBotsInfoSyncResponse()
    response.result.return_code = 0
    response.result.description = ""
    for row in request.store.bots():
        bot = response.addBots.add()
        bot.versioncode = 1
        bot.inner_id = row["id"]
        bot.name = row["name"]
        bot.description = row["description"]
        bot.create_time = bot.update_time = 0
    return response
