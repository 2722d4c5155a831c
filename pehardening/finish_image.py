#!/usr/bin/env python3
"""Finishes a linked PE image in place, for what the GNU tools leave out:
points the optional header's load-configuration entry at the image's
_load_config_used (the linker of this toolchain does not), whose address
the linker map gives and whose Size field gives the entry's size; makes the
.rsrc section read-only (the linker and objcopy mark it writable in every
image; nothing writes to the resources at run time, and a writable .rsrc
lets a stray write change what the image says of itself); and writes the
header checksum anew. Run after the last tool that rewrites the image.
An image that is finished already is left as it is."""
import re
import sys
from pathlib import Path

IMAGE_SCN_MEM_WRITE = 0x80000000
LOAD_CONFIG = 10


def word(data, at, size=4):
    return int.from_bytes(data[at:at + size], "little")


def put(data, at, value):
    data[at:at + 4] = value.to_bytes(4, "little")


def checksum(data, field):
    """The PE header checksum: 16-bit one's-complement sum of the file with
    the checksum field taken as 0, plus the file's length."""
    total = 0
    padded = bytes(data) + b"\0" * (len(data) % 2)
    for at in range(0, len(padded), 2):
        if field <= at < field + 4:
            continue
        total += padded[at] | padded[at + 1] << 8
        total = (total & 0xFFFF) + (total >> 16)
    return ((total + (total >> 16)) & 0xFFFF) + len(data)


def load_config_address(map_file):
    found = re.search(r"^\s+0x([0-9a-f]+)\s+_load_config_used$", map_file.read_text(), re.M)
    if not found:
        sys.exit(f"{map_file}: no _load_config_used: the image is not linked with pehardening/load_config.c")
    return int(found.group(1), 16)


def finish(path, map_file):
    data = bytearray(path.read_bytes())
    header = word(data, 0x3C) if data[:2] == b"MZ" and len(data) >= 0x40 else 0
    if not header or data[header:header + 4] != b"PE\0\0" or word(data, header + 24, 2) != 0x10B:
        sys.exit(f"{path}: not a 32-bit PE image")
    optional = header + 24
    sections, optional_size = word(data, header + 6, 2), word(data, header + 20, 2)
    table = optional + optional_size
    rva = load_config_address(map_file) - word(data, optional + 28)
    for index in range(sections):
        entry = table + 40 * index
        start, size, raw = word(data, entry + 12), word(data, entry + 16), word(data, entry + 20)
        if start <= rva < start + size:
            directory = optional + 96 + 8 * LOAD_CONFIG
            put(data, directory, rva)
            put(data, directory + 4, word(data, raw + rva - start))
        if data[entry:entry + 8].rstrip(b"\0") == b".rsrc":
            put(data, entry + 36, word(data, entry + 36) & ~IMAGE_SCN_MEM_WRITE)
    if not word(data, optional + 96 + 8 * LOAD_CONFIG):
        sys.exit(f"{path}: _load_config_used at RVA {rva:#x} is in no section")
    put(data, optional + 64, checksum(data, optional + 64))
    if data != path.read_bytes():
        path.write_bytes(data)


def main():
    if len(sys.argv) < 3 or len(sys.argv) % 2 == 0:
        sys.exit(f"usage: {sys.argv[0]} IMAGE LINKER-MAP [IMAGE LINKER-MAP...]")
    for image, map_file in zip(sys.argv[1::2], sys.argv[2::2]):
        finish(Path(image), Path(map_file))
    return 0


if __name__ == "__main__":
    sys.exit(main())
