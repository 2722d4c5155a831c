#!/usr/bin/env bash
# Compiles every public header on its own and the checks beside this script
# with one compiler in one language, warnings as errors and pedantic.
# Arguments: c|c++, the include folder, then options and the compiler's
# command words:
#   --mingw-headers  the compiler has no C library headers of its own (clang
#                    in MSVC mode): take MinGW-w64's, and for C++ the
#                    standard library headers of its g++
#   --windows-h      <windows.h> is usable with this compiler
set -euo pipefail
language=$1 include=$2
shift 2
checks=$(cd "$(dirname "$0")" && pwd)
mingw=0 windows=0
while [ $# -gt 0 ]; do
  case $1 in
    --mingw-headers) mingw=1; shift ;;
    --windows-h) windows=1; shift ;;
    *) break ;;
  esac
done
compiler=("$@")
flags=(-fsyntax-only -Wall -Wextra -Wpedantic -Wshadow -Werror -I"$include")
if [ "$language" = c ]; then flags+=(-x c -std=c99); else flags+=(-x c++ -std=c++17); fi
if [ $mingw -eq 1 ]; then
  if [ "$language" = c++ ]; then
    # The C++ library headers that MinGW-w64's g++ searches.
    while read -r dir; do flags+=(-isystem "$dir"); done < <(
      echo | i686-w64-mingw32-g++ -x c++ -E -Wp,-v - 2>&1 | sed -n 's/^ \(.*c++.*\)$/\1/p')
  fi
  flags+=(-isystem /usr/i686-w64-mingw32/include)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
compile() {  # what, then the compiler's arguments
  local what=$1
  shift
  if ! "${compiler[@]}" "${flags[@]}" "$@" >"$work/log" 2>&1; then
    echo "FAIL: $what"
    cat "$work/log"
    failures=$((failures + 1))
  fi
}

for header in "$include"/serialkiv/*.h; do
  name=serialkiv/$(basename "$header")
  [ "$language" = c ] && [ "$name" = serialkiv/interface_ref.h ] && continue
  printf '#include "%s"\n' "$name" >"$work/alone.c"
  compile "$name alone" "$work/alone.c"
done

if [ "$language" = c ]; then
  compile "method-table layout" "$checks/c_layout_check.c"
  if "${compiler[@]}" "${flags[@]}" "$checks/c_rejects_interface_ref.c" >"$work/log" 2>&1; then
    echo "FAIL: serialkiv/interface_ref.h compiles as C"
    failures=$((failures + 1))
  elif ! grep -q "C++ only" "$work/log"; then
    echo "FAIL: serialkiv/interface_ref.h in C does not say that it is C++ only:"
    cat "$work/log"
    failures=$((failures + 1))
  fi
else
  compile "the C++ names" "$checks/cpp_names_check.cpp"
fi
compile "GetObject made a macro after the headers" "$checks/getobject_check.c"
compile "GetObject made a macro before the headers" -DWINDOWS_H_FIRST "$checks/getobject_check.c"
if [ $windows -eq 1 ]; then
  compile "<windows.h> after the headers" -DWITH_WINDOWS_H "$checks/getobject_check.c"
  compile "<windows.h> before the headers" -DWITH_WINDOWS_H -DWINDOWS_H_FIRST "$checks/getobject_check.c"
fi

[ $failures -eq 0 ] || exit 1
echo "public headers as $language with ${compiler[*]}: every header alone, layout and names checked"
