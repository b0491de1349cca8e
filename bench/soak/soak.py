#!/usr/bin/python3
"""Soak: the real app for an hour (--minutes) against the stand-in, as on a usual day, sampled each minute.

The app runs in a sealed session (own Xvfb, private D-Bus with the e2e harness's fake notification
server, fresh HOME) and polls the stand-in as usual. The day, in stretches of --cycle minutes (10):
the window is shown for the first --shown minute(s) of each stretch and hidden (Ctrl+W) for the rest.
News arrives every minute, a mail and a chat in turn, through the stand-in's control port; every
other stretch the window comes back by a click on the newest notification, the others by activating
the app (a second start). The stand-in's mailbox grows by each item (--mailbox growing, the default),
or holds only the newest mail and the newest chat (--mailbox steady), so that growth of the page's and
the app's data can be told apart from a leak. At the end of each minute the whole process tree of the app (every
process below the soak but the stand-in and the desktop fakes) is sampled: PSS (smaps_rollup), the
CPU time spent that minute as a percentage of one CPU, open file descriptors, threads, processes, and
the zombies among them (ended, not reaped by their parent: state Z). The soak is the session's
subreaper: a process whose parent ended comes back to it, and when it ends the soak reaps it, as init
would; how many it reaped that minute is sampled too (a helper that outlived the start that made it).

Writes soak.csv (one row a minute, written as it goes: minute, pss_mib, cpu_percent, fds, threads,
processes, zombies, orphans_reaped, window, events) and soak.png (PSS, CPU, and descriptors and threads over time, shown
minutes shaded), then prints a verdict line.

The verdict, on the samples after the first --warmup minutes (10) only, each state judged on its own
samples (PSS with the window shown includes the drawn page, so a shown sample is only compared with
shown ones, a hidden one with hidden ones):
  PSS     grows by no more than 5 % in either state. Growth compares the last stretch's samples with
          the first stretch's samples taken at the same minutes of the stretch (their means); when all
          samples of the state lie in one stretch, the last sample with the first.
  fds     flat, and threads and processes flat: in each state the last sample exceeds the first by no
          more than --slack (2), and neither does the least-squares trend over the state's samples, taken
          across their time span (engine thread pools and connections come and go by one or two; a leak
          climbs past that within an hour).
  zombies none in any sample: a process of the app that ended and that its parent never reaped.
A state with fewer than two samples after warm-up is not judged. CPU is reported (mean per state),
not judged.

Run from anywhere:  bench/soak/soak.py [--minutes 60] [--warmup 10] [--mailbox steady] [--out DIR] [--app PATH]
                    bench/soak/soak.py --report DIR      (verdict and plot again from DIR/soak.csv)
The plot needs matplotlib: scripts/install-deps.sh --bench (or apt-get install python3-matplotlib).
"""

import argparse
import csv
import importlib.util
import json
import os
import shutil
import signal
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
sys.path.insert(0, str(REPO / "tools" / "standin"))
sys.path.insert(0, str(HERE.parent))

from apptree import (build_app, cpu_by_process, cpu_between, open_files, pss_kib, stand_in_of, threads,  # noqa: E402
                     tree)
from harness import session, x11  # noqa: E402
from harness.app import App, parent, unreaped  # noqa: E402
from harness.desktop import Desktop  # noqa: E402
from harness.standin import StandIn  # noqa: E402
from harness.wait import wait_for  # noqa: E402

PYTHON = "/usr/bin/python3"
HOME_TITLE = "Inbox · Brindlow"
FIELDS = ("minute", "pss_mib", "cpu_percent", "fds", "threads", "processes", "zombies", "orphans_reaped", "window",
          "events")
PSS_GROWTH_LIMIT = 5.0  # percent
INSTALL_PLOT = ("matplotlib is missing, and the plot needs it: scripts/install-deps.sh --bench "
                "(or sudo apt-get install python3-matplotlib), or run with --no-plot")


def options(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__)
    parser.add_argument("--minutes", type=int, default=60, help="how long to run (default 60)")
    parser.add_argument("--warmup", type=int, default=10, help="minutes left out of the verdict (default 10)")
    parser.add_argument("--cycle", type=int, default=10, help="minutes of one stretch of the day (default 10)")
    parser.add_argument("--shown", type=int, default=1, help="minutes the window is shown per stretch (default 1)")
    parser.add_argument("--slack", type=int, default=2, help="rise of fds or threads still counted flat (default 2)")
    parser.add_argument("--mailbox", choices=("growing", "steady"), default="growing",
                        help="the stand-in keeps every item (growing, the default) or only the newest mail and "
                             "chat (steady)")
    parser.add_argument("--app", help="the Brindlow binary (default: built by scripts/run-demo.sh --build-only)")
    parser.add_argument("--out", type=Path, help="folder for soak.csv and soak.png (default build/soak/<time>)")
    parser.add_argument("--no-plot", action="store_true", help="write no PNG (when matplotlib is missing)")
    parser.add_argument("--report", type=Path, metavar="DIR", help="only judge and plot DIR/soak.csv again")
    parser.add_argument("--inner", type=Path, help=argparse.SUPPRESS)
    args = parser.parse_args(argv)
    if args.minutes < 1 or args.warmup < 0 or args.cycle < 1 or not 0 < args.shown < args.cycle:
        parser.error("need --minutes ≥ 1, --warmup ≥ 0, --cycle ≥ 1 and 0 < --shown < --cycle")
    return args


def shown_in(minute: int, args) -> bool:
    """Whether the window is shown during the minute (counted from 1)."""
    return (minute - 1) % args.cycle < args.shown


# ---- the run, inside the sealed session
class Day:
    """The app, its stand-in and desktop, and what the soak did to them."""

    def __init__(self, spec: dict, work: Path, steady: bool):
        self.steady = steady
        self.standin = StandIn(Path(spec["state"]), work, spec["port"]).start()
        self.desktop = Desktop(work).start()
        self.app = App(spec["app"], work / "app")
        self.window = 0
        self.news = 0
        self.clicked = set()
        self.stretches_shown = 0

    def start(self):
        self.app.start()
        self.window = self.app.window(120)
        self.app.wait_title(HOME_TITLE, 120)
        # News queued before the first check of a feed only moves its cursor: wait until both are primed.
        wait_for(lambda: self.polled("/api/new-mail", "after", "1042") and self.polled("/a/chat/api/news", "after", "100"),
                 60, "the mail and chat checks to be primed")

    def polled(self, path: str, key: str, value: str) -> bool:
        return any(dict(e["query"]).get(key) == value
                   for e in self.standin.requests(path=path, host="app.brindlow.test"))

    def others(self) -> set:
        return {self.standin.process.pid, self.desktop.process.pid}

    def reap_orphans(self) -> int:
        """Reaps the ended processes that came back to the soak, the session's subreaper, because their
        parent ended first (as init would; the children the soak started itself are waited for by their
        own handles); answers how many."""
        ours = self.others() | {self.app.pid}
        reaped = 0
        for pid in tree(self.others()):
            if pid in ours or parent(pid) != os.getpid() or not unreaped(pid):
                continue
            try:
                os.waitpid(pid, os.WNOHANG)
                reaped += 1
            except ChildProcessError:
                pass
        return reaped

    def stop(self):
        self.app.stop()
        self.desktop.stop()
        self.standin.stop()

    # ---- what happens during the day
    def add_news(self) -> str:
        self.news += 1
        keep = {"keep": 1} if self.steady else {}
        if self.news % 2:
            self.standin.control("POST", "/polling/add", {**keep, "mail": [
                {"who": f"Customer {self.news}", "subject": f"Order {self.news}", "snippet": "Where is it?"}]})
            return "mail"
        self.standin.control("POST", "/polling/add", {**keep, "chats": [
            {"tag": f"t-{self.news}", "title": f"Visitor {self.news}", "body": "Hello?", "path": f"/chat/#/t/{self.news}"}]})
        return "chat"

    def notified(self, count: int, timeout: float) -> bool:
        try:
            wait_for(lambda: len(self.desktop.notifications()) >= count, timeout, "a notification", 0.5)
            return True
        except AssertionError:
            return False

    def hide(self) -> str:
        for _ in range(3):
            x11.keys(self.window, "ctrl+w")
            try:
                wait_for(lambda: not self.app.visible_windows(), 10, "the window to hide", 0.5)
                return "hidden"
            except AssertionError:
                continue
        return "hide failed"

    def show(self) -> str:
        """Every other stretch by a click on the newest notification not clicked yet, else (or when that
        brings nothing up) by activating the app, as a second start does."""
        self.stretches_shown += 1
        how = ""
        fresh = [n for n in self.desktop.notifications() if n["id"] not in self.clicked]
        if self.stretches_shown % 2 and fresh:
            note = fresh[-1]
            self.clicked.add(note["id"])
            self.desktop.click(note["id"])
            try:
                wait_for(lambda: self.app.visible_windows(), 20, "the click to show the window", 0.5)
                return "shown by a click"
            except AssertionError:
                how = "click showed nothing; "
        try:
            self.app.again(timeout=30)
            wait_for(lambda: self.app.visible_windows(), 20, "the window to show", 0.5)
            return how + "shown by activation"
        except AssertionError as failure:
            return how + f"activation showed nothing ({failure})"


def sample(exclude: set) -> tuple:
    pids = tree(exclude)
    return pids, {"pss_mib": round(sum(pss_kib(p) for p in pids) / 1024, 1),
                  "fds": sum(open_files(p) for p in pids), "threads": sum(threads(p) for p in pids),
                  "processes": len(pids), "zombies": sum(1 for p in pids if unreaped(p))}


def inner(args) -> int:
    session.become_subreaper()
    spec = json.loads(args.inner.read_text())
    work = Path(spec["work"])
    stopping = []
    # A stop asked for ends the day after the minute under way; what was sampled is still judged.
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(True))
    (work.parent / "inner.pid").write_text(str(os.getpid()))
    day = Day(spec, work, args.mailbox == "steady")
    try:
        day.start()
        print(f"soak: the app is up (pid {day.app.pid}); sampling each minute for {args.minutes} minutes",
              flush=True)
        with open(spec["csv"], "w", newline="") as out:
            rows = csv.DictWriter(out, FIELDS)
            rows.writeheader()
            out.flush()
            began = time.monotonic()
            cpu_before, sampled = cpu_by_process(tree(day.others())), time.monotonic()
            shown = True
            for minute in range(1, args.minutes + 1):
                if stopping:
                    break
                events = []
                if shown_in(minute, args) != shown:
                    events.append(day.show() if not shown else day.hide())
                    shown = not shown
                if not day.app.running():
                    raise RuntimeError(f"the app ended in minute {minute}: {day.app.state()}")
                until_news = began + (minute - 1) * 60 + 15 - time.monotonic()
                time.sleep(max(0.0, until_news))
                notes = len(day.desktop.notifications())
                kind = day.add_news()
                if not day.notified(notes + 1, 40):
                    # With its window in front on the news' site the app posts none: the page shows it.
                    kind += " (no notification; window in front)" if shown else " (no notification)"
                events.append(kind)
                time.sleep(max(0.0, began + minute * 60 - time.monotonic()))
                orphans = day.reap_orphans()
                pids, row = sample(day.others())
                row["orphans_reaped"] = orphans
                cpu_after, now = cpu_by_process(pids), time.monotonic()
                # Over the wall time since the last sample: a slow show or hide can stretch a minute.
                row["cpu_percent"] = round(100 * cpu_between(cpu_before, cpu_after) / (now - sampled), 2)
                cpu_before, sampled = cpu_after, now
                row.update(minute=minute, window="shown" if shown else "hidden", events="; ".join(events))
                rows.writerow(row)
                out.flush()
                print(f"soak: minute {minute}: {row['pss_mib']} MiB, {row['cpu_percent']} % CPU, {row['fds']} fds, "
                      f"{row['threads']} threads, {row['processes']} processes, {row['zombies']} zombies, "
                      f"{orphans} orphans reaped, {row['window']}; {row['events']}", flush=True)
                if not day.app.running():
                    raise RuntimeError(f"the app ended in minute {minute}: {day.app.state()}")
        return 0
    finally:
        day.stop()
        session.end_leftovers()


# ---- the verdict
def read_rows(path: Path) -> list:
    """The samples; a CSV of a soak from before zombies were counted reads none."""
    with open(path, newline="") as source:
        return [{**r, "minute": int(r["minute"]), "pss_mib": float(r["pss_mib"]),
                 "cpu_percent": float(r["cpu_percent"]), "fds": int(r["fds"]), "threads": int(r["threads"]),
                 "processes": int(r["processes"]), "zombies": int(r.get("zombies") or 0),
                 "orphans_reaped": int(r.get("orphans_reaped") or 0)} for r in csv.DictReader(source)]


def pss_growth(rows: list, cycle: int):
    """(percent, how) of a state's samples: the last stretch against the first at the same minutes of
    the stretch, or the last sample against the first when they lie in one stretch."""
    stretches = {}
    for r in rows:
        stretches.setdefault((r["minute"] - 1) // cycle, {})[(r["minute"] - 1) % cycle] = r["pss_mib"]
    first, last = stretches[min(stretches)], stretches[max(stretches)]
    common = sorted(set(first) & set(last))
    if len(stretches) > 1 and common:
        before, after = statistics.mean(first[p] for p in common), statistics.mean(last[p] for p in common)
        how = f"stretch means over {len(common)} like minute(s)"
    else:
        before, after = rows[0]["pss_mib"], rows[-1]["pss_mib"]
        how = "last sample against first"
    return 100 * (after - before) / before, f"{before:.1f} → {after:.1f} MiB, {how}"


def rise(rows: list, key: str) -> tuple:
    """(last minus first, least-squares trend across the samples' time span)."""
    xs, ys = [r["minute"] for r in rows], [r[key] for r in rows]
    mx, my = statistics.mean(xs), statistics.mean(ys)
    spread = sum((x - mx) ** 2 for x in xs)
    slope = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / spread if spread else 0.0
    return ys[-1] - ys[0], slope * (xs[-1] - xs[0])


def verdict(rows: list, args) -> tuple:
    """(passed or None when nothing could be judged, the lines that say why)."""
    judged = [r for r in rows if r["minute"] > args.warmup]
    lines, failures, checks = [], [], 0
    for state in ("hidden", "shown"):
        mine = [r for r in judged if r["window"] == state]
        cpu = [r["cpu_percent"] for r in mine]
        if len(mine) < 2:
            lines.append(f"  {state}: {len(mine)} sample(s) after warm-up, not judged"
                         + (f" (CPU {cpu[0]:.2f} %)" if cpu else ""))
            continue
        checks += 1
        growth, how = pss_growth(mine, args.cycle)
        ok = growth <= PSS_GROWTH_LIMIT
        failures += [] if ok else [f"{state} PSS +{growth:.1f} %"]
        lines.append(f"  {state}: {len(mine)} samples, PSS {growth:+.1f} % ({how}) "
                     f"{'ok' if ok else 'over'} ≤ {PSS_GROWTH_LIMIT:g} %; mean CPU {statistics.mean(cpu):.2f} %, "
                     f"max {max(cpu):.2f} %")
        for key in ("fds", "threads", "processes"):
            ends, trend = rise(mine, key)
            flat = ends <= args.slack and trend <= args.slack
            failures += [] if flat else [f"{state} {key} rising"]
            lines.append(f"  {state}: {key} {mine[0][key]} → {mine[-1][key]} (last − first {ends:+d}, trend "
                         f"{trend:+.1f}) {'flat' if flat else 'RISING'} (slack {args.slack})")
        zombies = max(r["zombies"] for r in mine)
        failures += [] if zombies == 0 else [f"{state} zombies"]
        lines.append(f"  {state}: zombies at most {zombies} in a sample {'ok' if zombies == 0 else 'LEFT'}; "
                     f"orphans reaped {sum(r['orphans_reaped'] for r in mine)}")
    if not checks:
        return None, lines
    return not failures, lines + ([f"  failed: {', '.join(failures)}"] if failures else [])


def verdict_line(passed, rows: list, args) -> str:
    span = f"{len(rows)} minute(s), warm-up {args.warmup}"
    if passed is None:
        return f"VERDICT: NOT JUDGED — too few samples after warm-up ({span})"
    goals = f"PSS growth ≤ {PSS_GROWTH_LIMIT:g} % per window state, fds, threads and processes flat, no zombies"
    return f"VERDICT: {'PASS' if passed else 'FAIL'} — {goals} ({span})"


# ---- the plot
def plot(rows: list, args, path: Path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    minutes = [r["minute"] for r in rows]
    figure, (memory, cpu, counts) = plt.subplots(3, 1, sharex=True, figsize=(10, 8),
                                                  gridspec_kw={"height_ratios": [3, 2, 2]})
    for axis in (memory, cpu, counts):
        for r in rows:
            if r["window"] == "shown":
                axis.axvspan(r["minute"] - 1, r["minute"], color="tab:orange", alpha=0.15, lw=0)
        if 0 < args.warmup < minutes[-1]:
            axis.axvline(args.warmup, color="grey", ls="--", lw=1)
        axis.grid(alpha=0.3)
    memory.plot(minutes, [r["pss_mib"] for r in rows], marker=".", color="tab:blue")
    memory.set_ylabel("PSS, whole tree (MiB)")
    memory.set_title("Brindlow soak: shaded minutes window shown, dashed line end of warm-up")
    cpu.plot(minutes, [r["cpu_percent"] for r in rows], marker=".", color="tab:red")
    cpu.set_ylabel("CPU (% of one CPU)")
    cpu.set_ylim(bottom=0)
    counts.plot(minutes, [r["fds"] for r in rows], marker=".", label="open fds")
    counts.plot(minutes, [r["threads"] for r in rows], marker=".", label="threads")
    counts.plot(minutes, [r["processes"] for r in rows], marker=".", label="processes")
    counts.plot(minutes, [r["zombies"] for r in rows], marker=".", label="zombies")
    counts.set_ylabel("count, whole tree")
    counts.legend(loc="upper left")
    counts.set_xlabel("minute (sample at the minute's end)")
    figure.tight_layout()
    figure.savefig(path, dpi=100)
    plt.close(figure)


def can_plot() -> bool:
    return importlib.util.find_spec("matplotlib") is not None


def finish(folder: Path, args) -> int:
    rows = read_rows(folder / "soak.csv")
    if not rows:
        print("soak: no sample was taken", file=sys.stderr)
        print(verdict_line(None, rows, args))
        return 1
    if not args.no_plot:
        if can_plot():
            plot(rows, args, folder / "soak.png")
            print(f"soak: plot in {folder / 'soak.png'}")
        else:
            print(f"soak: {INSTALL_PLOT}", file=sys.stderr)
    passed, lines = verdict(rows, args)
    print(f"soak: samples in {folder / 'soak.csv'}")
    print("\n".join(lines))
    print(verdict_line(passed, rows, args))
    return 0 if passed is not False else 1


def outer(args) -> int:
    if not args.no_plot and not can_plot():
        print(f"soak: {INSTALL_PLOT}", file=sys.stderr)
        return 2
    if args.report:
        return finish(args.report, args)
    app = str(Path(args.app).resolve()) if args.app else build_app()
    if not app:
        print("soak: no Brindlow binary (scripts/run-demo.sh --build-only failed); give --app", file=sys.stderr)
        return 2
    folder = (args.out or REPO / "build" / "soak" / time.strftime("%Y%m%d-%H%M%S")).resolve()
    folder.mkdir(parents=True, exist_ok=True)
    # The app has the stand-in's proxy port and CA compiled in: the stand-in must use both.
    port, state = stand_in_of(app)
    subprocess.run([PYTHON, str(REPO / "tools" / "standin" / "standin.py"), "--make-certs", "--state", str(state)],
                   check=True, stdout=subprocess.DEVNULL)
    temp = Path(tempfile.mkdtemp(prefix="brindlow-soak-"))
    spec = temp / "spec.json"
    spec.write_text(json.dumps({"app": app, "state": str(state), "work": str(temp / "work"), "port": port,
                                "csv": str(folder / "soak.csv")}))
    print(f"soak: {app} against the stand-in on port {port}, {args.minutes} minute(s), warm-up {args.warmup}, "
          f"{args.mailbox} mailbox; "
          f"samples in {folder / 'soak.csv'}", flush=True)
    xvfb, display = session.start_xvfb()
    if xvfb is None:
        print("soak: Xvfb did not start", file=sys.stderr)
        return 1
    inner_process = None

    def forward(signum, _frame):
        # Stops the day early; what was sampled so far is still judged and plotted. The inner part runs
        # below dbus-run-session, which passes no signal on: it is told directly.
        try:
            os.kill(int((temp / "inner.pid").read_text()), signal.SIGTERM)
        except (OSError, ValueError):
            pass
    signal.signal(signal.SIGTERM, forward)
    signal.signal(signal.SIGINT, forward)
    try:
        env = {**session.sealed_env(temp), "DISPLAY": display}
        passed = [f"--{k}={v}" for k, v in (("minutes", args.minutes), ("warmup", args.warmup),
                                             ("cycle", args.cycle), ("shown", args.shown),
                                             ("mailbox", args.mailbox))]
        inner_process = subprocess.Popen(session.on_private_bus(
            [PYTHON, str(Path(__file__).resolve()), "--inner", str(spec), *passed]), env=env, cwd=temp)
        status = inner_process.wait()
    finally:
        session.stop(xvfb)
        if inner_process and inner_process.poll() is None:
            session.stop(inner_process)
    if status != 0:
        print(f"soak: the run ended early (status {status}); judging what was sampled", file=sys.stderr)
    # The app's output, the stand-in's and the desktop fakes' (with every notification), for a look later.
    kept = folder / "logs"
    shutil.copytree(temp / "work", kept, dirs_exist_ok=True, ignore=shutil.ignore_patterns("*.sock"))
    shutil.rmtree(temp, ignore_errors=True)
    judged = finish(folder, args)
    return judged if status == 0 else 1


def main(argv) -> int:
    args = options(argv)
    return inner(args) if args.inner else outer(args)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
