# Brantock: the set-up commands are `make play`, `make test` and `make web`;
# `make check` is the quick tier of the tests.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := build/release
SANITIZE := build/sanitize
TSAN := build/tsan
# The tests that run the search on several threads, and those of the input
# thread, under the thread sanitizer.
TSAN_TESTS := TornEntries|ThreadedSearch|ThreadsE2E|InputReader|GameEnd|UciE2E.Stop
FUZZ := build/fuzz
FUZZ_SECONDS ?= 35
# make install [PREFIX=DIR] [DESTDIR=STAGE]: the engine looks for its book
# under PREFIX, so the install has its own build tree configured with it.
PREFIX ?= /usr/local
INSTALL_BUILD := build/install
# The test trees compile in a prefix of their own, so an engine installed on
# this machine never lends its book to tests that expect none.
TEST_PREFIX = -DCMAKE_INSTALL_PREFIX=$(CURDIR)/$(1)/test-prefix

.PHONY: play test check build fuzz tsan clean install web match wasm web-static wasm-bench

# make web [PORT=8080] [WEB_HOST=127.0.0.1]: the board page, served with an
# engine for each browser page; Ctrl-C stops the server and its engines.
PORT ?= 8080
WEB_HOST ?= 127.0.0.1

play: build
	cd $(CURDIR) && ./$(RELEASE)/brantock

build:
	./scripts/install-deps.sh build
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DBRANTOCK_TESTS=OFF >/dev/null
	cmake --build $(RELEASE) -j $(JOBS)

# The whole suite, as CI runs it: the optimised, sanitizer, thread-sanitizer
# and fuzzing trees, overlapped as scripts/test-all.sh describes.
test:
	./scripts/install-deps.sh test
	JOBS=$(JOBS) TSAN_TESTS='$(TSAN_TESTS)' FUZZ_SECONDS=$(FUZZ_SECONDS) ./scripts/test-all.sh

# The quick tier for the edit-compile-test loop: the optimised build's unit
# and end-to-end tests (no judged games, GUI, browser, sanitizers or fuzzing).
check:
	./scripts/install-deps.sh check
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DBRANTOCK_TESTS=ON $(call TEST_PREFIX,$(RELEASE)) >/dev/null
	cmake --build $(RELEASE) -j $(JOBS)
	cd $(RELEASE) && ctest --output-on-failure -j $(JOBS) -L 'unit|e2e'

install:
	./scripts/install-deps.sh build
	cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DBRANTOCK_TESTS=OFF \
		-DCMAKE_INSTALL_PREFIX=$(abspath $(PREFIX)) >/dev/null
	cmake --build $(INSTALL_BUILD) -j $(JOBS) --target brantock brantock-bench
	DESTDIR="$(DESTDIR)" cmake --install $(INSTALL_BUILD)

web: build
	./scripts/install-deps.sh web
	./web/install-packages.sh
	node web/server.js --port $(PORT) --host $(WEB_HOST) --engine $(RELEASE)/brantock

# make wasm: the engine and the bench in WebAssembly, threaded and single-
# threaded, each in its own tree (build/wasm/threaded, build/wasm/single).
WASM := build/wasm
WASM_FLAVOURS := threaded single
# (NODE_PATH: emscripten's JavaScript optimiser needs Debian's acorn, which a
# Node.js not from Debian does not look for.)
wasm:
	./scripts/install-deps.sh wasm
	for flavour in $(WASM_FLAVOURS); do \
	  threads=$$([ $$flavour = threaded ] && echo ON || echo OFF); \
	  emcmake cmake -S . -B $(WASM)/$$flavour -DCMAKE_BUILD_TYPE=Release -DBRANTOCK_WASM_THREADS=$$threads \
	    -DCMAKE_INSTALL_PREFIX=/brantock >/dev/null || exit 1; \
	  NODE_PATH=/usr/share/nodejs cmake --build $(WASM)/$$flavour -j $(JOBS) --target brantock brantock-bench || exit 1; \
	done

# make web-static: the board page and the WebAssembly engine as one folder of
# static files (build/web), to be served by any web server.
WEB_STATIC := build/web
web-static: wasm
	./scripts/install-deps.sh web
	./web/install-packages.sh
	node web/wasm/make-static.js $(WASM) $(WEB_STATIC)

# make wasm-bench [WASM_BENCH="--threads 1,2,4 --cpus 1,2,3,4"]: the
# WebAssembly bench in Node and headless Chromium beside the native bench,
# paired, pinned to the same processors (see web/wasm/bench.js).
WASM_BENCH ?=
wasm-bench: build wasm
	./web/install-packages.sh
	cd web && node wasm/bench.js --wasm $(CURDIR)/$(WASM) --native $(CURDIR)/$(RELEASE)/brantock-bench $(WASM_BENCH)

# make match [GAMES=N] [TC=BASE+INC or MOVES/SECONDS] [OPPONENT="COMMAND"]
#            [ENGINE="COMMAND"] [MATCH_FLAGS="--openings ..."]: a match in
# xboard, judged by it; see scripts/match.sh for the flags.
GAMES ?= 20
TC ?= 10+0.1
OPPONENT ?= /usr/games/fairymax
ENGINE ?= $(RELEASE)/brantock -xboard
MATCH_FLAGS ?=
match: build
	./scripts/install-deps.sh match
	./scripts/match.sh --games $(GAMES) --tc $(TC) --opponent "$(OPPONENT)" --out build/match $(MATCH_FLAGS) $(ENGINE)

# The multi-thread tests under the thread sanitizer, in a build tree of its
# own that builds only the engine and the thread tests' program; any report
# ends the process that made it, and with it the test. Part of make test.
tsan:
	./scripts/install-deps.sh test
	cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=Debug -DBRANTOCK_TSAN=ON -DBRANTOCK_TESTS=ON \
		$(call TEST_PREFIX,$(TSAN)) >/dev/null
	cmake --build $(TSAN) -j $(JOBS) --target brantock brantock_thread_tests
	cd $(TSAN) && TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1 \
		ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

fuzz:
	./scripts/run-fuzz.sh $(FUZZ) $(FUZZ_SECONDS)

clean:
	rm -rf build
