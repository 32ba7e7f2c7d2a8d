#!/usr/bin/env python3
"""Turns Google Benchmark JSON output into the Markdown tables of RESULTS.md.

  results_table.py math.json       one row per operation, a column per library
  results_table.py operator.json   one row per benchmark

Benchmark names are Operation/Library for the math benchmark; anything else
is listed as it stands. Times are CPU time in nanoseconds (milliseconds for
render passes, as the benchmark reports them).
"""
import json
import sys


def load(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    return [b for b in data["benchmarks"] if b.get("run_type", "iteration") == "iteration"]


def fmt(value):
    return f"{value:.3g}" if value < 100 else f"{value:.0f}"


def math_table(benchmarks):
    libraries = ["Mx", "Eigen", "GLM", "cglm"]
    rows = {}
    for b in benchmarks:
        op, _, lib = b["name"].partition("/")
        rows.setdefault(op, {})[lib] = b["cpu_time"]
    print("| operation | " + " | ".join(libraries) + " |")
    print("|---|" + "---:|" * len(libraries))
    for op, times in rows.items():
        cells = [fmt(times[lib]) if lib in times else "" for lib in libraries]
        print(f"| {op} | " + " | ".join(cells) + " |")


def plain_table(benchmarks):
    print("| benchmark | time | unit |")
    print("|---|---:|---|")
    for b in benchmarks:
        print(f"| {b['name']} | {fmt(b['cpu_time'])} | {b['time_unit']} |")


def main():
    benchmarks = load(sys.argv[1])
    if all(b["name"].count("/") == 1 for b in benchmarks):
        math_table(benchmarks)
    else:
        plain_table(benchmarks)


if __name__ == "__main__":
    main()
