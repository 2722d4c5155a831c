"""What the release checks read of a PE image: its sections, its exports,
the CodeView record through which a debugger finds its PDB (in the debug
directory), and the identity that a PDB says it has, which must be the
record's for a debugger to take the PDB."""
import re
import struct
import subprocess
import sys
import uuid

IMAGE_DEBUG_TYPE_CODEVIEW = 2
EXPORT_DIRECTORY = 0
DEBUG_DIRECTORY = 6


def sections(data):
    """(virtual address, virtual size, file offset, raw size) of each section."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count, optional = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    found = []
    for index in range(count):
        size, address, raw_size, raw = struct.unpack_from("<IIII", data, pe + 24 + optional + 40 * index + 8)
        found.append((address, size, raw, raw_size))
    return found


def file_offset(data, rva):
    for address, size, raw, raw_size in sections(data):
        if address <= rva < address + max(size, raw_size):
            return raw + rva - address
    return None


def data_directory(data, index):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<II", data, pe + 24 + 96 + 8 * index)


def exports(data):
    """Address (relative to the image base) of each export, by name."""
    rva, _ = data_directory(data, EXPORT_DIRECTORY)
    at = file_offset(data, rva) if rva else None
    if at is None:
        return {}
    functions, names, ordinals = (file_offset(data, pointer) for pointer in struct.unpack_from("<III", data, at + 28))
    found = {}
    for index in range(struct.unpack_from("<I", data, at + 24)[0]):
        name_at = file_offset(data, struct.unpack_from("<I", data, names + 4 * index)[0])
        ordinal = struct.unpack_from("<H", data, ordinals + 2 * index)[0]
        name = data[name_at:data.index(b"\0", name_at)].decode()
        found[name] = struct.unpack_from("<I", data, functions + 4 * ordinal)[0]
    return found


def codeview_record(data):
    """(GUID, age, PDB name) of the DLL's CodeView debug record, or None."""
    rva, size = data_directory(data, DEBUG_DIRECTORY)
    at = file_offset(data, rva) if rva else None
    if at is None:
        return None
    for entry in range(at, at + size, 28):
        kind, length, _, pointer = struct.unpack_from("<IIII", data, entry + 12)
        record = data[pointer:pointer + length]
        if kind == IMAGE_DEBUG_TYPE_CODEVIEW and record[:4] == b"RSDS":
            guid = str(uuid.UUID(bytes_le=bytes(record[4:20]))).upper()
            return guid, struct.unpack_from("<I", record, 20)[0], record[24:].split(b"\0", 1)[0].decode()
    return None


def pdb_identity(pdbutil, pdb):
    """(GUID, age) that a PDB's own stream gives."""
    run = subprocess.run([pdbutil, "dump", "-summary", str(pdb)], capture_output=True, text=True)
    guid, age = re.search(r"GUID: \{([0-9A-F-]+)\}", run.stdout), re.search(r"^\s*Age: (\d+)", run.stdout, re.M)
    if run.returncode != 0 or not guid or not age:
        sys.exit(f"{pdb} is no PDB that {pdbutil} reads: {run.stderr.strip()}")
    return guid.group(1), int(age.group(1))
