#!/usr/bin/env python3
"""Writes THIRD-PARTY-NOTICES.txt for the shipped binaries from what their
builds really used: the start-up objects and archive members that each
linker map lists, and the headers that the objects of each binary were
compiled from (ninja's recorded dependencies). Every such file outside the
project's own folders must belong to an installed Debian package that
third-party-libraries.txt names, and that package must have a copyright
file; its text is the notice. Otherwise nothing is written and the run
fails, naming the binary, the file and what is missing."""
import argparse
import os
import re
import subprocess
import sys
from pathlib import Path

faults = []


def run(*command, cwd=None, check=True):
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True)
    if check and done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed: {done.stderr.strip()}")
    return done.stdout


def absolute(path, folder):
    return os.path.normpath(os.path.join(folder, path))


def linked_files(map_file, folder):
    """The files the link took code from: archives whose members it
    included, and the objects it loaded."""
    text = Path(map_file).read_text(errors="replace")
    members = text.split("Archive member included", 1)[-1].split("\nDiscarded input sections", 1)[0]
    archives = {absolute(m.group(1), folder) for m in re.finditer(r"^(\S+?\.a)\(", members, re.M)}
    objects = {absolute(m.group(1), folder) for m in re.finditer(r"^LOAD (\S+\.(?:o|obj))$", text, re.M)}
    return archives | objects


def compiled_headers(ninja, folder, target):
    """The headers the objects of `target` (a ninja output) include."""
    objects = [line for line in run(ninja, "-C", folder, "-t", "inputs", target).splitlines()
               if line.endswith((".obj", ".o"))]
    if not objects:
        return set()
    deps = run(ninja, "-C", folder, "-t", "deps", *objects)
    return {absolute(line.strip(), folder) for line in deps.splitlines()
            if line.startswith(" ") and line.strip()}


def owners(paths):
    """Debian package of each path, by the path as given or, failing that,
    with its links resolved."""
    found = {}

    def ask(candidates):
        if not candidates:
            return
        listing = run("dpkg-query", "-S", *sorted(candidates), check=False)
        for line in listing.splitlines():
            package, _, path = line.partition(": ")
            if path in candidates:
                found[candidates[path]] = package.split(",")[0].split(":")[0].strip()

    ask({path: path for path in paths})
    ask({os.path.realpath(path): path for path in paths if path not in found})
    return found


def read_libraries(path):
    libraries = {}
    for number, line in enumerate(Path(path).read_text().splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        package, _, title = line.partition(" ")
        if not title.strip():
            sys.exit(f"{path}:{number}: not 'PACKAGE  LIBRARY'")
        libraries[package] = title.strip()
    return libraries


def version(package):
    return run("dpkg-query", "-W", "-f=${Version}", package, check=False).strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", nargs=4, action="append", required=True,
                        metavar=("NAME", "MAP", "NINJA_FOLDER", "TARGET"),
                        help="a shipped file, its linker map, its build folder and its ninja output")
    parser.add_argument("--own", action="append", default=[], help="a folder of the project's own files")
    parser.add_argument("--libraries", type=Path, required=True)
    parser.add_argument("--ninja", default="ninja")
    parser.add_argument("--title", required=True)
    parser.add_argument("--output", type=Path, required=True)
    args = parser.parse_args()

    own = [os.path.normpath(os.path.realpath(folder)) + os.sep for folder in args.own]
    libraries = read_libraries(args.libraries)
    uses = {}  # package -> binary name -> file names
    for name, map_file, folder, target in args.binary:
        headers = compiled_headers(args.ninja, folder, target)
        files = {path for path in linked_files(map_file, folder) | headers
                 if not any(os.path.realpath(path).startswith(root) for root in own)}
        package_of = owners(files)
        for path in sorted(files):
            package = package_of.get(path)
            if package is None:
                faults.append(f"{name} holds code of {path}, which no installed Debian package owns")
            elif package not in libraries:
                faults.append(f"{name} holds code of {path} of the Debian package {package}, which "
                              f"{args.libraries} does not list: add it, with the library it is, once its "
                              "licence allows shipping it")
            else:
                shown = "headers" if path in headers else os.path.basename(path)
                uses.setdefault(package, {}).setdefault(name, set()).add(shown)

    notices = {}  # notice text -> packages, in the order of the list
    for package in (package for package in libraries if package in uses):
        copyright = Path("/usr/share/doc", package, "copyright")
        text = copyright.read_text(errors="replace").strip() if copyright.is_file() else ""
        if not text:
            faults.append(f"the Debian package {package} has no {copyright}: no notice for "
                          f"{', '.join(sorted(uses[package]))}")
            continue
        notices.setdefault(text, []).append(package)
    for text in faults:
        print("FAIL:", text)
    if faults:
        return 1

    rule = "-" * 79
    out = [f"Third-party notices of {args.title}", "=" * len(f"Third-party notices of {args.title}"), "",
           "The module and the tools of this package hold code of the libraries below,",
           "linked in from their static libraries and start-up objects or compiled in",
           "from their headers. The notice of each is the copyright file of the Debian",
           "package that the build took it from, of the version named.", ""]
    sections = []
    for number, (text, packages) in enumerate(notices.items(), 1):
        title = "; ".join(dict.fromkeys(libraries[package] for package in packages))
        out.append(f"  {number}. {title}")
        carried = {}
        for package in packages:
            for name, files in uses[package].items():
                carried.setdefault(name, set()).update(files)
        sections += [rule, f"{number}. {title}",
                     "   Debian packages: " + ", ".join(f"{package} {version(package)}" for package in packages)]
        sections += [f"   In {name}: {', '.join(sorted(files))}" for name, files in sorted(carried.items())]
        sections += [rule, "", text, ""]
    out += [""] + sections
    args.output.write_bytes("\r\n".join(out).encode() + b"\r\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
