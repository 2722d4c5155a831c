#!/usr/bin/env python3
"""Writes the release archive from the staged folder so that the same files
give the same bytes: every folder and file under one top folder, in sorted
order, with one fixed time, fixed permissions (0755 folders, 0644 files) and
no owner, extra field or comment; files deflated at level 9."""
import argparse
import sys
import time
import zipfile
from pathlib import Path

# The earliest time a zip entry can carry.
ZIP_EPOCH = 315532800  # 1980-01-01 00:00:00 UTC


def entry(name, when, mode):
    info = zipfile.ZipInfo(name, date_time=when)
    info.create_system = 3  # Unix, so that the permissions below are read
    info.external_attr = mode << 16
    return info


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("staged", type=Path, help="the folder whose contents the archive holds")
    parser.add_argument("top", help="the name of the archive's one top folder")
    parser.add_argument("archive", type=Path)
    parser.add_argument("--time", type=int, required=True, help="seconds since 1970 (UTC) of every entry")
    args = parser.parse_args()

    when = time.gmtime(max(args.time, ZIP_EPOCH))[:6]
    paths = sorted(args.staged.rglob("*"), key=lambda path: path.relative_to(args.staged).as_posix())
    with zipfile.ZipFile(args.archive, "w") as archive:
        archive.writestr(entry(args.top + "/", when, 0o40755), b"")
        for path in paths:
            name = f"{args.top}/{path.relative_to(args.staged).as_posix()}"
            if path.is_symlink() or not (path.is_dir() or path.is_file()):
                sys.exit(f"{path}: neither a plain file nor a folder, which the archive cannot hold")
            if path.is_dir():
                archive.writestr(entry(name + "/", when, 0o40755), b"")
            else:
                archive.writestr(entry(name, when, 0o100644), path.read_bytes(),
                                 compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
    return 0


if __name__ == "__main__":
    sys.exit(main())
