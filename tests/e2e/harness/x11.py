"""Windows and input on the test's X server, through xdotool; screenshots through ImageMagick."""

import subprocess
from pathlib import Path

from .wait import wait_for


def _xdotool(*args: str) -> str:
    done = subprocess.run(["xdotool", *args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return done.stdout.strip() if done.returncode == 0 else ""


def windows(pid: int, visible: bool = True) -> list:
    """Window ids of a process (by _NET_WM_PID), only mapped ones unless visible is False."""
    args = ["search", "--onlyvisible"] if visible else ["search"]
    return [int(w) for w in _xdotool(*args, "--pid", str(pid)).split()]


def title(window: int) -> str:
    return _xdotool("getwindowname", str(window))


def geometry(window: int) -> dict:
    """x, y, width and height of a window."""
    shell = _xdotool("getwindowgeometry", "--shell", str(window))
    values = dict(line.split("=", 1) for line in shell.splitlines() if "=" in line)
    return {k.lower(): int(v) for k, v in values.items() if k in ("X", "Y", "WIDTH", "HEIGHT")}


def focus(window: int):
    # There is no window manager: give the window the input focus directly.
    _xdotool("windowfocus", "--sync", str(window))


def hide(window: int):
    """Unmaps the window, as minimising does under a window manager: its page is then hidden."""
    _xdotool("windowunmap", "--sync", str(window))


def keys(window: int, *combos: str):
    """Types key combinations (e.g. "ctrl+w") into the window, as the user would."""
    focus(window)
    _xdotool("key", "--delay", "60", *combos)


def type_text(window: int, text: str):
    """Types text into the window's focused field, one key at a time, as the user would."""
    focus(window)
    _xdotool("type", "--delay", "40", text)


def click(window: int, x: int = None, y: int = None, button: int = 1):
    """Clicks at (x, y) in the window, the window's centre by default."""
    if x is None or y is None:
        size = geometry(window)
        x, y = size["width"] // 2, size["height"] // 2
    focus(window)
    _xdotool("mousemove", "--window", str(window), "--sync", str(x), str(y))
    _xdotool("click", str(button))


def screenshot(path: Path, window: int = None) -> Path:
    """A picture of the whole screen, or of one window."""
    path.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["import", "-window", "root" if window is None else str(window), str(path)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return path


def painted_screenshot(path: Path, timeout: float = 15, window: int = None) -> Path:
    """A screenshot once the screen (or the window) shows something: a window may be mapped, and
    titled, before it is painted."""
    wait_for(lambda: colour_spread(screenshot(path, window)) > 0.01, timeout, "something painted on the screen",
             0.5 if window is None else 0.1)
    return path


def colour_spread(path: Path) -> float:
    """Standard deviation of the image's pixels: near 0 for a blank screen."""
    done = subprocess.run(["convert", str(path), "-colorspace", "Gray", "-format", "%[fx:standard_deviation]", "info:"],
                          stdout=subprocess.PIPE, text=True, check=True)
    return float(done.stdout.strip())
