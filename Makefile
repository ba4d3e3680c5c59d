# Front end of the CMake build: everything goes into build/.
#   make            programs and scripts in build/bin/, the object module build/lib/vestrel.o
#   make test       builds and runs every test
#   make bench      builds and runs the benchmarks (build-bench/), with the
#                   optimisation the programs ship with
#   make bench-build  builds the benchmarks without running them
#   make install    builds and installs under PREFIX (default /usr/local)
#   make test-sanitize  the whole suite under ASan and UBSan (build-sanitize/)
#   make test-thread    the threaded longest-repeat search under TSan (build-thread/)
#   make fuzz       every libFuzzer target for FUZZ_SECONDS each (build-fuzz/, clang)
#   make check-format   every C and C++ file of the repository against .clang-format
#   make check-shell    every shell script of the repository through shellcheck
# make only builds and runs: the packages all this needs are installed by
# scripts/install-deps (the README's first command; .ci/run calls it), so
# make works on any system where they are present.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all test bench bench-build clean install test-sanitize test-thread fuzz check-format check-shell

all:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: bench-build
	cmake --build build-bench --target run_benchmarks

bench-build:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DALGOKIT_TESTS=OFF -DALGOKIT_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build-bench -j $(JOBS)

# The sanitizer build.  ASan's and LeakSanitizer's reports go to files rather
# than standard error, so the byte-exact comparisons of the programs' messages
# see only their own text; after the run any such report fails the target and
# is printed.  The one line tolerated is ASan's note that a request beyond its
# 1 TiB ceiling returned a null pointer (allocator_may_return_null makes malloc
# fail as the C library's does, which the programs handle).  UBSan (a library
# of its own under g++) reports on standard error, which fails the comparison.
# A sanitizer stop exits with 86, never with the programs' own status 1.
# Leak detection is off: by design korvane's records and, on an error exit,
# morvex's module live until the process ends, with nothing to release them.
# vestrel.o's symbol checks are left to the plain build: instrumentation adds
# ASan's __odr_asan.* indicator symbols to the object and its own functions
# to those it needs.
SANITIZE_BUILD ?= build-sanitize
SANITIZER_LOGS = $(abspath $(SANITIZE_BUILD))/sanitizer-reports
SANITIZER_ENV = \
  ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=0:exitcode=86:log_path=$(SANITIZER_LOGS)/report \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86

test-sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DALGOKIT_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	rm -rf $(SANITIZER_LOGS) && mkdir -p $(SANITIZER_LOGS)
	@status=0; \
	$(SANITIZER_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) \
	  -E '^(vestrel_defines_exactly_its_symbols|vestrel_page_names_its_library_functions)$$' || status=$$?; \
	for report in $(SANITIZER_LOGS)/report.*; do \
	  [ -e "$$report" ] || continue; \
	  if grep -qv 'WARNING: AddressSanitizer failed to allocate 0x[0-9a-f]* bytes' "$$report"; then \
	    echo "sanitizer report $$report:"; cat "$$report"; status=1; \
	  fi; \
	done; \
	if [ $$status = 0 ]; then echo "sanitizer suite clean"; fi; \
	exit $$status

# The threaded code under ThreadSanitizer: filmaro's search, through its
# module's tests that run it on several threads over texts that take every
# path (the small random texts are left to the plain and sanitizer suites:
# under TSan their thousands of thread teams take a minute and a half on
# their own), and morvex-uniform's engine, whose tests walk trees on
# several threads and stop a run with a tree spread over four.  A race
# stops the run with TSan's report and status 66.
THREAD_BUILD ?= build-thread
TSAN_FLAGS = -fsanitize=thread -fno-omit-frame-pointer

test-thread:
	cmake -S . -B $(THREAD_BUILD) -DCMAKE_C_FLAGS="$(TSAN_FLAGS)" -DCMAKE_CXX_FLAGS="$(TSAN_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread $(CMAKE_FLAGS) >/dev/null
	cmake --build $(THREAD_BUILD) -j $(JOBS) --target longest_repeat_test uniform_run_test
	TSAN_OPTIONS=halt_on_error=1:exitcode=66 $(THREAD_BUILD)/tests/longest_repeat_test \
	  --gtest_filter='LongestRepeat.FixedCases*:LongestRepeat.AgreesWithBruteForceOnStructuredTexts:LongestRepeat.HardTexts*'
	TSAN_OPTIONS=halt_on_error=1:exitcode=66 $(THREAD_BUILD)/tests/uniform_run_test

install: all
	cmake --install $(BUILD) --prefix "$(PREFIX)"

# The fuzz build: clang with libFuzzer, ASan and UBSan; no test suite there.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

fuzz:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DALGOKIT_FUZZ=ON -DALGOKIT_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	sh fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

check-format:
	git ls-files '*.c' '*.h' '*.cpp' | xargs clang-format --dry-run -Werror
	@echo "every file matches .clang-format"

# A shell script is a tracked file named *.sh or starting with #!/bin/sh; all
# are POSIX sh, the sourced ones too.  Sources are followed from the top of
# the tree, where the scripts' "shellcheck source=" paths start.
SHELL_SCRIPTS = git ls-files | while read -r file; do \
	  case "$$file" in \
	    *.sh) echo "$$file" ;; \
	    *) head -n 1 "$$file" 2>/dev/null | grep -q '^\#!/bin/sh' && echo "$$file" ;; \
	  esac; \
	done

check-shell:
	$(SHELL_SCRIPTS) | xargs shellcheck --shell=sh --external-sources
	@echo "every shell script passes shellcheck"

clean:
	rm -rf $(BUILD) build-*
