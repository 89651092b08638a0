# SPDX-License-Identifier: MIT
# Entry points for newcomers and CI: each target installs what it needs first.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
# The lean build of make demo and make run: the four programs (quorin, quorin-simport,
# quorin-watch and quorin-view) only, optimised, no tests.
DEMO_DIR := build/demo

# The demo preset needs only what builds and runs quorin; every other preset builds the tests
# (the Windows one with mingw-w64), so it gets their tools too.
ifeq ($(PRESET),demo)
PRESET_DEPS := deps
else
PRESET_DEPS := test-deps
endif

.PHONY: deps test-deps configure build test run demo demo-configure demo-display clean

deps:
	./scripts/install-deps

test-deps:
	./scripts/install-deps --tests

configure: $(PRESET_DEPS)
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET)

# The whole suite, then the hardening runs: valgrind on the headless suites, the suite again
# under ASan and UBSan, and each fuzz target's minute; then the Windows build (mingw-w64) and its
# suites under Wine; last, the release build with its tests and benchmarks (the README's way to
# the .deb and to the benchmarks). The tests' tools come first, so that on a fresh machine
# ./scripts/install-deps && make test works too. Tests run side by side, JOBS at a time (one a
# processor unless given); each phase says how long it took, and the table of them ends the run
# (docs/testing.md has the figures).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PHASES := build/make-test-phases.tsv
TIMED = ./scripts/timed --table $(PHASES)
test: test-deps
	@mkdir -p build && rm -f $(PHASES)
	$(TIMED) "$(PRESET) build" sh -c 'cmake --preset $(PRESET) && cmake --build --preset $(PRESET)'
	$(TIMED) "$(PRESET) ctest" ctest --preset $(PRESET) -j$(JOBS)
	$(TIMED) "valgrind" ./scripts/valgrind-tests --jobs $(JOBS) $(BUILD_DIR)
	$(TIMED) "asan build" sh -c 'cmake --preset asan && cmake --build --preset asan'
	$(TIMED) "asan ctest" ctest --preset asan -j$(JOBS)
	$(TIMED) "fuzz build" sh -c 'cmake --preset fuzz && cmake --build --preset fuzz'
	$(TIMED) "fuzzers" ./fuzz/run-fuzzers --seconds 60 --jobs $(JOBS) build/fuzz
	$(TIMED) "windows build" sh -c 'cmake --preset windows && cmake --build --preset windows'
	$(TIMED) "windows ctest" ctest --preset windows -j$(JOBS)
	$(TIMED) "release build" sh -c 'cmake --preset release -DQUORIN_BUILD_TESTS=ON \
	    -DQUORIN_BUILD_BENCH=ON && cmake --build --preset release'
	@./scripts/timed --show $(PHASES)

demo-configure: deps
	cmake --preset demo

# quorin on the real LPT1, from the lean build.
run: demo-configure
	cmake --build --preset demo --target quorin
	$(DEMO_DIR)/quorin/quorin

# quorin on a simulated port that walks the five lines, for machines without one. Without a
# display it stops before anything starts and says how to run it under Xvfb. quorin-watch is
# built too, for scripts/demo --watch, which finds it here.
demo: demo-display demo-configure
	cmake --build --preset demo
	./scripts/demo --need-display $(DEMO_DIR)/quorin/quorin

# Said before anything is installed or built, so that a machine without a display learns it first.
demo-display:
	@./scripts/demo --check-display

clean:
	rm -rf build
