"""Faults the test drivers switch on: how the next matching requests are
answered (an error, a given return code, silence, a delay)."""

KINDS = ("error", "return-code", "silence", "slow")


class IqFault:
    def __init__(self, spec):
        self.kind = spec.get("kind")
        if self.kind not in KINDS:
            raise ValueError("unknown fault kind %r" % self.kind)
        self.path = spec.get("path", "")
        self.condition = spec.get("condition") or "internal-server-error"
        self.text = spec.get("text", "")
        self.return_code = int(spec.get("returnCode", 0))
        self.description = spec.get("description", "")
        self.delay_s = max(0, min(int(spec.get("delayMs", 0)), 120000)) / 1000.0
        self.left = int(spec.get("count", -1))


class Faults:
    def __init__(self):
        self.iq_faults = []

    def add_iq(self, spec):
        self.iq_faults.append(IqFault(spec))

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
