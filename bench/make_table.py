#!/usr/bin/env python3
"""Prints the benchmark figures as Markdown tables.

Usage: make_table.py RESULTS_DIR

RESULTS_DIR holds what bench/run.sh collected: times.json (Google
Benchmark), facts.json (serialkiv-bench --facts) and, per case,
instructions.<case>.json (instruction_split.py on its callgrind run).
It also writes the figures of every case as RESULTS_DIR/summary.json.
"""
import json
import os
import sys

DRIVER_ORDER = ["ListPorts", "GetU32", "GetText", "SetU32", "other requests", "library loads"]


def load(path, default=None):
    try:
        with open(path) as f:
            return json.load(f)
    except FileNotFoundError:
        return default


def median_times(times):
    """Median real time per run in microseconds, or the error, by case."""
    found = {}
    for b in times.get("benchmarks", []):
        name = b.get("run_name", b["name"])
        if b.get("error_occurred"):
            found[name] = b.get("error_message", "error")
        elif b.get("aggregate_name") == "median" or (b.get("run_type") == "iteration" and name not in found):
            factor = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
            found[name] = b["real_time"] * factor
    return found


def duration(us):
    if us >= 1000:
        return f"{us / 1000:.2f} ms"
    if us >= 1:
        return f"{us:.1f} µs"
    return f"{us * 1000:.0f} ns"


def made_required(made, required):
    cell = f"{made} / {required}"
    return cell if made == required else f"**{cell}**"


def count(n):
    return f"{n:,}".replace(",", " ")


def windows_times(windows):
    """Median microseconds per run of the Windows DLL under Wine, or the error, by case."""
    found = {}
    for c in windows.get("cases", []):
        found[c["case"]] = c.get("error") or c["medianMicroseconds"]
    return found


class Case:
    def __init__(self, facts, times, instructions, windows=None):
        self.facts = facts
        self.id = facts["id"]
        self.calls = facts.get("calls_per_run", 1) or 1
        self.time = times.get(self.id)
        self.windows_time = (windows or {}).get(self.id)
        self.instr = instructions
        self.problems = []
        self.waiting = None
        if facts.get("set_up_status") != "0x00000000":
            self.waiting = f"set-up fails ({facts['set_up_status']})"
        elif facts.get("status") != "0x00000000":
            self.waiting = f"returns {facts['status']}"
        if not self.waiting:
            self.check()

    def check(self):
        f = self.facts
        driver = f["driver"]
        if driver["made"] != driver["required"]:
            self.problems.append(f"driver calls: made {driver['made']}, required {driver['required']}")
        for step in f["store_steps"]:
            if step["made"] != step["required"]:
                diff = {k: (step["made"].get(k, 0), step["required"].get(k, 0))
                        for k in sorted(set(step["made"]) | set(step["required"]))
                        if step["made"].get(k, 0) != step["required"].get(k, 0)}
                self.problems.append(f"store calls in {step['name']} (made, required): {diff}")
        if not f["references_balanced"]:
            self.problems.append("store references left unbalanced")
        if not f["host_texts_freed"]:
            self.problems.append("store texts not freed exactly once")
        for key, what in (("references", "AddRef and Release calls"), ("text_frees", "store texts freed")):
            if f[key]["made"] != f[key]["required"]:
                self.problems.append(f"{what}: made {f[key]['made']}, required {f[key]['required']}")
        for outcome in f["outcome"]:
            if not outcome["holds"]:
                self.problems.append(f"outcome: not so: {outcome['check']}")
        allocations = f["module_allocations"]
        if not allocations["available"]:
            self.problems.append("module allocations not counted in this build")
        elif allocations["calls"] > allocations["allowed"]:
            self.problems.append(f"{allocations['calls']} module allocations, {allocations['allowed']} allowed")

    def driver_cell(self):
        d = self.facts["driver"]
        return made_required(d["made_total"], d["required_total"])

    def store_totals(self):
        """Store calls made and required in one run, or None when no steps were recorded."""
        steps = self.facts.get("store_steps")
        if not steps:
            return None
        return sum(s["made_total"] for s in steps), sum(s["required_total"] for s in steps)

    def store_cell(self):
        return made_required(*self.store_totals())

    def held_cells(self):
        """AddRef and Release calls, and store texts freed, made / required; the driver's loads."""
        f = self.facts
        return [made_required(f["references"]["made"], f["references"]["required"]),
                made_required(f["text_frees"]["made"], f["text_frees"]["required"]),
                str(f["driver_loads"])]

    def allocation_cells(self):
        a = self.facts["module_allocations"]
        own = f"{a['calls']} / {a['allowed']}"
        if a["calls"] > a["allowed"]:
            own = f"**{own}**"
        if a["calls"] != 0:
            own += f" ({count(a['bytes'])} B)"
        return own, count(a["loader_calls"])

    def time_cell(self, per_call=False, windows=False):
        time = self.windows_time if windows else self.time
        if isinstance(time, str):
            return time
        if time is None:
            return "not timed"
        return duration(time / self.calls if per_call else time)

    def outside_calls(self):
        """Driver requests and store calls of one run."""
        return self.facts["driver"]["made_total"] + self.store_totals()[0]

    def module_instructions(self):
        """The module's own code and the runtime functions that it calls, one run."""
        return None if self.instr is None else self.instr["module_own"] + self.instr["module_runtime"]

    def per_outside_call_cells(self):
        """Module and runtime per outside call, without and with the loading of the driver library."""
        module, calls = self.module_instructions(), self.outside_calls()
        if module is None:
            return ["not collected"] * 2
        if not calls:
            return ["no outside calls"] * 2
        return [f"{module / calls:.1f}", f"{(module + self.instr['driver_loading']) / calls:.1f}"]

    def summary(self):
        a = self.facts.get("module_allocations", {})
        d = self.facts.get("driver", {})
        store = self.store_totals()
        return {
            "case": self.id,
            "kind": self.id.split(".", 1)[0],
            "exportCalls": self.calls,
            "driverRequests": d.get("made_total"),
            "driverRequestsRequired": d.get("required_total"),
            "storeCalls": store[0] if store else None,
            "storeCallsRequired": store[1] if store else None,
            "moduleAllocations": a.get("calls"),
            "moduleAllocationsAllowed": a.get("allowed"),
            "referenceCalls": self.facts.get("references", {}).get("made"),
            "referenceCallsRequired": self.facts.get("references", {}).get("required"),
            "textFrees": self.facts.get("text_frees", {}).get("made"),
            "textFreesRequired": self.facts.get("text_frees", {}).get("required"),
            "driverLoads": self.facts.get("driver_loads"),
            "moduleInstructions": None if self.instr is None else self.instr["module_own"],
            "runtimeInstructions": None if self.instr is None else self.instr["module_runtime"],
            "driverLoadingInstructions": None if self.instr is None else self.instr["driver_loading"],
        }

    def instruction_cells(self, per_call=False):
        if self.instr is None:
            return ["not collected"] * 6
        divisor = self.calls if per_call else 1
        i = {k: v / divisor for k, v in self.instr.items()}
        module = i["module_own"] + i["module_runtime"]
        share = 100.0 * module / i["total"] if i["total"] else 0.0
        return [count(round(i[k])) for k in ("module_own", "module_runtime", "driver_loading", "store", "driver")] + \
            [f"{share:.1f} %"]


def rack_and_start(case_id):
    _, start, tag = case_id.split(".", 2)
    ports, boards = tag[:-1].split("p")
    rack = f"{ports} ports, {boards} boards"
    return rack, {"first": "empty", "steady": "this rack's objects",
                  "replaced": "objects of boards since renamed"}[start]


def detection_tables(cases):
    rows = [
        "| rack | store holds | time per detection | Windows DLL under Wine | driver requests made / required"
        " | store calls made / required | AddRef and Release made / required | store texts freed made / required"
        " | driver loads"
        " | module allocations made / allowed | loader allocations | instructions: module code | module's runtime calls"
        " | driver loading | store | driver | module share | module and runtime per outside call"
        " | the same with driver loading |",
        "|" + "---|" * 19,
    ]
    steps = ["| rack | store holds | fast-storage query | reconciliation | port publication | board publication |",
             "|---|---|---|---|---|---|"]
    for c in cases:
        rack, start = rack_and_start(c.id)
        if c.waiting:
            rows.append(f"| {rack} | {start} | waiting: {c.waiting} |" + " |" * 16)
            steps.append(f"| {rack} | {start} | waiting |" + " |" * 3)
            continue
        own, loader = c.allocation_cells()
        rows.append(f"| {rack} | {start} | {c.time_cell()} | {c.time_cell(windows=True)} | {c.driver_cell()}"
                    f" | {c.store_cell()} | " + " | ".join(c.held_cells()) + f" | {own} | {loader} | "
                    + " | ".join(c.instruction_cells() + c.per_outside_call_cells()) + " |")
        steps.append(f"| {rack} | {start} | "
                     + " | ".join(made_required(s["made_total"], s["required_total"]) for s in c.facts["store_steps"])
                     + " |")
    return rows, steps


def operation_table(cases):
    rows = [
        "| operation | export calls per run | time per call | Windows DLL under Wine | driver requests made / required"
        " | store calls made / required | AddRef and Release made / required | store texts freed made / required"
        " | driver loads per run"
        " | module allocations per run, made / allowed | loader allocations per run"
        " | instructions per call:"
        " module code | module's runtime calls | driver loading | store | driver | module share"
        " | module and runtime per outside call | the same with driver loading |",
        "|" + "---|" * 19,
    ]
    for c in cases:
        name = c.id.split(".", 1)[1]
        if c.id.startswith("apply."):
            name = f"ApplyPortChanges, {name.replace('records', ' records')}"
        if c.waiting:
            rows.append(f"| {name} | {c.calls} | waiting: {c.waiting} |" + " |" * 16)
            continue
        own, loader = c.allocation_cells()
        rows.append(f"| {name} | {c.calls} | {c.time_cell(per_call=True)} | {c.time_cell(per_call=True, windows=True)}"
                    f" | {c.driver_cell()} | {c.store_cell()} | " + " | ".join(c.held_cells()) + f" | {own} | "
                    f"{loader} | " + " | ".join(c.instruction_cells(per_call=True) + c.per_outside_call_cells()) + " |")
    return rows


GROWTH_FROM, GROWTH_TO = "32p31b", "256p255b"


def growth(cases):
    """Per store case: how much faster the module's instructions grow than its
    outside calls from the small rack of one-port boards to the full one."""
    by_id = {c.id: c for c in cases}
    found = []
    for start in ("first", "steady", "replaced"):
        small, full = by_id.get(f"detect.{start}.{GROWTH_FROM}"), by_id.get(f"detect.{start}.{GROWTH_TO}")
        if not small or not full or small.waiting or full.waiting:
            continue
        if small.module_instructions() is None or full.module_instructions() is None:
            continue
        module = full.module_instructions() / small.module_instructions()
        calls = full.outside_calls() / small.outside_calls()
        found.append({"store": start, "moduleGrowth": module, "outsideCallGrowth": calls, "ratio": module / calls})
    return found


def growth_lines(found):
    if not found:
        return ["Growth: not measured (a case of either rack is missing)."]
    lines = [f"Growth from {GROWTH_FROM.replace('p', ' ports, ').replace('b', ' boards')} to "
             f"{GROWTH_TO.replace('p', ' ports, ').replace('b', ' boards')} (module and runtime instructions"
             " against outside calls):", ""]
    lines += [f"- {g['store']}: instructions × {g['moduleGrowth']:.2f}, outside calls × {g['outsideCallGrowth']:.2f},"
              f" ratio {g['ratio']:.3f}" for g in found]
    return lines


def write_summary(results, cases, found):
    summary = {"cases": [c.summary() for c in cases],
               "growth": max(g["ratio"] for g in found) if found else None,
               "growthByStore": found}
    with open(os.path.join(results, "summary.json"), "w") as f:
        json.dump(summary, f, indent=1)
        f.write("\n")


def timing_note(times, windows):
    context = times.get("context", {})
    repetitions = next((b.get("repetitions") for b in times.get("benchmarks", []) if b.get("repetitions")), 1)
    runs = next((c.get("runs") for c in windows.get("cases", [])), None)
    under_wine = (f" The Windows DLL's times are medians of {runs} runs of `serialkiv-timing.exe` (preset"
                  " release-tests) under Wine with the shipped DLL of preset release, and the Windows build of the"
                  " store and the simulated driver." if runs else
                  " The Windows DLL was not timed (no Wine, or no release build).")
    return (f"Times are medians of {repetitions} repetitions on this machine ({context.get('num_cpus', '?')} CPUs"
            f" at {context.get('mhz_per_cpu', '?')} MHz).{under_wine} The other columns are counts, the same on any"
            " machine with this compiler and C library.")


def main(results):
    facts = load(os.path.join(results, "facts.json"), [])
    raw_times = load(os.path.join(results, "times.json"), {})
    times = median_times(raw_times)
    raw_windows = load(os.path.join(results, "windows-times.json"), {})
    windows = windows_times(raw_windows)
    cases = [Case(f, times, load(os.path.join(results, f"instructions.{f['id']}.json")), windows) for f in facts]
    detections = [c for c in cases if c.id.startswith("detect.")]
    others = [c for c in cases if not c.id.startswith("detect.")]
    rows, steps = detection_tables(detections)
    print("Detection (`SerialKiv_DetectBoards`):\n")
    print("\n".join(rows))
    print("\nStore calls of each detection step, made / required:\n")
    print("\n".join(steps))
    print("\nApplying changes, importing settings and the queries:\n")
    print("\n".join(operation_table(others)))
    problems = [(c.id, p) for c in cases for p in c.problems]
    waiting = [c.id for c in cases if c.waiting]
    found = growth(detections)
    write_summary(results, cases, found)
    print()
    print("\n".join(growth_lines(found)))
    print()
    print(timing_note(raw_times, raw_windows))
    print()
    if problems:
        print("Departures from what is required:\n")
        for case_id, problem in problems:
            print(f"- {case_id}: {problem}")
    else:
        print("Every measured case made exactly the required calls, AddRef and Release calls and frees of"
              " store texts, released every store reference and freed every store text.")
    if waiting:
        print(f"\nWaiting (the module does not do this work yet): {', '.join(waiting)}.")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
