"""The organisation's order to a signed-in account to collect its debug
logs: a system message from the server's domain whose body names the
collection and its period. The account answers at /app/log/collect_result."""

import json
import uuid

from . import wire


def collect_logs(program, account, collect_id, start_time, end_time):
    settings = program.settings
    message = wire.element(wire.CLIENT_NS, "message",
                           {"type": "normal", "id": "org-" + str(uuid.uuid4()), "from": settings["domain"]})
    wire.child(message, wire.CLIENT_NS, "body",
               text=json.dumps({"collect_id": collect_id, "start_time": start_time, "end_time": end_time}))
    wire.child(message, wire.PROPERTIES_NS, "properties")
    for name, value in (("message.prop.type", "message.prop.type.sys"), ("message.prop.sys.msgtype", "collect_log")):
        wire.set_property(message, name, value)
    return program.send_stanza(program.deliver(account + "@" + settings["domain"], wire.to_text(message, "")))
