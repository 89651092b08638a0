# Entry points for newcomers and CI: each target installs what it needs first.
PRESET ?= default
BUILD_DIR := build/$(PRESET)

.PHONY: deps configure build test run bench clean

deps:
	./scripts/install-deps

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET)

test: build
	ctest --preset $(PRESET)

run: build
	$(BUILD_DIR)/quorin/quorin

clean:
	rm -rf build
