"""What a linked binary holds of third-party code, read from its linker map:
the archives whose members the link included, the objects it loaded, and
the names of the code that headers compiled into the project's own objects
(the kept input sections of those objects, by the first name of the symbol
each one holds). Shared by the notices step and the check of its claims."""
import os
import re
import subprocess
import sys
from pathlib import Path


def run(*command, check=True):
    done = subprocess.run(command, capture_output=True, text=True)
    if check and done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed: {done.stderr.strip()}")
    return done.stdout


def absolute(path, folder):
    return os.path.normpath(os.path.join(folder, path))


# An input section of the memory map: its name, then (on the same line or
# the next) its address, its size and the file it came from.
INPUT_SECTION = re.compile(r"^ (\.\S+)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*?)\s*$", re.M)
# What a mangled name may start with before its first name: a local
# entity, a guard variable, a virtual table, type information or thunk,
# then a nested name with its qualifiers.
MANGLED_PREFIX = re.compile(r"^_Z(?:GV)?Z?(?:T[VISTHW])?(?:N[rVKRO]*)?")
STD_ABBREVIATION = re.compile(r"^S[tabsiod]")


def first_name(symbol):
    """The outermost name of a symbol: its namespace, or the function or
    object itself when it is in none; 'std' for the standard library's
    abbreviations."""
    if not symbol.startswith("_Z"):
        return symbol
    rest = symbol[MANGLED_PREFIX.match(symbol).end():]
    if STD_ABBREVIATION.match(rest):
        return "std"
    length = re.match(r"\d+", rest)
    return rest[length.end():length.end() + int(length.group())] if length else None


# A line of lld's map that places an input section: its address, size and
# alignment, then the file and the section.
LLD_INPUT_SECTION = re.compile(r"^[0-9a-f]+ ([0-9a-f]+) +\d+ +(\S.*?):\((\S+)\)$", re.M)
LLD_MAP_HEADER = "Address  Size     Align Out     In      Symbol"
# A module of a PDB as llvm-pdbutil lists it: its name, then the file it
# came from, which is the archive for an archive member.
PDB_MODULE = re.compile(r"^\s*Mod \d+ \| `(.*)`:\s*\n\s*Obj: `(.*)`:", re.M)
PDBUTIL = "llvm-pdbutil-19"


def own_code_name(section):
    """The first name of the symbol that a function's or object's own input
    section (.text$name, .rdata.name) holds."""
    return first_name(re.split(r"[$.]", section[1:], maxsplit=1)[-1])


class Contents:
    """The third-party files a binary took code from, and the first names
    of the code in its own objects. A GNU ld map tells both; lld's names an
    archive member without its archive, which the binary's PDB records."""

    def __init__(self, map_file, folder, own, pdb=None):
        text = Path(map_file).read_text(errors="replace")
        is_own = lambda path: any(os.path.realpath(path).startswith(root) for root in own)
        self.own_code = set()
        if text.startswith(LLD_MAP_HEADER):
            if pdb is None:
                sys.exit(f"{map_file} is lld's map, which needs the binary's PDB beside it")
            self._read_lld(text, folder, is_own, pdb)
            return
        members = text.split("Archive member included", 1)[-1].split("\nDiscarded input sections", 1)[0]
        self.members = {}  # archive -> the names of the members the link took from it
        for m in re.finditer(r"^(\S+?\.a)\(([^)\s]+)\)", members, re.M):
            self.members.setdefault(absolute(m.group(1), folder), set()).add(m.group(2))
        objects = {absolute(m.group(1), folder) for m in re.finditer(r"^LOAD (\S+\.(?:o|obj))$", text, re.M)}
        self.linked = {path for path in set(self.members) | objects if not is_own(path)}
        kept = text.split("Linker script and memory map", 1)[-1]
        for section in INPUT_SECTION.finditer(kept):
            name, size, source = section.groups()
            path = absolute(source.split("(", 1)[0], folder)
            if int(size, 16) and is_own(path):
                head = own_code_name(name)
                if head:
                    self.own_code.add(head)

    def _read_lld(self, text, folder, is_own, pdb):
        modules = PDB_MODULE.findall(run(PDBUTIL, "dump", "-modules", str(pdb)))
        if not modules:
            sys.exit(f"{pdb} lists no modules")
        self.members, own_objects = {}, set()
        for name, source in modules:
            if not re.search(r"\.(?:o|obj|a)$", source):
                continue
            path = absolute(source.replace("\\", "/"), folder)
            if path.endswith(".a"):
                self.members.setdefault(path, set()).add(Path(name.replace("\\", "/")).name)
            elif is_own(path):
                own_objects.add(path)  # own objects are those that came from no archive
            else:
                self.members.setdefault(path, None)
        self.linked = {path for path in self.members if not is_own(path)}
        for size, source, name in LLD_INPUT_SECTION.findall(text):
            if int(size, 16) and absolute(source, folder) in own_objects:
                head = own_code_name(name)
                if head:
                    self.own_code.add(head)

    def code_of(self, marks):
        """The first names of own code that match one of `marks`."""
        return sorted(name for name in self.own_code if any(re.fullmatch(mark, name) for mark in marks))


# The name of a compile unit as a build inside the upstream tree records it
# in the debug information of an object: a path relative to the tree's top.
UNIT_PATH = re.compile(rb"(?<![A-Za-z0-9_+./-])\./([A-Za-z0-9_+-][A-Za-z0-9_+.-]*(?:/[A-Za-z0-9_+.-]+)+\.(?:c|cc|cpp|S|s))\0")


def archive_members(path):
    """Name -> bytes of each member of a static library (ar format, with
    GNU long names); empty when the file is no such archive."""
    data = Path(path).read_bytes()
    if not data.startswith(b"!<arch>\n"):
        return {}
    members, long_names, at = {}, b"", 8
    while at + 60 <= len(data):
        header = data[at:at + 60]
        name, size = header[:16].decode(errors="replace").rstrip(), int(header[48:58].decode().strip() or 0)
        body = data[at + 60:at + 60 + size]
        if name == "//":
            long_names = body
        elif name.startswith("/") and name[1:].isdigit():
            offset = int(name[1:])
            members[long_names[offset:long_names.index(b"/\n", offset)].decode(errors="replace")] = body
        elif name not in ("/", "/SYM64/"):
            members[name.rstrip("/")] = body
        at += 60 + size + (size & 1)
    return members


def unit_path(data):
    """The upstream path of the source an object was compiled from, when
    its debug information records one."""
    found = UNIT_PATH.search(data)
    return found.group(1).decode() if found else None


def own_roots(folders):
    return [os.path.normpath(os.path.realpath(folder)) + os.sep for folder in folders]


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
