"""The application server's endpoints. Adding one is one decorated function
in a module that __main__ imports:

    @route("GET", "/app/getdepartments")
    async def departments(request, context):
        return {"return_code": 0, ...}

The function gets the aiohttp request and the Context (settings, store, the
signed-in account of the request's access token) and answers a JSON object."""

ROUTES = []


from .. import prosodyconf


class Context:
    def __init__(self, settings, store):
        self.settings = settings
        self.store = store

    def signed_in_account(self, request):
        """The account whose sign-in named the request's X-Access-Token, or None."""
        return prosodyconf.account_of_access_token(self.settings, request.headers.get("X-Access-Token", ""))


def route(method, path):
    def register(function):
        ROUTES.append((method, path, function))
        return function
    return register
