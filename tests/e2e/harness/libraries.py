"""Test libraries that Debian installs under the architecture's own folder (/usr/lib/<triplet>/)."""

import glob
from pathlib import Path


def multiarch_library(relative: str) -> Path:
    """The installed /usr/lib/<triplet>/<relative>, whatever this machine's architecture; when none is
    installed, the pattern itself, so a missing-tool failure names what to install."""
    pattern = f"/usr/lib/*/{relative}"
    found = sorted(glob.glob(pattern))
    return Path(found[0]) if found else Path(pattern)
