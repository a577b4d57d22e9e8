"""The chunk store: a file, or each of its chunks, is posted as the "file"
field of a multipart form to /<fid>, under file ids the organisation program
signed; a chunked file's list of chunks (fid, offset, size each) goes last,
posted to /<fid>?cm=true, and is checked against the chunks it names. A read
of /<fid> answers the file, joining a chunk list's chunks."""

import json

from aiohttp import web

from .. import signing
from . import faults, wire

MANIFEST = "manifest:"


def _declared_size(store, fid):
    row = store.db.execute("SELECT size FROM stored_files WHERE fid = ?", (fid,)).fetchone()
    return None if row is None else row["size"]


def _chunk_list(objects, text):
    """The chunk list's total size, or an error text."""
    try:
        chunks = json.loads(text)["chunks"]
    except (ValueError, KeyError, TypeError):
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
        try:
            body = await wire.read_upload(request, fault)
        except wire.Cut:
            return web.Response()
        if not signing.verify_fid(settings, fid):
            return wire.refusal(401, "no file id of this run")
        if len(body) > wire.UPLOAD_LIMIT:
            return wire.refusal(413, "larger than the store takes")
        fields = wire.multipart_fields(request.headers.get("Content-Type", ""), body)
        if fields is None or "file" not in fields:
            return wire.refusal(400, "an upload is a form with a file")
        data = fields["file"]
        declared = _declared_size(store, fid)
        if request.query.get("cm") == "true":
            size, error = _chunk_list(objects, data.decode("utf-8", "replace"))
            if error:
                return wire.refusal(400, error)
            if declared is not None and size != declared:
                return wire.refusal(400, "the chunks make %d bytes, the id was given for %d" % (size, declared))
            if fault and fault.kind == "status":
                return await wire.answer_body(request, b"", fault)
            objects.put(MANIFEST + fid, data)
        else:
            if declared is not None and len(data) != declared:
                return wire.refusal(400, "%d bytes, the id was given for %d" % (len(data), declared))
            if fault and fault.kind == "status":
                return await wire.answer_body(request, b"", fault)
            objects.put(fid, data)
            size = len(data)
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
