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
the binary, the file and what is missing.

Each notice is cut to the parts of the copyright file that cover what the
binaries of that notices file hold (notice_parts.py): their members'
sources, found from the linker map, and the headers whose code they hold."""
import argparse
import json
import os
import sys
import textwrap
from pathlib import Path

from binary_contents import Contents, absolute, archive_members, own_roots, owners, run, unit_path
from notice_parts import NoticeFault, notice, source_name, source_root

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


def held_sources(library, path, members):
    """(root, name, path) of the sources of the members the link took from
    the archive `path`, or of the object file `path` itself."""
    root = source_root(library, os.path.basename(path))
    if members is None:
        return {(root, source_name(path), unit_path(Path(path).read_bytes()))}
    data = archive_members(path)
    return {(root, source_name(member), unit_path(data.get(member, b""))) for member in members}


def read_libraries(path):
    """Package name -> its library, in the order of the list."""
    libraries = {}
    for library in json.loads(Path(path).read_text())["libraries"]:
        for package in library["packages"]:
            libraries[package] = library
    return libraries


def package_record(package):
    """Version, architecture, and the SHA-256 and the file in the pool that
    Debian's archive gives for the installed version of `package`."""
    version, architecture = run("dpkg-query", "-W", "-f=${Version} ${Architecture}", package).split()
    shown = run("apt-cache", "show", f"{package}={version}", check=False).splitlines()
    given = lambda key: next((line.split()[1] for line in shown if line.startswith(key + ": ")), None)
    return {"name": package, "version": version, "architecture": architecture, "sha256": given("SHA256"),
            "filename": given("Filename")}


def notices_text(title, subject, sections):
    heading = f"Third-party notices of {title}"
    about = (f"{subject} code of the libraries below, linked in from their static libraries and "
             "start-up objects or compiled in from their headers. The notice of each is taken from the "
             "copyright file of the Debian package that the build took it from, of the version named: "
             "the parts of it that cover the files named in its In lines (for a machine-readable file "
             "its header, the Files stanzas that can name their sources and the licences these refer "
             "to), not those of what else that package holds.")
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
    parser.add_argument("--supplier", help="who supplies the package, as LICENSE names it")
    parser.add_argument("--notices", nargs="+", action="append", required=True, metavar=("OUTPUT", "NAME"),
                        help="a notices file for the binaries named (all of them when none is)")
    parser.add_argument("--record", type=Path, help="the libraries of each binary, as JSON, for the SBOM")
    args = parser.parse_args()

    own = own_roots(args.own)
    libraries = read_libraries(args.libraries)
    faults = []
    uses = {}  # package -> binary name -> files, "headers" for code of its headers
    sources = {}  # package -> binary name -> (root, name) of each source it holds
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
                file_name = os.path.basename(path)
                uses.setdefault(package, {}).setdefault(name, set()).add(file_name)
                sources.setdefault(package, {}).setdefault(name, set()).update(
                    held_sources(libraries[package], path, contents.members.get(path)))
            elif contents.code_of(libraries[package]["code"]):
                uses.setdefault(package, {}).setdefault(name, set()).add(HEADERS)
                sources.setdefault(package, {}).setdefault(name, set()).add(
                    (source_root(libraries[package], HEADERS), os.path.basename(path), None))

    sections = {}  # notice text -> section, in the order of the list
    for package in (package for package in libraries if package in uses):
        copyright = Path("/usr/share/doc", package, "copyright")
        text = copyright.read_text(errors="replace").strip() if copyright.is_file() else ""
        record = package_record(package)
        if not text:
            faults.append(f"the Debian package {package} has no {copyright}: no notice for "
                          f"{', '.join(sorted(uses[package]))}")
            continue
        if record["sha256"] is None or record["filename"] is None:
            faults.append(f"apt knows no SHA-256 or pool file of {package} {record['version']}: run apt-get update")
        library = libraries[package]
        section = sections.setdefault(text, {"name": library["name"], "licence": library["licence"],
                                             "library": library, "copyright": text, "packages": [],
                                             "in": {}, "sources": {}})
        section["packages"].append(dict(record, used_by=sorted(uses[package])))
        for name, files in uses[package].items():
            section["in"].setdefault(name, set()).update(files)
            section["sources"].setdefault(name, set()).update(sources[package].get(name, set()))

    every = [binary[0] for binary in args.binary]
    written = []
    for output, *names in args.notices:
        names = names or every
        chosen = []
        for section in sections.values():
            held = {n: f for n, f in section["in"].items() if n in names}
            if not held:
                continue
            try:
                text = notice(section["copyright"], section["library"], set().union(*held.values()),
                              set().union(*(section["sources"][n] for n in held)))
            except NoticeFault as fault:
                faults.append(f"the notice of {section['name']} for {', '.join(sorted(held))}: {fault}")
                continue
            chosen.append(dict(section, text=text, packages=[p for p in section["packages"] if set(p["used_by"]) & set(names)],
                               **{"in": {n: sorted(f) for n, f in held.items()}}))
        alone = len(names) == 1
        subject = f"{names[0]} holds" if alone else "The module and the tools of this package hold"
        title = f"{names[0]} ({args.title})" if alone else args.title
        if args.supplier:
            title += f", supplied by {args.supplier}"
        written.append((output, notices_text(title, subject, chosen)))
    for text in faults:
        print("FAIL:", text)
    if faults:
        return 1
    for output, data in written:
        Path(output).write_bytes(data)
    if args.record:
        # A LicenseRef's text is the library's notice for all the binaries.
        extracted = {}
        for section in sections.values():
            if "extracted_licence" in section["library"]:
                licence = section["library"]["extracted_licence"]
                text = notice(section["copyright"], section["library"], set().union(*section["in"].values()),
                              set().union(*section["sources"].values()))
                extracted[licence["id"]] = {"name": licence["name"], "comment": licence["comment"], "text": text}
        libraries_out = [{"name": section["name"], "licence": section["licence"], "packages": section["packages"],
                          "in": {name: sorted(files) for name, files in section["in"].items()}}
                         for section in sections.values()]
        args.record.write_text(json.dumps({"libraries": libraries_out, "extracted_licences": extracted},
                                          indent=1, sort_keys=True) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
