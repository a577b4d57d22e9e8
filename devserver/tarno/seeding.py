"""A data set (the form of demo.DATA) written into the store. Seeded once,
as every start seeds its data set, an item goes in only if it was never
seeded before and is not there: a group renamed, a member removed, an
ownership handed over, a nickname or password changed, a friendship or
subscription ended all stay as the users left them. Seeded otherwise (the
test drivers' control request, standing for the organisation's own tools),
each item replaces what is stored."""

import json

SCHEMA = "CREATE TABLE IF NOT EXISTS seeded (item TEXT PRIMARY KEY);"


class Seeding:
    def __init__(self, store, once):
        self.store = store
        self.db = store.db
        self.once = once
        # rows already there stay when seeding once
        self.insert = "INSERT OR IGNORE" if once else "INSERT OR REPLACE"

    def _fresh(self, *item):
        """Whether the item goes in; seeding once, each item goes in at most
        one time in the life of the folder."""
        if not self.once:
            return True
        key = "\x1f".join(str(part) for part in item)
        return self.db.execute("INSERT OR IGNORE INTO seeded VALUES (?)", (key,)).rowcount == 1

    def _put(self, table, values):
        self.db.execute("%s INTO %s VALUES (%s)" % (self.insert, table, ", ".join("?" * len(values))), values)

    def add(self, data):
        self._accounts(data)
        for first, second in data.get("friendships", []):
            if self._fresh("friendship", *sorted((first, second))):
                self.db.executemany("INSERT OR IGNORE INTO friendships VALUES (?, ?)",
                                    [(first, second), (second, first)])
        for group_id, group in data.get("groups", {}).items():
            self._group(group_id, group)
        self._channels_and_bots(data)
        for key, item in data.get("departments", {}).items():
            if self._fresh("department", key):
                self._put("departments", (key, item.get("parent", ""), item["name"], item.get("priority", 0),
                                          item.get("count", 0), int(item.get("is_virtual", False)),
                                          int(item.get("can_show", False))))
        self._public_switches(data)
        for owner, bundle in data.get("key_bundles", {}).items():
            if self._fresh("key_bundle", owner):
                self._put("key_bundles", (owner, bytes.fromhex(bundle)))
        for account, channels in data.get("channel_subscriptions", {}).items():
            for channel in channels:
                if self._fresh("subscription", account, "channel", channel):
                    self.db.execute("INSERT OR IGNORE INTO subscriptions VALUES (?, 'channel', ?)",
                                    (account, channel))
        for name, value in data.get("org_settings", {}).items():
            if self._fresh("org_setting", name):
                self._put("org_settings", (name, json.dumps(value)))
        for account, key in data.get("security_keys", {}).items():
            if self._fresh("security_key", account):
                self._put("security_keys", (account, key["sn"], key["passcode"], key.get("keydata", "")))
        for account, kinds in data.get("versions", {}).items():
            for kind, version in kinds.items():
                if self._fresh("version", account, int(kind)):
                    self._put("versions", (account, int(kind), version))

    def _public_switches(self, data):
        """Who chose to be found in the public directory: {"user": {account:
        on}, "group": {group id: on}}."""
        switches = data.get("public_switches", {})
        if not switches:
            return
        # the table is the group properties' own, made when first asked
        from .org.properties import SCHEMA as PROPERTY_TABLES
        for statement in PROPERTY_TABLES.split(";"):
            if statement.strip():
                self.db.execute(statement)
        for kind, ids in switches.items():
            for peer, on in ids.items():
                if self._fresh("public_switch", kind, peer):
                    self._put("public_switches", (kind, peer, int(on)))

    def _accounts(self, data):
        for name, account in data.get("accounts", {}).items():
            if not self._fresh("account", name):
                continue
            self.store.add_account(name, account["password"], keep=self.once)
            self._put("profiles", (name, account.get("nickname", ""), account.get("department", ""),
                                   account.get("phone", ""), account.get("email", "")))

    def _group(self, group_id, group):
        if not self._fresh("group", group_id):
            return
        if self.once and self.db.execute("SELECT 1 FROM groups WHERE id = ?", (group_id,)).fetchone():
            return  # its name, owner and members are the users' now
        self._put("groups", (group_id, group["name"], group["owner"]))
        roles = [(group["owner"], "owner")] + [(m, "manager") for m in group.get("managers", [])] \
            + [(m, "member") for m in group.get("members", [])]
        for account, role in roles:
            self._put("group_members", (group_id, account, role))

    def _channels_and_bots(self, data):
        """Channels with their articles, bots with their menus, who subscribes
        to which, pinned and attention messages of groups, workspace apps."""
        for key, item in data.get("channels", {}).items():
            if self._fresh("channel", key):
                self._put("channels", (key, item["name"], item.get("description", ""), int(item.get("public", True)),
                                       item.get("organization", ""), item.get("manager", "")))
            for article_id, article in item.get("articles", {}).items():
                if not self._fresh("article", article_id):
                    continue
                forwarding = article.get("allow_forwarding")
                self._put("articles", (article_id, key, article["title"], article.get("digest", ""),
                                       article.get("title_img_key", ""), article.get("update_time", 0),
                                       None if forwarding is None else int(forwarding), int(article.get("top", False))))
        for key, item in data.get("bots", {}).items():
            if self._fresh("bot", key):
                self._put("bots", (key, item["name"], item.get("description", ""), int(item.get("public", True)),
                                   item.get("versioncode", 1), item.get("bot_id", ""), item.get("manager", ""),
                                   json.dumps(item.get("menu", []))))
        for account, kind, peer in data.get("subscriptions", []):
            if self._fresh("subscription", account, kind, peer):
                self.db.execute("INSERT OR IGNORE INTO subscriptions VALUES (?, ?, ?)", (account, kind, peer))
        for group_id, pins in data.get("pinned", {}).items():
            for pin in pins:
                seq, is_top = (pin, True) if isinstance(pin, int) else (pin["seq"], pin.get("is_top", True))
                if self._fresh("pinned", group_id, seq):
                    self._put("pinned", (group_id, seq, int(is_top)))
        for account, groups in data.get("attention", {}).items():
            for group_id, seqs in groups.items():
                for seq in seqs:
                    if self._fresh("attention", account, group_id, seq):
                        self.db.execute("INSERT OR IGNORE INTO attention_marks VALUES (?, ?, ?)",
                                        (account, group_id, seq))
        for app_id, app in data.get("workspace", {}).items():
            if self._fresh("workspace", app_id):
                self._put("workspace_apps", (int(app_id), app.get("type_id", 1), app.get("type_name", ""), app["name"],
                                             app.get("platform", 0), app["url"], app.get("icon", ""),
                                             app.get("priority", 0)))
