#!/usr/bin/env bash
# The package step signs the module and the tools when given credentials:
# with a certificate made here on the spot, as PEM files and as a PKCS#12
# file whose password only the environment holds, every program and DLL of
# the package must carry a signature that verifies, and SHA256SUMS and the
# SBOM must give the signed files' checksums. A time-stamping server given
# goes on each signing command line; this machine reaches none, so the
# osslsigncode that the step finds on the path records its command line and
# signs without it. The password must show on no command line and in no log.
# The signed package must pass the binary scan, and its signed module the
# binary-interface baseline and the sample host's recipes under Wine. A
# credentials file that does not exist must stop the package step and the
# configure of a release build with a message naming it.
# Arguments: the source folder, the release build folder, the project
# version, a work folder (emptied first), the Wine runner, abi_probe.exe (with
# cwzutils.dll beside it), a Python that has pefile, the sample host's
# expected lines.
set -euo pipefail
source=$1 release=$2 version=$3 work=$4 wine=$5 probe=$6 scan_python=$7 expected=$8
name=serialkiv-$version-win32
binaries=(serialkiv.dll tools/cwzutils.dll tools/serial.dll tools/serialkiv-host.exe tools/simserial.dll)
fail() { echo "FAIL: $*"; exit 1; }
# CMake wraps long messages: the log's words on one line.
says() { tr -s ' \n' '  ' <"$1" | grep -qF -- "$2"; }

rm -rf "$work" && mkdir -p "$work"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=serialkiv test signing" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" 2>"$work/openssl.log" \
  || { cat "$work/openssl.log"; fail "openssl could not make a certificate"; }
password="pass word;\$(true)'\"-$RANDOM"
SK_TEST_PASSWORD=$password openssl pkcs12 -export -in "$work/cert.pem" -inkey "$work/key.pem" \
  -out "$work/cert.p12" -passout env:SK_TEST_PASSWORD 2>>"$work/openssl.log" \
  || { cat "$work/openssl.log"; fail "openssl could not make a PKCS#12 file"; }

# Unpacks the package of folder $1 into $1/unpacked and checks that every
# binary's signature verifies and that the records describe the signed files.
check_signed() {
  local package=$1 root=$1/unpacked/$name
  mkdir "$package/unpacked" && unzip -q "$package/$name.zip" -d "$package/unpacked"
  for binary in "${binaries[@]}"; do
    osslsigncode verify -CAfile "$work/cert.pem" -in "$root/$binary" >"$package/verify.log" 2>&1 \
      && grep -q "Signature verification: ok" "$package/verify.log" \
      || { cat "$package/verify.log"; fail "the signature of the packaged $binary does not verify"; }
  done
  (cd "$root" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the signed files"
  python3 "$source/tests/release/sbom_check.py" "$root/serialkiv.spdx.json" --root "$root" \
    --notices "$root/THIRD-PARTY-NOTICES.txt" || fail "the SBOM does not describe the signed files"
  cmp -s "$root/serialkiv.dll" "$release/bin/serialkiv.dll" && fail "the packaged serialkiv.dll is not signed"
  "$scan_python" "$source/tests/release/binary_scan.py" "$package/$name.zip" >"$package/scan.log" \
    || { cat "$package/scan.log"; fail "the signed package does not pass the binary scan"; }
}

SERIALKIV_SIGNING_CERT=$work/cert.pem SERIALKIV_SIGNING_KEY=$work/key.pem \
  cpack --config "$release/CPackConfig.cmake" -B "$work/pem" >"$work/pem.log" 2>&1 \
  || { cat "$work/pem.log"; fail "cpack signing with PEM files failed"; }
check_signed "$work/pem"

# An osslsigncode that records its command lines and leaves the
# time-stamping server out.
mkdir "$work/path"
cat >"$work/path/osslsigncode" <<WRAPPER
#!/usr/bin/env bash
printf '%s\n' "\$*" >>"$work/command-lines.txt"
arguments=()
while [ \$# -gt 0 ]; do
  if [ "\$1" = -ts ]; then shift 2; continue; fi
  arguments+=("\$1"); shift
done
exec "$(command -v osslsigncode)" "\${arguments[@]}"
WRAPPER
chmod +x "$work/path/osslsigncode"
server=http://timestamp.invalid/rfc3161
PATH=$work/path:$PATH SERIALKIV_SIGNING_PKCS12=$work/cert.p12 SERIALKIV_SIGNING_PASSWORD=$password \
  SERIALKIV_SIGNING_TIMESTAMP_URL=$server \
  cpack --config "$release/CPackConfig.cmake" -B "$work/pkcs12" >"$work/pkcs12.log" 2>&1 \
  || { cat "$work/pkcs12.log"; fail "cpack signing with a PKCS#12 file failed"; }
check_signed "$work/pkcs12"
for binary in "${binaries[@]}"; do
  grep -qF -- "-pkcs12 $work/cert.p12 -ts $server -readpass /dev/stdin -h sha256 -n serialkiv -in $work/pkcs12/_CPack_Packages/" \
    "$work/command-lines.txt" || { cat "$work/command-lines.txt"; fail "no signing command line with the PKCS#12 file and $server"; }
  grep -qF -- "/$name/$binary -out" "$work/command-lines.txt" || fail "$binary was not signed"
done
grep -rqF -- "$password" "$work/command-lines.txt" "$work/pkcs12.log" "$work/pkcs12/_CPack_Packages" \
  && fail "the password shows on a command line, in the log or among the staged files"

# The signed module under Wine: its binary interface and the sample host.
mkdir "$work/abi"
cp "$probe" "$(dirname "$probe")/cwzutils.dll" "$work/pkcs12/unpacked/$name/serialkiv.dll" "$work/abi"
bash "$source/tests/release/abi_baseline_check.sh" python3 "$wine" "$work/abi/$(basename "$probe")" \
  "$source/tests/release/abi-baseline.txt" "$version" "$source/CHANGELOG.md" "$work/abi/observed.txt" \
  || fail "the signed module does not match the binary-interface baseline"
bash "$source/tests/release/sample_recipes_check.sh" "$work/pkcs12/$name.zip" "$expected" "$wine" \
  "$work/sample-recipes" >"$work/sample-recipes.log" 2>&1 \
  || { cat "$work/sample-recipes.log"; fail "the sample host's recipes fail on the signed package"; }

# cpack with the credentials of the environment given must stop, naming the file $1.
refuses() {
  local missing=$1; shift
  if env "$@" cpack --config "$release/CPackConfig.cmake" -B "$work/package-missing" >"$work/missing.log" 2>&1; then
    fail "cpack went on with the missing $missing"
  fi
  says "$work/missing.log" "signing: $missing does not exist" || { cat "$work/missing.log"; fail "cpack did not name $missing"; }
}
refuses "$work/no-such-cert.pem" SERIALKIV_SIGNING_CERT="$work/no-such-cert.pem" SERIALKIV_SIGNING_KEY="$work/key.pem"
refuses "$work/no-such.p12" SERIALKIV_SIGNING_PKCS12="$work/no-such.p12"
missing=$work/no-such-cert.pem
if cmake -S "$source" -B "$work/configure-missing" -G Ninja -DSK_RELEASE_MODULE=ON \
     -DSK_SIGNING_CERT="$missing" -DSK_SIGNING_KEY="$work/key.pem" >"$work/configure.log" 2>&1; then
  fail "a release configure went on with a missing certificate"
fi
says "$work/configure.log" "SK_SIGNING_CERT: $missing does not exist" || { cat "$work/configure.log"; fail "the configure did not name $missing"; }
echo "signed packages (PEM; PKCS#12 with its password from the environment and a time-stamping server on" \
  "each command line) verify, pass the binary scan, the ABI baseline and the sample recipes; missing" \
  "credentials stop cpack and configure naming them"
