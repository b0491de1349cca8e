"""The sanitized binary (BRINDLOW_SANITIZE=ON) in a run: where its reports go, what the app and the
engine's processes need, and the reports a test left.

The app and its web process extension are instrumented (AddressSanitizer with LeakSanitizer, and
UndefinedBehaviorSanitizer) and share the runtime as a shared library. The app loads it itself; the
engine's web process, which loads the extension, gets it only by preloading, and only without the
engine's sandbox, which would keep the preload out. Every instrumented process writes what it finds
into a file of its own in the run's report folder; any such file fails the test that was running."""

import re
import subprocess
from pathlib import Path

from .settings import REPO

OPTIONS = REPO / "tests" / "sanitizers"
SUPPRESSIONS = OPTIONS / "lsan-suppressions.txt"
# The runtimes a sanitized build links shared: clang's (with -shared-libsan) or GCC's.
_RUNTIME = re.compile(r"^\s*(libclang_rt\.asan[^ ]*\.so|libasan\.so[.0-9]*|libubsan\.so[.0-9]*) => (\S+)")


def runtimes(binary: str) -> list:
    """The sanitizer runtimes the binary loads, as paths in loading order; [] for a plain build."""
    if not binary or not Path(binary).exists():
        return []
    listed = subprocess.run(["ldd", binary], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return [found.group(2) for line in listed.stdout.splitlines() if (found := _RUNTIME.match(line))]


def session_environment(reports: Path) -> dict:
    """The options of every instrumented process of the run (the app, a second start through the
    desktop, the extension in the web process): stop at the first error, one report file per process
    named after its program, and the libraries' own leaks suppressed. Processes that are not
    instrumented have no runtime and read none of these."""
    reports.mkdir(parents=True, exist_ok=True)
    common = f"log_path={reports}/report:log_exe_name=1"
    return {
        # As scripts/test.sh gives every sanitized test (see there); the engine's own executables add
        # theirs (tests/sanitizers/<program>.options).
        "ASAN_OPTIONS": f"{common}:halt_on_error=1:abort_on_error=1:detect_leaks=1:intercept_tls_get_addr=0"
                        f":include_if_exists={OPTIONS}/%b.options",
        "UBSAN_OPTIONS": f"{common}:halt_on_error=1:print_stacktrace=1",
        "LSAN_OPTIONS": f"suppressions={SUPPRESSIONS}:print_suppressions=0",
        # GLib's slice allocator hides blocks from the sanitizers; plain malloc lets them see each.
        "G_SLICE": "always-malloc",
    }


def preloaded(env: dict, runtime_paths: list) -> dict:
    """The environment with the runtimes preloaded, first, before any other preload (pam_wrapper, say),
    as the runtime requires. pam_wrapper loads libpam with RTLD_DEEPBIND, which the runtime refuses
    (libpam would call the C library's allocator past the runtime's); its switch turns that off."""
    if not runtime_paths:
        return env
    others = [p for p in env.get("LD_PRELOAD", "").split(":") if p and p not in runtime_paths]
    return {**env, "LD_PRELOAD": ":".join([*runtime_paths, *others]), "UID_WRAPPER_DISABLE_DEEPBIND": "1"}


def app_environment(env: dict, runtime_paths: list) -> dict:
    """The app's own environment: the runtimes preloaded for the engine's processes it starts, and the
    engine's sandbox off, which would keep the preload and the runtime out of the web process. Test
    runs only."""
    return {**preloaded(env, runtime_paths), "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS": "1"}


def reports(folder: Path) -> list:
    """The report files in the folder, oldest first."""
    return sorted(Path(folder).glob("report.*"), key=lambda path: path.stat().st_mtime) if folder else []
