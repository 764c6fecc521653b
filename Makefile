# Thin wrapper over the CMake presets; the presets hold the real configuration.
JOBS ?= $(shell nproc)

.PHONY: all bootstrap build run test asan bench format clean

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

asan: bootstrap
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench:
	@scripts/bootstrap --bench
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	@for b in build-bench/bin/*_bench; do echo "== $$b"; $$b || exit 1; done

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-asan build-bench
