"""The sharing applications the organisation knows: another program hands
the messenger a web page to share with its application id, and the client
asks here for the application's name and icons (form field "app_id"). The
server knows its demo applications; any other id is answered with a return
code that is not 0."""

from urllib.parse import parse_qs

from .routes import route

UNKNOWN_APP = 4

APPS = {
    "wiki.tarno": {"app_name": "Tarnovelix Wiki", "icon_url": "https://apps.tarno.test/wiki/icon.png",
                   "small_icon_url": "https://apps.tarno.test/wiki/icon-small.png"},
    "tickets&id=7": {"app_name": "Tickets", "icon_url": "https://apps.tarno.test/tickets/icon.png",
                     "small_icon_url": "https://apps.tarno.test/tickets/icon-small.png"},
}


@route("POST", "/app/query_appinfo")
async def query_appinfo(request, context):  # noqa: ARG001 - no account is needed
    app_id = parse_qs(await request.text(), keep_blank_values=True).get("app_id", [""])[0]
    app = APPS.get(app_id)
    if app is None:
        return {"return_code": UNKNOWN_APP, "description": "no such application"}
    return dict(app, return_code=0, description="")
