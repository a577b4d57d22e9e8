"""python3 -m tarno.stores <run folder>: the run's two object stores, HTTPS
on loopback with the run's certificate, each on its own port. Prints
"ready" once both listen; stops on SIGTERM."""

import asyncio
import logging
import os
import signal
import ssl
import sys

from aiohttp import web

from .. import settings as run_settings, store as run_store
from . import bucket, chunks
from .objects import Objects


def _tls(paths):
    tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls.minimum_version = ssl.TLSVersion.TLSv1_2
    tls.load_cert_chain(paths["certificate"], paths["key"])
    return tls


async def _site(routes, port, tls):
    application = web.Application()
    application.add_routes(routes)
    runner = web.AppRunner(application, access_log=None)
    await runner.setup()
    await web.TCPSite(runner, "127.0.0.1", port, ssl_context=tls).start()
    return runner


async def main(folder):
    settings = run_settings.load(folder)
    store = run_store.Store(settings["paths"]["database"])
    objects = os.path.join(settings["folder"], "objects")
    tls = _tls(settings["paths"])
    runners = [await _site(bucket.routes(settings, store, Objects(os.path.join(objects, "bucket"))),
                           settings["ports"]["bucket"], tls),
               await _site(chunks.routes(settings, store, Objects(os.path.join(objects, "chunk"))),
                           settings["ports"]["chunk"], tls)]
    print("ready", flush=True)
    stopping = asyncio.get_event_loop().create_future()
    for signum in (signal.SIGTERM, signal.SIGINT):
        asyncio.get_event_loop().add_signal_handler(signum, stopping.set_result, None)
    await stopping
    for runner in runners:
        await runner.cleanup()
    store.close()


if __name__ == "__main__":
    logging.basicConfig(level=logging.INFO, stream=sys.stderr, format="%(asctime)s %(name)s %(levelname)s %(message)s")
    asyncio.get_event_loop().run_until_complete(main(sys.argv[1]))
