#!/usr/bin/env bash
# The rule that names a build's version (cmake/VersionName.cmake), over a
# table of CHANGELOGs: released alone, with an empty or a filled
# Unreleased section, and the ones the configure refuses. Then the
# sources' own CHANGELOG.md must give the name this build was configured
# with.
# Arguments: cmake, the source folder, the project version, the build's
# version name, a work folder (emptied first).
set -euo pipefail
cmake=$1 source=$2 project=$3 configured=$4 work=$5
rule=$source/cmake/VersionName.cmake
rm -rf "$work" && mkdir -p "$work"
fail=0

released='## 1.1.0 - 2027-01-04

### Added

- something released

## 1.0.0 - 2026-12-25

- the first release'
entries='### Fixed

- a change after the release'

# case name | project version | CHANGELOG text | name wanted, or "refused: WORDS"
cases=(
  "released|1.1.0|# Changelog

$released|1.1.0"
  "unreleased-empty|1.1.0|# Changelog

## Unreleased

### Added

$released|1.1.0"
  "unreleased-entries|1.1.0|# Changelog

## Unreleased

$entries

$released|1.2.0-dev"
  "unreleased-bracketed|1.1.0|# Changelog

## [Unreleased]

$entries

$released|1.2.0-dev"
  "unreleased-star-entry|1.1.0|## Unreleased

* a change after the release

$released|1.2.0-dev"
  "project-ahead|1.2.0|## Unreleased

$entries

$released|refused: the newest release of"
  "undated|1.1.0|## 1.1.0

- no date|refused: has no released version"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r -d '' name version text wanted <<<"$entry" || true
  wanted=${wanted%$'\n'}
  printf '%s\n' "$text" >"$work/$name.md"
  if got=$("$cmake" -DCHANGELOG="$work/$name.md" -DPROJECT_VERSION="$version" -P "$rule" 2>"$work/$name.err"); then
    [ "$got" = "$wanted" ] || { echo "FAIL: $name: named \"$got\", wanted \"$wanted\""; fail=1; }
  elif [[ $wanted == refused:* ]]; then
    # CMake wraps its messages at a width, wherever the path puts the break.
    tr -s ' \n' '  ' <"$work/$name.err" | grep -qF -- "${wanted#refused: }" \
      || { echo "FAIL: $name: refused without naming \"${wanted#refused: }\":"; cat "$work/$name.err"; fail=1; }
  else
    echo "FAIL: $name: refused, wanted \"$wanted\":"; cat "$work/$name.err"; fail=1
  fi
  if [[ $wanted == refused:* && -n ${got:-} ]]; then
    echo "FAIL: $name: named \"$got\", wanted it refused"; fail=1
  fi
  got=""
done

own=$("$cmake" -DCHANGELOG="$source/CHANGELOG.md" -DPROJECT_VERSION="$project" -P "$rule")
[ "$own" = "$configured" ] || { echo "FAIL: CHANGELOG.md names $own, the build was configured as $configured"; fail=1; }

[ $fail -eq 0 ] && echo "version names: ${#cases[@]} CHANGELOGs named as the rule says; this build is $configured"
exit $fail
