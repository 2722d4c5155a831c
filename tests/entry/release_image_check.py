#!/usr/bin/env python3
"""The shipped module's image: its import table is exactly the committed list,
it fits the size budget, it carries no debug section but a CodeView record
of the serialkiv.pdb beside it, no time stamp and no build folder, and its
version resource holds the project version and the copyright line. Every
fault is named with the file, the import or the figure that is wrong."""
import argparse
import re
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "release"))
from pe_image import codeview_record, pdb_identity  # noqa: E402

faults = []


def fault(text):
    faults.append(text)


def objdump(tool, *args):
    run = subprocess.run([tool, *args], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"{' '.join([tool, *args])} failed: {run.stderr.strip()}")
    return run.stdout


def sections(tool, image):
    """Name -> (size, file offset) of every section."""
    found = {}
    for match in re.finditer(r"^\s*\d+\s+(\S+)\s+([0-9a-f]+)\s+[0-9a-f]+\s+[0-9a-f]+\s+([0-9a-f]+)",
                             objdump(tool, "-h", str(image)), re.M):
        found[match.group(1)] = (int(match.group(2), 16), int(match.group(3), 16))
    return found


def imports(private_headers):
    """DLL!function for every import by name of the image."""
    table = private_headers.split("The Import Tables", 1)[-1].split("The Export Tables", 1)[0]
    listed, dll = set(), None
    for line in table.splitlines():
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            dll = named.group(1)
            continue
        entry = re.match(r"\s*[0-9a-f]+\s+\d+\s+(\S+)\s*$", line)
        if dll and entry:
            listed.add(f"{dll}!{entry.group(1)}")
    return listed


def allowed_imports(path):
    listed = set()
    for number, line in enumerate(path.read_text().splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        if not re.fullmatch(r"[^!\s]+\.dll![^!\s]+", line, re.I):
            sys.exit(f"{path}:{number}: not DLL!function: {line}")
        listed.add(line)
    return listed


def by_lower_dll(names):
    return {name.split("!")[0].lower() + "!" + name.split("!")[1]: name for name in names}


def check_imports(dll, headers, allowed_file):
    used, allowed = by_lower_dll(imports(headers)), by_lower_dll(allowed_imports(allowed_file))
    for key in sorted(used.keys() - allowed.keys()):
        fault(f"{dll.name} imports {used[key]}, which {allowed_file} does not list: "
              "take the call out or add the import to the list")
    for key in sorted(allowed.keys() - used.keys()):
        fault(f"{allowed_file} lists {allowed[key]}, which {dll.name} does not import: take it off the list")
    return len(used)


def check_codeview(dll, data, found, pdbutil):
    """No debug section in the DLL, and a CodeView record naming the PDB
    beside it, whose identity it carries."""
    for name in found:
        if name.startswith(".debug"):
            fault(f"{dll} carries the debug section {name}")
    record = codeview_record(data)
    if record is None:
        fault(f"{dll} has no CodeView debug record")
        return
    guid, age, name = record
    pdb = dll.with_name(name)
    if name != dll.with_suffix(".pdb").name:
        fault(f"{dll} names the PDB {name}, not {dll.with_suffix('.pdb').name}")
    elif not pdb.is_file():
        fault(f"{pdb} is missing")
    elif pdb_identity(pdbutil, pdb) != (guid, age):
        fault(f"{pdb} is not the PDB of {dll}: its GUID and age are not {{{guid}}} {age}")


def check_no_folders(images, folders):
    """images: the bytes of each file, by its path."""
    for path, data in images.items():
        for folder in folders:
            if folder.encode() in data:
                fault(f"{path} contains the folder {folder}")


def check_time_stamp(dll, data):
    header = int.from_bytes(data[0x3C:0x40], "little")
    stamp = int.from_bytes(data[header + 8:header + 12], "little")
    if stamp != 0:
        fault(f"{dll} has the time stamp {stamp}, not 0")


def check_version(dll, data, version, copyright):
    at = data.find((0xFEEF04BD).to_bytes(4, "little"))
    if at < 0:
        fault(f"{dll} has no version resource")
        return
    words = [int.from_bytes(data[at + 4 * i:at + 4 * i + 4], "little") for i in range(13)]
    # A pre-release (1.2.0-dev) keeps the numbers of its version in the
    # numeric fields and its whole name in the texts.
    wanted = [int(part) for part in version.split("-")[0].split(".")] + [0]
    wanted_ms, wanted_ls = (wanted[0] << 16) | wanted[1], (wanted[2] << 16) | wanted[3]
    if (words[2], words[3]) != (wanted_ms, wanted_ls):
        fault(f"{dll}: file version {words[2] >> 16}.{words[2] & 0xFFFF}.{words[3] >> 16}.{words[3] & 0xFFFF}, "
              f"the project's is {version}")
    if (words[4], words[5]) != (wanted_ms, wanted_ls):
        fault(f"{dll}: product version does not match the project's {version}")
    if words[11] or words[12]:
        fault(f"{dll}: the version resource carries a file date")
    if (version + "\0").encode("utf-16-le") not in data:
        fault(f"{dll}: no version text {version} in the version resource")
    if copyright and ("LegalCopyright\0".encode("utf-16-le") not in data
                      or (copyright + "\0").encode("utf-16-le") not in data):
        fault(f"{dll}: the version resource's LegalCopyright is not \"{copyright}\"")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("dll", type=Path)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--pdbutil", required=True, help="llvm-pdbutil, which reads the PDB")
    parser.add_argument("--allowed-imports", type=Path, required=True)
    parser.add_argument("--budget", type=int, required=True, help="largest size in bytes")
    parser.add_argument("--version", required=True)
    parser.add_argument("--copyright", help="the LegalCopyright text that the version resource must hold")
    parser.add_argument("--release-dll", type=Path, help="the build's own file, which DLL must equal byte for byte")
    parser.add_argument("--folder", action="append", default=[], help="a build or source folder that must not show")
    args = parser.parse_args()

    dll = args.dll
    if not dll.is_file():
        sys.exit(f"{dll} is missing")
    data = dll.read_bytes()
    if args.release_dll and data != args.release_dll.read_bytes():
        fault(f"{dll} is not the same file as {args.release_dll}")
    size = len(data)
    if size > args.budget:
        fault(f"{dll} is {size} bytes, over the budget of {args.budget} bytes")
    headers = objdump(args.objdump, "-p", str(dll))
    count = check_imports(dll, headers, args.allowed_imports)
    check_codeview(dll, data, sections(args.objdump, dll), args.pdbutil)
    images = {dll: data}
    pdb = dll.with_suffix(".pdb")
    if pdb.is_file():  # a missing one is reported with the CodeView record
        images[pdb] = pdb.read_bytes()
    check_no_folders(images, args.folder)
    check_time_stamp(dll, data)
    check_version(dll, data, args.version, args.copyright)

    for text in faults:
        print("FAIL:", text)
    if faults:
        return 1
    print(f"{dll.name}: {size} bytes of {args.budget}, {count} imports as listed, debug information in "
          f"{pdb.name}, version {args.version}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
