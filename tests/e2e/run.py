#!/usr/bin/python3
"""Runs one e2e test module, or some of its tests, in a sealed session.

Outer part: network and X socket namespaces of its own, with only loopback (so the proxy port the
binary has compiled in is free in every run, and modules run side by side), a temp HOME with every
XDG folder below it, an Xvfb server, then the inner part inside dbus-run-session, so the tests own a
private session bus. Inner part: makes itself the reaper of every process the tests start, runs the
tests with unittest, and ends whatever is left. Exit status: 0 passed, 1 failed, 77 when every test
was skipped (ctest shows "skipped"); under CI (CI=true) any skipped test is a failure instead: there
the build is made for the stand-in. A sanitized binary's reports fail the run too (harness/sanitizers.py).
"""

import argparse
import itertools
import os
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

from harness import sanitizers, session  # noqa: E402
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
    runner.add_argument("--part", default="1/1", metavar="K/N",
                        help="only every N-th of the tests, starting with the K-th: a long module in N runs")
    runner.add_argument("--shared-network", action="store_true",
                        help="no namespaces of its own (where the machine makes none): runs must take turns")
    runner.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    return runner


def can_isolate() -> int:
    """Exit status 0 when a run here gets namespaces of its own (session.isolate), else 1 with the
    reason: the build asks this once at configure time and makes the modules take turns when not."""
    child = os.fork()
    if child == 0:
        why = session.isolate()
        if why:
            print(why)
        os._exit(1 if why else 0)
    return 0 if os.waitstatus_to_exitcode(os.waitpid(child, 0)[1]) == 0 else 1


def options(argv):
    runner = parser(__doc__.split("\n\n")[0])
    runner.add_argument("tests", nargs="+", metavar="module",
                        help="test module in tests/e2e, e.g. test_launch, or some of its tests (test_launch.Launch.test_x)")
    return runner.parse_args(argv)


def sealed(args, name: str, inner_command: list, standard_bus: bool = False, output=None) -> int:
    """Runs inner_command in a sealed session (own network and X sockets, temp HOME, own Xvfb, private bus)
    and returns its status.
    standard_bus: the bus reads the system's service files, for a test of an installed service.
    output: a file for what the session prints (the bus and the services it starts, too)."""
    if args.shared_network:
        # The build found no namespaces here: the modules take turns on the shared loopback.
        if under_ci():
            print("e2e: under CI every run has a network namespace of its own, and this machine makes none",
                  file=sys.stderr)
            return 1
    else:
        why_not = session.isolate()
        if why_not:
            print(f"e2e: no namespaces of its own for this run: {why_not}", file=sys.stderr)
            return 1
    # Only the module's name: the engine binds sockets below the temp folder, and a socket's path may not
    # exceed 107 bytes, which a test's dotted name (run.py test_x.Class.test_y) would pass.
    temp = Path(tempfile.mkdtemp(prefix=f"brindlow-e2e-{name.split('.')[0][:32]}-"))
    env = session.sealed_env(temp)
    runtimes = sanitizers.runtimes(args.app)
    reports = temp / "sanitizer-reports" if runtimes else None
    if reports:
        env.update(sanitizers.session_environment(reports))
    settings = Settings(app=args.app, artifacts=args.artifacts, proxy=args.proxy, ca=args.ca, site=args.site,
                        app_domain=args.app_domain, newest_mac=args.newest_mac, app_id=args.app_id, temp=str(temp),
                        build_number=args.build_number, mac_download=args.mac_download,
                        sanitizer_runtimes=":".join(runtimes), sanitizer_reports=str(reports or ""))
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
    return sealed(args, args.tests[0], [PYTHON, str(Path(__file__).resolve()), "--inner", f"--part={args.part}",
                                        *args.tests])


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


def part(suite: unittest.TestSuite, which: str) -> unittest.TestSuite:
    """The K-th of N parts of the suite ("K/N"): every N-th test in order, starting with the K-th."""
    k, n = (int(x) for x in which.split("/"))

    def flat(tests):
        for test in tests:
            yield from flat(test) if isinstance(test, unittest.TestSuite) else [test]
    return unittest.TestSuite(test for index, test in enumerate(flat(suite)) if index % n == k - 1)


def inner(args) -> int:
    session.become_subreaper()
    try:
        suite = part(unittest.defaultTestLoader.loadTestsFromNames(args.tests), args.part)
        result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    finally:
        session.end_leftovers()
    settings = Settings.from_env()
    keep_failures(result, Path(settings.artifacts), args.tests[0].split(".")[0])
    if not result.wasSuccessful():
        return 1
    # Each test fails on the reports its processes wrote; one written after the last check fails the run.
    late = sanitizers.reports(settings.sanitizer_reports)
    if late:
        print("e2e: sanitizer reports: " + ", ".join(str(r) for r in late), file=sys.stderr)
        for report in late:
            print(report.read_text(errors="replace"), file=sys.stderr)
        return 1
    if result.skipped and under_ci():
        for test, reason in result.skipped:
            print(f"e2e: skipped under CI, which counts as a failure: {test.id()}: {reason}", file=sys.stderr)
        return 1
    # A class skipped in setUpClass counts one skip and no test run.
    return SKIPPED if result.skipped and result.testsRun <= len(result.skipped) else 0


def sanitizer_environment(binary: str, reports: str) -> int:
    """Prints, one NAME=VALUE a line, what a sanitized binary that runs the engine needs so that every
    instrumented process of it reports into the folder `reports` (nothing for a plain binary): for
    the engine probes' scripts, which run the binary themselves."""
    runtimes = sanitizers.runtimes(binary)
    if runtimes:
        env = sanitizers.app_environment(sanitizers.session_environment(Path(reports)), runtimes)
        print("\n".join(f"{name}={value}" for name, value in env.items()))
    return 0


def main(argv) -> int:
    if argv == ["--can-isolate"]:
        return can_isolate()
    if len(argv) == 3 and argv[0] == "--sanitizer-environment":
        return sanitizer_environment(argv[1], argv[2])
    args = options(argv)
    return inner(args) if args.inner else outer(args)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
