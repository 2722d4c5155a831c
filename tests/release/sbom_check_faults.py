#!/usr/bin/env python3
"""The SBOM check rejects a broken document, naming what is wrong: each case
breaks one thing in the package's valid SBOM and must fail with its
message. Arguments: the package's archive, a work folder (emptied first)."""
import copy
import json
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

archive, work = Path(sys.argv[1]), Path(sys.argv[2])
shutil.rmtree(work, ignore_errors=True)
zipfile.ZipFile(archive).extractall(work)
root = work / archive.stem
check = Path(__file__).parent / "sbom_check.py"
valid = json.loads((root / "serialkiv.spdx.json").read_text())


def module(document):
    return next(p for p in document["packages"] if p.get("packageFileName") == "serialkiv.dll")


def library(document):
    return next(p for p in document["packages"] if p["name"] == "g++-mingw-w64-i686-win32")


def archive_package(document):
    return next(p for p in document["packages"] if p.get("filesAnalyzed"))


def file_entry(document, name):
    return next(f for f in document["files"] if f["fileName"] == "./" + name)


def drop(key):
    return lambda document: document.pop(key)


CASES = [
    ("no version", lambda d: d.update(spdxVersion="SPDX-2.2"), "spdxVersion: 'SPDX-2.3' was expected"),
    ("no namespace", drop("documentNamespace"), "'documentNamespace' is a required property"),
    ("a namespace with '#'", lambda d: d.update(documentNamespace=d["documentNamespace"] + "#x"), "documentNamespace:"),
    ("a creation time with a zone", lambda d: d["creationInfo"].update(created="2026-12-26T01:01:34+01:00"),
     "creationInfo/created:"),
    ("an SPDXID with a blank", lambda d: module(d).update(SPDXID="SPDXRef-serialkiv dll"),
     "SPDXID: 'SPDXRef-serialkiv dll' does not match"),
    ("a short SHA-256", lambda d: module(d)["checksums"][0].update(checksumValue="abc"), "checksumValue:"),
    ("a package without download location", lambda d: library(d).pop("downloadLocation"),
     "'downloadLocation' is a required property"),
    ("an unknown relationship", lambda d: d["relationships"][0].update(relationshipType="LINKS"),
     "relationships/0/relationshipType:"),
    ("a relationship to nothing", lambda d: d["relationships"][-1].update(relatedSpdxElement="SPDXRef-gone"),
     "names SPDXRef-gone, which the document does not hold"),
    ("an SPDXID twice", lambda d: library(d).update(SPDXID=module(d)["SPDXID"]), "is given more than once"),
    ("an unknown licence", lambda d: library(d).update(licenseDeclared="GPL-3.0-or-later WITH GCC-exception-9"),
     "\"GCC-exception-9\" in \"GPL-3.0-or-later WITH GCC-exception-9\" is no SPDX licence exception"),
    ("a licence that is not an identifier", lambda d: library(d).update(licenseDeclared="Expat"),
     "\"Expat\" in \"Expat\" is neither an SPDX licence identifier"),
    ("an undeclared LicenseRef", lambda d: d.pop("hasExtractedLicensingInfos"),
     "\"LicenseRef-mingw-w64-further\" in"),
    ("a broken expression", lambda d: library(d).update(licenseDeclared="MIT AND (BSD-3-Clause"),
     "is not a well-formed licence expression"),
    ("a wrong checksum of the module", lambda d: module(d)["checksums"][0].update(checksumValue="0" * 64),
     "serialkiv.dll: SHA-256 " + "0" * 64),
    ("a binary left out", lambda d: d["packages"].remove(module(d)), "no package for serialkiv.dll"),
    ("a library of the notices left out", lambda d: d["packages"].remove(library(d)),
     "the notices name g++-mingw-w64-i686-win32"),
    ("a file left out", lambda d: d["files"].remove(file_entry(d, "INSTALL.txt")),
     "no file entry for INSTALL.txt"),
    ("a file of a wrong SHA-1", lambda d: file_entry(d, "include/serialkiv/serialkiv.h")["checksums"][0]
     .update(checksumValue="1" * 40), "include/serialkiv/serialkiv.h: SHA1 " + "1" * 40),
    ("a file that is not there", lambda d: file_entry(d, "LICENSE").update(fileName="./LICENCE"),
     "the file entry LICENCE names no file of the package"),
    ("a wrong verification code",
     lambda d: archive_package(d)["packageVerificationCode"].update(packageVerificationCodeValue="2" * 40),
     "verification code is not"),
    ("a Debian package without its package URL", lambda d: library(d).pop("externalRefs"),
     "no package URL pkg:deb/debian/g++-mingw-w64-i686-win32@"),
    ("a package URL of another version", lambda d: library(d)["externalRefs"][0].update(
        referenceLocator="pkg:deb/debian/g++-mingw-w64-i686-win32@1.0?arch=amd64"),
     "no package URL pkg:deb/debian/g++-mingw-w64-i686-win32@"),
    ("a Debian package without download location", lambda d: library(d).update(downloadLocation="NOASSERTION"),
     "no download location"),
    ("a binary of another supplier", lambda d: module(d).update(supplier="Organization: serialkiv project"),
     "supplier Organization: serialkiv project"),
    ("a creating tool without version", lambda d: d["creationInfo"].update(creators=["Tool: serialkiv packaging"]),
     "no creating tool with its version"),
    ("a LicenseRef that points to a file", lambda d: d["hasExtractedLicensingInfos"][0].update(
        extractedText="each text is in THIRD-PARTY-NOTICES.txt, section mingw-w64."),
     "the text of LicenseRef-mingw-w64-further is not a licence text of the notices"),
]

faults = []


def run(document):
    path = work / "sbom.json"
    path.write_text(json.dumps(document))
    return subprocess.run([sys.executable, check, path, "--root", root, "--notices", root / "THIRD-PARTY-NOTICES.txt"],
                          capture_output=True, text=True)


if run(valid).returncode != 0:
    faults.append(f"the valid SBOM fails: {run(valid).stdout}")
for name, edit, message in CASES:
    document = copy.deepcopy(valid)
    edit(document)
    done = run(document)
    if done.returncode == 0:
        faults.append(f"{name}: the check passed")
    elif message not in done.stdout:
        faults.append(f"{name}: no \"{message}\" in:\n{done.stdout}")
for fault in faults:
    print("FAIL:", fault)
if not faults:
    print(f"the SBOM check passes the package's SBOM and rejects each of {len(CASES)} broken ones")
sys.exit(1 if faults else 0)
