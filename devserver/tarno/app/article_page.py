"""The page of a channel's article, as the browser window and the system's
browser open it:

  GET /app/show_article?article_id=ID&username=HEX

answers an HTML page with the article's title, digest and channel, and the
user the messenger named (the hexadecimal text of the Base64 of the name);
an unknown article gets a page saying so, with status 404. Every text is
escaped. The page also runs article_bridge.js for the browser window's script
bridge and holds a link that opens a new tab, a download link and a link to
the article's channel; beside it

  GET /app/report?name=..&second=..&origin=..   takes the script's report
  GET /app/probe                                a plain resource the script fetches

answer "ok". Every request is recorded with its headers (app_requests), so
tests read what the script reported and which requests held the token."""

import base64
import binascii
import html
import os
import urllib.parse

from aiohttp import web

from .routes import route

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "article_bridge.js"), encoding="utf-8") as _script:
    _BRIDGE = ("<script src=\"qrc:///qtwebchannel/qwebchannel.js\"></script><script>%s</script>"
               % _script.read())


def _user_name(hex_text):
    try:
        return base64.b64decode(binascii.unhexlify(hex_text), validate=True).decode("utf-8")
    except (binascii.Error, ValueError, UnicodeDecodeError):
        return ""


def _page(title, body, status=200, head=""):
    text = ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%s</title>%s</head>"
            "<body style=\"font-family: sans-serif; margin: 24px\">%s</body></html>" % (html.escape(title), head, body))
    return web.Response(text=text, content_type="text/html", status=status)


@route("GET", "/app/show_article")
async def show_article(request, context):
    article_id = request.query.get("article_id", "")
    user = _user_name(request.query.get("username", ""))
    row = context.store.db.execute(
        "SELECT a.title, a.digest, a.channel, c.name AS channel_name FROM articles a JOIN channels c ON c.id = a.channel "
        "WHERE a.id = ?", (article_id,)).fetchone()
    if row is None:
        return _page("No such article", "<h1>No such article</h1>", 404)
    body = ("<p id=\"channel\">%s</p><h1 id=\"title\">%s</h1><p id=\"digest\">%s</p><p id=\"reader\">for %s</p>"
            % (html.escape(row["channel_name"]), html.escape(row["title"]), html.escape(row["digest"]),
               html.escape(user)))
    links = ("<p><a id=\"newtab\" href=\"show_article?article_id=%s\" target=\"_blank\">Open in a new tab</a></p>"
             "<p><a id=\"download\" href=\"webfile/report.pdf?size=1400\">Download report</a></p>"
             "<p><a id=\"gotochannel\" href=\"#\" data-channel=\"%s\">Go to the channel</a></p>"
             "<p id=\"user\">Waiting</p>" % (html.escape(urllib.parse.quote(article_id, safe="")),
                                               html.escape(row["channel"])))
    return _page(row["title"], body + links, head=_BRIDGE)


@route("GET", "/app/report")
@route("GET", "/app/probe")
async def article_beside(request, context):
    return web.Response(text="ok")
