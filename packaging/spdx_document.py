"""The SPDX 2.3 document (JSON) of the package: the module and each tool as
packages with their file's SHA-256, and every library that their notices
name as a package of the Debian version the build took it from, with its
licence, its Debian package's SHA-256 and a link from each binary that
statically holds it."""
import hashlib
import re
import time
import uuid

TOOL = "serialkiv packaging"


def spdx_id(text):
    return "SPDXRef-" + re.sub(r"[^A-Za-z0-9.-]+", "-", text).strip("-")


def document(name, version, epoch, record, checksums):
    """`record`: the notices step's record of the libraries; `checksums`:
    the SHA-256 of each shipped binary by its name in the record."""
    binaries = sorted({binary for library in record["libraries"] for binary in library["in"]})
    seed = "".join(f"{checksums[binary]} {binary}\n" for binary in binaries)
    packages, relationships = [], []
    for binary in binaries:
        packages.append({
            "SPDXID": spdx_id(f"Binary-{binary}"), "name": binary.rsplit("/", 1)[-1], "versionInfo": version,
            "packageFileName": binary, "supplier": "Organization: serialkiv", "downloadLocation": "NOASSERTION",
            "filesAnalyzed": False, "primaryPackagePurpose": "LIBRARY" if binary.endswith(".dll") else "APPLICATION",
            "checksums": [{"algorithm": "SHA256", "checksumValue": checksums[binary]}],
            "licenseConcluded": "NOASSERTION", "licenseDeclared": "MIT", "copyrightText": "NOASSERTION",
            "comment": "the module that a host loads" if binary == "serialkiv.dll"
                       else "a tool to try the module without the host or the hardware"})
        relationships.append({"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES",
                              "relatedSpdxElement": spdx_id(f"Binary-{binary}")})
    for library in record["libraries"]:
        for package in library["packages"]:
            element = spdx_id(f"Debian-{package['name']}")
            packages.append({
                "SPDXID": element, "name": package["name"], "versionInfo": package["version"],
                "supplier": "Organization: Debian", "downloadLocation": "NOASSERTION", "filesAnalyzed": False,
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
                         "creators": [f"Tool: {TOOL}"]},
        "packages": packages, "relationships": relationships,
        "hasExtractedLicensingInfos": [{"licenseId": key, "name": key[len("LicenseRef-"):], "extractedText": text}
                                       for key, text in sorted(record["extracted_licences"].items())],
    }


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()
