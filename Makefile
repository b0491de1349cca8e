# Front door of the repository. `make run` starts the app against the stand-in web app; `make check`
# is the quick loop (unit and adapter tests of the normal build); `make test` runs every test, as CI
# does; `make deb` builds the Debian package. Each installs what it needs first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
PREFIX ?= $(HOME)/.local
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")

.PHONY: run check test deps test-deps build deb fuzz fuzz-long bench install uninstall clean

deps:
	@scripts/install-deps.sh

test-deps:
	@scripts/install-deps.sh --tests

run: deps
	@scripts/run-demo.sh

check: test-deps
	@scripts/check.sh

test: test-deps
	@scripts/test.sh

# A plain release build of the app (no proxy, no extra CA).
build: deps
	cmake -S . -B build/release -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DBRINDLOW_TESTS=OFF
	cmake --build build/release -j $(JOBS)

# The Debian package, a Release build from a clean copy of the tree, into build/deb/. Build
# settings: BRINDLOW_CMAKE_ARGS (see debian/rules).
deb: deps
	@scripts/build-deb.sh

# Runs every fuzz target for FUZZ_SECONDS each (default 60).
fuzz: test-deps
	@scripts/fuzz.sh $${FUZZ_SECONDS:-60}

# Every fuzz target for long (up to 10^7 executions or its time in the script), one at a time at the
# lowest priority, on the sanitizer build; not in CI. fuzz/README.md gives the figures of a run.
fuzz-long: test-deps
	@scripts/fuzz-long.sh

bench: deps
	@scripts/bench.sh

install: build
	@scripts/install.sh "$(PREFIX)" build/release

uninstall:
	@scripts/install.sh --uninstall "$(PREFIX)"

clean:
	rm -rf build
