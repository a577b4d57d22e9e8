"""The organisation's department list, as the messenger's department tree
loads it: a JSON array of departments with numeric ids. A department key of
the data set ("d12" or "12") gives the id 12; no parent gives 0."""

import re

from aiohttp import web

from .routes import route


def _number(key):
    digits = re.sub(r"\D", "", key or "")
    return int(digits) if digits else 0


@route("GET", "/app/getdepartments")
async def departments(request, context):  # noqa: ARG001
    rows = context.store.departments()
    return web.json_response([{
        "department_id": _number(row["id"]),
        "parent_department_id": _number(row["parent"]),
        "name": row["name"],
        "priority": row["priority"],
        "count": row["count"],
        "is_virtual": bool(row["is_virtual"]),
        "can_show": bool(row["can_show"]),
    } for row in rows])
