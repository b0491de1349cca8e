#!/usr/bin/python3
"""Runs one e2e test module in a sealed session.

Outer part: a temp HOME with every XDG folder below it, an Xvfb server on a free display, then the
inner part inside dbus-run-session, so the tests own a private session bus. Inner part: makes itself
the reaper of every process the tests start, runs the module with unittest, and ends whatever is
left. Exit status: 0 passed, 1 failed, 77 when every test was skipped (ctest shows "skipped").
"""

import argparse
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from harness import session  # noqa: E402
from harness.settings import ENV_KEY, PYTHON, Settings  # noqa: E402

SKIPPED = 77


def options(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("module", help="test module in tests/e2e, e.g. test_launch")
    parser.add_argument("--app", default="", help="the brindlow binary (empty: not built)")
    parser.add_argument("--artifacts", default=str(HERE.parents[1] / "build" / "e2e-artifacts"))
    parser.add_argument("--proxy", default="", help="BRINDLOW_PROXY the binary was built with")
    parser.add_argument("--ca", default="", help="BRINDLOW_EXTRA_CA the binary was built with")
    parser.add_argument("--site", default="https://app.brindlow.test/")
    parser.add_argument("--app-domain", default="brindlow-sites.test")
    parser.add_argument("--newest-mac", default="https://www.brindlow-maker.test/download/mac.json")
    parser.add_argument("--app-id", default="com.example.Brindlow")
    parser.add_argument("--build-number", default="", help="BRINDLOW_BUILD_NUMBER the binary was built with")
    parser.add_argument("--keep", action="store_true", help="keep the temp HOME for a look afterwards")
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    return parser.parse_args(argv)


def outer(args) -> int:
    temp = Path(tempfile.mkdtemp(prefix=f"brindlow-e2e-{args.module}-"))
    env = session.sealed_env(temp)
    settings = Settings(app=args.app, artifacts=args.artifacts, proxy=args.proxy, ca=args.ca, site=args.site,
                        app_domain=args.app_domain, newest_mac=args.newest_mac, app_id=args.app_id, temp=str(temp))
    env[ENV_KEY] = settings.to_env()
    xvfb, env["DISPLAY"] = session.start_xvfb()
    try:
        if xvfb is None:
            print("e2e: Xvfb did not start", file=sys.stderr)
            return 1
        inner_args = [PYTHON, str(Path(__file__).resolve()), "--inner", args.module]
        return subprocess.call(session.on_private_bus(inner_args), env=env, cwd=str(temp))
    finally:
        session.stop(xvfb)
        if args.keep:
            print(f"e2e: kept {temp}")
        else:
            shutil.rmtree(temp, ignore_errors=True)


def inner(args) -> int:
    session.become_subreaper()
    try:
        suite = unittest.defaultTestLoader.loadTestsFromName(args.module)
        result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    finally:
        session.end_leftovers()
    if not result.wasSuccessful():
        return 1
    # A class skipped in setUpClass counts one skip and no test run.
    return SKIPPED if result.skipped and result.testsRun <= len(result.skipped) else 0


def main(argv) -> int:
    args = options(argv)
    return inner(args) if args.inner else outer(args)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
