# The whole set-up: `make run` plays, `make test` checks. Both install what is missing first.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
WERROR := $(if $(CI),ON,OFF)
CMAKE_FLAGS := -DCOINSTACK_WERROR=$(WERROR)

.PHONY: deps build run test unit-tests sanitize-tests format format-check bench clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-game.sh $(BUILD)/coinstack

unit-tests: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

sanitize-tests: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DCOINSTACK_SANITIZE=ON -DCOINSTACK_BENCH=OFF >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest -j $(JOBS) --output-on-failure

test: unit-tests sanitize-tests

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
