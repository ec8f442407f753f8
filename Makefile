# The whole set-up: `make run` plays, `make test` checks. Both install what is missing first.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
# Lint reads compile commands only: a configured tree without batches or precompiled headers, so
# each source is checked as it stands, and nothing needs to be built first.
LINT_BUILD ?= build-lint
# Each fuzzer runs this many inputs with `make fuzz`; `make fuzz-smoke` (CI) gives each a few
# seconds instead.
FUZZ_RUNS ?= 1000000
FUZZ_LIMIT ?= -runs=$(FUZZ_RUNS)
FUZZ_SMOKE_SECONDS ?= 20
JOBS ?= $(shell nproc)
# The suites wait on browsers, sockets and settles in real time for about half their time; two
# tests a core keep the cores busy through those waits.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
WERROR := $(if $(CI),ON,OFF)
CMAKE_FLAGS := -DCOINSTACK_WERROR=$(WERROR)

.PHONY: deps build run test unit-tests sanitize-build sanitize-tests tsan-build tsan-tests fuzz fuzz-smoke lint format format-check bench clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCOINSTACK_BENCH=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-game.sh $(BUILD)/coinstack

unit-tests: build
	JOBS=$(TEST_JOBS) scripts/run-suite.sh $(BUILD)

# The address and UB sanitizers, with clang, over the whole suite and the fuzz corpora; the same
# build holds the fuzzers.
sanitize-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DCOINSTACK_SANITIZE=ON -DCOINSTACK_FUZZ=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)

sanitize-tests: sanitize-build
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 JOBS=$(TEST_JOBS) scripts/run-suite.sh $(ASAN_BUILD)

# The thread sanitizer over the whole suite, with clang (it builds this tree in two thirds of
# gcc's time); the test HTTP server library's own races are suppressed by name in tsan.supp,
# ours are not.
tsan-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(TSAN_BUILD) $(CMAKE_FLAGS) -DCOINSTACK_TSAN=ON >/dev/null
	cmake --build $(TSAN_BUILD) -j $(JOBS)

tsan-tests: tsan-build
	TSAN_OPTIONS="suppressions=$(CURDIR)/tsan.supp halt_on_error=1" JOBS=$(TEST_JOBS) scripts/run-suite.sh $(TSAN_BUILD)

test: unit-tests sanitize-tests

# Each fuzzer starts from its seed corpus and keeps what it finds new in $(ASAN_BUILD)/corpus/NAME;
# a crash leaves its input in $(ASAN_BUILD) and stops the run.
fuzz: sanitize-build
	@scripts/run-fuzzers.sh $(ASAN_BUILD) $(FUZZ_LIMIT)

fuzz-smoke: sanitize-build
	@scripts/run-fuzzers.sh $(ASAN_BUILD) -max_total_time=$(FUZZ_SMOKE_SECONDS)

# No include that climbs with "..", then function size and complexity (clang-tidy, .clang-tidy)
# over the sources.
lint: deps
	CC=clang CXX=clang++ cmake -S . -B $(LINT_BUILD) -DCOINSTACK_PCH=OFF -DCOINSTACK_UNITY=OFF >/dev/null
	@scripts/lint.sh $(LINT_BUILD)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# The benchmarks join the normal build only here, so the test builds never compile them.
bench: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCOINSTACK_BENCH=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(LINT_BUILD)
