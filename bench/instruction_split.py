#!/usr/bin/env python3
"""Splits the instructions of one collected callgrind run by whose work they are.

Usage: instruction_split.py CALLGRIND_OUT  (prints JSON)

The run's work starts where the benchmark program calls into the module.
Every instruction belongs to the region of the innermost caller that is not
C or C++ runtime: the module, the store (the benchmark program with the
in-memory store, and the host's utility library) or the simulated driver.
The module's region is split further into its own code, the runtime code
that it calls, and the loading and releasing of the driver library: the
dynamic loader's work, and on this build the module's own stand-ins for the
Win32 loading functions (LoadLibraryA, GetProcAddress, FreeLibrary and what
they call), which on Windows are the system's.

Callgrind lists, per function, its own cost and the inclusive cost of each
call it makes; the regions follow from the calls that cross from the
module into the store and the driver (the store and the driver call
neither the module nor each other).
"""
import json
import os
import re
import sys

MODULE = {"libserialkiv.so"}
STORE = {"serialkiv-bench", "libcwzutils.so"}
DRIVER = {"libserial.so", "libsimserial.so", "serial.dll"}
LOADING = re.compile(r"^_*(dlopen|dlclose|dlsym)")
WIN32_LOADING = re.compile(r"^(LoadLibraryA|GetProcAddress|FreeLibrary)\(")
WIN32_LOADING_CODE = re.compile(r"^(LoadLibraryA|GetProcAddress|FreeLibrary|platform::MapDosPathForLoading)\(")


def kind(obj):
    name = os.path.basename(obj)
    if name in MODULE:
        return "module"
    if name in STORE:
        return "store"
    if name in DRIVER:
        return "driver"
    return "runtime"


def parse(path):
    self_cost = {}
    self_by_function = {}  # (object, function): own cost
    calls = []  # (caller object, callee object, callee function, inclusive cost, caller function)
    obj = fn = None
    callee_obj = callee_fn = None
    call_pending = False
    with open(path) as lines:
        for line in lines:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line[0].isdigit():
                cost = int(line.split()[1]) if len(line.split()) > 1 else 0
                if call_pending:
                    calls.append((obj, callee_obj or obj, callee_fn, cost, fn))
                    call_pending = False
                    callee_obj = None
                else:
                    self_cost[obj] = self_cost.get(obj, 0) + cost
                    self_by_function[(obj, fn)] = self_by_function.get((obj, fn), 0) + cost
                continue
            key, _, value = line.partition("=")
            if key == "ob":
                obj = value
            elif key == "fn":
                fn = value
                callee_obj = None
            elif key == "cob":
                callee_obj = value
            elif key == "cfn":
                callee_fn = value
            elif key == "calls":
                call_pending = True
    return self_cost, self_by_function, calls


def cost_of_calls(calls, caller_kind, callee_kind, name=None, from_loading=False):
    return sum(c for caller, callee, fn, c, caller_fn in calls
               if kind(caller) == caller_kind and kind(callee) == callee_kind and (name is None or name.match(fn or ""))
               and (from_loading or not WIN32_LOADING.match(caller_fn or "")))


def split(path):
    self_cost, self_by_function, calls = parse(path)
    # Only the calls that the collected run made count as its work; the
    # benchmark program's frames around it carry the run's cost as well.
    total = sum(c for caller, callee, _, c, _ in calls if kind(caller) != "module" and kind(callee) == "module")
    store = cost_of_calls(calls, "module", "store")
    # The runtime calls into the driver only when it maps or unmaps the
    # driver library for the module: the library's start and end code.
    driver_start_and_end = cost_of_calls(calls, "runtime", "driver")
    driver = cost_of_calls(calls, "module", "driver") + driver_start_and_end
    # The Win32 loading functions with all they call, and the loader's
    # functions that the module's own code calls.
    win32_loading = cost_of_calls(calls, "module", "module", WIN32_LOADING)
    loading = win32_loading + cost_of_calls(calls, "module", "runtime", LOADING) - driver_start_and_end
    # Their own code, and the mapping of the driver's path that only they use.
    win32_loading_own = sum(c for (obj, fn), c in self_by_function.items()
                            if kind(obj) == "module" and WIN32_LOADING_CODE.match(fn or ""))
    module_own = sum(c for obj, c in self_cost.items() if kind(obj) == "module") - win32_loading_own
    parts = {
        "total": total,
        "module_own": module_own,
        "module_runtime": total - store - driver - loading - module_own,
        "driver_loading": loading,
        "store": store,
        "driver": driver,
    }
    negative = [name for name, value in parts.items() if value < 0]
    if negative:
        raise SystemExit(f"{path}: the calls do not add up ({', '.join(negative)} below zero): {parts}")
    return parts


if __name__ == "__main__":
    json.dump(split(sys.argv[1]), sys.stdout)
    print()
