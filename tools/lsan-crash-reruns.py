#!/usr/bin/env python3
"""Decides whether the failed tests of a CTest run may run once more.

clang 14's LeakSanitizer can crash in its exit-time check on a loaded machine, after the
test itself passed. A failed test counts as failed by that crash alone when its own output
holds the crash line, its GoogleTest result is "[  PASSED  ]", and nothing in it matches
the suite's failure pattern. Exits 0 when every failed test is such a one (they are listed),
1 when any failure stands (each is named with the reason), 2 on bad input.

usage: lsan-crash-reruns.py BUILD_DIR
       lsan-crash-reruns.py --log LastTest.log --failed LastTestsFailed.log --pattern FILE
"""

import argparse
import re
import sys
from pathlib import Path

CRASH = "LeakSanitizer has encountered a fatal error"
PASSED = re.compile(r"^\[  PASSED  \] ", re.MULTILINE)
FAILED = re.compile(r"^\[  FAILED  \] ", re.MULTILINE)
TESTING = re.compile(r"^\d+/\d+ Testing: (.+)$")


def outputs_by_test(log_text):
    """Each test's own output in a CTest log, by test name."""
    outputs = {}
    name, lines, in_output = None, [], False

    for line in log_text.splitlines():
        started = TESTING.match(line)
        if started:
            name, lines, in_output = started.group(1), [], False
        elif name is not None and line == "Output:":
            in_output = True
        elif in_output and line == "<end of output>":
            outputs[name] = "\n".join(lines[1:])  # the first line is the dashes under "Output:"
            name, in_output = None, False
        elif in_output:
            lines.append(line)

    return outputs


def reason_it_stands(output, failure_pattern):
    """Why a failed test's output shows more than the exit-time crash; None if it does not."""
    if output is None:
        return "no output of its own in the log"
    if CRASH not in output:
        return "its output holds no LeakSanitizer crash"
    if FAILED.search(output) or not PASSED.search(output):
        return "its GoogleTest result is not PASSED"
    match = failure_pattern.search(output)
    if match:
        return "its output matches the failure pattern: " + match.group(0)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir", nargs="?")
    parser.add_argument("--log")
    parser.add_argument("--failed")
    parser.add_argument("--pattern")
    args = parser.parse_args()

    if args.build_dir:
        build = Path(args.build_dir)
        temporary = build / "Testing" / "Temporary"
        log, failed, pattern = temporary / "LastTest.log", temporary / "LastTestsFailed.log", build / "zorv-test-failures.regex"
    elif args.log and args.failed and args.pattern:
        log, failed, pattern = Path(args.log), Path(args.failed), Path(args.pattern)
    else:
        parser.print_usage(sys.stderr)
        return 2

    try:
        outputs = outputs_by_test(log.read_text(errors="replace"))
        failed_names = [line.split(":", 1)[1] for line in failed.read_text().splitlines() if ":" in line]
        failure_pattern = re.compile(pattern.read_text().strip())
    except (OSError, re.error) as error:
        print(f"lsan-crash-reruns: {error}", file=sys.stderr)
        return 2

    if not failed_names:
        print("lsan-crash-reruns: no failed tests are listed", file=sys.stderr)
        return 1

    standing = [(name, reason_it_stands(outputs.get(name), failure_pattern)) for name in failed_names]
    standing = [(name, reason) for name, reason in standing if reason]

    for name, reason in standing:
        print(f"lsan-crash-reruns: {name} failed: {reason}")
    if standing:
        return 1

    for name in failed_names:
        print(f"lsan-crash-reruns: {name} failed only by the crash at exit")
    return 0


if __name__ == "__main__":
    sys.exit(main())
