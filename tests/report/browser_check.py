#!/usr/bin/env python3
"""The report as a browser shows it: headless Chromium opens the page the
tool wrote for the lab rack and for a rack of 255 boards, the rendered
document is read back and its boards, ports and marks counted against the
rack, a screenshot is taken into the output folder, and the browser's net
log must show no request made by the page. A control page that does make
one shows that the log would tell. On field-like racks (the test's rack
of planted faults, a detection that fails, a capture) the problems list
must name each planted problem once and link each to an element that the
rendered page holds, and no table may reach past a narrow window."""

import argparse
import html
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

# The attributes a detection reads of every port, and those it reads of a
# board through its first port only.
PORT_READS = ["ForceFifoEnable", "FifoRxMin", "FifoRxMax", "FifoRxDefault", "RxFIFO", "FifoTxMin", "FifoTxMax",
              "FifoTxDefault", "TxFIFO", "TransceiverMode", "MaxBaudRate", "Standard", "VYPortNumber", "BusType",
              "KIV_Name"]
BOARD_PORT_READS = ["UniqueId"]
BOARD_READS = ["SerialNumber", "NumberOfPorts", "SlotNumber", "ChassisNumber", "Isolation"]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def read_rack(path):
    # Racks allow // comments; none of ours has "//" inside a text.
    return json.loads(re.sub(r"//[^\n]*", "", Path(path).read_text(encoding="utf-8")))


def expected_counts(rack):
    """Boards, ports and the refused reads a detection of the rack meets."""
    refused = 0
    ports = len(rack.get("builtInPorts", []))
    for port in rack.get("builtInPorts", []):
        refused += sum(1 for name in PORT_READS if port["attributes"].get(name, 0) is None)
    for board in rack.get("boards", []):
        ports += len(board["ports"])
        first = min(board["ports"], key=lambda port: port["com"])
        for port in board["ports"]:
            answers = {**board["attributes"], **port["attributes"]}
            reads = PORT_READS + BOARD_PORT_READS + (BOARD_READS if port is first else [])
            refused += sum(1 for name in reads if name in answers and answers[name] is None)
    return {"boards": len(rack.get("boards", [])), "ports": ports, "refused": refused}


def full_rack(chromium_folder):
    """255 boards of one port each in 15 chassis of 17 slots and one built-in
    port; every 16th board's port refuses its transceiver mode."""
    boards = []
    for number in range(1, 256):
        attributes = {"UniqueId": 0x10000 + number, "KIV_Name": f"Board {number}", "NumberOfPorts": 1,
                      "SerialNumber": number, "SlotNumber": (number - 1) % 17 + 1, "ChassisNumber": (number - 1) // 17 + 1,
                      "Standard": "RS-232", "Isolation": "None", "BusType": "pcie", "MaxBaudRate": 921600,
                      "ForceFifoEnable": 0, "FifoRxMin": 1, "FifoRxMax": 64, "FifoRxDefault": 16, "RxFIFO": 16,
                      "FifoTxMin": 1, "FifoTxMax": 64, "FifoTxDefault": 16, "TxFIFO": 16, "TransceiverMode": 0}
        port = {"com": number, "attributes": {"VYPortNumber": "Port1"}}
        if number % 16 == 0:
            port["attributes"]["TransceiverMode"] = None
        boards.append({"attributes": attributes, "ports": [port]})
    return {"builtInPorts": [{"com": 256, "attributes": {"MaxBaudRate": 115200}}], "boards": boards}


def run_tool(tool, arguments):
    done = subprocess.run([tool] + arguments, capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        sys.exit(f"serialkiv-host {' '.join(arguments)} ended with {done.returncode}: {done.stderr}")
    return done.stdout


def request_number(tool, rack_path, port, attribute):
    """The number of the detection's read of `attribute` on `port`."""
    trace = json.loads(run_tool(tool, ["detect", str(rack_path), "--trace", "--json"]))["trace"]
    for entry in trace:
        if entry.get("source") == "driver" and entry.get("resource") == port and entry.get("attribute") == attribute:
            return entry["number"]
    sys.exit(f"the detection never reads {attribute} of {port}")


class Browser:
    def __init__(self, chromium, folder):
        self.chromium = chromium
        self.folder = folder

    def run(self, name, page, *what):
        profile = self.folder / f"{name}-profile"
        shutil.rmtree(profile, ignore_errors=True)
        net_log = self.folder / f"{name}-net-log.json"
        command = [self.chromium, "--headless", "--disable-gpu", f"--user-data-dir={profile}",
                   "--no-first-run", "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--disable-extensions", "--disable-default-apps",
                   # Whatever the browser asks for itself goes nowhere; the page's own asks still show in the log.
                   "--host-resolver-rules=MAP * ~NOTFOUND",
                   f"--log-net-log={net_log}", "--net-log-capture-mode=Default", *what, page.resolve().as_uri()]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        done = subprocess.run(command, capture_output=True, text=True, timeout=300)
        if done.returncode != 0:
            sys.exit(f"{self.chromium} ended with {done.returncode} on {page}: {done.stderr[-2000:]}")
        return done.stdout, page_requests(net_log)


def page_requests(net_log):
    """The URLs of the requests in the net log that a page made: their
    initiator is the page's origin (a file's is "null"), while the browser's
    own have none."""
    log = json.loads(net_log.read_text(encoding="utf-8"))
    start = log["constants"]["logEventTypes"]["URL_REQUEST_START_JOB"]
    return [event["params"]["url"] for event in log["events"]
            if event["type"] == start and "url" in event.get("params", {})
            and event["params"].get("initiator") not in (None, "not an origin")]


class Rendered(html.parser.HTMLParser):
    """Counts in the rendered document: boards, port rows, the marks within
    the hardware sections, board headings, and whatever could fetch."""

    def __init__(self):
        super().__init__()
        self.stack = []
        self.boards = 0
        self.port_rows = 0
        self.marks = {"refused": 0, "order-dependent": 0, "outside-limits": 0}
        self.headings = []
        self.fetching = []
        self.ids = set()
        self.problems = []  # (kind, link target, subject)
        self._heading = None
        self._problem = None

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        classes = (attributes.get("class") or "").split()
        self.stack.append((tag, classes))
        if "id" in attributes:
            self.ids.add(attributes["id"])
        if tag == "li" and "problem" in classes:
            self._problem = [classes[1] if len(classes) > 1 else "", None, None]
        if tag == "a" and self._problem is not None and self._problem[1] is None:
            self._problem[1] = (attributes.get("href") or "").removeprefix("#")
            self._problem[2] = ""
        if tag in ("script", "link", "img", "iframe", "object", "embed", "video", "audio", "source"):
            self.fetching.append(tag)
        # A link within the page fetches nothing.
        self.fetching += [f"{tag} {name}" for name, value in attrs
                          if name in ("src", "href", "srcset", "background") and not (value or "").startswith("#")]
        in_hardware = any(t == "section" and ("board" in c or "no-board" in c) for t, c in self.stack)
        if tag == "section" and "board" in classes:
            self.boards += 1
        if tag == "tr" and "port" in classes:
            self.port_rows += 1
        if tag == "span" and "mark" in classes and in_hardware:
            for kind in self.marks:
                if kind in classes:
                    self.marks[kind] += 1
        if tag == "h4":
            self._heading = ""

    def handle_endtag(self, tag):
        if tag == "li" and self._problem is not None:
            self.problems.append(tuple(self._problem))
            self._problem = None
        while self.stack:
            if self.stack.pop()[0] == tag:
                break
        if tag == "h4" and self._heading is not None:
            self.headings.append(self._heading)
            self._heading = None

    def handle_data(self, data):
        if self._heading is not None:
            self._heading += data
        if self._problem is not None and self._problem[2] is not None and self.stack and self.stack[-1][0] == "a":
            self._problem[2] += data


def check_page(browser, name, page, expected, headings=()):
    dom, requests = browser.run(name, page, "--dump-dom")
    rendered = Rendered()
    rendered.feed(dom)
    check(rendered.boards == expected["boards"], f"{name}: {rendered.boards} boards shown, the rack has {expected['boards']}")
    check(rendered.port_rows == expected["ports"], f"{name}: {rendered.port_rows} ports shown, the rack has {expected['ports']}")
    check(rendered.marks["refused"] == expected["refused"],
          f"{name}: {rendered.marks['refused']} reads marked refused, the rack refuses {expected['refused']}")
    check(rendered.marks["order-dependent"] == expected["orderDependent"],
          f"{name}: {rendered.marks['order-dependent']} reads marked order-dependent, the rack fails "
          f"{expected['orderDependent']} by number")
    for heading in headings:
        check(heading in rendered.headings, f"{name}: no board is headed {heading!r}")
    check(not rendered.fetching, f"{name}: the page holds what could fetch: {rendered.fetching}")
    check(not requests, f"{name}: the page made requests: {requests}")
    _, requests = browser.run(name + "-screenshot", page, f"--screenshot={browser.folder / (name + '.png')}",
                              "--window-size=1280,1600", "--hide-scrollbars")
    shot = browser.folder / f"{name}.png"
    check(shot.is_file() and shot.stat().st_size > 10000, f"{name}: no screenshot at {shot}")
    check(not requests, f"{name}: the page made requests while shown: {requests}")
    print(f"{name}: {rendered.boards} boards, {rendered.port_rows} ports, marks {rendered.marks}, screenshot {shot}")


# Measures the page as laid out: the page's own policy forbids scripts, so
# a copy without it gets one that writes what reaches past the window.
MEASURE = """<script>
const width = window.innerWidth;
const wide = [...document.querySelectorAll("table, dl, li, h4")]
  .filter(element => element.getBoundingClientRect().right > width + 1)
  .map(element => element.tagName + (element.id ? "#" + element.id : ""));
document.body.setAttribute("data-overflow", JSON.stringify({scroll: document.documentElement.scrollWidth, width, wide}));
</script>"""


def check_fits(browser, name, page, width=800):
    measured = browser.folder / f"{name}-measured.html"
    text = re.sub(r'<meta http-equiv="Content-Security-Policy"[^>]*>\n', "", page.read_text(encoding="utf-8"))
    measured.write_text(text.replace("</body>", MEASURE + "</body>"), encoding="utf-8")
    dom, _ = browser.run(name + "-measured", measured, "--dump-dom", f"--window-size={width},900")
    found = re.search(r'data-overflow="([^"]*)"', dom)
    if not check(found is not None, f"{name}: the measuring copy wrote nothing"):
        return
    overflow = json.loads(html.unescape(found.group(1)))
    check(not overflow["wide"] and overflow["scroll"] <= overflow["width"],
          f"{name}: at {width} pixels wide the page is {overflow['scroll']} wide; past the window: {overflow['wide'][:10]}")


def check_problems(browser, name, page, planted):
    """The problems list names each planted problem once, as (kind,
    subject), and every link goes to an element of the rendered page."""
    dom, _ = browser.run(name + "-problems", page, "--dump-dom")
    rendered = Rendered()
    rendered.feed(dom)
    listed = sorted((kind, subject) for kind, _, subject in rendered.problems)
    check(listed == sorted(planted), f"{name}: the problems listed are {listed}, planted {sorted(planted)}")
    missing = [target for _, target, _ in rendered.problems if target not in rendered.ids]
    check(not missing, f"{name}: problems link to no element: {missing}")
    print(f"{name}: {len(rendered.problems)} problems, each linked to an element of the page")


def field_pages(tool, lab, field_rack, folder):
    """The field-like racks' pages, each with the problems planted in it."""
    failing = folder / "past-the-most.json"
    failing.write_text(json.dumps({"boards": [
        {"attributes": {"UniqueId": 0x10000 + com, "KIV_Name": f"Board {com}"}, "ports": [{"com": com}]}
        for com in range(1, 257)]}))
    capture = folder / "lab-capture.json"
    run_tool(tool, ["capture", lab, "--output", str(capture)])
    planted = {
        "field-rack": (field_rack, [
            ("shared-identity", "Twin (Chassis 1, Slot 1)"), ("shared-identity", "Same (SN:5)"),
            ("shared-identity", "A (Chassis 2, Slot 4)"), ("unreported-unique-id", "Nameless id"),
            ("port-count", "Twin (Chassis 1, Slot 1)"), ("port-count", "Nameless id"),
            ("cut-text", "A name of sixty-four bytes, so that the driver's buffer is full"),
            ("empty-text", "(empty name)"), ("port-on-no-board", "COM1"), ("not-reported-number", "COM15")]),
        "failing-detection": (failing, [("detection-failed", "COM256")]),
        "lab-capture": (capture, [("read-refused", "COM6")]),
    }
    for name, (rack, problems) in planted.items():
        page = folder / f"{name}.html"
        run_tool(tool, ["report", str(rack), "--html", str(page)])
        yield name, page, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tool", required=True, help="serialkiv-host")
    parser.add_argument("--lab", required=True, help="the lab rack")
    parser.add_argument("--field", required=True, help="the rack of planted faults")
    parser.add_argument("--out", required=True, help="the folder for pages, logs and screenshots")
    parser.add_argument("--chromium", default="chromium")
    options = parser.parse_args()
    chromium = shutil.which(options.chromium)
    if chromium is None:
        sys.exit(f"{options.chromium} is not installed (bash tools/setup.sh installs it)")
    folder = Path(options.out)
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    browser = Browser(chromium, folder)

    # The control: a page that asks for an image must show in the log.
    control = folder / "control.html"
    control.write_text('<!DOCTYPE html><title>control</title><img src="http://serialkiv.invalid/x.png" alt="">')
    _, requests = browser.run("control", control, "--dump-dom")
    check(requests == ["http://serialkiv.invalid/x.png"], f"control: the net log shows {requests}, not the image's request")

    lab_page = folder / "lab-rack.html"
    run_tool(options.tool, ["report", options.lab, "--html", str(lab_page)])
    check_page(browser, "lab-rack", lab_page, {**expected_counts(read_rack(options.lab)), "orderDependent": 0},
               ["Quad RS-232 (Chassis 1, Slot 3)", "Dual RS-485 (SN:1A)"])

    rack = full_rack(folder)
    rack_path = folder / "full-255-boards.json"
    rack_path.write_text(json.dumps(rack, indent=1))
    rack["driver"] = {"failRequests": [request_number(options.tool, rack_path, "COM100", "FifoRxMin")]}
    rack_path.write_text(json.dumps(rack, indent=1))
    full_page = folder / "full-255-boards.html"
    run_tool(options.tool, ["report", str(rack_path), "--html", str(full_page)])
    check_page(browser, "full-255-boards", full_page, {**expected_counts(rack), "orderDependent": 1},
               ["Board 1 (Chassis 1, Slot 1)", "Board 255 (Chassis 15, Slot 17)"])

    check_fits(browser, "lab-rack", lab_page)
    check_fits(browser, "full-255-boards", full_page)
    for name, page, planted in field_pages(options.tool, options.lab, options.field, folder):
        check_problems(browser, name, page, planted)
        check_fits(browser, name, page)

    for failure in failures:
        print(f"FAILED: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
