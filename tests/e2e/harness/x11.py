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


def open_menus(window: int, pid: int) -> list:
    """The menus of the window's menu bar that are shown: each is a window of its own while open."""
    return [w for w in windows(pid) if w != window]


def open_menu(window: int, pid: int, menu: int, timeout: float = 15) -> int:
    """Opens the window's menu bar from the keyboard (F10) and moves right to the menu numbered `menu`
    (from 0); returns that menu's window. A menu opened from the keyboard has its first item selected.

    Each key waits for the menu the key before it opened. A loaded app takes keys long after they were
    sent, and an arrow it takes while it is still swapping one menu for the next (the one closing, the
    other opening and taking the seat's grab) is lost: the menu before stays open, and the item keys
    sent after act in it. Keys sent to a menu once it is shown are taken in order."""
    wait_for(lambda: not open_menus(window, pid), timeout, "the menu bar to have no menu open")
    keys(window, "F10")
    shown = wait_for(lambda: open_menus(window, pid), timeout, "F10 to open the first menu")
    for step in range(1, menu + 1):
        keys(window, "Right")
        shown = wait_for(lambda: (now := open_menus(window, pid)) != shown and now, timeout,
                         f"Right to open menu {step} of the bar")
    return shown[0]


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
