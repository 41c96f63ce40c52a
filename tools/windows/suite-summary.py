#!/usr/bin/env python3
"""The closing note of the Windows test run: how many tests passed, failed and
were skipped, each skip with its reason, from CTest's JUnit file."""
import collections
import sys
import xml.etree.ElementTree as ElementTree


def skip_reason(case):
    """GoogleTest prints the reason on the lines after "Skipped"."""
    output = case.findtext("system-out") or ""
    lines = output.splitlines()
    for i, line in enumerate(lines):
        if line.rstrip().endswith("Skipped") and i + 1 < len(lines):
            return lines[i + 1].strip()
    skipped = case.find("skipped")
    return (skipped.get("message") if skipped is not None else "") or "no reason given"


def main(junit):
    cases = ElementTree.parse(junit).getroot().iter("testcase")
    passed, failed = 0, []
    skipped = collections.defaultdict(list)
    for case in cases:
        status = case.get("status")
        if case.find("skipped") is not None or status == "notrun":
            skipped[skip_reason(case)].append(case.get("name"))
        elif case.find("failure") is not None or case.find("error") is not None or status == "fail":
            failed.append(case.get("name"))
        else:
            passed += 1
    total_skipped = sum(len(names) for names in skipped.values())
    print(f"suite: {passed} passed, {total_skipped} skipped, {len(failed)} failed")
    for reason, names in sorted(skipped.items()):
        print(f"  skipped {len(names)}: {reason}")
        for name in names:
            print(f"    {name}")
    for name in failed:
        print(f"  failed: {name}")


if __name__ == "__main__":
    main(sys.argv[1])
