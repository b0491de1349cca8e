#!/usr/bin/python3
"""Sign-in callback benchmark: the time from a "brindlow:" callback reaching the running app to its
redeem request leaving, on the real binary against the stand-in, median of repeated runs.

Each run starts a sign-in in the app (the page goes to the sign-in page on the company-site domain),
does the browser's part itself, then hands the callback to the app in one of two ways:
  direct  - the D-Bus Open call that the desktop makes on the running app (org.freedesktop.Application),
            timed from the call to the stand-in receiving the redeem POST: the app's share (core and
            engine: callback read, company cookie set in the network session, helper page, the POST);
  desktop - `brindlow URL` as the desktop entry runs it: a second process that hands over and exits,
            which adds that process's start to the same span.
Everything runs in a sealed session (own Xvfb, private D-Bus, fresh HOME).

Run from anywhere: bench/app/signin.py [--app PATH] [--runs 15]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True
HERE = Path(__file__).resolve().parent
REPO = HERE.parents[1]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
sys.path.insert(0, str(HERE.parent))

import gi  # noqa: E402

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from apptree import build_app, stand_in_of  # noqa: E402
from harness import session, x11  # noqa: E402
from harness.app import App  # noqa: E402
from harness.browser import FakeBrowser  # noqa: E402
from harness.settings import Settings  # noqa: E402
from harness.signin import browse  # noqa: E402
from harness.standin import StandIn  # noqa: E402
from harness.wait import wait_for  # noqa: E402

PYTHON = "/usr/bin/python3"
WAYS = ("direct", "desktop")


def options(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__)
    parser.add_argument("--app", help="the Brindlow binary (default: built by scripts/run-demo.sh --build-only)")
    parser.add_argument("--runs", type=int, default=15, help="runs of each way (default 15)")
    parser.add_argument("--json", type=Path, help="also write the results here")
    parser.add_argument("--inner", type=Path, help=argparse.SUPPRESS)
    return parser.parse_args(argv)


def cache_value(app: str, key: str, default: str) -> str:
    folder = Path(app).resolve().parent
    while not (folder / "CMakeCache.txt").exists() and folder != folder.parent:
        folder = folder.parent
    cache = folder / "CMakeCache.txt"
    if cache.exists():
        for line in cache.read_text().splitlines():
            name, _, value = line.partition("=")
            if name.split(":")[0] == key:
                return value
    return default


def open_directly(app_id: str, address: str):
    """What the desktop does with an address for a running GApplication: its D-Bus Open call."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync(app_id, "/" + app_id.replace(".", "/"), "org.freedesktop.Application", "Open",
                  GLib.Variant("(asa{sv})", ([address], {})), None, Gio.DBusCallFlags.NONE, 10000, None)


def one_run(way: str, app: App, standin: StandIn, browser: FakeBrowser, settings: Settings, app_id: str) -> float:
    before = len(browser.addresses())
    standin.command("navigate", url=f"https://{settings.app_domain}/door/login")
    address = wait_for(lambda: len(browser.addresses()) > before and browser.addresses()[-1], 60, "the sign-in address")
    callback = browse(settings, address)
    mark = standin.mark()
    started = time.time()
    if way == "direct":
        open_directly(app_id, callback)
    else:
        subprocess.run([settings.app, callback], check=True, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    redeem = wait_for(lambda: standin.requests(mark, path="/door/redeem"), 60, "the redeem request")[0]
    if redeem["status"] != 303:
        raise RuntimeError(f"the stand-in refused the redeem: {redeem.get('note')}")
    # Settle: the landing page has loaded and obeys commands again before the next run.
    wait_for(lambda: any(x11.title(w) == "Acme · Brindlow" for w in app.visible_windows()), 60, "the landing page")
    return redeem["time"] - started


def inner(args) -> int:
    session.become_subreaper()
    spec = json.loads(args.inner.read_text())
    work = Path(spec["work"])
    standin = StandIn(Path(spec["state"]), work, spec["port"]).start()
    settings = Settings(app=spec["app"], artifacts=str(work), proxy=standin.proxy, ca=standin.ca,
                        site="https://app.brindlow.test/", app_domain="brindlow-sites.test", newest_mac="",
                        app_id=spec["appId"], temp=str(work))
    browser = FakeBrowser(work).install()
    app = App(settings.app, work / "app")
    results = {}
    try:
        standin.enable_commands()
        app.start()
        app.window()
        wait_for(lambda: any(x11.title(w) == "Inbox · Brindlow" for w in app.visible_windows()), 120, "the home page")
        for way in WAYS:
            results[way] = [one_run(way, app, standin, browser, settings, spec["appId"]) for _ in range(args.runs)]
            print(f"{way}: {', '.join(f'{1000 * s:.0f}' for s in results[way])} ms", file=sys.stderr, flush=True)
    finally:
        app.stop()
        standin.stop()
        session.end_leftovers()
    args.inner.write_text(json.dumps(results))
    return 0


def outer(args) -> int:
    app = str(Path(args.app).resolve()) if args.app else build_app()
    if not app:
        print("no Brindlow binary (the brindlow target is not built)", file=sys.stderr)
        return 2
    port, state = stand_in_of(app)
    subprocess.run([PYTHON, str(REPO / "tools" / "standin" / "standin.py"), "--make-certs", "--state", str(state)],
                   check=True, stdout=subprocess.DEVNULL)
    temp = Path(tempfile.mkdtemp(prefix="brindlow-bench-signin-"))
    spec = temp / "spec.json"
    spec.write_text(json.dumps({"app": app, "state": str(state), "work": str(temp), "port": port,
                                "appId": cache_value(app, "BRINDLOW_APP_ID", "com.example.Brindlow")}))
    load_before = os.getloadavg()
    xvfb, display = session.start_xvfb()
    try:
        env = {**session.sealed_env(temp), "DISPLAY": display}
        inner_argv = [PYTHON, str(Path(__file__).resolve()), "--inner", str(spec), "--runs", str(args.runs)]
        status = subprocess.call(session.on_private_bus(inner_argv), env=env, cwd=temp)
        if status != 0:
            return status
        results = json.loads(spec.read_text())
    finally:
        session.stop(xvfb)
    load_after = os.getloadavg()
    print("| Way | Median | Fastest | Slowest | Runs |\n|---|---|---|---|---|")
    for way in WAYS:
        times = results[way]
        print(f"| {way} | {1000 * statistics.median(times):.0f} ms | {1000 * min(times):.0f} ms | "
              f"{1000 * max(times):.0f} ms | {len(times)} |")
    print(f"load average before {load_before[0]:.2f}, after {load_after[0]:.2f} on {os.cpu_count()} CPUs")
    if args.json:
        args.json.write_text(json.dumps({"results": results, "load": [load_before, load_after]}, indent=1))
    shutil.rmtree(temp, ignore_errors=True)
    return 0


def main(argv) -> int:
    args = options(argv)
    return inner(args) if args.inner else outer(args)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
