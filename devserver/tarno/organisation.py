"""The organisation data set: a department tree of three levels and 40
departments over the demo set's Engineering and Sales, with departments of
650, 300 and 299 people (one more than a page of 300 twice over, exactly one
page, one short of a page), three people of a department the tree does
not hold, two people who chose not to be found in the public directory and
two groups of which only one chose to be found there. Seeded through the control request seed with {"set":
"organisation"}."""

# Top-level departments first; each level-1 department has two children.
TOP = {"d1": "Engineering", "d2": "Sales", "d3": "Operations", "d4": "Finance"}
LEVEL1 = {
    "d1": ["Platform", "Apps", "Quality"],
    "d2": ["Retail", "Partners", "Export"],
    "d3": ["Facilities", "Logistics", "Security"],
    "d4": ["Payroll", "Audit", "Treasury"],
}
# Department key to how many people work there.
PEOPLE = {"d10": 650, "d11": 300, "d12": 299, "d999": 3}
MISSING_DEPARTMENT = "d999"
# People of the 299-person department who switched the public directory off.
NOT_SEARCHABLE = ["u50007", "u50008"]
# Group id to its name and whether it is in the public directory.
GROUPS = {"u30000_1": ("Open forum", True), "u30000_2": ("Closed circle", False)}


def _departments():
    departments = {}
    for priority, (key, name) in enumerate(TOP.items(), start=1):
        departments[key] = {"name": name, "priority": priority}
    number = 10
    child = 100
    for parent, names in LEVEL1.items():
        for priority, name in enumerate(names, start=1):
            key = "d%d" % number
            departments[key] = {"name": name, "parent": parent, "priority": priority}
            for sub in (1, 2):
                departments["d%d" % child] = {"name": "%s %d" % (name, sub), "parent": key, "priority": sub}
                child += 1
            number += 1
    return departments


def _people():
    accounts = {}
    for index, (department, count) in enumerate(PEOPLE.items()):
        for person in range(count):
            name = "u%d%04d" % (3 + index, person)
            accounts[name] = {"password": "org-" + name, "nickname": "Person %d-%d" % (index, person),
                              "department": department}
    return accounts


def data():
    departments = _departments()
    assert len(departments) == 40
    assert MISSING_DEPARTMENT not in departments
    groups = {group_id: {"name": name, "owner": "u30000", "members": ["u30001", "u30002"]}
              for group_id, (name, _public) in GROUPS.items()}
    switches = {"user": {account: False for account in NOT_SEARCHABLE},
                "group": {group_id: public for group_id, (_name, public) in GROUPS.items()}}
    return {"departments": departments, "accounts": _people(), "groups": groups, "public_switches": switches}
