#!/usr/bin/env python3
"""The symbols archive of a release, read with LLVM's own tools as a Windows
debugger would use it: it holds serialkiv.pdb alone, whose identity is the
one in the module's CodeView record; the PDB's procedure record of each
export of the export list starts at that export's address; and
llvm-symbolizer names, for an address inside each export, that export as
the function and a line of the module's sources. Names each export and
fact that fails."""
import argparse
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

from pe_image import codeview_record, exports, pdb_identity, sections

faults = []


def run(*command, cwd=None):
    done = subprocess.run(command, capture_output=True, text=True, cwd=cwd)
    if done.returncode != 0:
        sys.exit(f"{' '.join(map(str, command))} failed: {done.stderr.strip()}")
    return done.stdout


def export_names(def_file):
    """The undecorated names that the export list gives the DLL."""
    listed = def_file.read_text().split("EXPORTS", 1)[-1].split()
    return [name.split("@", 1)[0] for name in listed]


def procedures(pdbutil, pdb, data):
    """(address relative to the image base, code size) of each procedure
    record of the PDB, by name."""
    starts = [address for address, _, _, _ in sections(data)]
    found = {}
    listing = run(pdbutil, "dump", "-symbols", str(pdb))
    for name, section, offset, size in re.findall(
            r"S_GPROC32 \[size = \d+\] `([^`]+)`\s*\n\s*parent = \d+, end = \d+, addr = (\d+):(\d+), code size = (\d+)",
            listing):
        found[name] = (starts[int(section) - 1] + int(offset), int(size))
    return found


def outermost_frame(symbolizer, dll, address):
    """(function, file, line) of the outermost frame that llvm-symbolizer
    gives for an address: the function that holds the code, after the
    frames of the functions inlined into it."""
    output = run(symbolizer, f"--obj={dll.name}", "--relative-address", hex(address), cwd=dll.parent)
    lines = [line for line in output.splitlines() if line.strip()]
    if len(lines) < 2:
        return None
    place = re.match(r"^(.*):(\d+):\d+$", lines[-1])
    return (lines[-2], place.group(1), int(place.group(2))) if place else (lines[-2], lines[-1], 0)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("archive", type=Path, help="serialkiv-<version>-win32-symbols.zip")
    parser.add_argument("dll", type=Path, help="the release build's serialkiv.dll")
    parser.add_argument("--def", dest="def_file", type=Path, required=True, help="the module's export list")
    parser.add_argument("--pdbutil", required=True)
    parser.add_argument("--symbolizer", required=True)
    parser.add_argument("--work", type=Path, required=True, help="a folder, emptied first")
    args = parser.parse_args()

    shutil.rmtree(args.work, ignore_errors=True)
    args.work.mkdir(parents=True)
    top = args.archive.name.removesuffix(".zip")
    with zipfile.ZipFile(args.archive) as archive:
        names = sorted(archive.namelist())
        if names != [f"{top}/", f"{top}/serialkiv.pdb"]:
            sys.exit(f"{args.archive} holds {names}, not {top}/serialkiv.pdb alone")
        archive.extractall(args.work)
    folder = args.work / top
    dll = folder / args.dll.name
    shutil.copyfile(args.dll, dll)
    data = dll.read_bytes()

    record = codeview_record(data)
    pdb = folder / "serialkiv.pdb"
    if record is None or record[2] != pdb.name:
        sys.exit(f"{args.dll} has no CodeView record naming {pdb.name}: {record}")
    if pdb_identity(args.pdbutil, pdb) != record[:2]:
        sys.exit(f"the PDB of {args.archive} is not that of {args.dll}: its GUID and age are not "
                 f"{{{record[0]}}} {record[1]}")

    addresses, described = exports(data), procedures(args.pdbutil, pdb, data)
    for name in export_names(args.def_file):
        if name not in addresses:
            faults.append(f"{args.dll.name} does not export {name}")
            continue
        if name not in described:
            faults.append(f"{pdb.name} has no procedure record of {name}")
            continue
        start, size = described[name]
        if start != addresses[name]:
            faults.append(f"{pdb.name} puts {name} at {start:#x}, the DLL exports it at {addresses[name]:#x}")
            continue
        inside = start + size // 2
        frame = outermost_frame(args.symbolizer, dll, inside)
        if frame is None or frame[0] != name:
            faults.append(f"llvm-symbolizer names {frame and frame[0]} at {inside:#x}, inside {name}")
        elif not frame[1].startswith("src\\") or frame[2] <= 0:
            faults.append(f"llvm-symbolizer gives no line of the module's sources at {inside:#x} in {name}: "
                          f"{frame[1]}:{frame[2]}")
        else:
            print(f"{name}+{inside - start:#x}: {frame[0]} at {frame[1]}:{frame[2]}")
    for text in faults:
        print("FAIL:", text)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
