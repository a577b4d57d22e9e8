"""The update check and the update download. Without a published package
(control request "update-publish") the current version is the newest; with
one, the check names its address and /app/firmware/package/<name> serves it
as the test chose:

  "200"        the whole file with its length
  "206"        the whole file as a part, with "Content-Range: bytes 0-(n-1)/n"
  "301", "302" a redirect to "location" (an address, or a path on this
               server; by default the same package again, served with 200)
  "302-empty"  a redirect without a Location
  "416", "500" that status, no body
  "chunked"    the file in chunks, no length
  "cut"        the length, half of the file, then the connection drops
"""

from aiohttp import web

from .routes import route

NO_NEWER_VERSION = 1
NEWER_VERSION = 0
PACKAGE_PATH = "/app/firmware/package/"


@route("GET", "/app/firmware/upgrade")
async def upgrade(request, context):
    package = context.store.published_update()
    if package is None:
        return {"result_code": NO_NEWER_VERSION, "description": "no newer version"}
    host = package["host"] or request.host
    return {"result_code": NEWER_VERSION, "description": "newer version",
            "info": {"firmware_url": "https://%s%s%s" % (host, PACKAGE_PATH, package["name"]),
                     "release_notes": package["notes"]}}


def _read(path):
    with open(path, "rb") as source:
        return source.read()


@route("GET", PACKAGE_PATH + "{name}")
async def package(request, context):
    published = context.store.published_update()
    if published is None or request.match_info["name"] != published["name"]:
        return web.Response(status=404)
    behaviour = published["behaviour"]
    if request.query.get("moved") == "1":
        behaviour = "200"
    if behaviour in ("301", "302"):
        location = published["location"] or request.path + "?moved=1"
        return web.Response(status=int(behaviour), headers={"Location": location})
    if behaviour == "302-empty":
        return web.Response(status=302)
    if behaviour in ("416", "500"):
        return web.Response(status=int(behaviour))
    if behaviour not in ("206", "chunked", "cut"):
        return web.FileResponse(published["path"])
    data = _read(published["path"])
    if behaviour in ("chunked", "cut"):
        response = web.StreamResponse()
        if behaviour == "chunked":
            response.enable_chunked_encoding()
        else:
            response.content_length = len(data)
        await response.prepare(request)
        step = 1 << 16
        end = len(data) if behaviour == "chunked" else len(data) // 2
        for offset in range(0, end, step):
            await response.write(data[offset:min(offset + step, end)])
        if behaviour == "cut":
            request.transport.abort()
            return response
        await response.write_eof()
        return response
    return web.Response(status=206, body=data,
                        headers={"Content-Range": "bytes 0-%d/%d" % (len(data) - 1, len(data))})
