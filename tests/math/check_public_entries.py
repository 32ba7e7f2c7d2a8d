#!/usr/bin/env python3
"""Reads the optimised code of the public entries of the dispatched functions:
each must load its function-table entry and jump through it, with no frame
of its own and no argument copied or touched. On 32-bit x86 the position-
independent code first calls the program-counter thunk.

Usage: check_public_entries.py OBJDUMP OBJECT...
Of the objects (an argument may hold several, separated by ';', as CMake
passes a list), the one compiled from entries.cpp is read.
"""
import re
import subprocess
import sys

FUNCTION = re.compile(r"^[0-9a-f]+ <(.+)>:$")
RELOCATION = re.compile(r"^\s*[0-9a-f]+:\s+(R_\S+)\s+(\S+)")
INSTRUCTION = re.compile(r"^\s*[0-9a-f]+:\s+(\S+)\s*(.*)$")
PADDING = ("nop", "nopw", "nopl", "xchg", "lea", "data16", "cs", "int3")


def faults_of(name, body):
    faults = []
    jumps = [i for i, (m, ops) in enumerate(body) if m == "jmp" and ops.startswith("*")]
    if not jumps:
        return [f"{name}: no jump through the table"]
    for mnemonic, operands in body[: jumps[0]]:
        if mnemonic.startswith("push") or re.search(r"%[er]sp\b", operands):
            faults.append(f"{name}: touches the stack: {mnemonic} {operands}")
        elif mnemonic == "call" and "get_pc_thunk" not in operands:
            faults.append(f"{name}: calls something: {mnemonic} {operands}")
        elif mnemonic not in ("mov", "add", "call", "endbr64", "endbr32"):
            faults.append(f"{name}: does more than load and jump: {mnemonic} {operands}")
    for mnemonic, operands in body[jumps[0] + 1:]:
        if not mnemonic.startswith(PADDING):
            faults.append(f"{name}: code after the jump: {mnemonic} {operands}")
    return faults


def main():
    objdump = sys.argv[1]
    objects = [p for arg in sys.argv[2:] for p in arg.split(";") if p]
    entries = [p for p in objects if re.search(r"[/\\]entries\.cpp\.o(bj)?$", p)]
    if len(entries) != 1:
        print(f"expected one object of entries.cpp among {len(objects)}, found {len(entries)}")
        return 1
    path = entries[0]
    text = subprocess.run([objdump, "-dr", "--no-show-raw-insn", path], check=True,
                          capture_output=True, text=True).stdout
    bodies = {}
    name = None
    for line in text.splitlines():
        f = FUNCTION.match(line)
        if f:
            name = f.group(1) if f.group(1).startswith("Mx") else None
            if name:
                bodies[name] = []
            continue
        if name is None:
            continue
        r = RELOCATION.match(line)
        if r:
            # The call's target is a relocation in an object file.
            if "get_pc_thunk" in r.group(2) and bodies[name]:
                mnemonic, operands = bodies[name][-1]
                bodies[name][-1] = (mnemonic, operands + " " + r.group(2))
            continue
        m = INSTRUCTION.match(line)
        if m:
            bodies[name].append((m.group(1), m.group(2)))
    faults = [fault for n, body in bodies.items() for fault in faults_of(n, body)]
    for fault in faults:
        print(fault)
    print(f"{len(bodies)} public entries read, {len(faults)} faults")
    return 1 if faults or not bodies else 0


if __name__ == "__main__":
    sys.exit(main())
