#!/usr/bin/env python3
"""Proves every "In FILE: ..." line of third-party notices against what that
binary holds, read from its linker map: a static library or start-up object
claimed must be one the link took from a Debian package of that section,
and "headers" needs code of the library's own names in the binary's own
objects. Each binary a notices file covers must have every third-party file
and every header code it holds claimed there. Prints each claim that fails,
and each holding left unclaimed; exits 1 if there is any."""
import argparse
import json
import os
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "packaging"))
from binary_contents import Contents, own_roots, owners  # noqa: E402

HEADERS = "headers"


def sections(path):
    """(Debian packages, {binary: claimed items}) of each section."""
    found = []
    for line in Path(path).read_text().splitlines():
        if line.startswith("   Debian packages: "):
            packages = {item.split()[0] for item in line.split(": ", 1)[1].split(", ")}
            found.append((packages, {}))
        elif (claim := re.match(r"^   In (\S+): (.*)$", line)) and found:
            found[-1][1][claim.group(1)] = set(claim.group(2).split(", "))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", nargs=3, action="append", required=True, metavar=("NAME", "MAP", "FOLDER"))
    parser.add_argument("--pdb", nargs=2, action="append", default=[], metavar=("NAME", "PDB"),
                        help="the PDB of a binary whose map is lld's")
    parser.add_argument("--own", action="append", default=[])
    parser.add_argument("--libraries", type=Path, required=True)
    parser.add_argument("--notices", nargs="+", action="append", required=True, metavar=("FILE", "NAME"),
                        help="a notices file and the binaries it covers (all of them when none is named)")
    args = parser.parse_args()

    own = own_roots(args.own)
    library_of = {package: library for library in json.loads(args.libraries.read_text())["libraries"]
                  for package in library["packages"]}
    pdbs = dict(args.pdb)
    contents = {name: Contents(map_file, folder, own, pdbs.get(name)) for name, map_file, folder in args.binary}
    package_of = owners(set().union(*(held.linked for held in contents.values())))
    faults = []
    for notices, *covered in args.notices:
        covered = covered or list(contents)
        claimed = {name: {} for name in covered}  # binary -> package -> items
        for packages, claims in sections(notices):
            for name, items in claims.items():
                if name not in contents:
                    faults.append(f"{notices}: In {name}: no such binary")
                    continue
                for package in packages:
                    claimed.setdefault(name, {}).setdefault(package, set()).update(items)
                held = contents[name]
                files = {os.path.basename(path) for path in held.linked if package_of.get(path) in packages}
                marks = [mark for package in packages if package in library_of for mark in library_of[package]["code"]]
                for item in sorted(items):
                    if item == HEADERS and not held.code_of(marks):
                        faults.append(f"{notices}: In {name}: headers of {', '.join(sorted(packages))} claimed, "
                                      f"but {name} holds no code of theirs")
                    elif item != HEADERS and item not in files:
                        faults.append(f"{notices}: In {name}: {item} claimed, but {name} links no such file "
                                      f"of {', '.join(sorted(packages))}")
        for name in covered:
            held = contents[name]
            for path in sorted(held.linked):
                package = package_of.get(path)
                if os.path.basename(path) not in claimed[name].get(package, ()):
                    faults.append(f"{notices}: {name} links {path} ({package}), which no In line claims")
            for library in {id(library): library for library in library_of.values()}.values():
                code = held.code_of(library["code"])
                if code and not any(HEADERS in claimed[name].get(p, ()) for p in library["packages"]):
                    faults.append(f"{notices}: {name} holds code of {', '.join(code)} of {library['name']}, "
                                  "which no In line claims")
                    break
    for fault in dict.fromkeys(faults):
        print("FAIL:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
