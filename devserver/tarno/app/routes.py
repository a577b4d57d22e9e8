"""The application server's endpoints. Adding one is one decorated function
in a module that __main__ imports:

    @route("GET", "/app/getdepartments")
    async def departments(request, context):
        return {"return_code": 0, ...}

The function gets the aiohttp request and the Context (settings, store) and
answers a JSON object."""

ROUTES = []


class Context:
    def __init__(self, settings, store):
        self.settings = settings
        self.store = store


def route(method, path):
    def register(function):
        ROUTES.append((method, path, function))
        return function
    return register
