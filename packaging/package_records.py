#!/usr/bin/env python3
"""Finishes the staged files of the package once the module is signed: every
text file gets CRLF line ends (Notepad and the Windows tools read them so),
then BUILDINFO.txt with the toolchain, the Python that runs this, the flags
and the SHA-256 of every file, the SBOM (SPDX 2.3 JSON) of every file but
itself and SHA256SUMS, and SHA256SUMS of every other file. Nothing written
holds a path of the build, so that the same commit gives the same files
from any folder."""
import argparse
import json
import platform
import re
import subprocess
import sys
import time
from pathlib import Path

from spdx_document import NOT_LISTED, SBOM, SUMS, document, sha1, sha256

BUILDINFO = "BUILDINFO.txt"
# The Debian packages of the toolchain, by what each is.
TOOLCHAIN = [
    ("clang, the module's compiler", "clang-19"),
    ("lld, the module's linker", "lld-19"),
    ("GCC's C++ runtime of the module (win32 thread model)", "g++-mingw-w64-i686-win32"),
    ("GCC, the tools' compiler (posix thread model)", "g++-mingw-w64-i686-posix"),
    ("binutils", "binutils-mingw-w64-i686"),
    ("MinGW-w64 runtime", "mingw-w64-i686-dev"),
    ("MinGW-w64 headers", "mingw-w64-common"),
    ("CMake", "cmake"),
    ("Ninja", "ninja-build"),
]


def is_text(data):
    if b"\0" in data:
        return False
    try:
        data.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return True


def crlf(data):
    return re.sub(rb"\r*\n", b"\r\n", data)


def write_text(path, text):
    path.write_bytes(crlf(text.encode()))


def files_of(staged):
    return sorted(path.relative_to(staged).as_posix() for path in staged.rglob("*") if path.is_file())


def debian_version(package):
    done = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True)
    if done.returncode != 0 or not done.stdout:
        sys.exit(f"no version of the Debian package {package}: is it installed?")
    return done.stdout


def ninja_blocks(build_ninja):
    """Each build statement of build.ninja: its outputs, its explicit
    inputs and its variables."""
    blocks, current = [], None
    for line in Path(build_ninja).read_text().splitlines():
        if line.startswith("build "):
            outputs, _, rest = line[len("build "):].partition(": ")
            inputs = rest.split(" | ")[0].split(" || ")[0].split()[1:]
            current = {"outputs": outputs.split(), "inputs": inputs, "vars": {}}
            blocks.append(current)
        elif current is not None and line.startswith("  ") and " = " in line:
            key, _, value = line.strip().partition(" = ")
            current["vars"][key] = value
        elif not line.startswith("  "):
            current = None
    return blocks


def flags_of(build, target, source):
    """The compile flags of the objects linked into `target` and its link
    flags, with the source and build folders written <source> and <build>."""
    blocks = ninja_blocks(Path(build) / "build.ninja")
    by_output = {output: block for block in blocks for output in block["outputs"]}
    link = by_output.get(target)
    if link is None:
        sys.exit(f"{build}/build.ninja does not build {target}")
    compiles = dict.fromkeys(" ".join(filter(None, (by_output[i]["vars"].get("DEFINES"), by_output[i]["vars"].get("FLAGS"))))
                             for i in link["inputs"] if i in by_output and "FLAGS" in by_output[i]["vars"])
    links = " ".join(filter(None, (link["vars"].get("LINK_FLAGS"), link["vars"].get("LINK_LIBRARIES"))))

    def anonymous(text):
        for folder, shown in sorted([(str(Path(build).resolve()), "<build>"), (str(Path(source).resolve()), "<source>")],
                                    key=lambda pair: -len(pair[0])):
            text = text.replace(folder, shown)
        return re.sub(r"\s+", " ", text).strip()

    return [anonymous(flags) for flags in compiles], anonymous(links)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("staged", type=Path)
    parser.add_argument("--name", required=True, help="the package's name, serialkiv-<version>-win32")
    parser.add_argument("--version", required=True)
    parser.add_argument("--epoch", type=int, required=True, help="SOURCE_DATE_EPOCH of the build")
    parser.add_argument("--commit", required=True, help="the source commit, as the build record gives it")
    parser.add_argument("--record", type=Path, required=True, help="the notices step's record of the libraries")
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--supplier", required=True, help="who supplies the package, as LICENSE names it")
    parser.add_argument("--copyright", required=True, help="the copyright line of LICENSE")
    parser.add_argument("--download", required=True, help="where the package is served, or NOASSERTION")
    parser.add_argument("--build", nargs=3, action="append", required=True, metavar=("NAME", "FOLDER", "TARGET"),
                        help="a shipped binary, the build folder that made it and its ninja output")
    args = parser.parse_args()
    staged = args.staged

    for name in files_of(staged):
        path = staged / name
        data = path.read_bytes()
        if is_text(data):
            path.write_bytes(crlf(data))

    when = time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime(args.epoch))
    out = [f"Build record of {args.name}", "",
           f"Version:           {args.version}",
           f"Source commit:     {args.commit}",
           f"SOURCE_DATE_EPOCH: {args.epoch} ({when})", "",
           "Toolchain (Debian 12 packages):"]
    out += [f"  {what}: {package} {debian_version(package)}" for what, package in TOOLCHAIN]
    out += [f"  Python, which writes the records and the archive: {sys.executable} {platform.python_version()}"]
    out += ["", "Flags (<source> and <build> stand for the source and build folders):"]
    for name, folder, target in args.build:
        compiles, link = flags_of(folder, target, args.source)
        out += [f"  {name}"] + [f"    compile: {flags}" for flags in compiles] + [f"    link:    {link}"]
    out += ["", f"SHA-256 of every other file of the package but {SBOM} and {SUMS}, which are written after this:"]
    out += [f"  {sha256(staged / name)}  {name}" for name in files_of(staged) if name not in (BUILDINFO, *NOT_LISTED)]
    write_text(staged / BUILDINFO, "\n".join(out) + "\n")

    record = json.loads(args.record.read_text())
    files = {name: (sha1(staged / name), sha256(staged / name)) for name in files_of(staged) if name not in NOT_LISTED}
    about = {"supplier": args.supplier, "copyright": args.copyright, "download": args.download,
             "python": platform.python_version()}
    sbom = document(args.name, args.version, args.epoch, record, files, about)
    write_text(staged / SBOM, json.dumps(sbom, indent=2) + "\n")

    write_text(staged / SUMS, "".join(f"{sha256(staged / name)}  {name}\n" for name in files_of(staged) if name != SUMS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
