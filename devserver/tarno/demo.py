"""The demo data set: a handful of users in two departments who are friends
with each other, one group, a public channel with articles and a private
one, a bot with a menu, what the first user subscribes to, and the
workspace applications. Pinned and attention marks name messages by their
number, so the tests that send those messages seed them."""


def data(domain):  # noqa: ARG001 - the set reads the same on every domain
    return {
        "departments": {
            "d1": {"name": "Engineering", "priority": 1},
            "d2": {"name": "Sales", "priority": 2},
        },
        "accounts": {
            "u1001": {"password": "demo-1001", "nickname": "Ada Lindqvist", "department": "d1",
                      "phone": "8613800001001"},
            "u1002": {"password": "demo-1002", "nickname": "Bruno Keller", "department": "d1",
                      "phone": "15550001002"},
            "u1003": {"password": "demo-1003", "nickname": "Chiara Russo", "department": "d1"},
            "u2001": {"password": "demo-2001", "nickname": "Dmitri Volkov", "department": "d2"},
            "u2002": {"password": "demo-2002", "nickname": "Elif Demir", "department": "d2"},
        },
        "friendships": [["u1001", "u1002"], ["u1001", "u1003"], ["u1001", "u2001"], ["u1002", "u2002"]],
        "groups": {
            "u1001_1": {"name": "Launch team", "owner": "u1001", "managers": ["u1002"],
                        "members": ["u1003", "u2001"]},
        },
        "channels": {
            "c1": {"name": "Company news", "description": "Announcements for all staff",
                   "organization": "Tarnovelix", "manager": "u1002",
                   "articles": {
                       "a1": {"title": "Welcome", "digest": "Start here", "update_time": 1700000000000,
                              "allow_forwarding": True, "top": True},
                       "a2": {"title": "Office hours", "digest": "Who is in when", "update_time": 1700000100000},
                   }},
            "c2": {"name": "Board minutes", "description": "For the board only", "public": False},
        },
        "bots": {
            "bot_helpdesk": {"name": "Helpdesk", "description": "Answers questions about the office",
                             "bot_id": "helpdesk", "versioncode": 3,
                             "menu": [{"name": "Open a ticket", "type": 0, "content": "https://help.tarno.test/new"},
                                      {"name": "Status", "type": 1, "content": "status"}]},
        },
        "subscriptions": [["u1001", "channel", "c1"], ["u1001", "bot", "bot_helpdesk"]],
        "workspace": {
            "1": {"type_id": 1, "type_name": "Office", "name": "Room booking", "platform": 0,
                  "url": "https://rooms.tarno.test", "priority": 1},
            "2": {"type_id": 1, "type_name": "Office", "name": "Expenses", "platform": 2,
                  "url": "https://expenses.tarno.test", "priority": 2},
            "3": {"type_id": 2, "type_name": "Mobile", "name": "Scanner", "platform": 1,
                  "url": "https://scan.tarno.test", "priority": 1},
        },
    }
