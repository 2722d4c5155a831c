#!/usr/bin/env bash
# Runs the sample host's recipes as its README gives them, from the unpacked
# archive of a release build: every command of the README's `sh` blocks, in
# order, with `wine` running in a Wine prefix of this test's own. Both
# programs must be made in the sample's own folder without touching the
# archive's files, end well, print the same lines, and among them the ones
# that the README's first `text` block promises and the expected lines of
# the sample_host test.
# Then, with the rack taken away, the driver's reason and the module's line
# must be what the README's second `text` block shows.
# Arguments: the archive, the file of expected lines, the Wine runner, a
# work folder (emptied first; its Wine prefix is kept).
set -euo pipefail
archive=$(realpath "$1") expected=$(realpath "$2") wine=$(realpath "$3") work=$(realpath -m "$4")
fail() { echo "FAIL: $*"; exit 1; }

[ -f "$archive" ] || fail "no $archive: build the release preset's target package first"
rm -rf "$work/unpacked" "$work/outputs" "$work/shim"
mkdir -p "$work/unpacked" "$work/outputs" "$work/shim"
unzip -q "$archive" -d "$work/unpacked"
root=$(find "$work/unpacked" -mindepth 1 -maxdepth 1 -type d)
readme=$root/examples/sample-host/README.md
[ -f "$readme" ] || fail "the archive holds no examples/sample-host/README.md"

# The README's commands and its promised lines, whatever its line ends:
# every block of a kind, or only the one of number `which` (from 1).
block() { tr -d '\r' <"$readme" | awk -v kind="$1" -v which="${2:-0}" '
  $0 == "```" kind { inside = 1; ++seen; next }
  inside && $0 == "```" { inside = 0; next }
  inside && (which == 0 || seen == which) { print }'; }
block sh >"$work/recipes.sh"
block text 1 >"$work/promised.txt"
block text 2 >"$work/refusal.txt"
grep -q 'sample-host-gnu.exe' "$work/recipes.sh" && grep -q 'sample-host-msvc.exe' "$work/recipes.sh" \
  || fail "the README's commands do not make and run both programs:"$'\n'"$(cat "$work/recipes.sh")"
[ -s "$work/promised.txt" ] || fail "the README promises no lines"
[ -s "$work/refusal.txt" ] || fail "the README shows no lines of a driver that cannot answer"

# `wine` of the recipes: the build's runner in this test's prefix, each
# program's standard output kept apart. The runner finds the real wine on
# the PATH without this folder.
cat >"$work/shim/wine" <<EOF
#!/usr/bin/env bash
set -o pipefail
PATH='$PATH' "$wine" "\$@" | tee "$work/outputs/\$(basename "\$1" .exe).out"
EOF
chmod +x "$work/shim/wine"
export WINEPREFIX=$work/wineprefix

before=$(cd "$root" && find . -mindepth 1 -maxdepth 1 | sort)
(cd "$root" && PATH=$work/shim:$PATH bash -euo pipefail "$work/recipes.sh") >"$work/recipes.log" 2>&1 \
  || { cat "$work/recipes.log"; fail "the README's commands failed"; }
after=$(cd "$root" && find . -mindepth 1 -maxdepth 1 | sort)
[ "$after" = "$(printf '%s\n' "$before" ./sample-host | sort)" ] \
  || fail "the recipes wrote beside the archive's files:"$'\n'"$(comm -13 <(echo "$before") <(echo "$after"))"
(cd "$root" && sha256sum --quiet -c SHA256SUMS) || fail "the recipes changed files of the archive"
for build in gnu msvc; do
  [ -f "$root/sample-host/sample-host-$build.exe" ] || fail "no sample-host/sample-host-$build.exe"
  [ -s "$work/outputs/sample-host-$build.out" ] || fail "sample-host-$build.exe printed nothing"
  sed -i 's/\r$//' "$work/outputs/sample-host-$build.out"
done
gnu=$work/outputs/sample-host-gnu.out msvc=$work/outputs/sample-host-msvc.out
cmp -s "$gnu" "$msvc" || { diff "$gnu" "$msvc"; fail "the two builds print different lines"; }
missing=0
while IFS= read -r line; do
  [ -z "$line" ] && continue
  grep -qxF -- "$line" "$gnu" || { echo "missing: $line"; missing=1; }
done < <(cat "$work/promised.txt" "$expected")
[ $missing -eq 0 ] || { cat "$gnu"; fail "lines that the README or the sample_host test expects are missing"; }

# Without the rack the driver refuses to load: its reason goes to the
# debugger once, before the module's lines, as the README's second `text`
# block shows them (Wine's debugstr channel carries what OutputDebugStringA
# was given; the thread number is the README's). The calls that fail make
# the program end with status 1.
rm "$("$wine" --prefix)/drive_c/vy-rt/system/serial-rack.json"
status=0
(cd "$root" && SERIALKIV_DIAGNOSTICS=debugger SERIALKIV_WINEDEBUG=warn+debugstr "$wine" sample-host/sample-host-gnu.exe) \
  >"$work/refusal.out" 2>"$work/refusal.err" || status=$?
[ $status -eq 1 ] || fail "sample-host-gnu.exe ended with status $status when its calls failed, not 1"
tr -d '' <"$work/refusal.out" | grep -qx 'sample host: [0-9]* of the calls meant to succeed failed' \
  || fail "sample-host-gnu.exe did not count its failed calls"
sed -n 's/^[0-9a-f]*:warn:debugstr:OutputDebugStringA "\(.*\)\\n"$/\1/p' "$work/refusal.err" \
  | sed -e 's/\\"/"/g' -e 's/\\\\/\\/g' -e 's/^serialkiv [0-9]*:/serialkiv 4711:/' >"$work/refusal.told"
while IFS= read -r line; do
  grep -qxF -- "$line" "$work/refusal.told" || { echo "missing: $line"; missing=1; }
done <"$work/refusal.txt"
[ "$(grep -c '^simulated serial driver ' "$work/refusal.told")" = 1 ] || { echo "the driver's reason not told once"; missing=1; }
[ $missing -eq 0 ] || { cat "$work/refusal.told"; fail "without the rack, the lines told are not the README's"; }
echo "the README's recipes make sample-host/sample-host-{gnu,msvc}.exe, which print the same $(wc -l <"$gnu") lines," \
     "the promised ones among them; without the rack the driver and the module tell the README's lines"
