# The two commands of the README: `make play` and `make test`.
JOBS ?= $(shell nproc)
BUILD ?= build
RELEASE ?= build-release
SANITIZE ?= build-sanitize
CMAKE_FLAGS ?=

.PHONY: play test setup build release bench sanitize sanitize-leg fuzz clean

setup:
	@bash scripts/setup.sh

release: setup
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBROBS_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

# Arguments for the game: make play ARGS="--frames 600".
ARGS ?=
play: release
	@bash scripts/play.sh $(RELEASE) $(ARGS)

build: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Extra checks (other compilers, sanitizers, fuzz runs) live in scripts/checks/ and run side
# by side before the main suite, so that CTest's summary is the last thing printed.
test: build
	@BUILD=$(BUILD) bash scripts/run-checks.sh
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Every label under the address, undefined-behaviour and leak sanitizers: unit, integration and
# window (the game in a window, each test on an Xvfb of its own). The integration and window
# tests run on the real clock, several processes each: they run after the unit tests, fewer at
# a time (the window tests two at a time), so that the sanitizers' slower frames still keep
# their pace.
sanitize: setup
	@cmake -S . -B $(SANITIZE) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBROBS_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANITIZE) -j $(JOBS)
	@cd $(SANITIZE) && ctest --output-on-failure -j $(JOBS) --timeout 600 -L unit
	@cd $(SANITIZE) && ctest --output-on-failure -j 4 --timeout 600 -L integration
	@cd $(SANITIZE) && ctest --output-on-failure -j 2 --timeout 600 -L window

# The sanitizer leg of CI: the transport, the backend client, the online layer, the local
# backend, the store and the lockstep core with their tests, in the folder of make sanitize.
sanitize-leg: setup
	@cmake -S . -B $(SANITIZE) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBROBS_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANITIZE) -j $(JOBS) --target sanitizer_leg
	@cd $(SANITIZE)/sanitizer-leg && ctest --output-on-failure -j $(JOBS) --timeout 600 -L unit
	@cd $(SANITIZE)/sanitizer-leg && ctest --output-on-failure -j 4 --timeout 600 -L integration

# Every fuzz target under libFuzzer, the network ones included (slower to build), side by side:
# each runs a million inputs or FUZZ_SECONDS, whichever comes first, and prints its count.
FUZZ_RUNS ?= 1000000
FUZZ_SECONDS ?= 600
fuzz: setup
	@FUZZ_TARGETS=all FUZZ_RUNS=$(FUZZ_RUNS) FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) bash scripts/checks/fuzz.sh

bench: setup
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBROBS_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do [ -x "$$b" ] || continue; echo "== $$b"; "$$b" || exit 1; done

clean:
	rm -rf $(BUILD) $(RELEASE) $(SANITIZE) build-bench build-core-* build-fuzz build-clang
