#!/usr/bin/env python3
"""Reads the 3DNow! routines' machine code for two faults the emulated
processors cannot show:

- An x87 instruction while the MMX state is in use. The MMX registers are the
  x87 registers: once an MMX instruction has run, x87 code reads a full,
  garbled floating-point stack until FEMMS (or EMMS) empties it, and the
  emulator does not model that. Within each function, in address order, any
  x87 instruction after an MMX instruction and before the next FEMMS is
  reported. (A float returned on the x87 stack is loaded after the FEMMS, and
  passes.)
- An extended-3DNow! or MMX-extension instruction (PSWAPD, PFNACC, PFPNACC,
  PMOVMSKB) outside the extended routines: the plain routines must run on
  processors without the extensions, and the emulated ones have them.

Usage: check_3dnow_code.py OBJDUMP OBJECT...
(an argument may hold several objects separated by ';', as CMake passes a list)
"""
import re
import subprocess
import sys

INSTRUCTION = re.compile(r"^\s*[0-9a-f]+:\s+(\S+)\s*(.*)$")
FUNCTION = re.compile(r"^[0-9a-f]+ <(.+)>:$")
EXTENDED = ("pswapd", "pfnacc", "pfpnacc", "pmovmskb")


def is_x87(mnemonic):
    return mnemonic.startswith("f") and mnemonic not in ("femms",)


def uses_mmx(mnemonic, operands):
    return re.search(r"%mm[0-7]\b", operands) is not None or mnemonic.startswith("pf")


def check(objdump, path):
    text = subprocess.run([objdump, "-d", "--no-show-raw-insn", "-C", path], check=True,
                          capture_output=True, text=True).stdout
    faults = []
    function = "?"
    mmx_live = False
    for line in text.splitlines():
        f = FUNCTION.match(line)
        if f:
            function, mmx_live = f.group(1), False
            continue
        m = INSTRUCTION.match(line)
        if not m:
            continue
        mnemonic, operands = m.group(1), m.group(2)
        if mnemonic in EXTENDED and "::extended::" not in function:
            faults.append(f"{path}: {function}: extended instruction in a plain routine: {line.strip()}")
        if mnemonic in ("femms", "emms"):
            mmx_live = False
        elif uses_mmx(mnemonic, operands):
            mmx_live = True
        elif is_x87(mnemonic) and mmx_live:
            faults.append(f"{path}: {function}: x87 instruction while the MMX state is in use: {line.strip()}")
    return faults


def main():
    objdump = sys.argv[1]
    objects = [path for arg in sys.argv[2:] for path in arg.split(";") if path]
    faults = [fault for path in objects for fault in check(objdump, path)]
    for fault in faults:
        print(fault)
    print(f"{len(objects)} objects read, {len(faults)} faults")
    return 1 if faults or not objects else 0


if __name__ == "__main__":
    sys.exit(main())
