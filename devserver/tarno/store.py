"""The organisation's state in one sqlite database of the run folder, shared
by the organisation program and the application server. Every change is a
committed transaction, so stopping either program at any moment loses
nothing it has acknowledged."""

import os
import sqlite3
import time

from . import prosodyconf, seeding

SCHEMA = """
CREATE TABLE IF NOT EXISTS accounts (name TEXT PRIMARY KEY, password TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS login_sessions (id TEXT PRIMARY KEY, account TEXT NOT NULL, created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS profiles (account TEXT PRIMARY KEY, nickname TEXT NOT NULL DEFAULT '',
    department TEXT NOT NULL DEFAULT '', phone TEXT NOT NULL DEFAULT '', email TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS friendships (account TEXT NOT NULL, friend TEXT NOT NULL, PRIMARY KEY (account, friend));
CREATE TABLE IF NOT EXISTS groups (id TEXT PRIMARY KEY, name TEXT NOT NULL, owner TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS group_members (group_id TEXT NOT NULL, account TEXT NOT NULL,
    role TEXT NOT NULL CHECK (role IN ('owner', 'manager', 'member')), PRIMARY KEY (group_id, account));
CREATE TABLE IF NOT EXISTS channels (id TEXT PRIMARY KEY, name TEXT NOT NULL, description TEXT NOT NULL DEFAULT '',
    is_public INTEGER NOT NULL DEFAULT 1, organization TEXT NOT NULL DEFAULT '', manager TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS bots (id TEXT PRIMARY KEY, name TEXT NOT NULL, description TEXT NOT NULL DEFAULT '',
    is_public INTEGER NOT NULL DEFAULT 1, versioncode INTEGER NOT NULL DEFAULT 1, bot_id TEXT NOT NULL DEFAULT '',
    manager TEXT NOT NULL DEFAULT '', menu TEXT NOT NULL DEFAULT '[]');
CREATE TABLE IF NOT EXISTS subscriptions (account TEXT NOT NULL, kind TEXT NOT NULL CHECK (kind IN ('channel', 'bot')),
    peer TEXT NOT NULL, PRIMARY KEY (account, kind, peer));
CREATE TABLE IF NOT EXISTS articles (id TEXT PRIMARY KEY, channel TEXT NOT NULL, title TEXT NOT NULL,
    digest TEXT NOT NULL DEFAULT '', title_img_key TEXT NOT NULL DEFAULT '', update_time INTEGER NOT NULL DEFAULT 0,
    allow_forwarding INTEGER, top INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS attention_marks (account TEXT NOT NULL, group_id TEXT NOT NULL, seq INTEGER NOT NULL,
    PRIMARY KEY (account, group_id, seq));
CREATE TABLE IF NOT EXISTS pinned (group_id TEXT NOT NULL, seq INTEGER NOT NULL, is_top INTEGER NOT NULL DEFAULT 1,
    PRIMARY KEY (group_id, seq));
CREATE TABLE IF NOT EXISTS pin_confirmations (account TEXT NOT NULL, group_id TEXT NOT NULL, seq INTEGER NOT NULL,
    PRIMARY KEY (account, group_id, seq));
CREATE TABLE IF NOT EXISTS workspace_apps (id INTEGER PRIMARY KEY, type_id INTEGER NOT NULL, type_name TEXT NOT NULL,
    name TEXT NOT NULL, platform INTEGER NOT NULL DEFAULT 0, url TEXT NOT NULL, icon TEXT NOT NULL DEFAULT '',
    priority INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS departments (id TEXT PRIMARY KEY, parent TEXT NOT NULL DEFAULT '', name TEXT NOT NULL,
    priority INTEGER NOT NULL DEFAULT 0, count INTEGER NOT NULL DEFAULT 0, is_virtual INTEGER NOT NULL DEFAULT 0,
    can_show INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS stored_files (fid TEXT PRIMARY KEY, account TEXT NOT NULL, session_id TEXT NOT NULL,
    size INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS department_queries (n INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT NOT NULL,
    department_id INTEGER NOT NULL, start INTEGER NOT NULL, length INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS directory_queries (n INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT NOT NULL,
    kind TEXT NOT NULL, start INTEGER NOT NULL, length INTEGER NOT NULL, filter TEXT NOT NULL,
    public_only INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS department_groups (account TEXT PRIMARY KEY, department_group TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS private_settings (account TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,
    PRIMARY KEY (account, name));
CREATE TABLE IF NOT EXISTS desktop_state (account TEXT PRIMARY KEY, away INTEGER NOT NULL DEFAULT 0,
    push_service TEXT NOT NULL DEFAULT '', device_token TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS categories (id INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT NOT NULL, name TEXT NOT NULL,
    parent INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS category_messages (account TEXT NOT NULL, category INTEGER NOT NULL, seq INTEGER NOT NULL,
    PRIMARY KEY (account, seq));
CREATE TABLE IF NOT EXISTS conference_invites (n INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT NOT NULL,
    call_id TEXT NOT NULL, subject TEXT NOT NULL, members TEXT NOT NULL, notified TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS app_answers (path TEXT PRIMARY KEY, body BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS store_faults (store TEXT NOT NULL, method TEXT NOT NULL, kind TEXT NOT NULL,
    bytes INTEGER NOT NULL, ms INTEGER NOT NULL, status INTEGER NOT NULL, count INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS versions (account TEXT NOT NULL, kind INTEGER NOT NULL, version INTEGER NOT NULL,
    PRIMARY KEY (account, kind));
CREATE TABLE IF NOT EXISTS key_bundles (account TEXT PRIMARY KEY, bundle BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS conversations (key TEXT PRIMARY KEY, last_seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS messages (conversation TEXT NOT NULL, seq INTEGER NOT NULL, id TEXT NOT NULL,
    sender TEXT NOT NULL, timestamp_ms INTEGER NOT NULL, security INTEGER NOT NULL, status INTEGER NOT NULL,
    content TEXT NOT NULL, PRIMARY KEY (conversation, seq), UNIQUE (conversation, id));
CREATE TABLE IF NOT EXISTS deleted_messages (account TEXT NOT NULL, conversation TEXT NOT NULL, seq INTEGER NOT NULL,
    PRIMARY KEY (account, conversation, seq));
CREATE TABLE IF NOT EXISTS session_reads (account TEXT NOT NULL, conversation TEXT NOT NULL,
    read_seq INTEGER NOT NULL, PRIMARY KEY (account, conversation));
CREATE TABLE IF NOT EXISTS log_collections (account TEXT NOT NULL, collect_id TEXT NOT NULL, log_url TEXT NOT NULL,
    status TEXT NOT NULL, at_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS group_tasks (id INTEGER PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('vote', 'review')),
    group_id TEXT NOT NULL, originator TEXT NOT NULL, status INTEGER NOT NULL, record BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS group_task_answers (task INTEGER NOT NULL, member TEXT NOT NULL, answer BLOB NOT NULL,
    PRIMARY KEY (task, member));
CREATE TABLE IF NOT EXISTS public_fields (account TEXT NOT NULL, field TEXT NOT NULL, value TEXT NOT NULL,
    PRIMARY KEY (account, field));
CREATE TABLE IF NOT EXISTS aliases (account TEXT NOT NULL, contact TEXT NOT NULL, alias TEXT NOT NULL,
    PRIMARY KEY (account, contact));
CREATE TABLE IF NOT EXISTS sync_changes (account TEXT NOT NULL, kind INTEGER NOT NULL, version INTEGER NOT NULL,
    item TEXT NOT NULL, op TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS org_settings (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS app_requests (n INTEGER PRIMARY KEY AUTOINCREMENT, at_ms INTEGER NOT NULL,
    method TEXT NOT NULL, path TEXT NOT NULL, query TEXT NOT NULL, token TEXT NOT NULL DEFAULT '',
    body TEXT NOT NULL DEFAULT '', headers TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS update_packages (name TEXT PRIMARY KEY, path TEXT NOT NULL, behaviour TEXT NOT NULL,
    location TEXT NOT NULL, host TEXT NOT NULL, notes TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS push_states (account TEXT NOT NULL, peer TEXT NOT NULL, open INTEGER NOT NULL,
    PRIMARY KEY (account, peer));
CREATE TABLE IF NOT EXISTS group_reads (group_id TEXT NOT NULL, message_id TEXT NOT NULL, account TEXT NOT NULL,
    PRIMARY KEY (group_id, message_id, account));
CREATE TABLE IF NOT EXISTS bucket_keys (key TEXT PRIMARY KEY, account TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS security_keys (account TEXT PRIMARY KEY, sn TEXT NOT NULL, passcode TEXT NOT NULL,
    keydata TEXT NOT NULL DEFAULT '');
"""

# The received stanzas kept for reading back; older ones go.
RECEIVED_KEPT = 20000

# Every stanza the organisation program receives is logged, a client's
# receipts too, a thousand of them after a catch-up. Waiting for the disk at
# each would hold up the program's answers for a third of a millisecond a
# stanza, so the log lives in a database of its own that commits without
# waiting: a power cut may take its newest lines, never the stored state.
# A folder made before kept it in the main database, where its name would
# be found first.
LOG_SCHEMA = """
DROP TABLE IF EXISTS main.received;
CREATE TABLE IF NOT EXISTS log.received (n INTEGER PRIMARY KEY AUTOINCREMENT, at_ms INTEGER NOT NULL,
    sender TEXT NOT NULL, address TEXT NOT NULL, stanza TEXT NOT NULL);
"""

# What the test drivers may read back, by name.
READABLE = ("accounts", "login_sessions", "profiles", "friendships", "groups", "group_members", "channels", "bots",
            "departments", "versions", "key_bundles", "conversations", "messages", "log_collections", "received",
            "app_requests", "update_packages", "group_tasks", "group_task_answers", "stored_files", "department_groups", "department_queries",
            "directory_queries",
            "private_settings", "desktop_state", "categories", "category_messages", "public_fields", "aliases",
            "conference_invites", "sync_changes", "org_settings", "subscriptions", "articles", "attention_marks",
            "pinned", "pin_confirmations", "workspace_apps", "push_states", "group_reads", "bucket_keys",
            "group_applications")


# What a stored message adds to an answer besides its text (its id, number,
# time and status).
STRETCH_OVERHEAD_BYTES = 64

# The answer that closes the connection unanswered.
DROP = b"\0drop"


def now_ms():
    return int(time.time() * 1000)


class Store:
    def __init__(self, path):
        self.db = sqlite3.connect(path, timeout=10, isolation_level=None)
        self.db.row_factory = sqlite3.Row
        self.db.execute("PRAGMA journal_mode=WAL")
        self.db.execute("PRAGMA synchronous=FULL")
        self.db.execute("ATTACH DATABASE ? AS log", (os.path.join(os.path.dirname(path), "received.sqlite"),))
        self.db.execute("PRAGMA log.journal_mode=WAL")
        self.db.execute("PRAGMA log.synchronous=NORMAL")
        self.db.executescript(SCHEMA + seeding.SCHEMA + LOG_SCHEMA)

    def close(self):
        self.db.close()

    def transaction(self):
        """with store.transaction(): ... commits or rolls back as a whole."""
        return _Transaction(self.db)

    # Accounts and login sessions

    def add_account(self, name, password, keep=False):
        """keep: an account already there keeps its password."""
        if not prosodyconf.ACCOUNT_NAME.match(name):
            raise ValueError("bad account name %r" % name)
        self.db.execute("INSERT INTO accounts VALUES (?, ?) ON CONFLICT (name) DO "
                        + ("NOTHING" if keep else "UPDATE SET password = excluded.password"), (name, password))

    def account_exists(self, name):
        return self.db.execute("SELECT 1 FROM accounts WHERE name = ?", (name,)).fetchone() is not None

    def add_login_session(self, session_id, account):
        if not prosodyconf.SESSION_ID.match(session_id):
            raise ValueError("bad login session id %r" % session_id)
        self.db.execute("INSERT OR REPLACE INTO login_sessions VALUES (?, ?, ?)", (session_id, account, now_ms()))

    def key_bundle(self, owner):
        """The serialised private bundle of an account or group, or None."""
        row = self.db.execute("SELECT bundle FROM key_bundles WHERE account = ?", (owner,)).fetchone()
        return None if row is None else bytes(row["bundle"])

    def bots(self):
        return [dict(row) for row in self.db.execute("SELECT * FROM bots ORDER BY id")]

    def subscribes_to(self, account, kind, peer):
        return self.db.execute("SELECT 1 FROM subscriptions WHERE account = ? AND kind = ? AND peer = ?",
                               (account, kind, peer)).fetchone() is not None

    # Groups

    def group_role(self, group_id, account):
        row = self.db.execute("SELECT role FROM group_members WHERE group_id = ? AND account = ?",
                              (group_id, account)).fetchone()
        return row["role"] if row else None

    def group_members(self, group_id):
        return [row["account"] for row in
                self.db.execute("SELECT account FROM group_members WHERE group_id = ? ORDER BY account", (group_id,))]

    # Conversations

    def stored_message(self, conversation, message_id):
        return self.db.execute("SELECT * FROM messages WHERE conversation = ? AND id = ?",
                               (conversation, message_id)).fetchone()

    def append_message(self, conversation, message_id, sender, security, stamp):
        """Numbers and stores one message in one transaction; stamp(seq,
        timestamp_ms) gives the stanza text to keep. Returns the row."""
        with self.transaction():
            row = self.db.execute("SELECT last_seq FROM conversations WHERE key = ?", (conversation,)).fetchone()
            seq = (row["last_seq"] if row else 0) + 1
            timestamp = now_ms()
            self.db.execute("INSERT INTO conversations VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET last_seq = ?",
                            (conversation, seq, seq))
            self.db.execute("INSERT INTO messages VALUES (?, ?, ?, ?, ?, ?, 0, ?)",
                            (conversation, seq, message_id, sender, timestamp, 1 if security else 0,
                             stamp(seq, timestamp)))
        return self.stored_message(conversation, message_id)

    def messages_by(self, conversation, sender, before_ms):
        """The ids of the sender's messages of the conversation sent before
        the time."""
        rows = self.db.execute("SELECT id FROM messages WHERE conversation = ? AND sender = ? AND timestamp_ms < ?",
                               (conversation, sender, before_ms)).fetchall()
        return [row["id"] for row in rows]

    def set_message_status(self, conversation, message_ids, status):
        """The status the conversation's history gives the messages of those
        ids from now on."""
        if not message_ids:
            return
        with self.transaction():
            self.db.executemany("UPDATE messages SET status = ? WHERE conversation = ? AND id = ?",
                                [(status, conversation, message_id) for message_id in message_ids])

    def delete_messages_for(self, account, conversation, seqs):
        """The messages numbered seqs leave the account's history of the
        conversation; the other members keep them."""
        with self.transaction():
            self.db.executemany("INSERT OR IGNORE INTO deleted_messages VALUES (?, ?, ?)",
                                [(account, conversation, seq) for seq in seqs])

    def mark_read(self, account, conversation):
        """Everything the conversation holds now is read by the account."""
        with self.transaction():
            self.db.execute("INSERT INTO session_reads VALUES (?, ?, (SELECT COALESCE(MAX(seq), 0) FROM messages "
                            "WHERE conversation = ?)) ON CONFLICT (account, conversation) DO UPDATE SET "
                            "read_seq = excluded.read_seq", (account, conversation, conversation))

    def unread_count(self, account, conversation):
        """The others' messages after the account's last read, less those it
        deleted."""
        return self.db.execute("SELECT COUNT(*) AS n FROM messages m WHERE conversation = ? AND sender != ? "
                               "AND seq > COALESCE((SELECT read_seq FROM session_reads WHERE account = ? "
                               "AND conversation = ?), 0) AND NOT EXISTS (SELECT 1 FROM deleted_messages d "
                               "WHERE d.account = ? AND d.conversation = m.conversation AND d.seq = m.seq)",
                               (conversation, account, account, conversation, account)).fetchone()["n"]

    def message_stretch(self, conversation, start, length, budget_bytes, reader):
        """Up to |length| messages of the reader's history from seq start
        towards newer (length > 0) or older (length < 0) ones, the one
        numbered start included, cut short where their stored text passes
        budget_bytes (the first always comes); oldest first. Those the
        reader deleted are not in it."""
        if length == 0:
            return []
        order = "seq >= ? ORDER BY seq" if length > 0 else "seq <= ? ORDER BY seq DESC"
        # A cursor, not fetchall: a long stretch of large messages stays on disk.
        cursor = self.db.execute("SELECT *, length(CAST(content AS BLOB)) AS bytes FROM messages m "
                                 "WHERE conversation = ? AND NOT EXISTS (SELECT 1 FROM deleted_messages d "
                                 "WHERE d.account = ? AND d.conversation = m.conversation AND d.seq = m.seq) "
                                 "AND %s LIMIT ?" % order,
                                 (conversation, reader, start, abs(length)))
        rows, used = [], 0
        for row in cursor:
            used += row["bytes"] + STRETCH_OVERHEAD_BYTES
            if rows and used > budget_bytes:
                break
            rows.append(row)
        cursor.close()
        if length < 0:
            rows.reverse()
        return rows

    def add_log_collection(self, account, collect_id, log_url, status):
        self.db.execute("INSERT INTO log_collections VALUES (?, ?, ?, ?, ?)",
                        (account, collect_id, log_url, status, now_ms()))

    def record_received(self, sender, address, stanza):
        cursor = self.db.execute("INSERT INTO received (at_ms, sender, address, stanza) VALUES (?, ?, ?, ?)",
                                 (now_ms(), sender, address, stanza))
        if cursor.lastrowid % 1000 == 0:
            self.db.execute("DELETE FROM received WHERE n <= ?", (cursor.lastrowid - RECEIVED_KEPT,))

    # Seeding and reading back

    def seed(self, data, once=False):
        """Adds a data set (the form of demo.DATA) in one transaction. once:
        the data set of a start, whose items go in only the first time
        (what users changed or removed since stays as they left it);
        otherwise the items replace what is stored, as the organisation's
        own tools would change them."""
        with self.transaction():
            seeding.Seeding(self, once).add(data)

    # Application server answers a test set in place of the real ones

    def set_app_answer(self, path, body):
        """body: the raw bytes to answer path with; None answers normally again."""
        if body is None:
            self.db.execute("DELETE FROM app_answers WHERE path = ?", (path,))
        else:
            self.db.execute("INSERT OR REPLACE INTO app_answers VALUES (?, ?)", (path, body))

    def record_app_request(self, method, path, query, token="", body="", headers=""):
        """token: the X-Access-Token header as it came; headers: all of them, as a JSON object."""
        self.db.execute("INSERT INTO app_requests (at_ms, method, path, query, token, body, headers) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)", (now_ms(), method, path, query, token, body, headers))

    # The update package the application server offers, one at a time

    def publish_update(self, name, path, behaviour, location, host, notes):
        with self.transaction():
            self.db.execute("DELETE FROM update_packages")
            if path:
                self.db.execute("INSERT INTO update_packages VALUES (?, ?, ?, ?, ?, ?)",
                                (name, path, behaviour, location, host, notes))

    def published_update(self):
        row = self.db.execute("SELECT * FROM update_packages").fetchone()
        return None if row is None else dict(row)

    def app_answer(self, path):
        row = self.db.execute("SELECT body FROM app_answers WHERE path = ?", (path,)).fetchone()
        return None if row is None else bytes(row["body"])

    def departments(self):
        return [dict(row) for row in self.db.execute("SELECT * FROM departments ORDER BY rowid")]

    def rows(self, table):
        if table not in READABLE:
            raise KeyError(table)
        return [{key: (row[key].hex() if isinstance(row[key], bytes) else row[key]) for key in row.keys()}
                for row in self.db.execute("SELECT * FROM %s" % table)]

    def write_prosody_files(self, settings, keep_accounts=False):
        """Accounts, rosters and login sessions as prosody reads them.
        keep_accounts: an account prosody already has keeps its password
        (a user may have changed it through prosody)."""
        for row in self.db.execute("SELECT name, password FROM accounts"):
            if not (keep_accounts and prosodyconf.account_written(settings, row["name"])):
                prosodyconf.write_account(settings, row["name"], row["password"])
        friends = {}
        for row in self.db.execute("SELECT f.account, f.friend, COALESCE(p.nickname, '') AS nickname FROM friendships f "
                                   "LEFT JOIN profiles p ON p.account = f.friend"):
            friends.setdefault(row["account"], {})[row["friend"] + "@" + settings["domain"]] = row["nickname"]
        for account, entries in friends.items():
            prosodyconf.write_roster(settings, account, entries)
        for row in self.db.execute("SELECT id, account FROM login_sessions"):
            prosodyconf.write_login_session(settings, row["id"], row["account"])


class _Transaction:
    def __init__(self, db):
        self.db = db

    def __enter__(self):
        self.db.execute("BEGIN IMMEDIATE")

    def __exit__(self, kind, value, trace):
        self.db.execute("COMMIT" if kind is None else "ROLLBACK")
        return False
