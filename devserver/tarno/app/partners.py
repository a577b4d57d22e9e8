"""Stand-ins for the three partner platforms' single sign-on: each answers
in its platform's format with the chat account of a fixed partner user
(u1001 of the demo data set). Tests replace an answer with "app-answer" and
read the requests back from "app_requests"."""

from .routes import route

ACCOUNT = "1001"
PASSWORD = "demo-1001"


@route("POST", "/api/sso/user")
async def korvandis(request, _context):
    return {"attrMap": {"EXT_CHAT": ACCOUNT, "password": PASSWORD}}


@route("GET", "/api/oauth/sso/{token}")
async def mersalo(request, _context):
    return {"phone": ACCOUNT, "password": PASSWORD}


@route("GET", "/KRVO_TANSEL/cas/auth/authToken")
async def quorb(request, _context):
    return {"props": {"user": {"userBaseInfo": {"phoneNum": ACCOUNT, "userPassword": PASSWORD,
                                                "userId": "partner-77"}}}}
