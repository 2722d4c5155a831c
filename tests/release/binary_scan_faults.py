#!/usr/bin/env python3
"""The binary scan shown to catch each fault: the package's images pass, and
each row of the table below doctors a copy of one image (patched with pefile)
so that one rule fails; the scan must then fail, naming that image and that
rule. The exception table is shown to hold too: without it the unfixable
rule fails, and it excepts no image beyond the ones it names."""
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

import pefile

SCAN = Path(__file__).with_name("binary_scan.py")
DYNAMIC_BASE, NX_COMPAT, NO_SEH, GUARD_CF = 0x40, 0x100, 0x400, 0x4000
SCN_SHARED, SCN_EXECUTE, SCN_WRITE = 0x10000000, 0x20000000, 0x80000000
LOAD_CONFIG = 10


def section(pe, name):
    return next(s for s in pe.sections if s.Name.rstrip(b"\0") == name.encode())


def clear_flag(flag):
    def patch(pe):
        pe.OPTIONAL_HEADER.DllCharacteristics &= ~flag
    patch.__name__ = f"DllCharacteristics without {flag:#x}"
    return patch


def add_to_section(name, flags):
    def patch(pe):
        section(pe, name).Characteristics |= flags
    patch.__name__ = f"{name} with {flags:#x}"
    return patch


def cookie_rva(pe):
    config = pe.OPTIONAL_HEADER.DATA_DIRECTORY[LOAD_CONFIG].VirtualAddress
    return pe.get_dword_at_rva(config + 60) - pe.OPTIONAL_HEADER.ImageBase


def fixed_cookie(pe):
    pe.set_dword_at_rva(cookie_rva(pe), 0x12345678)


def no_cookie(pe):
    pe.set_dword_at_rva(pe.OPTIONAL_HEADER.DATA_DIRECTORY[LOAD_CONFIG].VirtualAddress + 60, 0)


def seh_registration(pe):
    """mov fs:[0], esp at the entry point: a handler put on the chain."""
    pe.set_bytes_at_rva(pe.OPTIONAL_HEADER.AddressOfEntryPoint, b"\x64\x89\x25\0\0\0\0")


def no_load_config(pe):
    entry = pe.OPTIONAL_HEADER.DATA_DIRECTORY[LOAD_CONFIG]
    entry.VirtualAddress = entry.Size = 0


def load_config_size(pe):
    pe.OPTIONAL_HEADER.DATA_DIRECTORY[LOAD_CONFIG].Size = 64


def symbol_table(pe):
    pe.FILE_HEADER.NumberOfSymbols = 1


def string_table_after(pe):
    """A string table of two names appended to an image that had none."""
    pe.FILE_HEADER.PointerToSymbolTable = len(pe.__data__)
    return b"\x0e\0\0\0.extra\0.more\0"


MODULE, TOOL = "serialkiv.dll", "tools/serial.dll"
# (rule that must be named, image doctored, what is done to it, scan options)
FAULTS = [
    ("aslr", MODULE, clear_flag(DYNAMIC_BASE), []),
    ("dep", TOOL, clear_flag(NX_COMPAT), []),
    ("no-writable-executable", MODULE, add_to_section(".data", SCN_EXECUTE), []),
    ("no-shared-writable", TOOL, add_to_section(".data", SCN_SHARED), []),
    ("imports-not-executable", MODULE, add_to_section(".rdata", SCN_EXECUTE), []),  # lld puts the imports there
    ("stack-protection", MODULE, fixed_cookie, []),
    ("stack-protection", TOOL, no_cookie, []),
    ("seh", MODULE, clear_flag(NO_SEH), []),
    ("seh", TOOL, seh_registration, []),
    ("load-config", MODULE, no_load_config, []),
    ("load-config", TOOL, load_config_size, []),
    ("control-flow-guard", MODULE, clear_flag(GUARD_CF), []),
    ("control-flow-guard", TOOL, None, ["--no-exceptions"]),
    ("rsrc-read-only", MODULE, add_to_section(".rsrc", SCN_WRITE), []),
    ("no-coff-symbols", TOOL, symbol_table, []),
    ("no-coff-symbols", TOOL, string_table_after, []),
]


def doctor(original, target, patch):
    """Writes `original` patched to `target`: a patch may return bytes to
    append to the image, or a negative count of bytes to cut off its end."""
    pe = pefile.PE(str(original), fast_load=True)  # write() would put back parsed directories
    change = patch(pe) if patch else None
    data = pe.write()
    if isinstance(change, bytes):
        data += change
    elif isinstance(change, int):
        data = data[:change]
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_bytes(data)


def run_scan(folder, options):
    run = subprocess.run([sys.executable, str(SCAN), str(folder), *options], capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


def main():
    if len(sys.argv) != 3:
        sys.exit(f"usage: {sys.argv[0]} PACKAGE.zip WORK-FOLDER")
    package, work = Path(sys.argv[1]), Path(sys.argv[2])
    shutil.rmtree(work, ignore_errors=True)
    status, output = run_scan(package, [])
    if status != 0:
        print(output)
        sys.exit(f"FAIL: the package {package} does not pass the scan")
    with zipfile.ZipFile(package) as archive:
        top = archive.namelist()[0].split("/", 1)[0]
        for name in (MODULE, TOOL):
            target = work / "original" / name
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(archive.read(f"{top}/{name}"))

    failures = 0
    for number, (rule, name, patch, options) in enumerate(FAULTS, 1):
        folder = work / f"fault-{number}"
        doctor(work / "original" / name, folder / name, patch)
        status, output = run_scan(folder, options)
        what = f"{rule} on {name} ({patch.__name__ if patch else 'as built'}{' '.join([''] + options)})"
        if status == 0 or f"FAIL: {name}: {rule}:" not in output:
            failures += 1
            print(f"FAIL: the scan does not name {what}:\n{output}")
        else:
            print(f"named: {what}: " + next(line for line in output.splitlines() if f"{name}: {rule}:" in line))
    print(f"binary scan faults: {len(FAULTS) - failures} of {len(FAULTS)} named")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
