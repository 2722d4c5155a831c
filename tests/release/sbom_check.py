#!/usr/bin/env python3
"""Validates the package's SPDX 2.3 document: its form against the JSON
Schema beside this file; every SPDXID once, every relationship naming
elements that exist, the document describing each shipped binary; every
licence expression made of identifiers of the SPDX licence list (Debian's
node-spdx-license-ids and node-spdx-exceptions) or of LicenseRef- entries
the document holds; each binary's checksum that of the file beside it;
every file of the package listed with its SHA-1 and SHA-256 (but the
document itself and SHA256SUMS), in the archive's package with the right
verification code; each Debian package of the notices present with its
version, a package URL of that name, version and architecture, and a
download location; the package's own elements supplied by the holder
that its LICENSE names; a creating tool with its version; and the text of each LicenseRef-
the licence itself as the package's notices give it, not a pointer to
them. Prints each fault; exits 1 if there is any."""
import argparse
import hashlib
import json
import re
import sys
from pathlib import Path

import jsonschema

LICENCE_LIST = Path("/usr/share/nodejs/spdx-license-ids/index.json")
EXCEPTION_LIST = Path("/usr/share/nodejs/spdx-exceptions/index.json")
TOKEN = re.compile(r"\(|\)|[A-Za-z0-9.+-]+")


def licence_faults(expression, licences, exceptions, refs):
    """What is wrong with an SPDX licence expression: its words must be
    identifiers joined by AND, OR and WITH (an exception after WITH), in
    balanced brackets."""
    if expression in ("NONE", "NOASSERTION"):
        return []
    tokens = TOKEN.findall(expression)
    if "".join(tokens) != re.sub(r"\s+", "", expression):
        return [f"\"{expression}\" holds characters no licence expression has"]
    faults, depth, want_term, after_with = [], 0, True, False
    for token in tokens:
        if token == "(":
            depth += 1
            ok = want_term
        elif token == ")":
            depth -= 1
            ok = not want_term and depth >= 0
        elif token in ("AND", "OR", "WITH"):
            ok = not want_term
            want_term, after_with = True, token == "WITH"
            continue
        else:
            ok = want_term
            name = token[:-1] if token.endswith("+") else token
            if after_with and token not in exceptions:
                faults.append(f"\"{token}\" in \"{expression}\" is no SPDX licence exception")
            elif not after_with and not (name in licences or (token.startswith("LicenseRef-") and token in refs)):
                faults.append(f"\"{token}\" in \"{expression}\" is neither an SPDX licence identifier nor "
                              "a LicenseRef- the document holds")
            want_term, after_with = False, False
        if not ok:
            return [f"\"{expression}\" is not a well-formed licence expression"]
    if depth or want_term:
        faults.append(f"\"{expression}\" is not a well-formed licence expression")
    return faults


def file_faults(sbom, root):
    """Every file of the package but the document and SHA256SUMS listed once
    with its checksums, all in the archive's package, whose verification
    code is the SHA-1 of their SHA-1s."""
    faults = []
    listed = {}
    for entry in sbom.get("files", []):
        name = entry["fileName"][2:] if entry["fileName"].startswith("./") else entry["fileName"]
        if name in listed:
            faults.append(f"{name} is listed twice")
        listed[name] = entry
    unlisted = {"serialkiv.spdx.json", "SHA256SUMS"}
    present = sorted(path.relative_to(root).as_posix() for path in root.rglob("*") if path.is_file())
    for name in present:
        if name in unlisted:
            continue
        entry = listed.pop(name, None)
        if entry is None:
            faults.append(f"no file entry for {name}")
            continue
        data = (root / name).read_bytes()
        given = {c["algorithm"]: c["checksumValue"] for c in entry["checksums"]}
        for algorithm, actual in (("SHA1", hashlib.sha1(data)), ("SHA256", hashlib.sha256(data))):
            if given.get(algorithm) != actual.hexdigest():
                faults.append(f"{name}: {algorithm} {given.get(algorithm)}, the file's is {actual.hexdigest()}")
    faults += [f"the file entry {name} names no file of the package" for name in sorted(listed)]
    archive = [p for p in sbom.get("packages", []) if p.get("filesAnalyzed")]
    if len(archive) != 1:
        return faults + [f"{len(archive)} packages with their files analysed, not the archive's one"]
    ids = {entry["SPDXID"]: entry for entry in sbom.get("files", [])}
    if sorted(archive[0].get("hasFiles", [])) != sorted(ids):
        faults.append(f"{archive[0]['SPDXID']} does not hold every file entry")
    sha1s = sorted({c["algorithm"]: c["checksumValue"] for c in entry["checksums"]}.get("SHA1", "")
                   for entry in ids.values())
    code = hashlib.sha1("".join(sha1s).encode()).hexdigest()
    if archive[0]["packageVerificationCode"]["packageVerificationCodeValue"] != code:
        faults.append(f"{archive[0]['SPDXID']}: verification code is not {code}, that of its files")
    return faults


def supplier_of(licence):
    """The holder that the copyright line of the package's LICENSE names."""
    line = next((line for line in licence.read_text().splitlines() if line.startswith("Copyright ")), "")
    return re.sub(r"^Copyright \(c\) [0-9, -]+ ", "", line)


def origin_faults(sbom, supplier):
    """Debian's packages with their package URL and download location; the
    package's own supplied and originated by the supplier; a creating tool
    named with its version."""
    faults = []
    ours = f"Organization: {supplier}"
    for package in sbom.get("packages", []):
        if package.get("supplier") == "Organization: Debian":
            purls = [r["referenceLocator"] for r in package.get("externalRefs", []) if r["referenceType"] == "purl"]
            wanted = re.compile(rf"pkg:deb/debian/{re.escape(package['name'])}@{re.escape(package['versionInfo'])}"
                                r"\?arch=[a-z0-9-]+")
            if not any(wanted.fullmatch(purl) for purl in purls):
                faults.append(f"{package['SPDXID']}: no package URL pkg:deb/debian/{package['name']}@"
                              f"{package['versionInfo']}?arch=...")
            if not package["downloadLocation"].startswith("https://"):
                faults.append(f"{package['SPDXID']}: no download location")
        elif package.get("supplier") != ours or package.get("originator") != ours:
            faults.append(f"{package['SPDXID']}: supplier {package.get('supplier')}, originator "
                          f"{package.get('originator')}, not {ours}")
    creators = sbom["creationInfo"]["creators"]
    if not any(re.fullmatch(r"Tool: \S+-\d+(?:\.\d+)+\S*", creator) for creator in creators):
        faults.append(f"no creating tool with its version among {creators}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("sbom", type=Path)
    parser.add_argument("--root", type=Path, required=True, help="the unpacked package's folder")
    parser.add_argument("--notices", type=Path, required=True, help="the package's full notices")
    args = parser.parse_args()
    schema = json.loads((Path(__file__).parent / "spdx-2.3.schema.json").read_text())
    try:
        sbom = json.loads(args.sbom.read_text())
    except json.JSONDecodeError as error:
        print(f"FAIL: {args.sbom} is no JSON: {error}")
        return 1
    faults = [f"{'/'.join(map(str, error.absolute_path)) or 'document'}: {error.message}"
              for error in jsonschema.Draft202012Validator(schema).iter_errors(sbom)]
    if faults:
        for fault in faults:
            print("FAIL:", fault)
        return 1

    packages = sbom.get("packages", [])
    ids = [sbom["SPDXID"]] + [package["SPDXID"] for package in packages]
    faults += [f"SPDXID {spdx_id} is given more than once" for spdx_id in sorted({i for i in ids if ids.count(i) > 1})]
    for relationship in sbom.get("relationships", []):
        for end in ("spdxElementId", "relatedSpdxElement"):
            if relationship[end] not in ids and relationship[end] not in ("NONE", "NOASSERTION"):
                faults.append(f"relationship {relationship['relationshipType']} names {relationship[end]}, "
                              "which the document does not hold")
    licences = set(json.loads(LICENCE_LIST.read_text()))
    exceptions = set(json.loads(EXCEPTION_LIST.read_text()))
    refs = {info["licenseId"] for info in sbom.get("hasExtractedLicensingInfos", [])}
    for package in packages:
        for field in ("licenseConcluded", "licenseDeclared"):
            if field in package:
                faults += [f"{package['SPDXID']} {field}: {fault}"
                           for fault in licence_faults(package[field], licences, exceptions, refs)]

    described = {r["relatedSpdxElement"] for r in sbom.get("relationships", []) if r["relationshipType"] == "DESCRIBES"}
    binaries = sorted(path.relative_to(args.root).as_posix() for path in args.root.rglob("*")
                      if path.suffix in (".dll", ".exe"))
    by_file = {package.get("packageFileName"): package for package in packages}
    for binary in binaries:
        package = by_file.get(binary)
        if package is None:
            faults.append(f"no package for {binary}")
            continue
        if package["SPDXID"] not in described:
            faults.append(f"the document does not describe {binary}")
        actual = hashlib.sha256((args.root / binary).read_bytes()).hexdigest()
        given = {c["algorithm"]: c["checksumValue"] for c in package.get("checksums", [])}.get("SHA256")
        if given != actual:
            faults.append(f"{binary}: SHA-256 {given}, the file's is {actual}")
    versions = {(package["name"], package.get("versionInfo")) for package in packages}
    notices = args.notices.read_text().replace("\r\n", "\n")
    for line in notices.splitlines():
        if line.startswith("   Debian packages: "):
            for item in line.split(": ", 1)[1].split(", "):
                name, version = item.split(" ", 1)
                if (name, version) not in versions:
                    faults.append(f"the notices name {name} {version}, the document does not")
    faults += file_faults(sbom, args.root)
    faults += origin_faults(sbom, supplier_of(args.root / "LICENSE"))
    for info in sbom.get("hasExtractedLicensingInfos", []):
        if info["extractedText"].replace("\r\n", "\n").strip() not in notices:
            faults.append(f"the text of {info['licenseId']} is not a licence text of the notices")
    for fault in faults:
        print("FAIL:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
