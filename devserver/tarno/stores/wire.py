"""The HTTP side both stores share: reading an upload's multipart form with
the faults in force, its file streamed to disk once the fields before it
were checked, and answering a body with the faults in force."""

import asyncio
import json
import logging

from aiohttp import web

log = logging.getLogger("stores")

READ_PIECE = 256 * 1024
TRICKLE_PIECE = 1024
# A trickle ends once this much went out slowly; the rest follows at once.
TRICKLE_BYTES = 64 * 1024
# An endless answer goes on in pieces of this size, and gives up after this
# long should the client never leave.
ENDLESS_PIECE = 64 * 1024
ENDLESS_SECONDS = 120
# The most an upload's file may have.
UPLOAD_LIMIT = 256 * 1024 * 1024
# The most the form's fields before its file may have.
HEAD_LIMIT = 64 * 1024


class Cut(Exception):
    pass


class Refused(Exception):
    """An upload refused with an HTTP status, before or while it is read."""

    def __init__(self, status, text):
        super().__init__(text)
        self.status = status
        self.text = text


def refusal(status, text):
    return web.json_response({"error": text}, status=status)


def check_length(request, limit):
    """Refuses at once an upload that announces more than limit bytes of file
    besides its form's fields."""
    if request.content_length is not None and request.content_length > limit + HEAD_LIMIT:
        raise Refused(413, "larger than the store takes")


async def _pieces(request, fault):
    """The request's body in pieces as they come, with the faults in force;
    Cut once a fault dropped the connection."""
    read = 0
    stalled = False
    while True:
        piece = await request.content.read(READ_PIECE)
        if not piece:
            return
        read += len(piece)
        if fault and fault.kind == "cut" and read >= fault.bytes:
            log.info("cutting the upload to %s after %d bytes as asked", request.path, read)
            request.transport.abort()
            raise Cut()
        if fault and fault.kind == "stall" and not stalled and read >= fault.bytes:
            stalled = True
            log.info("stalling the upload to %s for %d ms as asked", request.path, fault.ms)
            await asyncio.sleep(fault.ms / 1000.0)
        yield piece


async def _next(pieces):
    try:
        return await pieces.__anext__()
    except StopAsyncIteration:
        return None


def _boundary(content_type):
    marker = "boundary="
    at = content_type.find(marker)
    if not content_type.startswith("multipart/form-data") or at < 0:
        return None
    return content_type[at + len(marker):].split(";")[0].strip().strip('"').encode("latin-1") or None


def _part_name(head):
    for line in head.decode("latin-1").split("\r\n"):
        if line.lower().startswith("content-disposition:"):
            for item in line.split(";"):
                item = item.strip()
                if item.startswith("name="):
                    return item[5:].strip('"')
    return None


def _form_head(buffer, delimiter):
    """(the fields before the file, where the file's bytes start) once the
    buffer holds them; None while it does not yet."""
    position = buffer.find(delimiter)
    if position < 0:
        return None
    fields = {}
    while True:
        position += len(delimiter)
        if len(buffer) < position + 2:
            return None
        if buffer[position:position + 2] == b"--":
            raise Refused(400, "an upload is a form with a file")
        if buffer[position:position + 2] != b"\r\n":
            raise Refused(400, "the form is broken")
        head_end = buffer.find(b"\r\n\r\n", position)
        if head_end < 0:
            return None
        name = _part_name(buffer[position + 2:head_end])
        if name == "file":
            return fields, head_end + 4
        following = buffer.find(b"\r\n" + delimiter, head_end + 4)
        if following < 0:
            return None
        if name is not None:
            fields[name] = bytes(buffer[head_end + 4:following])
        position = following + 2


async def receive_form(request, fault, file_limit, sink):
    """Reads an upload's multipart form, whose last field is "file", without
    holding the file in memory: the fields before the file go to
    file_limit(fields), which refuses (raising Refused) or answers the most
    bytes the file may have, and the file's bytes go to sink.write as they
    come. Returns the fields and the file's size; raises Refused or Cut."""
    boundary = _boundary(request.headers.get("Content-Type", ""))
    if boundary is None:
        raise Refused(400, "an upload is a multipart form")
    delimiter = b"--" + boundary
    closing = b"\r\n" + delimiter + b"--"
    pieces = _pieces(request, fault)
    buffer = bytearray()
    head = None
    while head is None:
        piece = await _next(pieces)
        if piece is None:
            raise Refused(400, "an upload is a form with a file")
        buffer += piece
        head = _form_head(buffer, delimiter)
        if head is None and len(buffer) > HEAD_LIMIT:
            raise Refused(400, "the form's fields before its file are too long")
    fields, start = head
    limit = file_limit(fields)
    size = 0

    def write(data):
        nonlocal size
        size += len(data)
        if size > limit:
            raise Refused(413, "larger than allowed for it")
        sink.write(data)

    # The last bytes wait for the body's end: they may be the form's end
    # rather than the file's.
    kept = len(closing) + 2
    held = bytes(buffer[start:])
    while True:
        if len(held) > kept:
            write(held[:-kept])
            held = held[-kept:]
        piece = await _next(pieces)
        if piece is None:
            break
        held += piece
    end = held.rfind(closing)
    if end < 0 or held[end + len(closing):] not in (b"", b"\r\n"):
        raise Refused(400, "the form does not end after its file")
    write(held[:end])
    return fields, size


class Memory:
    """A sink that keeps what it is given, for a chunk list (which is small),
    as Objects.receiving() keeps a file."""

    def __init__(self):
        self.data = bytearray()

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        return False

    def write(self, data):
        self.data += data

    def keep(self):
        pass


async def answer_body(request, data, fault, content_type="application/octet-stream"):
    if fault and fault.kind == "status":
        return refusal(fault.status, "the store answers %d as asked" % fault.status)
    if fault and fault.kind == "endless":
        return await _endless_body(request, data, fault, content_type)
    headers = {"Content-Type": content_type}
    if not (fault and fault.kind == "unsized"):
        headers["Content-Length"] = str(len(data))
    response = web.StreamResponse(headers=headers)
    await response.prepare(request)
    if fault and fault.kind in ("cut", "unsized"):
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


async def _endless_body(request, data, fault, content_type):
    response = web.StreamResponse(headers={"Content-Type": content_type})
    await response.prepare(request)
    log.info("answering %s without end as asked", request.path)
    deadline = asyncio.get_running_loop().time() + ENDLESS_SECONDS
    try:
        await response.write(data)
        while asyncio.get_running_loop().time() < deadline:
            await response.write(b"x" * ENDLESS_PIECE)
            await asyncio.sleep(fault.ms / 1000.0)
    except (ConnectionError, RuntimeError):
        # The client went away, which is what it should do.
        return response
    request.transport.abort()
    return response


def json_answer(request, fault, value):
    """A store's JSON answer, through the answer faults."""
    return answer_body(request, json.dumps(value).encode("utf-8"), fault, "application/json")
