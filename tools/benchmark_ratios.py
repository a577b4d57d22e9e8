#!/usr/bin/env python3
"""Prints, for each benchmark labelled "against <baseline>", how many times
its baseline's cost it took in the same run: per item where both count
items, per iteration otherwise. A baseline that failed or did not run gives
no ratio, and says so."""
import json
import sys

UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def cost(run, per_item):
    if per_item:
        return 1.0 / run["items_per_second"]
    return run["real_time"] * UNIT[run["time_unit"]]


def main(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    # A fixed iteration count adds "/iterations:N" to the registered name.
    by_name = {run["name"].split("/")[0]: run for run in runs}
    for run in runs:
        name = run["name"]
        label = run.get("label", "")
        if not label.startswith("against "):
            continue
        baseline = by_name.get(label[len("against "):])
        if run.get("error_occurred") or not baseline or baseline.get("error_occurred"):
            print(f"ratio {name}: none, it or its baseline did not run")
            continue
        per_item = "items_per_second" in run and "items_per_second" in baseline
        ratio = cost(run, per_item) / cost(baseline, per_item)
        print(f"ratio {name} / {baseline['name']}: {ratio:.2f}x {'per item' if per_item else 'per iteration'}")


if __name__ == "__main__":
    main(sys.argv[1])
