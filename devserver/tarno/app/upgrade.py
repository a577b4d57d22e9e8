"""The update check: whether a newer messenger exists. Without an answer a
test set (control request "app-answer") the current version is the newest."""

from .routes import route

NO_NEWER_VERSION = 1


@route("GET", "/app/firmware/upgrade")
async def upgrade(request, context):  # noqa: ARG001
    return {"result_code": NO_NEWER_VERSION, "description": "no newer version"}
