"""Files that pages offer for download:

  GET /app/webfile/<name>?size=N[&pace=ms][&cut=1][&cut_once=word]

answers N bytes (default 1000) of a fixed pattern (byte i is i % 251) with
"Content-Disposition: attachment; filename="<name>"" and the length. With
pace the bytes go out in 16 KB pieces that many milliseconds apart; with cut
half of them go out and the connection then drops; cut_once does that only
for the first request naming the word."""

import asyncio

from aiohttp import web

from .routes import route

PIECE = 16 * 1024
_cut_words = set()


def pattern(start, length):
    offset = start % 251
    return (bytes(range(251)) * (length // 251 + 2))[offset:offset + length]


@route("GET", "/app/webfile/{name}")
async def web_file(request, context):
    name = request.match_info["name"]
    size = int(request.query.get("size", "1000"))
    pace = int(request.query.get("pace", "0"))
    cut = request.query.get("cut") == "1"
    word = request.query.get("cut_once")
    if word is not None and word not in _cut_words:
        _cut_words.add(word)
        cut = True
    response = web.StreamResponse(headers={
        "Content-Disposition": 'attachment; filename="%s"' % name.replace('"', ""),
        "Content-Type": "application/octet-stream",
        "Content-Length": str(size),
    })
    await response.prepare(request)
    end = size // 2 if cut else size
    sent = 0
    while sent < end:
        piece = min(PIECE, end - sent)
        await response.write(pattern(sent, piece))
        sent += piece
        if pace:
            await asyncio.sleep(pace / 1000)
    if cut:
        request.transport.abort()
        return response
    await response.write_eof()
    return response
