"""python3 -m tarno.org <run folder>: the organisation program of a run.
Prints "ready" once it is connected to prosody and its control port listens,
then "link down" and "link up" as its link to prosody goes and comes back;
stops on SIGTERM."""

import asyncio
import logging
import signal
import sys

from aiohttp import web

from .. import settings as run_settings, store as run_store
from . import (  # noqa: F401 - importing a handler module registers its exchanges
    accounts,
    accountsync,
    applications,
    attention,
    bots,
    categories,
    conferences,
    channels,
    changedsessions,
    contacts,
    control,
    directory,
    filelists,
    groups,
    grouptasks,
    history,
    keybundles,
    ownentries,
    properties,
    readstatus,
    rooms,
    securitykeys,
    sessions,
    storage,
)
from .program import Program

CONNECT_TIMEOUT_S = 15


async def main(folder):
    settings = run_settings.load(folder)
    store = run_store.Store(settings["paths"]["database"])
    program = Program(settings, store)
    program.connect()
    await asyncio.wait_for(program.connected_once, CONNECT_TIMEOUT_S)
    await rooms.mirror_all(program)
    runner = web.AppRunner(control.make_application(program), access_log=None)
    await runner.setup()
    await web.TCPSite(runner, "127.0.0.1", settings["ports"]["control"]).start()
    print("ready", flush=True)
    stopping = asyncio.get_event_loop().create_future()
    for signum in (signal.SIGTERM, signal.SIGINT):
        asyncio.get_event_loop().add_signal_handler(signum, stopping.set_result, None)
    await stopping
    program.stop()
    await runner.cleanup()
    store.close()


if __name__ == "__main__":
    logging.basicConfig(level=logging.INFO, stream=sys.stderr, format="%(asctime)s %(name)s %(levelname)s %(message)s")
    asyncio.get_event_loop().run_until_complete(main(sys.argv[1]))
