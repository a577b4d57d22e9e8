"""Faults the test drivers switch on for the stores (control request
"store-fault", kept in the table store_faults so that both programs see
them): how the next matching requests are answered.

  cut     the connection drops after `bytes` bytes of the request (an upload)
          or of the answer's body (a download)
  unsized the answer's body announces no length (it goes out in HTTP
          chunks) and the connection drops after `bytes` bytes of it
  stall   nothing more moves after `bytes` bytes, for `ms` milliseconds (the
          request is then answered normally when the client still waits)
  trickle the answer's body goes out in small pieces, `ms` apart
  status  the request is answered with the HTTP status `status`
  short   the answer's body ends `bytes` bytes early, the header still
          announcing the whole length
  endless the answer's body, announcing no length, goes on after its bytes
          in pieces `ms` apart until the client leaves"""

KINDS = ("cut", "unsized", "stall", "trickle", "status", "short", "endless")


class Fault:
    def __init__(self, row):
        self.kind = row["kind"]
        self.bytes = max(0, int(row["bytes"]))
        self.ms = max(0, min(int(row["ms"]), 120000))
        self.status = int(row["status"])


def take(store, which, method):
    """The fault for a request of method to the store named which, used up
    by one (a count below 0 stays until cleared)."""
    with store.transaction():
        row = store.db.execute("SELECT rowid, * FROM store_faults WHERE store IN ('', ?) AND method IN ('', ?) "
                               "ORDER BY rowid LIMIT 1", (which, method)).fetchone()
        if row is None:
            return None
        if row["count"] == 1:
            store.db.execute("DELETE FROM store_faults WHERE rowid = ?", (row["rowid"],))
        elif row["count"] > 1:
            store.db.execute("UPDATE store_faults SET count = count - 1 WHERE rowid = ?", (row["rowid"],))
    return Fault(row)


def add(store, body):
    kind = body.get("kind")
    if kind not in KINDS:
        raise ValueError("unknown store fault %r" % kind)
    which = body.get("store", "")
    if which not in ("", "bucket", "chunk"):
        raise ValueError("unknown store %r" % which)
    method = body.get("method", "")
    if method not in ("", "GET", "POST"):
        raise ValueError("unknown method %r" % method)
    with store.transaction():
        store.db.execute("INSERT INTO store_faults (store, method, kind, bytes, ms, status, count) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)",
                         (which, method, kind, int(body.get("bytes", 0)), int(body.get("ms", 0)),
                          int(body.get("status", 500)), int(body.get("count", 1))))


def clear(store):
    with store.transaction():
        store.db.execute("DELETE FROM store_faults")
