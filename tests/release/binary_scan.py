#!/usr/bin/env python3
"""The binary scan a host vendor runs over each PE image it ships: every rule
of the table below over every image of the package (or of a folder), each
failure named with its rule and its file. A rule may be excepted for some
files by the exception table, with the reason docs/security.md gives; an
exception that its files no longer need fails too, so that the table stays
true. Images are read with pefile and treated as hostile: one that cannot be
read is a failure of its own."""
import argparse
import fnmatch
import re
import sys
import zipfile
from dataclasses import dataclass
from pathlib import Path

try:
    import pefile
except ImportError:
    sys.exit("binary_scan.py needs pefile: Debian's python3-pefile (tools/setup.sh installs it)")

DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT, NO_SEH, GUARD_CF = 0x40, 0x20, 0x100, 0x400, 0x4000
RELOCS_STRIPPED = 0x1
SCN_SHARED, SCN_EXECUTE, SCN_WRITE = 0x10000000, 0x20000000, 0x80000000
PE32_PLUS = 0x20B
# What a damaged image makes pefile or the rules raise.
UNREADABLE = (ValueError, IndexError, KeyError, AttributeError, TypeError, pefile.PEFormatError)
IMPORTS, RESOURCES, CERTIFICATES, RELOCATIONS, LOAD_CONFIG, IAT = 1, 2, 4, 5, 10, 12
# A 32-bit image's security cookie as the linker leaves it: the loader
# replaces exactly this value with a random one.
DEFAULT_COOKIE_32 = 0xBB40E64E
# IMAGE_LOAD_CONFIG_DIRECTORY32: byte offsets of the fields the rules read.
CONFIG_SECURITY_COOKIE, CONFIG_SE_HANDLER_TABLE, CONFIG_SE_HANDLER_COUNT = 60, 64, 68
CONFIG_GUARD_CHECK, CONFIG_GUARD_TABLE, CONFIG_GUARD_COUNT, CONFIG_GUARD_FLAGS = 72, 80, 84, 88
GUARD_CF_INSTRUMENTED = 0x100
# Instructions that store to fs:[0], the head of a thread's structured
# exception handler chain: mov fs:[0], eax; mov fs:[0], r32; mov dword fs:[0], imm32.
SEH_REGISTRATION = re.compile(rb"\x64(?:\xA3|\x89[\x05\x0D\x15\x1D\x25\x2D\x35\x3D]|\xC7\x05)\0\0\0\0")


class Image:
    """One PE image and the parts of it the rules read."""

    def __init__(self, name, data):
        self.name = name
        self.pe = pefile.PE(data=data, fast_load=True)
        self.pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]])
        self.data = data
        self.flags = self.pe.OPTIONAL_HEADER.DllCharacteristics
        self.notes = []

    def directory(self, index):
        entries = self.pe.OPTIONAL_HEADER.DATA_DIRECTORY
        return entries[index] if index < len(entries) else None

    def section_at(self, rva):
        return self.pe.get_section_by_rva(rva)

    def dword(self, rva):
        value = self.pe.get_dword_at_rva(rva)
        if value is None:
            raise ValueError(f"RVA {rva:#x} is outside the image")
        return value

    def load_config(self):
        """(RVA, Size field) of the load configuration directory, or None."""
        entry = self.directory(LOAD_CONFIG)
        if not entry or not entry.VirtualAddress:
            return None
        return entry.VirtualAddress, self.dword(entry.VirtualAddress)

    def config_field(self, offset):
        """A field of the load configuration, 0 where its Size leaves it out."""
        config = self.load_config()
        if not config or config[1] < offset + 4:
            return 0
        return self.dword(config[0] + offset)

    def executable_sections(self):
        return [s for s in self.pe.sections if s.Characteristics & SCN_EXECUTE]

    def data_end(self):
        """File offset of the end of the last section's raw data."""
        return max((s.PointerToRawData + s.SizeOfRawData for s in self.pe.sections), default=0)

    def beyond(self, end):
        """The bytes after file offset `end` other than the certificate table
        (a signature, meant to sit at the end) and the zeros that align it."""
        certificates = self.directory(CERTIFICATES)
        if certificates and certificates.VirtualAddress >= end:
            at = certificates.VirtualAddress  # a file offset, not an RVA
            return self.data[end:at].rstrip(b"\0") + self.data[at + certificates.Size:]
        return self.data[end:]

    def overlay(self):
        """What follows the last section, but for a signature."""
        return self.beyond(self.data_end())


def section_name(section):
    return section.Name.rstrip(b"\0").decode("latin-1")


def aslr(image):
    if not image.flags & DYNAMIC_BASE:
        return "no DYNAMIC_BASE flag: the loader maps it at its preferred address"
    relocations = image.directory(RELOCATIONS)
    if image.pe.FILE_HEADER.Characteristics & RELOCS_STRIPPED or not relocations or not relocations.Size:
        return "DYNAMIC_BASE without base relocations: it cannot be moved"
    if image.pe.OPTIONAL_HEADER.Magic == PE32_PLUS and not image.flags & HIGH_ENTROPY_VA:
        return "a 64-bit image without HIGH_ENTROPY_VA"
    return None


def dep(image):
    return None if image.flags & NX_COMPAT else "no NX_COMPAT flag: its data may be run as code"


def no_writable_executable(image):
    both = [section_name(s) for s in image.pe.sections if s.Characteristics & SCN_WRITE and s.Characteristics & SCN_EXECUTE]
    return f"writable and executable: {', '.join(both)}" if both else None


def no_shared_writable(image):
    shared = [section_name(s) for s in image.pe.sections if s.Characteristics & SCN_WRITE and s.Characteristics & SCN_SHARED]
    return f"writable and shared between processes: {', '.join(shared)}" if shared else None


def imports_not_executable(image):
    for index, what in ((IMPORTS, "import directory"), (IAT, "import address table")):
        entry = image.directory(index)
        section = entry and entry.VirtualAddress and image.section_at(entry.VirtualAddress)
        if section and section.Characteristics & SCN_EXECUTE:
            return f"the {what} is in the executable section {section_name(section)}"
    return None


def cookie_references(image, cookie):
    """Places in code that hold the cookie's address, or that of a read-only
    word holding it (clang reads the guard through such a pointer): the
    base relocations inside executable sections whose target is one of
    these."""
    code = [(s.VirtualAddress, s.VirtualAddress + s.Misc_VirtualSize) for s in image.executable_sections()]
    in_code = lambda rva: any(start <= rva < end for start, end in code)
    relocated = [entry.rva for block in getattr(image.pe, "DIRECTORY_ENTRY_BASERELOC", []) for entry in block.entries
                 if entry.type == pefile.RELOCATION_TYPE["IMAGE_REL_BASED_HIGHLOW"]]
    base = image.pe.OPTIONAL_HEADER.ImageBase
    targets = {cookie} | {base + rva for rva in relocated if not in_code(rva) and image.dword(rva) == cookie
                          and not image.section_at(rva).Characteristics & SCN_WRITE}
    return sum(1 for rva in relocated if in_code(rva) and image.dword(rva) in targets)


def stack_protection(image):
    cookie = image.config_field(CONFIG_SECURITY_COOKIE)
    if not cookie:
        return "no security cookie in a load configuration: no guard that the loader randomises"
    rva = cookie - image.pe.OPTIONAL_HEADER.ImageBase
    section = image.section_at(rva)
    if not section or not section.Characteristics & SCN_WRITE or section.Characteristics & SCN_EXECUTE:
        return f"the security cookie at RVA {rva:#x} is not in a writable data section"
    value = image.dword(rva)
    if value != DEFAULT_COOKIE_32:
        return f"the security cookie holds {value:#x} on disk, not {DEFAULT_COOKIE_32:#x}: the loader leaves it as it is"
    readers = cookie_references(image, cookie)
    if readers < 2:
        return f"code reads the security cookie at {readers} places: no function checks it"
    image.notes.append(f"the guard read at {readers} places in code")
    return None


def seh(image):
    if image.flags & NO_SEH:
        for section in image.executable_sections():
            found = SEH_REGISTRATION.search(section.get_data())
            if found:
                return (f"NO_SEH, but the code at RVA {section.VirtualAddress + found.start():#x} "
                        "stores to fs:[0], registering a handler")
        return None
    if image.config_field(CONFIG_SE_HANDLER_TABLE) and image.config_field(CONFIG_SE_HANDLER_COUNT):
        return None
    return "neither the NO_SEH flag nor a SafeSEH handler table"


def load_config(image):
    config = image.load_config()
    if not config:
        return "no load configuration directory"
    rva, size = config
    wanted = CONFIG_SE_HANDLER_COUNT + 4 if image.pe.OPTIONAL_HEADER.Magic != PE32_PLUS else 0x70
    if size < wanted:
        return f"a load configuration of {size} bytes, without the security cookie and the handler table"
    listed = image.directory(LOAD_CONFIG).Size
    if listed != size:
        return f"the directory entry gives {listed} bytes, the load configuration's Size {size}"
    section = image.section_at(rva)
    if not section or section.Characteristics & SCN_WRITE:
        return "the load configuration is not in a read-only section"
    return None


def control_flow_guard(image):
    if not image.flags & GUARD_CF:
        return "no GUARD_CF flag: indirect calls are not checked"
    if not image.config_field(CONFIG_GUARD_FLAGS) & GUARD_CF_INSTRUMENTED or not image.config_field(CONFIG_GUARD_TABLE) \
            or not image.config_field(CONFIG_GUARD_CHECK):
        return "GUARD_CF without an instrumented load configuration (check function, function table)"
    return None


def resources_read_only(image):
    entry = image.directory(RESOURCES)
    section = entry and entry.VirtualAddress and image.section_at(entry.VirtualAddress)
    if section and section.Characteristics & SCN_WRITE:
        return f"the resources' section {section_name(section)} is writable"
    return None


def no_coff_symbols(image):
    header = image.pe.FILE_HEADER
    if header.PointerToSymbolTable or header.NumberOfSymbols:
        return (f"a COFF symbol table pointer ({header.PointerToSymbolTable:#x}, "
                f"{header.NumberOfSymbols} symbols) in an image")
    if image.overlay():
        return f"{len(image.overlay())} bytes after the last section that are not a signature"
    return None


@dataclass
class Rule:
    name: str
    check: object


RULES = [
    Rule("aslr", aslr),
    Rule("dep", dep),
    Rule("no-writable-executable", no_writable_executable),
    Rule("no-shared-writable", no_shared_writable),
    Rule("imports-not-executable", imports_not_executable),
    Rule("stack-protection", stack_protection),
    Rule("seh", seh),
    Rule("load-config", load_config),
    Rule("control-flow-guard", control_flow_guard),
    Rule("rsrc-read-only", resources_read_only),
    Rule("no-coff-symbols", no_coff_symbols),
]


@dataclass
class RuleException:
    rule: str
    files: str  # a pattern of the path within the package
    reason: str


EXCEPTIONS = [
    RuleException("control-flow-guard", "tools/*",
               "GCC, which builds the tools, emits no Control Flow Guard tables or checks for this target "
               "(docs/security.md)"),
]


def scan(image, exceptions):
    """The faults of one image, each a line naming the file and the rule."""
    faults = []
    excepted = []
    for rule in RULES:
        try:
            found = rule.check(image)
            granted = [e for e in exceptions if e.rule == rule.name and fnmatch.fnmatch(image.name, e.files)]
            if found and not granted:
                faults.append(f"{image.name}: {rule.name}: {found}")
            elif granted and not found:
                faults.append(f"{image.name}: {rule.name}: passes, but the exception for {granted[0].files} "
                              "still stands: take it out of the table")
            elif granted:
                excepted.append(rule.name)
        except UNREADABLE as error:
            faults.append(f"{image.name}: {rule.name}: the image cannot be read: {error}")
    return faults, excepted


def images_of(path):
    """(name within the package, bytes) of every program and DLL of an
    archive, whose one top folder is left out of the names, or of a folder."""
    if path.is_dir():
        files = ((str(f.relative_to(path)), f.read_bytes()) for f in sorted(path.rglob("*")) if f.is_file())
    else:
        try:
            with zipfile.ZipFile(path) as archive:
                files = [(re.sub(r"^[^/]+/", "", entry.filename), archive.read(entry))
                         for entry in archive.infolist() if not entry.is_dir()]
        except (OSError, zipfile.BadZipFile) as error:
            sys.exit(f"{path}: neither a folder nor a zip archive that can be read: {error}")
    for name, data in files:
        if not name.lower().endswith((".dll", ".exe")):
            continue
        header = int.from_bytes(data[0x3C:0x40], "little") if data[:2] == b"MZ" and len(data) >= 0x40 else None
        if header is not None and data[header:header + 4] == b"PE\0\0":
            yield name, data


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("package", type=Path, help="the package's zip archive, or a folder")
    parser.add_argument("--no-exceptions", action="store_true", help="hold every image to every rule")
    args = parser.parse_args()
    exceptions = [] if args.no_exceptions else EXCEPTIONS
    faults, count = [], 0
    for name, data in images_of(args.package):
        count += 1
        try:
            image = Image(name, data)
        except UNREADABLE as error:
            faults.append(f"{name}: the image cannot be read: {error}")
            continue
        found, excepted = scan(image, exceptions)
        faults += found
        if not found:
            print(f"{name}: {len(RULES) - len(excepted)} rules pass"
                  + (f", excepted: {', '.join(excepted)}" if excepted else "")
                  + "".join(f"; {note}" for note in image.notes))
    if count == 0:
        faults.append(f"{args.package}: no PE image")
    for text in faults:
        print("FAIL:", text)
    if not faults:
        print(f"binary scan: {count} images, {len(RULES)} rules, all pass or excepted as the table says")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
