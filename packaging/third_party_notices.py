#!/usr/bin/env python3
"""Writes the third-party notices of the shipped binaries, and the record of
their libraries that the SBOM is made from, out of what each binary holds:
the start-up objects and archive members that its linker map lists, and the
code of a library's headers where the map shows it in the binary's own
objects. Which headers the objects were compiled from (ninja's recorded
dependencies) only names the candidates: every such file, and every linked
file, outside the project's own folders must belong to an installed Debian
package that third-party-libraries.json lists, with a copyright file, whose
text is the notice. Otherwise nothing is written and the run fails, naming
the binary, the file and what is missing."""
import argparse
import json
import os
import sys
import textwrap
from pathlib import Path

from binary_contents import Contents, absolute, own_roots, owners, run

HEADERS = "headers"
RULE = "-" * 79


def compiled_headers(ninja, folder, target):
    """The headers the objects of `target` (a ninja output) include."""
    objects = [line for line in run(ninja, "-C", folder, "-t", "inputs", target).splitlines()
               if line.endswith((".obj", ".o"))]
    if not objects:
        return set()
    deps = run(ninja, "-C", folder, "-t", "deps", *objects)
    return {absolute(line.strip(), folder) for line in deps.splitlines()
            if line.startswith(" ") and line.strip()}


def read_libraries(path):
    """Package name -> its library, in the order of the list."""
    libraries = {}
    for library in json.loads(Path(path).read_text())["libraries"]:
        for package in library["packages"]:
            libraries[package] = library
    return libraries


def package_record(package):
    """Version, architecture and the SHA-256 that Debian's archive gives for
    the installed version of `package`."""
    version, architecture = run("dpkg-query", "-W", "-f=${Version} ${Architecture}", package).split()
    shown = run("apt-cache", "show", f"{package}={version}", check=False)
    sha256 = next((line.split()[1] for line in shown.splitlines() if line.startswith("SHA256: ")), None)
    return {"name": package, "version": version, "architecture": architecture, "sha256": sha256}


def notices_text(title, subject, sections):
    heading = f"Third-party notices of {title}"
    about = (f"{subject} code of the libraries below, linked in from their static libraries and "
             "start-up objects or compiled in from their headers. The notice of each is the copyright "
             "file of the Debian package that the build took it from, of the version named.")
    out = [heading, "=" * len(heading), ""] + textwrap.wrap(about, 79) + [""]
    out += [f"  {number}. {section['name']}" for number, section in enumerate(sections, 1)] + [""]
    for number, section in enumerate(sections, 1):
        out += [RULE, f"{number}. {section['name']}",
                f"   Licence (SPDX): {section['licence']}",
                "   Debian packages: " + ", ".join(f"{p['name']} {p['version']}" for p in section["packages"])]
        out += [f"   In {name}: {', '.join(files)}" for name, files in sorted(section["in"].items())]
        out += [RULE, "", section["text"], ""]
    return "\r\n".join(out).encode() + b"\r\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", nargs=4, action="append", required=True,
                        metavar=("NAME", "MAP", "NINJA_FOLDER", "TARGET"),
                        help="a shipped file, its linker map, its build folder and its ninja output")
    parser.add_argument("--own", action="append", default=[], help="a folder of the project's own files")
    parser.add_argument("--libraries", type=Path, required=True)
    parser.add_argument("--ninja", default="ninja")
    parser.add_argument("--title", required=True, help="the name and version of the package")
    parser.add_argument("--notices", nargs="+", action="append", required=True, metavar=("OUTPUT", "NAME"),
                        help="a notices file for the binaries named (all of them when none is)")
    parser.add_argument("--record", type=Path, help="the libraries of each binary, as JSON, for the SBOM")
    args = parser.parse_args()

    own = own_roots(args.own)
    libraries = read_libraries(args.libraries)
    faults = []
    uses = {}  # package -> binary name -> files, "headers" for code of its headers
    for name, map_file, folder, target in args.binary:
        pdb = Path(folder, target).with_suffix(".pdb")
        contents = Contents(map_file, folder, own, pdb if pdb.is_file() else None)
        headers = {path for path in compiled_headers(args.ninja, folder, target)
                   if not any(os.path.realpath(path).startswith(root) for root in own)}
        package_of = owners(contents.linked | headers)
        for path in sorted(contents.linked | headers):
            package = package_of.get(path)
            if package is None:
                faults.append(f"{name} holds code of {path}, which no installed Debian package owns")
            elif package not in libraries:
                faults.append(f"{name} holds code of {path} of the Debian package {package}, which "
                              f"{args.libraries} does not list: add it, with the library it is, once its "
                              "licence allows shipping it")
            elif path in contents.linked:
                uses.setdefault(package, {}).setdefault(name, set()).add(os.path.basename(path))
            elif contents.code_of(libraries[package]["code"]):
                uses.setdefault(package, {}).setdefault(name, set()).add(HEADERS)

    sections = {}  # notice text -> section, in the order of the list
    for package in (package for package in libraries if package in uses):
        copyright = Path("/usr/share/doc", package, "copyright")
        text = copyright.read_text(errors="replace").strip() if copyright.is_file() else ""
        record = package_record(package)
        if not text:
            faults.append(f"the Debian package {package} has no {copyright}: no notice for "
                          f"{', '.join(sorted(uses[package]))}")
            continue
        if record["sha256"] is None:
            faults.append(f"apt knows no SHA-256 of {package} {record['version']}: run apt-get update")
        library = libraries[package]
        section = sections.setdefault(text, {"name": library["name"], "licence": library["licence"],
                                             "text": text, "packages": [], "in": {}})
        section["packages"].append(dict(record, used_by=sorted(uses[package])))
        for name, files in uses[package].items():
            section["in"].setdefault(name, set()).update(files)
    for text in faults:
        print("FAIL:", text)
    if faults:
        return 1

    for section in sections.values():
        section["in"] = {name: sorted(files) for name, files in section["in"].items()}
    every = [binary[0] for binary in args.binary]
    for output, *names in args.notices:
        names = names or every
        chosen = [dict(section, packages=[p for p in section["packages"] if set(p["used_by"]) & set(names)],
                       **{"in": {n: f for n, f in section["in"].items() if n in names}})
                  for section in sections.values()]
        chosen = [section for section in chosen if section["in"]]
        alone = len(names) == 1
        subject = f"{names[0]} holds" if alone else "The module and the tools of this package hold"
        title = f"{names[0]} ({args.title})" if alone else args.title
        Path(output).write_bytes(notices_text(title, subject, chosen))
    if args.record:
        extracted = json.loads(args.libraries.read_text()).get("extracted_licences", {})
        libraries_out = [{key: section[key] for key in ("name", "licence", "packages", "in")}
                         for section in sections.values()]
        args.record.write_text(json.dumps({"libraries": libraries_out, "extracted_licences": extracted},
                                          indent=1, sort_keys=True) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
