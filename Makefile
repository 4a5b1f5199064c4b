# Thin wrapper over CMake and Ninja. `make run` and `make test` do everything
# on a fresh machine: install what is missing, build, then run. `make run`
# installs and builds only the desktop program and the demo it plays; the
# tests, fixtures and benchmarks come with `make test` (or `make build`).
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build build-run test bench run clean deps deps-run deps-clang configure configure-run \
        fuzz sanitize tsan install install-files uninstall

all: build

# The package sets of scripts/install-deps.
deps:
	@scripts/install-deps test
deps-run:
	@scripts/install-deps run
deps-clang:
	@scripts/install-deps clang

# With the tests (they must be found), or as the machine has them.
configure:
	@cmake -S . -B $(BUILD) -G Ninja -DQUILLMOTH_TESTS=ON $(CMAKE_FLAGS) > /dev/null
configure-run:
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) > /dev/null

# Everything: the programs, the tests, the fixtures, the benchmarks.
build: deps configure
	@cmake --build $(BUILD) -j $(JOBS)

# What `make run` runs: the desktop program and the demo.
RUN_TARGETS = quillmoth quillmoth-demo
build-run: deps-run configure-run
	@cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@scripts/bench $(BUILD)

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
sanitize: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMOTH_TESTS=ON \
	  -DCMAKE_C_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)" > /dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# The tests that run a second thread under ThreadSanitizer: the sound queue,
# and the emulator layer, whose audio device calls back from SDL's thread.
# Clang's: GCC's does not check the copies memcpy makes.
TSAN_FLAGS = -fsanitize=thread -fno-omit-frame-pointer -g
tsan: deps-clang
	@CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMOTH_LTO=OFF \
	  -DQUILLMOTH_TESTS=ON \
	  -DCMAKE_C_FLAGS="$(TSAN_FLAGS)" -DCMAKE_CXX_FLAGS="$(TSAN_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(TSAN_FLAGS)" > /dev/null
	@cmake --build build-tsan -j $(JOBS) --target unit_tests program_tests
	@cd build-tsan/tests && TSAN_OPTIONS=halt_on_error=1 ./unit_tests --gtest_filter='SoundQueue.*' --gtest_brief=1
	@cd build-tsan/tests && TSAN_OPTIONS=halt_on_error=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
	  ./program_tests --gtest_brief=1

# Bounded libFuzzer runs (FUZZ_SECONDS per target).
FUZZ_SECONDS ?= 60
fuzz: deps-clang
	@scripts/fuzz $(FUZZ_SECONDS)

# Installs the program like any desktop program: PREFIX (default /usr/local),
# staged below DESTDIR when given. uninstall removes what install put there.
PREFIX ?= /usr/local
install: build-run
	@$(MAKE) --no-print-directory install-files

# The install step alone, over an existing build (the install test uses it,
# with a record of its own so that it does not lose the record of a real
# install: make uninstall reads INSTALLED).
INSTALLED ?= $(BUILD)/installed-files.txt
install-files:
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	@sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt > $(INSTALLED)

uninstall:
	@test -f $(INSTALLED) || { echo "uninstall: nothing installed from $(BUILD)"; exit 1; }
	@while read -r f || [ -n "$$f" ]; do \
	  if [ -e "$$f" ] || [ -L "$$f" ]; then rm -f -- "$$f" && echo "-- Removed: $$f"; fi; \
	done < $(INSTALLED)
	@resources=$$(grep -m1 '/quillmoth/Resources/' $(INSTALLED) | xargs -r -d '\n' dirname); \
	  if [ -n "$$resources" ]; then rmdir -- "$$resources" "$$(dirname "$$resources")" 2>/dev/null || true; fi
	@rm -f $(INSTALLED)

run: build-run
	@$(BUILD)/quillmoth $(BUILD)/demo/quillmoth-demo.nes

# Every build folder: the tests', the sanitizers' and the fuzz targets'.
clean:
	@rm -rf $(BUILD) build-asan build-tsan build-fuzz
