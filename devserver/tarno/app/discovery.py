"""Server discovery: the server information of a deployment name."""

from .routes import route

UNKNOWN_SERVER = 1


def server_information(settings):
    ports = settings["ports"]
    return {
        "return_code": 0,
        "description": "",
        "xmpp": {"ip": "127.0.0.1", "port": ports["c2s"], "domain": settings["domain"]},
        # the messenger builds https URLs with http_port, so both name the one HTTPS port
        "appserver": {"ip": "127.0.0.1", "port": ports["app"], "http_port": ports["app"]},
        "serverinfo": {"id": settings["domain"], "name": "Tarnovelix local server",
                       "description": "The local organisation server for development and tests", "logo_url": ""},
        "functioninfo": {"smsmessage": False, "pushmessage": False, "videomcu": False, "videomcu_provider": "",
                         "top_article": False, "ldap": False, "register_user": False},
        "token-login": "",
        "product_info": {"provider_shortname": "Tarnovelix", "product_type": "desktop", "desktop_how_to_use_url": "",
                         "android_how_to_use_url": "", "ios_how_to_use_url": "", "provider_name": "Tarnovelix",
                         "agreement_url": "", "product_name": "Tarnovelix", "official_url": ""},
    }


@route("GET", "/app/discovery")
async def discovery(request, context):
    name = request.query.get("server", "")
    if name not in context.settings["deployment_names"]:
        return {"return_code": UNKNOWN_SERVER, "description": "no such server"}
    return server_information(context.settings)
