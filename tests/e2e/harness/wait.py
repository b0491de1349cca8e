"""Waiting on a condition against a deadline, by polling."""

import time


def wait_for(probe, timeout: float, what: str, interval: float = 0.1):
    """Calls probe until it gives a truthy value and returns that value; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def holds_for(probe, seconds: float, interval: float = 0.1) -> bool:
    """True when probe stays truthy for the whole time (for "nothing happens" checks)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not probe():
            return False
        time.sleep(interval)
    return bool(probe())
