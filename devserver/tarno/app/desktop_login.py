"""Desktop login: announces a desktop login for an account and grants the
login session id with which the token mechanism then signs in."""

import logging
import secrets

from .. import prosodyconf
from .routes import route

log = logging.getLogger("desktop-login")

NO_USER_NAME = 2
UNKNOWN_ACCOUNT = 3


@route("GET", "/app/desktopLogin")
async def desktop_login(request, context):
    account = request.query.get("username", "")
    if not account:
        return {"return_code": NO_USER_NAME, "description": "username is missing"}
    if not context.store.account_exists(account):
        log.info("desktop login refused for an unknown account")
        return {"return_code": UNKNOWN_ACCOUNT, "description": "no such account"}
    session_id = secrets.token_hex(16)
    context.store.add_login_session(session_id, account)
    prosodyconf.write_login_session(context.settings, session_id, account)
    log.info("desktop login session granted to %s (device %r, resource %r)", account,
             request.query.get("deviceName", ""), request.query.get("resource", ""))
    return {"return_code": 0, "description": "", "sessionId": session_id}
