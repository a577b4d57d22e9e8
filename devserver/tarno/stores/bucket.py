"""The bucket store: an upload is a multipart form of "token", "key" and
"file" (in that order) posted to /upload under a token the organisation
program signed for this bucket; the answer names the key. A key belongs to
the account that first stored an object under it: another account's token
cannot overwrite it. Objects are read back at /<bucket>/<key>."""

import json

from aiohttp import web

from .. import signing
from . import faults, wire


def _scope(claims):
    try:
        return json.loads(claims.get("policy", "")).get("scope")
    except (ValueError, AttributeError, RecursionError):
        return None


def _owned_by(store, key, account):
    """Whether the key is the account's: its own from an earlier upload, or
    taken for it now."""
    with store.transaction():
        store.db.execute("INSERT OR IGNORE INTO bucket_keys VALUES (?, ?)", (key, account))
        row = store.db.execute("SELECT account FROM bucket_keys WHERE key = ?", (key,)).fetchone()
    return row["account"] == account


def routes(settings, store, objects):
    bucket = settings["bucket_name"]

    def accepting(sink):
        def accept(fields):
            """The most bytes the form's file may have once its token and key
            pass; the file goes to the key's object."""
            if not {"token", "key"} <= fields.keys():
                raise wire.Refused(400, "an upload is a form of token, key and file")
            claims = signing.token_claims(settings, fields["token"].decode("utf-8", "replace"))
            if claims is None:
                raise wire.Refused(401, "no token of this run")
            if _scope(claims) != bucket:
                raise wire.Refused(403, "the token is for another bucket")
            key = fields["key"].decode("utf-8", "replace")
            if not key or "/" in key:
                raise wire.Refused(400, "a key is a plain non-empty name")
            account = claims.get("account")
            if not isinstance(account, str) or not account or not _owned_by(store, key, account):
                raise wire.Refused(403, "the key belongs to another account")
            sink.to(key)
            return min(int(claims.get("size", 0)), wire.UPLOAD_LIMIT)
        return accept

    async def upload(request):
        fault = faults.take(store, "bucket", "POST")
        with objects.receiving() as sink:
            try:
                wire.check_length(request, wire.UPLOAD_LIMIT)
                _, size = await wire.receive_form(request, fault, accepting(sink), sink)
            except wire.Cut:
                return web.Response()
            except wire.Refused as refused:
                return wire.refusal(refused.status, refused.text)
            if fault and fault.kind == "status":
                return await wire.answer_body(request, b"", fault)
            sink.keep()
        return await wire.json_answer(request, fault if fault and fault.kind != "stall" else None,
                                      {"key": sink.name, "size": size, "bucket": bucket})

    async def download(request):
        fault = faults.take(store, "bucket", "GET")
        if request.match_info["bucket"] != bucket:
            return wire.refusal(404, "no such bucket")
        data = objects.get(request.match_info["key"])
        if data is None:
            return wire.refusal(404, "no such object")
        return await wire.answer_body(request, data, fault)

    return [web.post("/upload", upload), web.get("/{bucket}/{key}", download)]
