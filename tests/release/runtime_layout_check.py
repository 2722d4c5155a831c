"""The sizes that the module's own exception support (modulert/) shares with
the C++ runtime it is linked with, held against that runtime's own code: the
header in front of a thrown object and the size of a dependent exception, as
its __cxa_allocate_exception and __cxa_allocate_dependent_exception add and
allocate them, and the size of its per-thread exception state. A toolchain
whose runtime lays them out otherwise fails here, before a throw could
write past a block.

usage: runtime_layout_check.py OBJDUMP LIBSTDCXX_ARCHIVE MODULERT_FOLDER
"""
import re
import subprocess
import sys
import tempfile
from pathlib import Path


def member(archive, name, folder):
    subprocess.run(["ar", "x", archive, name], cwd=folder, check=True)
    return Path(folder) / name


def function_text(objdump, obj, symbol):
    text = subprocess.run([objdump, "-d", "--no-show-raw-insn", str(obj)], check=True,
                          capture_output=True, text=True).stdout
    match = re.search(r"<%s>:\n(.*?)(?:\n\n|\Z)" % re.escape(symbol), text, re.S)
    if not match:
        sys.exit(f"{obj.name}: no function {symbol}")
    return match.group(1)


def first(pattern, text, what):
    match = re.search(pattern, text)
    if not match:
        sys.exit(f"cannot find {what}")
    return int(match.group(1), 0)


def main():
    objdump, archive, modulert = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    memory = (modulert / "exception_memory.cpp").read_text()
    state_source = (modulert / "exception_state.cpp").read_text()
    ours = {
        "exception header": first(r"kExceptionHeaderSize = (\d+);", memory, "kExceptionHeaderSize"),
        "dependent exception": first(r"kDependentExceptionSize = (\d+);", memory, "kDependentExceptionSize"),
        "per-thread state": first(r"kExceptionStateSize = (\d+);", state_source, "kExceptionStateSize"),
    }
    with tempfile.TemporaryDirectory() as folder:
        alloc = member(archive, "eh_alloc.o", folder)
        allocate = function_text(objdump, alloc, "___cxa_allocate_exception")
        dependent = function_text(objdump, alloc, "___cxa_allocate_dependent_exception")
        globals_obj = member(archive, "eh_globals.o", folder)
        contents = subprocess.run([objdump, "-s", str(globals_obj)], check=True, capture_output=True,
                                  text=True).stdout
        state = re.search(r"Contents of section \.data\$__emutls_v\.\S*get_global\S*:\n\s*0000 (\w{8})", contents)
        if not state:
            sys.exit("eh_globals.o: no thread-local exception state found")
        theirs = {
            "exception header": first(r"lea\s+(0x[0-9a-f]+)\(%e[a-d]x\)", allocate, "the header size added"),
            "dependent exception": first(r"movl\s+\$(0x[0-9a-f]+),\(%esp\)", dependent, "the dependent size"),
            "per-thread state": int.from_bytes(bytes.fromhex(state.group(1)), "little"),
        }
    wrong = [f"{what}: the runtime's {theirs[what]}, modulert's {ours[what]}" for what in ours
             if ours[what] != theirs[what]]
    for line in wrong:
        print(line)
    if not wrong:
        print("runtime layout: " + ", ".join(f"{what} {size} bytes" for what, size in theirs.items()))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
