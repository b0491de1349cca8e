#!/usr/bin/python3
"""Runs one e2e test module in a sealed session.

Outer part: a temp HOME with every XDG folder below it, an Xvfb server on a free display, then the
inner part inside dbus-run-session, so the tests own a private session bus. Inner part: makes itself
the reaper of every process the tests start, runs the module with unittest, and ends whatever is
left. Exit status: 0 passed, 1 failed, 77 when every test was skipped (ctest shows "skipped"); under
CI (CI=true) any skipped test is a failure instead: there the build is made for the stand-in.
"""

import argparse
import itertools
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from harness import session  # noqa: E402
from harness.settings import ENV_KEY, PYTHON, Settings, under_ci  # noqa: E402

SKIPPED = 77


def parser(description: str) -> argparse.ArgumentParser:
    """The options of a sealed run: the binary and the settings it was built with."""
    runner = argparse.ArgumentParser(description=description)
    runner.add_argument("--app", default="", help="the brindlow binary (empty: not built)")
    runner.add_argument("--artifacts", default=str(HERE.parents[1] / "build" / "e2e-artifacts"))
    runner.add_argument("--proxy", default="", help="BRINDLOW_PROXY the binary was built with")
    runner.add_argument("--ca", default="", help="BRINDLOW_EXTRA_CA the binary was built with")
    runner.add_argument("--site", default="https://app.brindlow.test/")
    runner.add_argument("--app-domain", default="brindlow-sites.test")
    runner.add_argument("--newest-mac", default="https://www.brindlow-maker.test/download/linux.json")
    runner.add_argument("--mac-download", default="https://www.brindlow-maker.test/download/brindlow_amd64.deb")
    runner.add_argument("--app-id", default="com.example.Brindlow")
    runner.add_argument("--build-number", default="", help="BRINDLOW_BUILD_NUMBER the binary was built with")
    runner.add_argument("--keep", action="store_true", help="keep the temp HOME for a look afterwards")
    runner.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    return runner


def options(argv):
    runner = parser(__doc__.split("\n\n")[0])
    runner.add_argument("module", help="test module in tests/e2e, e.g. test_launch")
    return runner.parse_args(argv)


def sealed(args, name: str, inner_command: list, standard_bus: bool = False, output=None) -> int:
    """Runs inner_command in a sealed session (temp HOME, own Xvfb, private bus) and returns its status.
    standard_bus: the bus reads the system's service files, for a test of an installed service.
    output: a file for what the session prints (the bus and the services it starts, too)."""
    # Only the module's name: the engine binds sockets below the temp folder, and a socket's path may not
    # exceed 107 bytes, which a test's dotted name (run.py test_x.Class.test_y) would pass.
    temp = Path(tempfile.mkdtemp(prefix=f"brindlow-e2e-{name.split('.')[0][:32]}-"))
    env = session.sealed_env(temp)
    settings = Settings(app=args.app, artifacts=args.artifacts, proxy=args.proxy, ca=args.ca, site=args.site,
                        app_domain=args.app_domain, newest_mac=args.newest_mac, app_id=args.app_id, temp=str(temp),
                        build_number=args.build_number, mac_download=args.mac_download)
    env[ENV_KEY] = settings.to_env()
    xvfb, env["DISPLAY"] = session.start_xvfb()
    try:
        if xvfb is None:
            print("e2e: Xvfb did not start", file=sys.stderr)
            return 1
        bus = ["dbus-run-session", "--", *inner_command] if standard_bus else session.on_private_bus(inner_command)
        return subprocess.call(bus, env=env, cwd=str(temp), stdout=output, stderr=output)
    finally:
        session.stop(xvfb)
        if args.keep:
            print(f"e2e: kept {temp}")
        else:
            shutil.rmtree(temp, ignore_errors=True)


def outer(args) -> int:
    return sealed(args, args.module, [PYTHON, str(Path(__file__).resolve()), "--inner", args.module])


def keep_failures(result: unittest.TestResult, artifacts: Path, module: str):
    """Copies what each failed test left (app output and how it ended, screenshots, records) into a
    folder of this run's own, which no later run touches: the next run clears the test's usual folder."""
    failed = result.failures + result.errors + [(test, "passed, though expected to fail")
                                                for test in result.unexpectedSuccesses]
    if not failed:
        return
    stamp = time.strftime("%Y%m%d-%H%M%S")
    folder = artifacts / "failed" / f"{stamp}-{module}"
    for attempt in itertools.count(2):
        try:
            folder.mkdir(parents=True)
            break
        except FileExistsError:
            folder = artifacts / "failed" / f"{stamp}-{module}-{attempt}"
    for test, trace in failed:
        case = getattr(test, "test_case", test)  # a failed subtest keeps its test's artifacts
        target = folder / _slug(test.id())
        source = getattr(case, "artifacts", None)
        if source and Path(source).is_dir():
            shutil.copytree(source, target, dirs_exist_ok=True)
        target.mkdir(parents=True, exist_ok=True)
        for log in ("standin.out", "desktop.out"):  # the class's stand-in and desktop fakes, in the temp HOME
            if hasattr(case, "work") and (case.work / log).exists():
                shutil.copy(case.work / log, target / log)
        (target / "failure.txt").write_text(f"{test.id()}\n\n{trace}")
    print(f"e2e: what the failed tests left is kept in {folder}", file=sys.stderr)


def _slug(name: str) -> str:
    return re.sub(r"[^A-Za-z0-9_.-]", "_", name)[:200]


def inner(args) -> int:
    session.become_subreaper()
    try:
        suite = unittest.defaultTestLoader.loadTestsFromName(args.module)
        result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    finally:
        session.end_leftovers()
    keep_failures(result, Path(Settings.from_env().artifacts), args.module)
    if not result.wasSuccessful():
        return 1
    if result.skipped and under_ci():
        for test, reason in result.skipped:
            print(f"e2e: skipped under CI, which counts as a failure: {test.id()}: {reason}", file=sys.stderr)
        return 1
    # A class skipped in setUpClass counts one skip and no test run.
    return SKIPPED if result.skipped and result.testsRun <= len(result.skipped) else 0


def main(argv) -> int:
    args = options(argv)
    return inner(args) if args.inner else outer(args)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
