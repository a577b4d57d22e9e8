"""The chunk store: a file, or each of its chunks, is posted as the "file"
field of a multipart form to /<fid>, under file ids the organisation program
signed; a chunked file's list of chunks (fid, offset, size each) goes last,
posted to /<fid>?cm=true, and is checked against the chunks it names. The
file id is checked before anything is read, the size while the file is
written to disk. A read of /<fid> answers the file, joining a chunk list's
chunks."""

import json

from aiohttp import web

from .. import signing
from . import faults, wire

MANIFEST = "manifest:"
# A chunk list names a few hundred chunks at most.
CHUNK_LIST_LIMIT = 1024 * 1024


def _declared_size(store, fid):
    row = store.db.execute("SELECT size FROM stored_files WHERE fid = ?", (fid,)).fetchone()
    return None if row is None else row["size"]


def _chunk_list(objects, text):
    """The chunk list's total size, or an error text."""
    try:
        chunks = json.loads(text)["chunks"]
    except (ValueError, KeyError, TypeError, RecursionError):
        return None, "no chunk list"
    if not isinstance(chunks, list) or not chunks:
        return None, "no chunk list"
    offset = 0
    for chunk in chunks:
        if not isinstance(chunk, dict) or chunk.get("offset") != offset:
            return None, "the chunks do not follow each other"
        fid, size = chunk.get("fid"), chunk.get("size")
        if not isinstance(fid, str) or not isinstance(size, int) or size <= 0:
            return None, "a chunk without fid or size"
        if objects.size(fid) != size:
            return None, "a chunk the store does not hold whole"
        offset += size
    return offset, None


def routes(settings, store, objects):
    async def upload(request):
        fault = faults.take(store, "chunk", "POST")
        fid = request.match_info["fid"]
        if not signing.verify_fid(settings, fid):
            return wire.refusal(401, "no file id of this run")
        declared = _declared_size(store, fid)
        listing = request.query.get("cm") == "true"
        if listing:
            limit = CHUNK_LIST_LIMIT
        else:
            limit = wire.UPLOAD_LIMIT if declared is None else min(declared, wire.UPLOAD_LIMIT)
        with wire.Memory() if listing else objects.receiving().to(fid) as sink:
            try:
                wire.check_length(request, limit)
                _, size = await wire.receive_form(request, fault, lambda _fields: limit, sink)
            except wire.Cut:
                return web.Response()
            except wire.Refused as refused:
                return wire.refusal(refused.status, refused.text)
            if listing:
                size, error = _chunk_list(objects, bytes(sink.data).decode("utf-8", "replace"))
                if error:
                    return wire.refusal(400, error)
                if declared is not None and size != declared:
                    return wire.refusal(400, "the chunks make %d bytes, the id was given for %d" % (size, declared))
            elif declared is not None and size != declared:
                return wire.refusal(400, "%d bytes, the id was given for %d" % (size, declared))
            if fault and fault.kind == "status":
                return await wire.answer_body(request, b"", fault)
            if listing:
                objects.put(MANIFEST + fid, bytes(sink.data))
            sink.keep()
        return await wire.json_answer(request, fault if fault and fault.kind != "stall" else None,
                                      {"fid": fid, "size": size})

    async def download(request):
        fault = faults.take(store, "chunk", "GET")
        fid = request.match_info["fid"]
        manifest = objects.get(MANIFEST + fid)
        if manifest is not None:
            parts = [objects.get(chunk["fid"]) for chunk in json.loads(manifest)["chunks"]]
            data = None if any(part is None for part in parts) else b"".join(parts)
        else:
            data = objects.get(fid)
        if data is None:
            return wire.refusal(404, "no such file")
        return await wire.answer_body(request, data, fault)

    return [web.post("/{fid}", upload), web.get("/{fid}", download)]
