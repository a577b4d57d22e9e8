"""python3 -m tarno.app <run folder>: the application server of a run, HTTPS
on loopback with the run's certificate. Prints "ready" once it listens; stops
on SIGTERM."""

import asyncio
import json
import logging
import signal
import ssl
import sys

from aiohttp import web

from .. import settings as run_settings, store as run_store
from ..store import DROP
from . import app_info, article_page, departments, desktop_login, discovery, get_user, log_collection, parse_content_url, partners, upgrade, web_files  # noqa: F401 - importing an endpoint module registers it
from .routes import ROUTES, Context

log = logging.getLogger("app")


def _handler(function, context):
    async def handle(request):
        body = await request.text() if request.can_read_body else ""
        context.store.record_app_request(request.method, request.path, request.query_string,
                                         request.headers.get("X-Access-Token", ""), body,
                                         json.dumps({key: value for key, value in request.headers.items()}))
        override = context.store.app_answer(request.path)
        if override == DROP:
            log.info("dropping the connection of %s as the test asked", request.path)
            request.transport.abort()
            return web.Response()
        if override is not None:
            return web.Response(body=override, content_type="application/json")
        try:
            answer = await function(request, context)
        except Exception:
            log.exception("%s %s failed", request.method, request.path)
            return web.json_response({"return_code": 500, "description": "internal error"}, status=500)
        return answer if isinstance(answer, web.StreamResponse) else web.json_response(answer)
    return handle


def _tls(certificate, key):
    tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls.minimum_version = ssl.TLSVersion.TLSv1_2
    tls.load_cert_chain(certificate, key)
    return tls


async def main(folder):
    settings = run_settings.load(folder)
    store = run_store.Store(settings["paths"]["database"])
    context = Context(settings, store)
    application = web.Application()
    for method, path, function in ROUTES:
        application.router.add_route(method, path, _handler(function, context))
    paths = settings["paths"]
    runner = web.AppRunner(application, access_log=None)
    await runner.setup()
    await web.TCPSite(runner, "127.0.0.1", settings["ports"]["app"],
                      ssl_context=_tls(paths["certificate"], paths["key"])).start()
    # The same endpoints under another host's certificate, for clients that
    # must refuse it.
    await web.TCPSite(runner, "127.0.0.1", settings["ports"]["app_elsewhere"],
                      ssl_context=_tls(paths["elsewhere_certificate"], paths["elsewhere_key"])).start()
    print("ready", flush=True)
    stopping = asyncio.get_event_loop().create_future()
    for signum in (signal.SIGTERM, signal.SIGINT):
        asyncio.get_event_loop().add_signal_handler(signum, stopping.set_result, None)
    await stopping
    await runner.cleanup()
    store.close()


if __name__ == "__main__":
    logging.basicConfig(level=logging.INFO, stream=sys.stderr, format="%(asctime)s %(name)s %(levelname)s %(message)s")
    asyncio.get_event_loop().run_until_complete(main(sys.argv[1]))
