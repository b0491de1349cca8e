#!/usr/bin/python3
"""Whole-app benchmark: Brindlow, the engine's floor and Chromium in --app mode on the same stand-in page.

For each program, one after the other, in a sealed session (own Xvfb, private D-Bus, fresh HOME):
  start  - process start to the page's load event and to its first contentful paint (the page
           reports both in wall-clock time to the stand-in);
  memory - PSS of the whole process tree (/proc/*/smaps_rollup) `--settle` seconds after load;
  idle   - CPU time and context switches of the tree over the next `--idle` seconds;
  hidden - with --hidden MINUTES, every window of the program hidden (Brindlow by its own Hide,
           Ctrl+H; the floor on SIGUSR2; Chromium's windows minimised as a window manager does), and
           after those minutes the PSS and the idle cost over their last `--idle` seconds; the page
           reports its visibilityState, so a program whose page did not go hidden is marked.
Then a table of ratios. Brindlow is measured polling as usual (the stand-in answers its polls).

--wakeups also counts, over the idle window (the hidden one with --hidden), each thread's wake-ups
(voluntary context switches, which the machine's load hardly changes) and, with strace, what woke
Brindlow's main thread: timers of its loop, the HTTP client's connections, the engine's IPC, the X
server, D-Bus or another thread (wakeups.py).

--page heavy serves the stand-in's heavy inbox (500 rows from inline JSON, 300 KB of script at load,
an outside iframe, a badge polled every 5 s) at the home page's own address, which Brindlow opens by
itself: every program loads the same document from the same address.

The floor can be measured in several engine configurations in one run, each a program of its own:
"floor:" and the levers joined by "+": never (hardware acceleration policy NEVER), pressure (memory
pressure settings: a 200 MB limit), document (cache model DOCUMENT_VIEWER); e.g. floor:never+pressure.
The renderer is the other half of the lever and goes to Brindlow and every floor alike: --env GSK_RENDERER=gl.

With --calls N (1 to 3) each program also opens N calls on the stand-in's call page, which join at once
and start the fake camera: Brindlow by its call links, Chromium by N more --app windows (fake camera),
and the floor (`calls.c`) with N call views set up as the app's, each in a web process of its own, or,
as the program "related", made with `related-view` set to the main view so all share one process.

Run from anywhere: bench/app/measure.py [--idle 60] [--only brindlow,floor,chromium] [--env GSK_RENDERER=cairo]
                   [--page heavy] [--hidden 10] [--only floor,floor:never+pressure,chromium]
                   [--calls 3 --app build/test/app/brindlow] [--only brindlow --hidden 3 --wakeups]
"""

import argparse
import json
import os
import shutil
import signal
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

from apptree import build_app, cpu_between, name, pss_kib, snapshot, stand_in_of, tree  # noqa: E402
from harness import session, x11  # noqa: E402
from harness.standin import StandIn  # noqa: E402
from harness.wait import holds_for, wait_for  # noqa: E402
import wakeups  # noqa: E402

PYTHON = "/usr/bin/python3"
HOME_PAGE = "https://app.brindlow.test/"
STANDIN_HOSTS = ("app.brindlow.test", "brindlow-sites.test", "acme.brindlow-sites.test", "www.brindlow-maker.test",
                 "outside.example.test")
CHROMIUM_QUIET = ["--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--no-first-run", "--disable-quic", "--no-default-browser-check", "--password-store=basic"]
PROGRAMS = ("floor", "chromium", "brindlow", "related")
# The floor's engine levers, as program suffixes ("floor:never+pressure"), and floor.c's options for each.
LEVERS = {"never": ["--accel", "never"], "pressure": ["--memory-pressure"],
          "document": ["--cache-model", "document-viewer"]}
PAGES = ("home", "heavy")
CALL_LINKS = ("#call-link", "#call-link-2", "#call-link-3")
CALL_PAGES = tuple(f"https://acme.brindlow-sites.test/call/0123456789abcdef/room-{n}" for n in (1, 2, 3))
CHROMIUM_FAKE_CAMERA = ["--use-fake-device-for-media-stream", "--use-fake-ui-for-media-stream"]


def options(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__)
    parser.add_argument("--app", help="the Brindlow binary (default: built by scripts/run-demo.sh --build-only)")
    parser.add_argument("--only", help="comma-separated subset of " + ", ".join(PROGRAMS) +
                        " (default: all but related; with --calls, all); the floor also as floor:LEVER+LEVER, "
                        "levers " + ", ".join(LEVERS))
    parser.add_argument("--page", default="home", choices=PAGES,
                        help="the page every program loads: the stand-in's home page or its heavy inbox")
    parser.add_argument("--hidden", type=float, default=0.0, metavar="MINUTES",
                        help="after the shown measurement, hide every window for MINUTES and measure again "
                             "(default 0: no hidden phase)")
    parser.add_argument("--calls", type=int, default=0, choices=range(0, 4), help="call windows to open (0 to 3)")
    parser.add_argument("--settle", type=float, default=10.0, help="seconds after load before PSS (default 10)")
    parser.add_argument("--idle", type=float, default=60.0, help="seconds of idle measurement (default 60)")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="environment for Brindlow and the floor alike (same rendering configuration); "
                             "without GSK_RENDERER, both get the renderer the app picks on this machine")
    parser.add_argument("--wakeups", action="store_true",
                        help="count wake-ups per thread over the idle window, and what woke Brindlow's main thread")
    parser.add_argument("--json", type=Path, help="also write the results here")
    parser.add_argument("--screenshots", type=Path, metavar="FOLDER",
                        help="also save each program's screen when its PSS is taken, and compare every one "
                             "with the first program's (how the engine configurations draw the same page)")
    parser.add_argument("--inner", type=Path, help=argparse.SUPPRESS)
    return parser.parse_args(argv)


# ---- the process tree and its cost
def idle_cost(exclude: set, seconds: float, counting=None) -> dict:
    """CPU time and context switches of the tree over `seconds`; what started meanwhile counts whole,
    threads that ended meanwhile count until the first look. With counting (program, its process,
    the stand-in), also the wake-ups per thread over the same window and then, over as long again
    (strace's stops would count as wake-ups of the thread it traces), what woke Brindlow's main thread."""
    pids = tree(exclude)
    cpu_before, switches_before = snapshot(pids)
    if counting:
        names = {p: name(p) for p in pids}
        wakes_before = wakeups.thread_wakeups(pids, names)
    time.sleep(seconds)
    pids = tree(exclude)
    cpu_after, switches_after = snapshot(pids)
    cpu = cpu_between(cpu_before, cpu_after)
    switches = sum(value - switches_before.get(key, 0) for key, value in switches_after.items())
    result = {"idle_cpu_s": cpu, "idle_switches_per_s": switches / seconds}
    if counting:
        program, process, standin = counting
        names.update({p: name(p) for p in pids})
        threads = wakeups.per_thread(wakes_before, wakeups.thread_wakeups(pids, names), seconds)
        main = {}
        if program == "brindlow":
            trace = Path(tempfile.mkdtemp(prefix="brindlow-wakeups-")) / "main.strace"
            fds = wakeups.describe_fds(process.pid, standin.info["proxyPort"])
            tracer = wakeups.start_trace(process.pid, trace)
            time.sleep(seconds)
            wakeups.stop_trace(tracer)
            fds.update(wakeups.describe_fds(process.pid, standin.info["proxyPort"]))
            main = wakeups.attribute(trace, fds, seconds)
            shutil.rmtree(trace.parent, ignore_errors=True)
        result["wakeups"] = {"threads": threads, "main": main, "seconds": seconds}
    return result


def build_floor(name: str = "floor") -> Path:
    floor = REPO / "build" / "bench-app" / name
    source = HERE / f"{name}.c"
    if not floor.exists() or floor.stat().st_mtime < source.stat().st_mtime:
        floor.parent.mkdir(parents=True, exist_ok=True)
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "gtk4", "webkitgtk-6.0"], check=True,
                               capture_output=True, text=True).stdout.split()
        subprocess.run(["cc", "-std=c11", "-O2", "-Wall", "-Wextra", str(source), "-o", str(floor), *flags], check=True)
    return floor


def levers(program: str) -> list:
    """floor.c's options for a floor configuration: "floor:never+pressure" gives both levers' options."""
    _, _, named = program.partition(":")
    return [option for lever in named.split("+") if lever for option in LEVERS[lever]]


def command(program: str, standin: StandIn, args, temp: Path, page: str = HOME_PAGE) -> list:
    if program == "brindlow":
        return [args.app]
    hosts = [a for h in STANDIN_HOSTS for a in ("--host", h)]
    if program.partition(":")[0] == "floor" and not args.calls:
        return [str(build_floor()), "--proxy", standin.proxy, "--leaf", standin.info["leaf"], *hosts,
                *levers(program), HOME_PAGE]
    if program in ("floor", "related"):
        related = ["--related"] if program == "related" else []
        return [str(build_floor("calls")), "--proxy", standin.proxy, "--leaf", standin.info["leaf"], *hosts, *related,
                HOME_PAGE, *CALL_PAGES[:args.calls]]
    import certs
    pin = certs.spki_sha256(Path(standin.info["leaf"]))
    sandbox = ["--no-sandbox"] if os.geteuid() == 0 else []
    camera = CHROMIUM_FAKE_CAMERA if args.calls else []
    return ["chromium", f"--app={page}", f"--proxy-server={standin.proxy}",
            f"--ignore-certificate-errors-spki-list={pin}", f"--user-data-dir={temp / 'chromium-profile'}",
            "--window-size=1280,820", *CHROMIUM_QUIET, *camera, *sandbox]


def hide(program: str, process: subprocess.Popen, exclude: set):
    """Hides every window of the program the way its user would, or as near as there is without a
    window manager."""
    if program == "brindlow":
        # The pointer off the window, so no tooltip opens, and the app's alerts answered "Not now" first:
        # one is modal and keeps the key from the main window (the benchmark's session has no
        # notification server, so the app says it cannot show banners).
        subprocess.run(["xdotool", "mousemove", "--sync", "1590", "990"], check=False)
        windows = sorted(x11.windows(process.pid), key=lambda w: -x11.geometry(w).get("width", 0))
        for alert in windows[1:]:
            x11.keys(alert, "Escape")
        if windows:
            x11.keys(windows[0], "ctrl+h")
    elif program.partition(":")[0] == "floor":
        process.send_signal(signal.SIGUSR2)
    else:
        # Minimised as a window manager does it: the state marked hidden, which is what Chromium reads
        # (unmapping alone leaves its page visible), and the window unmapped.
        for pid in tree(exclude):
            for window in x11.windows(pid):
                subprocess.run(["xprop", "-id", str(window), "-f", "_NET_WM_STATE", "32a", "-set", "_NET_WM_STATE",
                                "_NET_WM_STATE_HIDDEN"], check=True)
                x11.hide(window)


def went_hidden(standin: StandIn, since: int):
    """When the top page reported visibilityState "hidden" after `since`, or None."""
    for r in standin.reports("visibility", since):
        if r.get("role") == "page" and r.get("state") == "hidden":
            return r["time"]
    return None


def hidden_phase(program: str, process: subprocess.Popen, standin: StandIn, args, exclude: set) -> dict:
    """Hides the program, waits `--hidden` minutes and measures PSS and the idle cost over the last
    `--idle` seconds of them; whether (and how soon) the page itself went hidden comes from its report."""
    mark = standin.mark()
    hidden_at = time.time()
    period = args.hidden * 60
    # Hidden again while the page has not said so: a key can land before the window takes the focus.
    for _ in range(3):
        hide(program, process, exclude)
        if not holds_for(lambda: not went_hidden(standin, mark), min(10.0, period / 4)):
            break
    window = min(args.idle, period)
    time.sleep(max(0.0, hidden_at + period - window - time.time()))
    result = idle_cost(exclude, window, (program, process, standin) if args.wakeups else None)
    pids = tree(exclude)
    result["pss_mib"] = sum(pss_kib(p) for p in pids) / 1024
    result["idle_cpu_percent"] = 100 * result["idle_cpu_s"] / window
    result["window_s"] = window
    page_hidden = went_hidden(standin, mark)
    result["page_hidden"] = page_hidden is not None
    result["page_hidden_after_s"] = page_hidden - hidden_at if page_hidden is not None else None
    result["processes"] = sorted(name(p) for p in pids)
    return result


def open_calls(program: str, standin: StandIn, args, temp: Path, env: dict):
    """Opens the calls of a program that does not open them by itself, and waits until each has tried
    its camera."""
    if program == "brindlow":
        for link in CALL_LINKS[:args.calls]:
            standin.command_result(standin.command("click", selector=link))
    elif program == "chromium":
        for page in CALL_PAGES[:args.calls]:
            # A second start with the same profile hands the window to the running browser and ends.
            subprocess.run(command(program, standin, args, temp, page), env=env, cwd=temp, timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    cameras = wait_for(lambda: len(standin.reports("camera")) >= args.calls and standin.reports("camera"), 120,
                       f"{program}'s {args.calls} calls to start their cameras")
    return sum(1 for c in cameras if c.get("ok"))


def rendering(args) -> list:
    """The rendering settings Brindlow and the floor share: those given, else what the app picks by
    itself on this machine (the cairo renderer when there is no GPU device), so both draw alike."""
    given = list(args.env)
    if not any(item.startswith("GSK_RENDERER=") for item in given) and not Path("/dev/dri").is_dir():
        given.append("GSK_RENDERER=cairo")
    return given


def measure(program: str, standin: StandIn, args, base_env: dict) -> dict:
    temp = Path(tempfile.mkdtemp(prefix=f"brindlow-bench-{program}-"))
    env = {**base_env, **session.sealed_env(temp)}
    if program.partition(":")[0] in ("brindlow", "floor", "related"):
        env.update(dict(item.split("=", 1) for item in rendering(args)))
    standin.reset()
    standin.control("POST", "/timing", {"on": True})
    standin.control("POST", "/heavy", {"on": args.page == "heavy"})
    if args.calls:
        standin.control("POST", "/calls", {"join": "auto"})
        standin.enable_commands()
    argv = command(program, standin, args, temp)
    began = time.time()
    process = subprocess.Popen(argv, env=env, cwd=temp, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    exclude = {standin.process.pid}
    try:
        timing = wait_for(lambda: [r for r in standin.reports("timing") if r.get("role") == "page"], 120,
                          f"{program} to load the page")[0]
        result = {"program": program, "command": argv,
                  "start_to_load_s": timing["loaded"] / 1000 - began,
                  "start_to_paint_s": (timing["contentful"] / 1000 - began) if timing.get("contentful") else None}
        if args.calls:
            result["cameras"] = open_calls(program, standin, args, temp, env)
        time.sleep(args.settle)
        if args.screenshots:
            subprocess.run(["import", "-window", "root", str(args.screenshots / f"{args.page}-{program}.png")],
                           check=True, env=env)
        pids = tree(exclude)
        result["pss_mib"] = sum(pss_kib(p) for p in pids) / 1024
        result["processes"] = sorted(name(p) for p in pids)
        counting = (program, process, standin) if args.wakeups and not args.hidden else None
        result.update(idle_cost(exclude, args.idle, counting))
        result["idle_cpu_percent"] = 100 * result["idle_cpu_s"] / args.idle
        result["standin_requests"] = len(standin.requests())
        if args.hidden:
            result["hidden"] = hidden_phase(program, process, standin, args, exclude)
        return result
    finally:
        session.stop(process)
        session.end_leftovers(keep=exclude)
        shutil.rmtree(temp, ignore_errors=True)


# ---- report
def ratio(a, b):
    return f"{a / b:.2f}" if a is not None and b else "n/a"


def report(results: dict, args) -> str:
    if args.calls:
        return report_calls(results, args)
    width = max(10, *(len(p) for p in results))
    lines = [f"page: {args.page}",
             f"{'program':{width}} {'load s':>7} {'paint s':>8} {'PSS MiB':>8} {'idle CPU s':>10} {'CPU %':>6} "
             f"{'switch/s':>9} {'procs':>5}"]
    for r in results.values():
        paint = f"{r['start_to_paint_s']:.2f}" if r["start_to_paint_s"] is not None else "n/a"
        lines.append(f"{r['program']:{width}} {r['start_to_load_s']:7.2f} {paint:>8} {r['pss_mib']:8.1f} "
                     f"{r['idle_cpu_s']:10.2f} {r['idle_cpu_percent']:6.2f} {r['idle_switches_per_s']:9.1f} "
                     f"{len(r['processes']):5}")
    b, c, f = (results.get(p) for p in ("brindlow", "chromium", "floor"))
    if args.hidden:
        lines += report_hidden(results, args, width)
    lines.append("")
    lines.append("ratios")
    if b and c:
        lines.append(f"  Brindlow/Chromium PSS        {ratio(b['pss_mib'], c['pss_mib'])}")
        lines.append(f"  Brindlow/Chromium idle CPU   {ratio(b['idle_cpu_s'], c['idle_cpu_s'])}")
        lines.append(f"  Brindlow/Chromium first paint {ratio(b['start_to_paint_s'], c['start_to_paint_s'])}")
    if b and f:
        lines.append(f"  Brindlow/floor PSS           {ratio(b['pss_mib'], f['pss_mib'])}")
        lines.append(f"  Brindlow/floor idle CPU      {ratio(b['idle_cpu_s'], f['idle_cpu_s'])}")
        lines.append(f"  Brindlow/floor first paint   {ratio(b['start_to_paint_s'], f['start_to_paint_s'])}")
    if f and c:
        lines.append(f"  floor/Chromium PSS           {ratio(f['pss_mib'], c['pss_mib'])}")
        lines.append(f"  floor/Chromium idle CPU      {ratio(f['idle_cpu_s'], c['idle_cpu_s'])}")
        lines.append(f"  floor/Chromium first paint   {ratio(f['start_to_paint_s'], c['start_to_paint_s'])}")
    for program, r in results.items():
        if ":" not in program:
            continue
        if c:
            lines.append(f"  {program}/Chromium PSS {ratio(r['pss_mib'], c['pss_mib'])}")
        if f:
            lines.append(f"  {program}/floor PSS {ratio(r['pss_mib'], f['pss_mib'])}")
        if b:
            lines.append(f"  Brindlow/{program} PSS {ratio(b['pss_mib'], r['pss_mib'])}")
    for r in results.values():
        counted = r.get("hidden", r).get("wakeups")
        if counted:
            lines += [""] + wakeups.report(r["program"] + (", hidden" if "hidden" in r else ", shown"),
                                           counted["threads"], counted["main"], counted["seconds"])
    lines.append("")
    lines.append(f"idle window {args.idle:g} s, PSS {args.settle:g} s after load; environment for Brindlow and "
                 f"the floor: {' '.join(rendering(args)) or '(engine defaults)'}")
    return "\n".join(lines)


def report_hidden(results: dict, args, width: int) -> list:
    lines = ["", f"hidden {args.hidden:g} min, idle cost over its last {min(args.idle, args.hidden * 60):g} s, "
                 "PSS at its end; 'page hidden' is the page's own visibilityState report",
             f"{'program':{width}} {'page hidden':>11} {'PSS MiB':>8} {'idle CPU s':>10} {'CPU %':>6} "
             f"{'switch/s':>9} {'procs':>5}"]
    for r in results.values():
        h = r["hidden"]
        seen = f"yes {h['page_hidden_after_s']:.1f}s" if h["page_hidden"] else "NO"
        lines.append(f"{r['program']:{width}} {seen:>11} {h['pss_mib']:8.1f} {h['idle_cpu_s']:10.2f} "
                     f"{h['idle_cpu_percent']:6.2f} {h['idle_switches_per_s']:9.1f} {len(h['processes']):5}")
    if any(not r["hidden"]["page_hidden"] for r in results.values()):
        lines.append("NO: the page never reported visibilityState hidden; its hidden figures are those of a shown page")
    b, c, f = (results.get(p) for p in ("brindlow", "chromium", "floor"))
    lines.append("hidden ratios")
    if b and c:
        lines.append(f"  Brindlow/Chromium hidden PSS      {ratio(b['hidden']['pss_mib'], c['hidden']['pss_mib'])}")
        cpu = ratio(b["hidden"]["idle_cpu_s"], c["hidden"]["idle_cpu_s"])
        lines.append(f"  Brindlow/Chromium hidden idle CPU {cpu}")
    if b and f:
        lines.append(f"  Brindlow/floor hidden PSS         {ratio(b['hidden']['pss_mib'], f['hidden']['pss_mib'])}")
    for program, r in results.items():
        if program.startswith("floor") and c:
            lines.append(f"  {program}/Chromium hidden PSS {ratio(r['hidden']['pss_mib'], c['hidden']['pss_mib'])}")
        if program.startswith("floor:") and b:
            lines.append(f"  Brindlow/{program} hidden PSS {ratio(b['hidden']['pss_mib'], r['hidden']['pss_mib'])}")
    return lines


def compare_screens(folder: Path, page: str, programs: list) -> str:
    """Pixels that differ from the first program's screen by more than 2 % of the colour range
    (ImageMagick's absolute error count), in each other program's screen."""
    first = folder / f"{page}-{programs[0]}.png"
    lines = [f"screens in {folder}, each against {programs[0]}'s:"]
    for program in programs[1:]:
        other = folder / f"{page}-{program}.png"
        done = subprocess.run(["compare", "-metric", "AE", "-fuzz", "2%", str(first), str(other),
                               str(folder / f"{page}-{program}-differs.png")], capture_output=True, text=True)
        differing = done.stderr.strip().split()[0] if done.stderr.strip() else "?"
        lines.append(f"  {program:22} {differing} pixels differ")
    return "\n".join(lines)


def report_calls(results: dict, args) -> str:
    lines = [f"{args.calls} call window(s) beside the main window; each call joined and started the fake camera",
             f"{'program':10} {'PSS MiB':>8} {'idle CPU s':>10} {'CPU %':>6} {'switch/s':>9} {'procs':>5} "
             f"{'web procs':>9} {'cameras':>7}"]
    for r in results.values():
        web = sum(1 for p in r["processes"] if p in ("WebKitWebProces", "chromium", "chrome"))
        lines.append(f"{r['program']:10} {r['pss_mib']:8.1f} {r['idle_cpu_s']:10.2f} {r['idle_cpu_percent']:6.2f} "
                     f"{r['idle_switches_per_s']:9.1f} {len(r['processes']):5} {web:9} {r.get('cameras', 0):7}")
    lines.append("")
    lines.append(f"idle window {args.idle:g} s, PSS {args.settle:g} s after the calls started; processes counted "
                 "as web processes: WebKitWebProcess for the engine, every chromium process for Chromium")
    return "\n".join(lines)


def inner(args) -> int:
    session.become_subreaper()
    spec = json.loads(args.inner.read_text())
    args.app = spec["app"]
    standin = StandIn(Path(spec["state"]), Path(spec["work"]), spec["port"]).start()
    results = {}
    try:
        for program in spec["programs"]:
            print(f"measuring {program}…", file=sys.stderr, flush=True)
            results[program] = measure(program, standin, args, dict(os.environ))
    finally:
        standin.stop()
        session.end_leftovers()
    args.inner.write_text(json.dumps(results))
    return 0


def outer(args) -> int:
    default = PROGRAMS if args.calls else tuple(p for p in PROGRAMS if p != "related")
    programs = [p for p in (args.only.split(",") if args.only else default) if p]
    if "related" in programs and not args.calls:
        print("related measures call windows: give --calls", file=sys.stderr)
        return 2
    unknown = {p for p in programs if p not in PROGRAMS and not (
        p.startswith("floor:") and all(lever in LEVERS for lever in p.partition(":")[2].split("+")))}
    if unknown:
        print(f"unknown program(s): {', '.join(sorted(unknown))} (floor levers: {', '.join(LEVERS)})",
              file=sys.stderr)
        return 2
    if args.calls and any(":" in p for p in programs):
        print("the floor's levers are measured without calls: drop --calls or the floor:… programs", file=sys.stderr)
        return 2
    if args.calls and (args.hidden or args.page != "home"):
        print("--calls measures call windows on the home page, shown: drop --hidden and --page", file=sys.stderr)
        return 2
    if args.hidden < 0:
        print("--hidden is minutes, 0 or more", file=sys.stderr)
        return 2
    if "chromium" in programs and not shutil.which("chromium"):
        print("chromium is not installed (apt-get install chromium); measuring without it", file=sys.stderr)
        programs.remove("chromium")
    if any(p.partition(":")[0] in ("floor", "related") for p in programs):
        build_floor("calls" if args.calls else "floor")
    if "brindlow" in programs:
        args.app = str(Path(args.app).resolve()) if args.app else build_app()
        if not args.app:
            print("no Brindlow binary yet (the brindlow target is not built); measuring without it", file=sys.stderr)
            programs.remove("brindlow")
    # The app has the stand-in's proxy port and CA compiled in: the stand-in must use both.
    port, state = stand_in_of(args.app)
    subprocess.run([PYTHON, str(REPO / "tools" / "standin" / "standin.py"), "--make-certs", "--state", str(state)],
                   check=True, stdout=subprocess.DEVNULL)
    temp = Path(tempfile.mkdtemp(prefix="brindlow-bench-"))
    spec = temp / "spec.json"
    spec.write_text(json.dumps({"app": args.app or "", "programs": programs, "state": str(state), "work": str(temp),
                                "port": port}))
    if args.screenshots:
        args.screenshots.mkdir(parents=True, exist_ok=True)
    load_before = os.getloadavg()
    xvfb, display = session.start_xvfb()
    try:
        env = {**session.sealed_env(temp), "DISPLAY": display}
        inner_argv = [PYTHON, str(Path(__file__).resolve()), "--inner", str(spec), "--settle", str(args.settle),
                      "--idle", str(args.idle), "--calls", str(args.calls), "--page", args.page,
                      "--hidden", str(args.hidden), *[a for e in args.env for a in ("--env", e)],
                      *(["--wakeups"] if args.wakeups else []),
                      *(["--screenshots", str(args.screenshots.resolve())] if args.screenshots else [])]
        status = subprocess.call(session.on_private_bus(inner_argv), env=env, cwd=temp)
        if status != 0:
            return status
        results = json.loads(spec.read_text())
    finally:
        session.stop(xvfb)
    load_after = os.getloadavg()
    print(report(results, args))
    print(f"load average before {load_before[0]:.2f}, after {load_after[0]:.2f} on {os.cpu_count()} CPUs "
          "(a busy machine slows start-up and inflates idle numbers)")
    if args.screenshots:
        print(compare_screens(args.screenshots, args.page, programs))
    if args.json:
        args.json.write_text(json.dumps({"page": args.page, "hidden_minutes": args.hidden, "results": results,
                                         "load": [load_before, load_after]}, indent=1))
    shutil.rmtree(temp, ignore_errors=True)
    return 0


def main(argv) -> int:
    args = options(argv)
    return inner(args) if args.inner else outer(args)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
