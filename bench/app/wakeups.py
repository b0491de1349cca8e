"""Wake-ups of a process tree, counted per thread, and what woke Brindlow's main thread.

A thread's voluntary context switches are the times it went to sleep and was woken again: a count
that the machine's load hardly changes (unlike CPU time and the involuntary switches), so it can be
compared between runs on a busy machine. For the app's main thread, strace then records each poll
of the GLib main loop over a second window (not the first: strace's stops would count as wake-ups),
and each poll that slept is put down to what ended it: its time-out (a timer of the loop: ours or a
library's), or the descriptors that became ready, named by what they are (the HTTP client's
connections to the stand-in's proxy, the engine's IPC sockets, the X server, D-Bus, an eventfd by
which another thread woke the loop).

Used by measure.py --wakeups; needs strace (scripts/install-deps.sh --bench).
"""

import re
import shutil
import subprocess
from collections import Counter
from pathlib import Path

POLL = re.compile(r"^(?:\d+\s+)?(?:ppoll|poll)\((?P<args>.*)\)\s+=\s+(?P<result>\d+)(?:\s+\((?P<ready>.*)\))?")
READY_FD = re.compile(r"\{fd=(\d+), revents=")
# ppoll's time-out is a timespec, poll's milliseconds: zero means the loop only looked and did not sleep.
NO_WAIT = re.compile(r"\{tv_sec=0, tv_nsec=0\}|, 0$")


def _status(pid: int, tid: int) -> dict:
    fields = {}
    for line in Path(f"/proc/{pid}/task/{tid}/status").read_text().splitlines():
        key, _, value = line.partition(":")
        fields[key] = value.strip()
    return fields


def thread_wakeups(pids: list, names: dict) -> dict:
    """{(pid, tid): (process name, thread name, voluntary switches)} of every live thread."""
    found = {}
    for pid in pids:
        for task in Path(f"/proc/{pid}/task").glob("*"):
            try:
                status = _status(pid, int(task.name))
            except (OSError, ValueError):
                continue
            thread = "(main thread)" if int(task.name) == pid else status.get("Name", "?")
            found[(pid, int(task.name))] = (names.get(pid, "?"), thread,
                                            int(status.get("voluntary_ctxt_switches", 0)))
    return found


def per_thread(before: dict, after: dict, seconds: float) -> list:
    """[(process, thread, wake-ups per second, threads of that name)], most first; threads that came
    and went meanwhile count from zero."""
    summed, count = Counter(), Counter()
    for key, (process, thread, switches) in after.items():
        start = before.get(key, (None, None, 0))[2]
        summed[(process, thread)] += switches - start
        count[(process, thread)] += 1
    return sorted(((p, t, n / seconds, count[(p, t)]) for (p, t), n in summed.items()), key=lambda r: -r[2])


def start_trace(tid: int, out: Path):
    """strace on one thread (the main thread: tid = pid), polls only; None without strace."""
    if not shutil.which("strace"):
        return None
    return subprocess.Popen(["strace", "-qq", "-p", str(tid), "-e", "trace=poll,ppoll", "-e", "signal=none",
                             "-o", str(out)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def stop_trace(tracer):
    if tracer is None:
        return
    tracer.terminate()
    try:
        tracer.wait(10)
    except subprocess.TimeoutExpired:
        tracer.kill()
        tracer.wait()


def _sockets(pid: int) -> dict:
    """{inode: what} for the unix and TCP sockets of the process's network namespace."""
    found = {}
    try:
        for line in Path(f"/proc/{pid}/net/unix").read_text().splitlines()[1:]:
            parts = line.split()
            if len(parts) >= 7:
                found[parts[6]] = ("unix " + parts[7]) if len(parts) > 7 else "unix (unnamed)"
    except OSError:
        pass
    for table in (f"/proc/{pid}/net/tcp", f"/proc/{pid}/net/tcp6"):
        try:
            for line in Path(table).read_text().splitlines()[1:]:
                parts = line.split()
                if len(parts) >= 10:
                    found[parts[9]] = "tcp to port " + str(int(parts[2].rsplit(":", 1)[1], 16))
        except OSError:
            pass
    return found


def describe_fds(pid: int, proxy_port: int) -> dict:
    """{fd: what it is} for the process now."""
    sockets = _sockets(pid)
    found = {}
    for fd in Path(f"/proc/{pid}/fd").glob("*"):
        try:
            target = str(fd.readlink())
        except OSError:
            continue
        what = target
        if target.startswith("socket:["):
            what = sockets.get(target[8:-1], "socket")
            if what == f"tcp to port {proxy_port}":
                what = "HTTP client / engine: connection to the stand-in's proxy"
            elif "X11-unix" in what:
                what = "X server"
            elif "bus" in what:
                what = "D-Bus"
            elif what in ("unix (unnamed)", "socket"):
                what = "unnamed unix socket (engine IPC, D-Bus or X)"
        elif "eventfd" in target:
            what = "eventfd (another thread woke the loop)"
        elif "timerfd" in target:
            what = "timerfd"
        found[int(fd.name)] = what
    return found


def attribute(trace: Path, fds: dict, seconds: float) -> dict:
    """What ended each sleeping poll of the traced thread, per second."""
    woke, looked = Counter(), 0
    if not trace.exists():
        return {"traced": False}
    for line in trace.read_text(errors="replace").splitlines():
        match = POLL.match(line)
        if not match:
            continue
        if NO_WAIT.search(match["args"]):
            looked += 1
            continue
        if match["result"] == "0":
            woke["time-out (a timer of the loop)"] += 1
            continue
        for fd in sorted({int(f) for f in READY_FD.findall(match["ready"] or "")}):
            woke[f"fd {fd}: {fds.get(fd, 'closed since')}"] += 1
    return {"traced": True, "slept_and_woke_per_s": sum(woke.values()) / seconds,
            "looked_without_sleeping_per_s": looked / seconds,
            "by_cause_per_s": {k: v / seconds for k, v in woke.most_common()}}


def report(label: str, threads: list, main: dict, seconds: float, top: int = 12) -> list:
    lines = [f"wake-ups over {seconds:g} s ({label}): voluntary context switches per second, per thread name"]
    for process, thread, rate, count in threads[:top]:
        many = f" ×{count}" if count > 1 else ""
        lines.append(f"  {rate:7.2f}/s  {process}: {thread}{many}")
    lines.append(f"  {sum(r[2] for r in threads):7.2f}/s  all threads")
    if main.get("traced"):
        lines.append(f"  main thread polls: {main['slept_and_woke_per_s']:.2f}/s slept and woke, "
                     f"{main['looked_without_sleeping_per_s']:.2f}/s looked without sleeping; what woke it:")
        for cause, rate in main["by_cause_per_s"].items():
            lines.append(f"    {rate:7.2f}/s  {cause}")
    elif main:
        lines.append("  main thread not traced (strace missing)")
    return lines
