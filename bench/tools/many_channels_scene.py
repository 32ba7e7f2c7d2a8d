#!/usr/bin/env python3
"""Writes a JSON scene of N channels, for the reference host's peak memory on large scenes.

    many_channels_scene.py N FILE [KIND]

Every channel is of KIND (default: matrix) and gives no value, one line each, so that the
file is about 37 bytes a channel. Measure with, for example:

    /usr/bin/time -v build/default/tools/corviel-host FILE -n 1 > /dev/null
"""
import sys


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    count = int(sys.argv[1])
    kind = sys.argv[3] if len(sys.argv) == 4 else "matrix"
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write('{"channels": [\n')
        for i in range(count):
            out.write('{"name": "c%07d", "kind": "%s"}%s\n' % (i, kind, "," if i + 1 < count else ""))
        out.write("]}\n")


if __name__ == "__main__":
    main()
