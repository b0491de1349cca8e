"""What the whole-app benchmarks share: the cost of the process tree they started (PSS, CPU time,
context switches, open files, threads) and the demo build with the stand-in it was configured for.

Import after putting tests/e2e on sys.path (the process tree comes from the e2e harness)."""

import os
import subprocess
from pathlib import Path

from harness.app import descendants, started

REPO = Path(__file__).resolve().parents[1]


# ---- the process tree and its cost
def tree(exclude: set) -> list:
    """Every process below this one, except the excluded ones and what is below them."""
    skip = set(exclude)
    for pid in exclude:
        skip.update(descendants(pid))
    return [pid for pid in descendants(os.getpid()) if pid not in skip]


def pss_kib(pid: int) -> int:
    try:
        for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
            if line.startswith("Pss:"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


def name(pid: int) -> str:
    try:
        return Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return "?"


def cpu_seconds(pid: int):
    """CPU time of a process, its ended threads included; None when it is gone."""
    try:
        fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return None


def open_files(pid: int) -> int:
    """Open file descriptors of a process (0 when it is gone)."""
    try:
        return len(os.listdir(f"/proc/{pid}/fd"))
    except OSError:
        return 0


def threads(pid: int) -> int:
    try:
        return len(os.listdir(f"/proc/{pid}/task"))
    except OSError:
        return 0


def thread_switches(pid: int) -> dict:
    """Context switches per live thread; a thread's count ends with it, so deltas go per thread."""
    found = {}
    for task in Path(f"/proc/{pid}/task").glob("*"):
        try:
            lines = (task / "status").read_text().splitlines()
        except OSError:
            continue
        found[(pid, int(task.name))] = sum(int(line.split()[1]) for line in lines
                                           if line.startswith(("voluntary_ctxt_switches",
                                                               "nonvoluntary_ctxt_switches")))
    return found


def cpu_by_process(pids: list) -> dict:
    """CPU seconds per process, keyed by (pid, start time) so a reused pid is another process."""
    cpu = {}
    for pid in pids:
        seconds = cpu_seconds(pid)
        if seconds is not None:
            cpu[(pid, started(pid))] = seconds
    return cpu


def cpu_between(before: dict, after: dict) -> float:
    """CPU seconds spent between two cpu_by_process looks; what started meanwhile counts whole, what
    ended meanwhile counts until the first look."""
    return sum(value - before.get(key, 0.0) for key, value in after.items())


def snapshot(pids: list):
    """(CPU seconds per process as cpu_by_process gives them, context switches per thread)."""
    cpu, switches = {}, {}
    for pid in pids:
        seconds = cpu_seconds(pid)
        if seconds is not None:
            cpu[(pid, started(pid))] = seconds
            switches.update(thread_switches(pid))
    return cpu, switches


# ---- the app's build
def stand_in_of(app: str):
    """(proxy port, CA folder) the app's build was configured with, which the stand-in must match;
    the demo build's when there is no app."""
    folder = Path(app).resolve().parent if app else REPO / "build" / "demo"
    while not (folder / "CMakeCache.txt").exists() and folder != folder.parent:
        folder = folder.parent
    values = {}
    if (folder / "CMakeCache.txt").exists():
        for line in (folder / "CMakeCache.txt").read_text().splitlines():
            key, _, value = line.partition("=")
            values[key.split(":")[0]] = value
    proxy = values.get("BRINDLOW_PROXY", "")
    port = int(proxy.rsplit(":", 1)[-1]) if proxy.rsplit(":", 1)[-1].isdigit() else 18443
    ca = values.get("BRINDLOW_EXTRA_CA", "")
    return port, (Path(ca).parent if ca else REPO / "build" / "demo" / "standin-ca")


def build_app() -> str:
    """The demo build's binary, built or brought up to date first ("" when that failed).
    BRINDLOW_DEMO_PORT in the environment picks its proxy port, as for scripts/run-demo.sh."""
    done = subprocess.run([str(REPO / "scripts" / "run-demo.sh"), "--build-only"], capture_output=True, text=True)
    path = done.stdout.strip().splitlines()[-1] if done.returncode == 0 and done.stdout.strip() else ""
    return path if path and Path(path).exists() else ""
