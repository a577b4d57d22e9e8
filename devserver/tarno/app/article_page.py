"""The page of a channel's article, as the browser window and the system's
browser open it:

  GET /app/show_article?article_id=ID&username=HEX

answers an HTML page with the article's title, digest and channel, and the
user the messenger named (the hexadecimal text of the Base64 of the name);
an unknown article gets a page saying so, with status 404. Every text is
escaped."""

import base64
import binascii
import html

from aiohttp import web

from .routes import route


def _user_name(hex_text):
    try:
        return base64.b64decode(binascii.unhexlify(hex_text), validate=True).decode("utf-8")
    except (binascii.Error, ValueError, UnicodeDecodeError):
        return ""


def _page(title, body, status=200):
    text = ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%s</title></head>"
            "<body style=\"font-family: sans-serif; margin: 24px\">%s</body></html>" % (html.escape(title), body))
    return web.Response(text=text, content_type="text/html", status=status)


@route("GET", "/app/show_article")
async def show_article(request, context):
    article_id = request.query.get("article_id", "")
    user = _user_name(request.query.get("username", ""))
    row = context.store.db.execute(
        "SELECT a.title, a.digest, c.name AS channel_name FROM articles a JOIN channels c ON c.id = a.channel "
        "WHERE a.id = ?", (article_id,)).fetchone()
    if row is None:
        return _page("No such article", "<h1>No such article</h1>", 404)
    return _page(row["title"], "<p id=\"channel\">%s</p><h1 id=\"title\">%s</h1><p id=\"digest\">%s</p>"
                 "<p id=\"reader\">for %s</p>" % (html.escape(row["channel_name"]), html.escape(row["title"]),
                                                 html.escape(row["digest"]), html.escape(user)))
