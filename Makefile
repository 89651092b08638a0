# SPDX-License-Identifier: MIT
# Entry points for newcomers and CI: each target installs what it needs first.
PRESET ?= default
BUILD_DIR := build/$(PRESET)

.PHONY: deps configure build test run demo clean

deps:
	./scripts/install-deps

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET)

# The whole suite, then the hardening runs: valgrind on the headless suites, the suite again
# under ASan and UBSan, and a minute of each fuzz target; last, the Windows build (mingw-w64)
# and its suites under Wine.
test: build
	ctest --preset $(PRESET)
	./scripts/valgrind-tests $(BUILD_DIR)
	cmake --preset asan && cmake --build --preset asan && ctest --preset asan
	./fuzz/run-fuzzers --seconds 60
	cmake --preset windows && cmake --build --preset windows && ctest --preset windows

# quorin on the real LPT1.
run: build
	$(BUILD_DIR)/quorin/quorin

# quorin on a simulated port that walks the five lines, for machines without one.
demo: build
	./scripts/demo $(BUILD_DIR)/quorin/quorin

clean:
	rm -rf build
