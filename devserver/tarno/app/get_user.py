"""The account of a phone number, for the login screens' phone step: the
number is the calling code and the national number in digits."""

import logging
import re

from .routes import route

log = logging.getLogger("get-user")

NO_PHONE = 2
UNKNOWN_PHONE = 3

DIGITS = re.compile(r"^[0-9]{4,18}$")


@route("GET", "/app/get_user")
async def get_user(request, context):
    phone = request.query.get("phone", "")
    if not DIGITS.match(phone):
        return {"return_code": NO_PHONE, "description": "phone is missing or not digits"}
    row = context.store.db.execute("SELECT account FROM profiles WHERE phone = ? AND phone != ''", (phone,)).fetchone()
    if row is None:
        log.info("no account has the phone number asked for")
        return {"return_code": UNKNOWN_PHONE, "description": "no account has that phone number"}
    return {"return_code": 0, "description": "", "username": row[0]}
