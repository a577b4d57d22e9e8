"""The result of a remote log collection: where a signed-in client put the
logs the organisation asked it for."""

import logging

from .routes import route

log = logging.getLogger("log-collection")

NOT_SIGNED_IN = 401
NO_COLLECTION = 2


@route("GET", "/app/log/collect_result")
async def collect_result(request, context):
    account = context.signed_in_account(request)
    if account is None:
        log.info("log collection result without a valid access token refused")
        return {"return_code": NOT_SIGNED_IN, "description": "sign in first"}
    collect_id = request.query.get("collect_id", "")
    if not collect_id:
        return {"return_code": NO_COLLECTION, "description": "collect_id is missing"}
    context.store.add_log_collection(account, collect_id, request.query.get("logurl", ""),
                                     request.query.get("status", ""))
    return {"return_code": 0, "description": ""}
