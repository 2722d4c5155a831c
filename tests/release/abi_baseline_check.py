#!/usr/bin/env python3
"""Compares the binary interface that abi_probe observed in a DLL with the
reviewed baseline, and names every fact that differs.

Both files hold one fact a line, `key: value`; `#` starts a comment line.
The baseline also names the version it was taken at (`taken at version:`),
which must be a released version of CHANGELOG.md and not above the
project's: a new baseline goes with a new version and its CHANGELOG entry.

With --write, the observed facts replace those of the baseline, under its
comment lines and with the project version."""
import argparse
import re
import sys

VERSION_KEY = "taken at version"


def read_facts(path):
    facts, comments = {}, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if line.startswith("#") or not line.strip():
                if not facts:
                    comments.append(line)
                continue
            key, separator, value = line.partition(": ")
            if not separator:
                sys.exit(f"{path}:{number}: not a fact of the form `key: value`: {line}")
            if key in facts:
                sys.exit(f"{path}:{number}: {key} is given twice")
            facts[key] = value
    return facts, comments


def version_tuple(text):
    match = re.fullmatch(r"(\d+)\.(\d+)\.(\d+)", text)
    return tuple(int(part) for part in match.groups()) if match else None


def version_faults(taken, project, changelog):
    if taken is None:
        return [f"the baseline names no version (`{VERSION_KEY}: X.Y.Z`)"]
    faults = []
    if version_tuple(taken) is None:
        return [f"the baseline's version {taken!r} is no version X.Y.Z"]
    if version_tuple(taken) > version_tuple(project):
        faults.append(f"the baseline was taken at {taken}, above the project's version {project}")
    with open(changelog, encoding="utf-8") as f:
        if not re.search(rf"^## \[?{re.escape(taken)}\]? - ", f.read(), re.MULTILINE):
            faults.append(f"CHANGELOG.md has no entry `## {taken} - <date>` for the baseline's version")
    return faults


def differences(baseline, observed):
    lines = []
    for key, value in baseline.items():
        if key not in observed:
            lines.append(f"missing from the DLL: {key} (baseline: {value})")
        elif observed[key] != value:
            lines.append(f"changed: {key}\n  baseline: {value}\n  DLL:      {observed[key]}")
    lines += [f"new in the DLL: {key}: {value}" for key, value in observed.items() if key not in baseline]
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--baseline", required=True)
    parser.add_argument("--observed", required=True)
    parser.add_argument("--version", required=True, help="the project version")
    parser.add_argument("--changelog", required=True)
    parser.add_argument("--write", action="store_true", help="take the observed facts as the new baseline")
    args = parser.parse_args()

    baseline, comments = read_facts(args.baseline)
    observed, _ = read_facts(args.observed)
    if args.write:
        with open(args.baseline, "w", encoding="utf-8", newline="\n") as f:
            f.writelines(line + "\n" for line in comments)
            f.write(f"{VERSION_KEY}: {args.version}\n")
            f.writelines(f"{key}: {value}\n" for key, value in observed.items())
        print(f"{args.baseline}: {len(observed)} facts, taken at version {args.version}")
        return 0

    taken = baseline.pop(VERSION_KEY, None)
    faults = version_faults(taken, args.version, args.changelog)
    faults += differences(baseline, observed)
    if faults:
        print("FAIL: the DLL's binary interface is not the baseline's (" + args.baseline + "):")
        for fault in faults:
            print("  " + fault.replace("\n", "\n  "))
        print("A change of the binary interface goes with a new version and a CHANGELOG entry "
              "(docs/compatibility.md); then take the baseline again with --write.")
        return 1
    print(f"binary interface: the {len(observed)} facts of the baseline taken at version {taken}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
