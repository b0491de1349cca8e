#!/usr/bin/python3
"""Starts the real app many times in a row under the end-to-end conditions, to catch a start that fails
once in many.

Same sealing as run.py (temp HOME, own Xvfb, private session bus), with the stand-in and the desktop
fakes running. Each start is what a scenario does: start the binary, wait for its window to be mapped
and for the home page's title, take a screenshot, stop it. Recorded per start: seconds until the
window was mapped and titled, whether the app ended first, how it ended, and the end of its output.
One JSON line per start goes to <artifacts>/repeat-start/<time>/starts.jsonl; the output of a start
that failed is kept beside it. --busy N keeps N busy loops running meanwhile (ended by PID).

    tests/e2e/repeat_start.py --build build/test --starts 200 [--busy 2]
"""

import argparse
import json
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.dont_write_bytecode = True
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import run  # noqa: E402
from harness import session, x11  # noqa: E402
from harness.app import App  # noqa: E402
from harness.browser import FakeBrowser  # noqa: E402
from harness.desktop import Desktop  # noqa: E402
from harness.settings import PYTHON, Settings  # noqa: E402
from harness.standin import StandIn  # noqa: E402

HOME_TITLE = "Inbox · Brindlow"
# Build settings the binary was made with, as CMake keeps them: option name -> cache entry.
CACHE = {"proxy": "BRINDLOW_PROXY", "ca": "BRINDLOW_EXTRA_CA", "site": "BRINDLOW_SITE",
         "app_domain": "BRINDLOW_APP_DOMAIN", "newest_mac": "BRINDLOW_NEWEST_MAC", "app_id": "BRINDLOW_APP_ID",
         "build_number": "BRINDLOW_BUILD_NUMBER", "mac_download": "BRINDLOW_MAC_DOWNLOAD"}


def options(argv):
    runner = run.parser(__doc__.split("\n\n")[0])
    runner.add_argument("--build", help="a build folder: takes --app and the build settings from it")
    runner.add_argument("--starts", type=int, default=100)
    runner.add_argument("--timeout", type=float, default=60, help="seconds a start may take, as in the tests")
    runner.add_argument("--busy", type=int, default=0, help="busy loops to run meanwhile")
    runner.add_argument("--report", default="", help=argparse.SUPPRESS)
    args = runner.parse_args(argv)
    if args.build:
        build = Path(args.build).resolve()
        cache = dict(line.split("=", 1) for line in (build / "CMakeCache.txt").read_text().splitlines()
                     if "=" in line and not line.startswith(("#", "//")))
        values = {key.split(":")[0]: value for key, value in cache.items()}
        args.app = str(build / "app" / "brindlow")
        for option, entry in CACHE.items():
            setattr(args, option, values.get(entry, ""))
    return args


def one_start(number: int, settings: Settings, logs: Path, timeout: float) -> dict:
    app = App(settings.app, logs)
    began = time.monotonic()
    app.start()
    record = {"start": number, "outcome": "not shown", "mapped_s": None, "titled_s": None}
    deadline = began + timeout
    while time.monotonic() < deadline:
        if not app.running():
            record["outcome"] = "ended"
            break
        if x11.windows(app.pid):
            record["outcome"], record["mapped_s"] = "shown", round(time.monotonic() - began, 3)
            break
        time.sleep(0.05)
    if record["outcome"] == "shown":
        try:
            app.wait_title(HOME_TITLE, max(1.0, deadline - time.monotonic()))
            record["titled_s"] = round(time.monotonic() - began, 3)
        except AssertionError:
            record["outcome"] = "not titled"
    try:
        x11.screenshot(logs / "last.png")
    except subprocess.CalledProcessError as failure:
        record["screenshot"] = f"failed: {failure}"
    record["ended"] = app.stop()
    if record["outcome"] != "shown":
        record["output"] = app.output_tail(2000)
    return record


def inner(args) -> int:
    session.become_subreaper()
    settings = Settings.from_env()
    why = settings.why_no_app()
    if why:
        print(f"repeat_start: {why}", file=sys.stderr)
        return 1
    folder = Path(args.report)
    work = Path(settings.temp) / "repeat-start"
    FakeBrowser(work).install()
    desktop = Desktop(work).start()
    standin = StandIn(Path(settings.ca).parent, work, settings.proxy_port, settings.site, settings.app_domain,
                      settings.maker).start()
    busy = [subprocess.Popen(["/bin/sh", "-c", "while :; do :; done"]) for _ in range(args.busy)]
    records = []
    try:
        with open(folder / "starts.jsonl", "w") as report:
            for number in range(1, args.starts + 1):
                standin.reset()
                desktop.reset()
                logs = folder / f"start-{number}"
                record = one_start(number, settings, logs, args.timeout)
                record["busy"] = args.busy
                records.append(record)
                report.write(json.dumps(record) + "\n")
                report.flush()
                if record["outcome"] == "shown":
                    for kept in logs.iterdir():
                        kept.unlink()
                    logs.rmdir()
                else:
                    print(f"start {number}: {record['outcome']}: {record['ended']}; "
                          f"output: {record.get('output', '')[-300:]!r}", flush=True)
    finally:
        for loop in busy:
            loop.kill()
            loop.wait()
        standin.stop()
        desktop.stop()
        session.end_leftovers()
    summarise(records)
    return 0 if all(r["outcome"] == "shown" for r in records) else 1


def summarise(records: list):
    shown = [r for r in records if r["outcome"] == "shown"]
    failed = len(records) - len(shown)
    print(f"{len(records)} starts, {failed} failed", end="")
    if shown:
        mapped = sorted(r["mapped_s"] for r in shown)
        titled = sorted(r["titled_s"] for r in shown)
        print(f"; mapped after median {statistics.median(mapped):.2f} s, slowest {mapped[-1]:.2f} s; "
              f"titled after median {statistics.median(titled):.2f} s, slowest {titled[-1]:.2f} s")
    else:
        print()
    for outcome in sorted({r["outcome"] for r in records} - {"shown"}):
        print(f"  {outcome}: starts {[r['start'] for r in records if r['outcome'] == outcome]}")


def main(argv) -> int:
    args = options(argv)
    if args.inner:
        return inner(args)
    folder = Path(args.artifacts).resolve() / "repeat-start" / time.strftime("%Y%m%d-%H%M%S")
    folder.mkdir(parents=True, exist_ok=False)
    print(f"repeat_start: {args.starts} starts, {args.busy} busy loops; report in {folder}", flush=True)
    # The binary and its build settings reach the inner part through the environment (run.sealed).
    inner_command = [PYTHON, str(Path(__file__).resolve()), "--inner", "--report", str(folder),
                     "--starts", str(args.starts), "--timeout", str(args.timeout), "--busy", str(args.busy)]
    return run.sealed(args, "repeat-start", inner_command)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
