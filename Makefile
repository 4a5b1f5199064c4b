# Thin wrapper over CMake and Ninja. `make run` and `make test` do everything
# on a fresh machine: install what is missing, build, then run.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build test bench run clean deps configure

all: build

deps:
	@scripts/install-deps

configure:
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) > /dev/null

build: deps configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@scripts/bench $(BUILD)

run: build
	@$(BUILD)/quillmoth $(BUILD)/demo/quillmoth-demo.nes

clean:
	@rm -rf $(BUILD)
