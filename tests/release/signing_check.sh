#!/usr/bin/env bash
# The package step signs the module when given a certificate and its key:
# with a certificate made here on the spot the packaged serialkiv.dll must
# carry a signature that verifies, and SHA256SUMS and the SBOM must give the
# signed file's checksum. A certificate file that does not exist must stop
# the package step and the configure of a release build with a message
# naming it.
# Arguments: the source folder, the release build folder, the project
# version, a work folder (emptied first).
set -euo pipefail
source=$1 release=$2 version=$3 work=$4
name=serialkiv-$version-win32
fail() { echo "FAIL: $*"; exit 1; }
# CMake wraps long messages: the log's words on one line.
says() { tr -s ' \n' '  ' <"$1" | grep -qF -- "$2"; }

rm -rf "$work" && mkdir -p "$work"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=serialkiv test signing" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" 2>"$work/openssl.log" \
  || { cat "$work/openssl.log"; fail "openssl could not make a certificate"; }

SERIALKIV_SIGNING_CERT=$work/cert.pem SERIALKIV_SIGNING_KEY=$work/key.pem \
  cpack --config "$release/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "signed cpack of $release failed"; }
mkdir "$work/unpacked" && unzip -q "$work/package/$name.zip" -d "$work/unpacked"
dll=$work/unpacked/$name/serialkiv.dll
osslsigncode verify -CAfile "$work/cert.pem" -in "$dll" >"$work/verify.log" 2>&1 \
  || { cat "$work/verify.log"; fail "the signature of the packaged serialkiv.dll does not verify"; }
grep -q "Signature verification: ok" "$work/verify.log" || { cat "$work/verify.log"; fail "no verified signature"; }
(cd "$work/unpacked/$name" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the signed files"
python3 "$source/tests/release/sbom_check.py" "$work/unpacked/$name/serialkiv.spdx.json" --root "$work/unpacked/$name" \
  --notices "$work/unpacked/$name/THIRD-PARTY-NOTICES.txt" || fail "the SBOM does not describe the signed files"
cmp -s "$dll" "$release/bin/serialkiv.dll" && fail "the packaged serialkiv.dll is not signed"

missing=$work/no-such-cert.pem
if SERIALKIV_SIGNING_CERT=$missing SERIALKIV_SIGNING_KEY=$work/key.pem \
   cpack --config "$release/CPackConfig.cmake" -B "$work/package-missing" >"$work/missing.log" 2>&1; then
  fail "cpack went on with a missing certificate"
fi
says "$work/missing.log" "signing: $missing does not exist" || { cat "$work/missing.log"; fail "cpack did not name $missing"; }

if cmake -S "$source" -B "$work/configure-missing" -G Ninja -DSK_RELEASE_MODULE=ON \
     -DSK_SIGNING_CERT="$missing" -DSK_SIGNING_KEY="$work/key.pem" >"$work/configure.log" 2>&1; then
  fail "a release configure went on with a missing certificate"
fi
says "$work/configure.log" "SK_SIGNING_CERT: $missing does not exist" || { cat "$work/configure.log"; fail "the configure did not name $missing"; }
echo "signed package verifies with the certificate made here; a missing certificate stops cpack and configure naming it"
