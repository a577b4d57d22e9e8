"""The HTTP side both stores share: reading an upload with the faults in
force, the multipart form, and answering a body with the faults in force."""

import asyncio
import json
import logging

from aiohttp import web

log = logging.getLogger("stores")

READ_PIECE = 256 * 1024
TRICKLE_PIECE = 1024
# A trickle ends once this much went out slowly; the rest follows at once.
TRICKLE_BYTES = 64 * 1024
# The most an upload may carry.
UPLOAD_LIMIT = 256 * 1024 * 1024


class Cut(Exception):
    pass


def refusal(status, text):
    return web.json_response({"error": text}, status=status)


async def read_upload(request, fault):
    """The request's body, or Cut once a fault dropped the connection."""
    data = bytearray()
    stalled = False
    while True:
        piece = await request.content.read(READ_PIECE)
        if not piece:
            break
        data += piece
        if fault and fault.kind == "cut" and len(data) >= fault.bytes:
            log.info("cutting the upload to %s after %d bytes as asked", request.path, len(data))
            request.transport.abort()
            raise Cut()
        if fault and fault.kind == "stall" and not stalled and len(data) >= fault.bytes:
            stalled = True
            log.info("stalling the upload to %s for %d ms as asked", request.path, fault.ms)
            await asyncio.sleep(fault.ms / 1000.0)
    return bytes(data)


def multipart_fields(content_type, body):
    """The fields of a multipart/form-data body, name to bytes; None when the
    body is not such a form."""
    marker = "boundary="
    at = content_type.find(marker)
    if not content_type.startswith("multipart/form-data") or at < 0:
        return None
    boundary = content_type[at + len(marker):].split(";")[0].strip().strip('"').encode("latin-1")
    if not boundary:
        return None
    delimiter = b"--" + boundary
    fields = {}
    position = body.find(delimiter)
    if position < 0:
        return None
    while True:
        position += len(delimiter)
        if body[position:position + 2] == b"--":
            return fields
        if body[position:position + 2] != b"\r\n":
            return None
        head_end = body.find(b"\r\n\r\n", position)
        if head_end < 0:
            return None
        head = body[position + 2:head_end].decode("latin-1")
        following = body.find(b"\r\n" + delimiter, head_end + 4)
        if following < 0:
            return None
        name = None
        for line in head.split("\r\n"):
            if line.lower().startswith("content-disposition:"):
                for item in line.split(";"):
                    item = item.strip()
                    if item.startswith("name="):
                        name = item[5:].strip('"')
        if name is not None:
            fields[name] = body[head_end + 4:following]
        position = following + 2


async def answer_body(request, data, fault, content_type="application/octet-stream"):
    if fault and fault.kind == "status":
        return refusal(fault.status, "the store answers %d as asked" % fault.status)
    response = web.StreamResponse(headers={"Content-Type": content_type, "Content-Length": str(len(data))})
    await response.prepare(request)
    if fault and fault.kind == "cut":
        await response.write(data[:fault.bytes])
        log.info("cutting the answer to %s after %d bytes as asked", request.path, fault.bytes)
        request.transport.abort()
        return response
    if fault and fault.kind == "short":
        await response.write(data[:max(0, len(data) - max(1, fault.bytes))])
        request.transport.close()
        return response
    sent = 0
    if fault and fault.kind == "stall":
        sent = min(fault.bytes, len(data))
        await response.write(data[:sent])
        await asyncio.sleep(fault.ms / 1000.0)
    if fault and fault.kind == "trickle":
        end = min(len(data), TRICKLE_BYTES)
        while sent < end:
            await response.write(data[sent:sent + TRICKLE_PIECE])
            sent += TRICKLE_PIECE
            await asyncio.sleep(fault.ms / 1000.0)
        sent = min(sent, len(data))
    while sent < len(data):
        await response.write(data[sent:sent + READ_PIECE])
        sent += READ_PIECE
    await response.write_eof()
    return response


def json_answer(request, fault, value):
    """A store's JSON answer, through the answer faults."""
    return answer_body(request, json.dumps(value).encode("utf-8"), fault, "application/json")
