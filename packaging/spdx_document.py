"""The SPDX 2.3 document (JSON) of the package: the archive as a package
holding every file of it, each with its SHA-1 and SHA-256 (but the document
itself and SHA256SUMS, which are written after it and hold its checksum);
the module and each tool as packages with their file's SHA-256; and every
library that their notices name as a package of the Debian version the
build took it from, with its licence, its Debian package's SHA-256, where
Debian's archive serves that file, its package URL and a link from each
binary that statically holds it. A LicenseRef- carries its text."""
import hashlib
import re
import time
import uuid

TOOL = "serialkiv-packaging"
DEBIAN_ARCHIVE = "https://deb.debian.org/debian/"
SBOM = "serialkiv.spdx.json"
SUMS = "SHA256SUMS"
NOT_LISTED = (SBOM, SUMS)


def spdx_id(text):
    return "SPDXRef-" + re.sub(r"[^A-Za-z0-9.-]+", "-", text).strip("-")


def verification_code(sha1s):
    """SPDX's package verification code: the SHA-1 of the files' SHA-1s,
    sorted and joined."""
    return hashlib.sha1("".join(sorted(sha1s)).encode()).hexdigest()


def file_entries(files):
    """`files`: path in the package -> (SHA-1, SHA-256)."""
    return [{"SPDXID": spdx_id(f"File-{path}"), "fileName": f"./{path}",
             "checksums": [{"algorithm": "SHA1", "checksumValue": sha1},
                           {"algorithm": "SHA256", "checksumValue": sha256_value}],
             "licenseConcluded": "NOASSERTION", "copyrightText": "NOASSERTION"}
            for path, (sha1, sha256_value) in sorted(files.items())]


def document(name, version, epoch, record, files, about):
    """`record`: the notices step's record of the libraries; `files`: the
    SHA-1 and SHA-256 of each file of the package by its path there;
    `about`: supplier, copyright, download (where the package is served),
    python (the interpreter's version)."""
    supplier = f"Organization: {about['supplier']}"
    binaries = sorted({binary for library in record["libraries"] for binary in library["in"]})
    seed = "".join(f"{files[binary][1]} {binary}\n" for binary in binaries)
    archive = spdx_id(f"Package-{name}")
    entries = file_entries(files)
    packages = [{
        "SPDXID": archive, "name": name, "versionInfo": version, "packageFileName": f"{name}.zip",
        "supplier": supplier, "originator": supplier, "downloadLocation": about["download"],
        "filesAnalyzed": True,
        "packageVerificationCode": {"packageVerificationCodeValue": verification_code(s for s, _ in files.values()),
                                    "packageVerificationCodeExcludedFiles": [f"./{n}" for n in NOT_LISTED]},
        "hasFiles": [entry["SPDXID"] for entry in entries],
        "licenseConcluded": "NOASSERTION", "licenseDeclared": "MIT", "licenseInfoFromFiles": ["NOASSERTION"],
        "copyrightText": about["copyright"], "primaryPackagePurpose": "ARCHIVE",
        "comment": f"The archive {name}.zip; every file of it is listed but {' and '.join(NOT_LISTED)}, "
                   "which are written after this document and hold its checksum."}]
    relationships = [{"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
                      "relatedSpdxElement": archive}]
    for binary in binaries:
        packages.append({
            "SPDXID": spdx_id(f"Binary-{binary}"), "name": binary.rsplit("/", 1)[-1], "versionInfo": version,
            "packageFileName": binary, "supplier": supplier, "originator": supplier,
            "downloadLocation": about["download"], "filesAnalyzed": False,
            "primaryPackagePurpose": "LIBRARY" if binary.endswith(".dll") else "APPLICATION",
            "checksums": [{"algorithm": "SHA256", "checksumValue": files[binary][1]}],
            "licenseConcluded": "NOASSERTION", "licenseDeclared": "MIT", "copyrightText": about["copyright"],
            "comment": "the module that a host loads" if binary == "serialkiv.dll"
                       else "a tool to try the module without the host or the hardware"})
        relationships.append({"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
                              "relatedSpdxElement": spdx_id(f"Binary-{binary}")})
        relationships.append({"spdxElementId": archive, "relationshipType": "CONTAINS",
                              "relatedSpdxElement": spdx_id(f"Binary-{binary}")})
    for library in record["libraries"]:
        for package in library["packages"]:
            element = spdx_id(f"Debian-{package['name']}")
            packages.append({
                "SPDXID": element, "name": package["name"], "versionInfo": package["version"],
                "packageFileName": package["filename"].rsplit("/", 1)[-1],
                "supplier": "Organization: Debian", "downloadLocation": DEBIAN_ARCHIVE + package["filename"],
                "filesAnalyzed": False,
                "checksums": [{"algorithm": "SHA256", "checksumValue": package["sha256"]}],
                "licenseConcluded": "NOASSERTION", "licenseDeclared": library["licence"],
                "copyrightText": "NOASSERTION", "primaryPackagePurpose": "LIBRARY",
                "summary": library["name"],
                "comment": "The checksum is that of the Debian package file; its notice is in THIRD-PARTY-NOTICES.txt.",
                "externalRefs": [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                                  "referenceLocator": f"pkg:deb/debian/{package['name']}@{package['version']}"
                                                      f"?arch={package['architecture']}"}]})
            for binary in package["used_by"]:
                relationships.append({"spdxElementId": spdx_id(f"Binary-{binary}"),
                                      "relationshipType": "STATIC_LINK", "relatedSpdxElement": element})
    return {
        "spdxVersion": "SPDX-2.3", "dataLicense": "CC0-1.0", "SPDXID": "SPDXRef-DOCUMENT", "name": name,
        "documentNamespace": f"https://spdx.org/spdxdocs/{name}-{uuid.uuid5(uuid.NAMESPACE_URL, seed)}",
        "creationInfo": {"created": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(epoch)),
                         "creators": [supplier, f"Tool: {TOOL}-{version}", f"Tool: Python-{about['python']}"]},
        "packages": packages, "files": entries, "relationships": relationships,
        "hasExtractedLicensingInfos": [{"licenseId": key, "name": licence["name"], "extractedText": licence["text"],
                                        "comment": licence["comment"]}
                                       for key, licence in sorted(record["extracted_licences"].items())],
    }


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def sha1(path):
    return hashlib.sha1(path.read_bytes()).hexdigest()
