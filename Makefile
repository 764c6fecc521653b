# Thin wrapper over the CMake presets; the presets hold the real configuration.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

PREFIX ?= /usr/local

.PHONY: all bootstrap build run test install package asan bench fuzz format clean

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: build
	build/bin/velna-elimination

test: build
	ctest --preset release -j $(JOBS)

# DESTDIR, when set, is honoured by cmake --install.
install: build
	cmake --install build --prefix $(PREFIX)

package: build
	cmake --build --preset release --target package

asan: bootstrap
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench:
	@scripts/bootstrap --bench
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	@for b in build-bench/bin/*_bench; do echo "== $$b"; $$b || exit 1; done

# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS.
fuzz:
	@scripts/bootstrap --fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	@scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-asan build-bench build-fuzz
