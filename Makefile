# Brantock: the two set-up commands are `make play` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := build/release
SANITIZE := build/sanitize
FUZZ := build/fuzz
FUZZ_SECONDS ?= 35

.PHONY: play test build build-sanitize fuzz clean

play: build
	cd $(CURDIR) && ./$(RELEASE)/brantock

build:
	./scripts/install-deps.sh build
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DBRANTOCK_TESTS=OFF >/dev/null
	cmake --build $(RELEASE) -j $(JOBS)

test:
	./scripts/install-deps.sh test
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DBRANTOCK_TESTS=ON >/dev/null
	cmake --build $(RELEASE) -j $(JOBS)
	cd $(RELEASE) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DBRANTOCK_SANITIZE=ON -DBRANTOCK_TESTS=ON >/dev/null
	cmake --build $(SANITIZE) -j $(JOBS)
	cd $(SANITIZE) && ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)
	$(MAKE) fuzz

fuzz:
	./scripts/run-fuzz.sh $(FUZZ) $(FUZZ_SECONDS)

clean:
	rm -rf build
