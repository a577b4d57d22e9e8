"""The bucket store: an upload is a multipart form of "token", "key" and
"file" posted to /upload under a token the organisation program signed for
this bucket; the answer names the key. Objects are read back at
/<bucket>/<key>."""

import json

from aiohttp import web

from .. import signing
from . import faults, wire


def routes(settings, store, objects):
    bucket = settings["bucket_name"]

    async def upload(request):
        fault = faults.take(store, "bucket", "POST")
        try:
            body = await wire.read_upload(request, fault)
        except wire.Cut:
            return web.Response()
        if body and len(body) > wire.UPLOAD_LIMIT:
            return wire.refusal(413, "larger than the store takes")
        fields = wire.multipart_fields(request.headers.get("Content-Type", ""), body)
        if fields is None or not {"token", "key", "file"} <= fields.keys():
            return wire.refusal(400, "an upload is a form of token, key and file")
        claims = signing.token_claims(settings, fields["token"].decode("utf-8", "replace"))
        if claims is None:
            return wire.refusal(401, "no token of this run")
        try:
            scope = json.loads(claims.get("policy", "")).get("scope")
        except (ValueError, AttributeError):
            scope = None
        if scope != bucket:
            return wire.refusal(403, "the token is for another bucket")
        key = fields["key"].decode("utf-8", "replace")
        if not key or "/" in key:
            return wire.refusal(400, "a key is a plain non-empty name")
        data = fields["file"]
        if len(data) > int(claims.get("size", 0)):
            return wire.refusal(413, "larger than the token allows")
        if fault and fault.kind in ("status",):
            return await wire.answer_body(request, b"", fault)
        objects.put(key, data)
        return await wire.json_answer(request, fault if fault and fault.kind != "stall" else None,
                                      {"key": key, "size": len(data), "bucket": bucket})

    async def download(request):
        fault = faults.take(store, "bucket", "GET")
        if request.match_info["bucket"] != bucket:
            return wire.refusal(404, "no such bucket")
        data = objects.get(request.match_info["key"])
        if data is None:
            return wire.refusal(404, "no such object")
        return await wire.answer_body(request, data, fault)

    return [web.post("/upload", upload), web.get("/{bucket}/{key}", download)]
