#!/usr/bin/env python3
"""Turns Google Benchmark JSON output into the Markdown tables of RESULTS.md.

  results_table.py math.json       one row per operation, a column per library
  results_table.py operator.json   one row per benchmark
  results_table.py --families math.json
                                   the families' routines alone, each against
                                   the reference routine
  results_table.py --entries math.json
                                   each public entry against the routine that
                                   its table entry holds, called through a
                                   pointer (the entry's benchmark label names
                                   that routine's family); wants the single
                                   repetitions, not aggregates only
  results_table.py --before-after before.json after.json [before.md after.md]
                                   every function as a user calls it, before
                                   and after a change, each against the
                                   fastest peer of its own runs (several runs
                                   of a side, comma-separated, give the
                                   fastest median of each); with the two
                                   mx_accuracy reports, the reference
                                   routines' largest error over its bound
                                   beside it

Benchmark names are Operation/Library for the math benchmark (Library "Mx" is
the public entry, "Mx-<family>" a family's routine); anything else is listed
as it stands. The last column of the math table is the public entry against
the fastest peer (at or below 1.00 meets the goal). Times are CPU time in nanoseconds (milliseconds for
render passes, as the benchmark reports them).
"""
import json
import statistics
import sys


def load(path):
    """The runs of a benchmark file; with repetitions, their medians."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    medians = [b for b in data["benchmarks"] if b.get("aggregate_name") == "median"]
    if medians:
        return [dict(b, name=b["run_name"]) for b in medians]
    return [b for b in data["benchmarks"] if b.get("run_type", "iteration") == "iteration"]


def fmt(value):
    return f"{value:.3g}" if value < 100 else f"{value:.0f}"


def math_table(benchmarks):
    """The public entries, as a user calls them, beside the families' routines
    and the peers; the portable models of the 3DNow! instructions have a table
    of their own (--families)."""
    peers = ["Eigen", "GLM", "cglm"]
    families = []
    rows, routines = {}, {}
    for b in benchmarks:
        op, _, lib = b["name"].partition("/")
        if "model" in lib:
            continue
        rows.setdefault(op, {})[lib] = b["cpu_time"]
        if lib == "Mx":
            routines[op] = b.get("label", "")
        if lib.startswith("Mx-") and lib not in families:
            families.append(lib)
    libraries = ["Mx"] + families + peers
    print("| operation | routine behind the entry | " + " | ".join(libraries)
          + " | Mx / fastest peer |")
    print("|---|---|" + "---:|" * (len(libraries) + 1))
    for op, times in rows.items():
        cells = [fmt(times[lib]) if lib in times else "" for lib in libraries]
        fastest = min((times[p] for p in peers if p in times), default=None)
        ratio = f"{times['Mx'] / fastest:.2f}" if "Mx" in times and fastest else ""
        print(f"| {op} | {routines.get(op, '')} | " + " | ".join(cells) + f" | {ratio} |")


def family_table(benchmarks):
    """Each family's routine beside the reference routine, and their ratio."""
    families = []
    rows = {}
    for b in benchmarks:
        op, _, lib = b["name"].partition("/")
        if not lib.startswith("Mx-"):
            continue
        family = lib[len("Mx-"):]
        rows.setdefault(op, {})[family] = b["cpu_time"]
        if family != "reference" and family not in families:
            families.append(family)
    header = ["reference"] + [f"{f} | {f} / reference" for f in families]
    print("| operation | " + " | ".join(header) + " |")
    print("|---|" + "---:|" * (1 + 2 * len(families)))
    for op, times in rows.items():
        reference = times.get("reference")
        cells = [fmt(reference) if reference else ""]
        for f in families:
            if f in times:
                ratio = f"{times[f] / reference:.2f}" if reference else ""
                cells += [fmt(times[f]), ratio]
            else:
                cells += ["", ""]
        print(f"| {op} | " + " | ".join(cells) + " |")


def entries_table(path):
    """Each public entry against the routine its table entry holds, from the
    single repetitions: the fastest of each (the least disturbed on a shared
    machine) and the medians."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    times, labels = {}, {}
    for b in data["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration":
            continue
        op, _, lib = b["run_name"].partition("/")
        times.setdefault(op, {}).setdefault(lib, []).append(b["cpu_time"])
        if lib == "Mx" and b.get("label"):
            labels[op] = b["label"]
    print("| operation | routine in the table | public entry | routine through a pointer "
          "| entry / routine | difference | medians: entry / routine |")
    print("|---|---|---:|---:|---:|---:|---:|")
    for op, family in sorted(labels.items()):
        entry, routine = times[op]["Mx"], times[op].get("Mx-" + family)
        if not routine:
            print(f"| {op} | {family} | {fmt(min(entry))} | | | | |")
            continue
        fastest = min(entry) / min(routine)
        medians = statistics.median(entry) / statistics.median(routine)
        print(f"| {op} | {family} | {fmt(min(entry))} | {fmt(min(routine))} | {fastest:.2f} "
              f"| {min(entry) - min(routine):+.2f} | {medians:.2f} |")


def plain_table(benchmarks):
    print("| benchmark | time | unit |")
    print("|---|---:|---|")
    for b in benchmarks:
        print(f"| {b['name']} | {fmt(b['cpu_time'])} | {b['time_unit']} |")


def accuracy(path):
    """Per function, the largest "max err/bound" of the reference routines
    over the function's rows of an mx_accuracy report."""
    worst = {}
    if path is None:
        return worst
    with open(path, encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.split(" | ")]
            if len(cells) < 7 or not cells[0].startswith("| Mx"):
                continue
            name = cells[0][len("| Mx"):]
            try:
                ratio = float(cells[4])
            except ValueError:
                continue
            worst[name] = max(worst.get(name, 0.0), ratio)
    return worst


def before_after_table(before_path, after_path, accuracy_before=None, accuracy_after=None):
    """The public entries before and after, each run against its own peers."""
    peers = ["Eigen", "GLM", "cglm"]
    runs = []
    for paths in (before_path, after_path):
        # Several runs of one side, separated by commas: the fastest median of
        # each benchmark, the least disturbed on a shared machine.
        rows, labels = {}, {}
        for path in paths.split(","):
            for b in load(path):
                op, _, lib = b["name"].partition("/")
                times = rows.setdefault(op, {})
                times[lib] = min(times.get(lib, b["cpu_time"]), b["cpu_time"])
                if lib == "Mx":
                    labels[op] = b.get("label", "")
        runs.append((rows, labels))
    errors = [accuracy(accuracy_before), accuracy(accuracy_after)]

    def ratio(times):
        fastest = min((times[p] for p in peers if p in times), default=None)
        if fastest is None or "Mx" not in times:
            return "", ""
        return fmt(fastest), f"{times['Mx'] / fastest:.2f}"

    def error(worst, op):
        return f"{worst[op]:.3f}" if op in worst else ""

    print("| operation | routine behind the entry | Mx before | fastest peer | Mx / fastest peer "
          "| Mx after | fastest peer | Mx / fastest peer | err/bound before | err/bound after |")
    print("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    (before, _), (after, labels) = runs
    for op, times in after.items():
        if "Mx" not in times:
            continue
        old = before.get(op, {})
        old_peer, old_ratio = ratio(old)
        new_peer, new_ratio = ratio(times)
        old_mx = fmt(old["Mx"]) if "Mx" in old else ""
        print(f"| {op} | {labels.get(op, '')} | {old_mx} | {old_peer} | {old_ratio} "
              f"| {fmt(times['Mx'])} | {new_peer} | {new_ratio} "
              f"| {error(errors[0], op)} | {error(errors[1], op)} |")


def main():
    if sys.argv[1] == "--families":
        family_table(load(sys.argv[2]))
        return
    if sys.argv[1] == "--entries":
        entries_table(sys.argv[2])
        return
    if sys.argv[1] == "--before-after":
        before_after_table(*sys.argv[2:6])
        return
    benchmarks = load(sys.argv[1])
    if all(b["name"].count("/") == 1 for b in benchmarks):
        math_table(benchmarks)
    else:
        plain_table(benchmarks)


if __name__ == "__main__":
    main()
