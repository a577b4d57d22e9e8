"""Faults the test drivers switch on: how the next matching requests are
answered (an error, a given return code, silence, a delay,
some fields left out of the answer)."""

KINDS = ("error", "return-code", "silence", "slow", "clear-fields")


class IqFault:
    def __init__(self, request):
        self.kind = request.get("kind")
        if self.kind not in KINDS:
            raise ValueError("unknown fault kind %r" % self.kind)
        self.path = request.get("path", "")
        self.condition = request.get("condition") or "internal-server-error"
        self.text = request.get("text", "")
        self.return_code = int(request.get("returnCode", 0))
        self.description = request.get("description", "")
        self.delay_s = max(0, min(int(request.get("delayMs", 0)), 120000)) / 1000.0
        self.left = int(request.get("count", -1))
        # clear-fields: the answer's top-level fields to leave out
        self.fields = [str(name) for name in request.get("fields", [])]


class Faults:
    def __init__(self):
        self.iq_faults = []

    def add_iq(self, request):
        self.iq_faults.append(IqFault(request))

    def take_iq(self, path):
        """The fault that applies to a request on path, used up by one."""
        for fault in self.iq_faults:
            if fault.path in ("", path):
                if fault.left > 0:
                    fault.left -= 1
                    if fault.left == 0:
                        self.iq_faults.remove(fault)
                return fault
        return None

    def clear(self):
        self.iq_faults = []
