#!/usr/bin/env python3
"""Whether two check-mode runs of one session gave the same records, as the
check-mode tests compare them: left out are the sizes of the socket reads (how
the bytes happened to arrive) and the device's answers to keep-alives (the
program may or may not hear the last before it ends); the communication lines
stand apart from the rest, each in its order. Prints the difference if any."""
import difflib
import sys


def session_records(path):
    with open(path, encoding="utf-8", newline="") as file:
        records = [line for line in file.read().split("\n") if line]

    def communication(record):
        return record.startswith("comm: ")

    def left_out(record):
        words = record.split(" ", 2)
        rest = words[2] if len(words) > 2 else ""
        return communication(record) and (rest.split(" ")[0] == "Receive" or rest.startswith("STAV: "))

    kept = [record for record in records if not left_out(record)]
    return [r for r in kept if communication(r)] + [r for r in kept if not communication(r)]


def main(first, second):
    a, b = session_records(first), session_records(second)
    if a == b:
        return 0
    sys.stdout.writelines(
        line + "\n" for line in difflib.unified_diff(a, b, first, second, lineterm=""))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
