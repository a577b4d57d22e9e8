"""The test drivers' control requests, plain HTTP on loopback with the run's
control token: faults, seeding, and reading back what was stored and
received. POST /control/<command> with a JSON object; answers JSON."""

import hmac
import logging
import os

from aiohttp import web

from ..store import DROP
from ..stores import faults as store_faults
from .. import organisation
from . import accountsync, bots, changedsessions, changes, logrequest, rooms, sessions

log = logging.getLogger("control")

DATA_SETS = {"organisation": organisation.data}


def make_application(program):
    settings, store = program.settings, program.store

    async def fault(body):
        program.faults.add_iq(body)
        return {}

    async def end_sessions(body):
        return {} if await program.end_sessions(body["account"], body.get("description", "")) else None

    async def drop_after(body):
        return {} if await program.drop_after(body["account"], body["count"]) else None

    async def clear_faults(_body):
        store_faults.clear(store)
        return {} if await program.clear_faults() else None

    async def clear_all(body):
        # {"account": ...}: the order to delete every chat, to each of its devices
        sessions.clear_all(program, str(body["account"]))
        return {}

    async def store_fault(body):
        # {"store": "bucket"|"chunk"|"", "method": "GET"|"POST"|"", "kind", "bytes", "ms", "status",
        #  "count"}: see tarno/stores/faults.py
        store_faults.add(store, body)
        return {}

    async def seed(body):
        # {"set": name} seeds one of the named data sets, anything else is a
        # data set in the demo set's form
        store.seed(DATA_SETS[body["set"]]() if "set" in body else body)
        store.write_prosody_files(settings)
        await rooms.mirror_all(program)
        return {}

    async def rows(body):
        return {"rows": store.rows(body.get("table", ""))}

    async def app_answer(body):
        # {"path": "/app/...", "body": text} answers that path with the text as
        # it stands (empty and broken bodies included); without "body" the
        # path answers normally again; "drop": true closes the connection
        # unanswered.
        text = body.get("body")
        if body.get("drop"):
            store.set_app_answer(body["path"], DROP)
            return {}
        store.set_app_answer(body["path"], None if text is None else str(text).encode("utf-8"))
        return {}

    async def update_publish(body):
        # {"path": package file, "name", "behaviour", "location", "host",
        # "notes"}: the update check offers the package from now on and the
        # application server serves it under /app/firmware/package/<name> as
        # the behaviour says (see tarno/app/upgrade.py); without "path" no
        # update is offered again.
        store.publish_update(str(body.get("name", "update.pkg")), str(body.get("path", "")),
                             str(body.get("behaviour", "200")), str(body.get("location", "")),
                             str(body.get("host", "")), str(body.get("notes", "")))
        return {}

    async def sasl_refusal(body):
        # {"text": ...}: the second challenge of every refusal from now on;
        # without "text" the plain "failed-notauth" of a wrong password again.
        path = settings["paths"]["refusal"]
        text = body.get("text")
        if text is None:
            if os.path.exists(path):
                os.remove(path)
        else:
            with open(path + ".new", "w", encoding="utf-8") as target:
                target.write(str(text))
            os.replace(path + ".new", path)
        return {}

    async def sync_change(body):
        # {"account", "kind", "item", "op"}: a change of the account's data of
        # that sync kind, as the organisation's own tools would make it; a
        # deletion takes the item off the account's list.
        with store.transaction():
            if body.get("op") == "delete":
                accountsync.leave_list(store, str(body["account"]), int(body["kind"]), str(body.get("item", "")))
            version = accountsync.raise_version(store, str(body["account"]), int(body["kind"]),
                                                str(body.get("item", "")), str(body.get("op", "update")))
        return {"version": version}

    async def update_bot(body):
        # {"bot": inner id, "name", "description", "bot_id", "manager", "menu",
        # "versioncode"}: the record changes (its version moves on unless
        # given) and every subscriber's devices get the update notice.
        if not bots.update_bot(program, body["bot"], body):
            raise KeyError(body["bot"])
        return {}

    async def seed_history(body):
        return {"last": changedsessions.seed_history(store, body)}

    async def collect_logs(body):
        # {"account", "collect_id", "start_time", "end_time"}: the order to
        # collect the debug logs of that period, to each of its devices
        return {} if logrequest.collect_logs(program, str(body["account"]), str(body["collect_id"]),
                                             str(body.get("start_time", "")), str(body.get("end_time", ""))) else None

    commands = {"fault": fault, "update-bot": update_bot, "end-sessions": end_sessions, "drop-after": drop_after,
                "clear-faults": clear_faults, "clear-all": clear_all, "seed": seed, "sasl-refusal": sasl_refusal, "rows": rows, "app-answer": app_answer,
                "update-publish": update_publish,
                "sync-change": sync_change,
                "store-fault": store_fault,
                "seed-history": seed_history}

    commands["collect-logs"] = collect_logs
    commands.update(changes.control_commands(program))

    async def serve(request):
        token = request.headers.get("X-Control-Token", "")
        if not hmac.compare_digest(token, settings["control_token"]):
            return web.json_response({"error": "wrong control token"}, status=403)
        command = commands.get(request.match_info["command"])
        if command is None:
            return web.json_response({"error": "no such command"}, status=404)
        try:
            body = await request.json()
            if not isinstance(body, dict):
                raise ValueError("the body is no JSON object")
            answer = await command(body)
        except (KeyError, ValueError, TypeError) as failure:
            log.warning("bad control request %s: %r", request.match_info["command"], failure)
            return web.json_response({"error": "bad request: %r" % (failure,)}, status=400)
        if answer is None:
            return web.json_response({"error": "prosody did not carry it out"}, status=504)
        return web.json_response(dict(answer, ok=True))

    application = web.Application()
    application.router.add_post("/control/{command}", serve)
    return application
