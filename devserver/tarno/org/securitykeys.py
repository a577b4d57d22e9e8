"""The security-key data the organisation keeps per account (seeded as
"security_keys": account to {"sn", "passcode" digest, "keydata"}): an
account reads only its own. The messenger never creates, changes or removes
it; those exchanges are refused."""

from ..schema import pb
from . import wire
from .iqs import Refusal, handles
from .properties import answered


@handles("/protocol/xmpp/iq/queryvskeydata", pb.OfVskeyDataRequestForQR)
def key_data(request, query):
    asked = wire.bare(query.username)
    if asked != request.account + "@" + request.settings["domain"]:
        raise Refusal("forbidden", "an account reads only its own key data")
    response = answered(pb.OfVskeyDataResponse)
    row = request.store.db.execute("SELECT * FROM security_keys WHERE account = ?", (request.account,)).fetchone()
    if row is not None:
        response.vskeyData.username = asked
        response.vskeyData.sn = row["sn"]
        response.vskeyData.passcode = row["passcode"]
        if row["keydata"]:
            response.vskeyData.keydata = row["keydata"]
    return response


for _kind in ("createvskeydata", "updatevskeydata", "removevskeydata"):
    @handles("/protocol/xmpp/iq/" + _kind, None)
    def _not_offered(request, query):
        raise Refusal("not-allowed", "security-key data is set by the organisation")
