"""The demo data set: a handful of users in two departments who are friends
with each other, one group, one channel and one bot."""


def data(domain):  # noqa: ARG001 - the set reads the same on every domain
    return {
        "departments": {
            "d1": {"name": "Engineering", "priority": 1},
            "d2": {"name": "Sales", "priority": 2},
        },
        "accounts": {
            "u1001": {"password": "demo-1001", "nickname": "Ada Lindqvist", "department": "d1"},
            "u1002": {"password": "demo-1002", "nickname": "Bruno Keller", "department": "d1"},
            "u1003": {"password": "demo-1003", "nickname": "Chiara Russo", "department": "d1"},
            "u2001": {"password": "demo-2001", "nickname": "Dmitri Volkov", "department": "d2"},
            "u2002": {"password": "demo-2002", "nickname": "Elif Demir", "department": "d2"},
        },
        "friendships": [["u1001", "u1002"], ["u1001", "u1003"], ["u1001", "u2001"], ["u1002", "u2002"]],
        "groups": {
            "u1001_1": {"name": "Launch team", "owner": "u1001", "managers": ["u1002"],
                        "members": ["u1003", "u2001"]},
        },
        "channels": {"c1": {"name": "Company news", "description": "Announcements for all staff"}},
        "bots": {"b1": {"name": "Helpdesk", "description": "Answers questions about the office"}},
    }
