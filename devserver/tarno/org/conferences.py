"""Conference invitations: a member of a conference asks the server to
notify the others. Each invitation is kept as sent; the inviter must be a
member and is never among the notified."""

import json

from ..schema import pb
from .iqs import Refusal, handles


@handles("/protocol/xmpp/iq/mcuinviterequest", pb.McuInviteRequest)
def invite(request, query):
    members = list(query.memberlist)
    notified = list(query.pushlist)
    if not query.callId:
        raise Refusal("bad-request", "an invitation names its conference")
    if query.type != pb.VideoMcu:
        raise Refusal("bad-request", "only video conferences are invited to")
    if request.account not in members:
        raise Refusal("forbidden", "only a member invites to a conference")
    if not notified or request.account in notified or not set(notified) <= set(members):
        raise Refusal("bad-request", "the notified are the other members")
    unknown = [name for name in members if not request.store.account_exists(name)]
    if unknown:
        raise Refusal("item-not-found", "no account %s" % unknown[0][:40])
    with request.store.transaction():
        request.store.db.execute("INSERT INTO conference_invites (account, call_id, subject, members, notified) "
                                 "VALUES (?, ?, ?, ?, ?)",
                                 (request.account, query.callId, query.subject, json.dumps(members),
                                  json.dumps(notified)))
    response = pb.McuInviteResponse()
    response.result.return_code = 0
    response.result.description = ""
    return response
