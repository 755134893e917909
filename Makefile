# Entry points for people and CI; CMake does the building.
#   make run            build a release of every program and compile the bundled
#                       example
#   make test           build everything and run every test through CTest
#   make test-sanitize  the same under AddressSanitizer and UBSan
#   make test-thread    the tests of code on several threads, under ThreadSanitizer
#   make test-clang     the same built by clang, clang-tidy checking each file
#   make fuzz           run each fuzz target for FUZZ_SECONDS (default 60)
#   make bench          compile synthetic sources of 1 to 100 MB, print figures
#   make bench-micro    build and run the micro-benchmarks of the hot paths
#   make install        install the release of `make run` under PREFIX (/usr/local)
#   make package        make the Debian packages of that release
#   make windows        cross-build the Windows programs (build/windows)
#   make test-windows   the same with their tests, run under wine

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
WERROR ?= $(if $(CI),ON,OFF)
CMAKE ?= cmake
EXAMPLE ?= examples/guide.txt
RUN_DIR := build/run
PREFIX ?= /usr/local
# Libraries install to the multiarch folder (lib/x86_64-linux-gnu) for any
# prefix, as the Debian packages need them.
MULTIARCH ?= $(shell $(CXX) -print-multiarch 2>/dev/null)
CONFIGURE = $(CMAKE) -DCMAKE_INSTALL_LIBDIR=lib$(if $(MULTIARCH),/$(MULTIARCH))

.PHONY: install package run test test-sanitize test-thread test-clang fuzz bench bench-micro clean \
        windows test-windows

# The one release build: the programs, the help library and what installing
# takes, with the debugging information split off for the packages.
build/release/frontend/koru: FORCE
	$(CONFIGURE) -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKORU_TESTS=OFF \
	  -DKORU_WERROR=$(WERROR) -DKORU_DEBUG_INFO=ON
	$(CMAKE) --build build/release -j $(JOBS)

run: build/release/frontend/koru
	@rm -rf $(RUN_DIR) && mkdir -p $(RUN_DIR)
	build/release/frontend/koru $(EXAMPLE) $(RUN_DIR)/guide.HLP </dev/null
	@ls -l $(RUN_DIR)
	@cat $(RUN_DIR)/guide.H 2>/dev/null || true
	@echo "To read it: build/release/viewer/koru-view $(RUN_DIR)/guide.HLP"

test:
	$(CONFIGURE) -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DKORU_WERROR=$(WERROR)
	$(CMAKE) --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	$(CONFIGURE) -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORU_WERROR=$(WERROR) -DKORU_SANITIZE=address,undefined
	$(CMAKE) --build build/sanitize -j $(JOBS)
	cd build/sanitize && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/leak_suppressions.txt ctest --output-on-failure -j $(JOBS)

# The tests of code that runs on several threads (the suites named *Threads,
# the write-behind thread, the parallel name scan, the viewer's ordered work
# and what runs on it: the JSON dump and the web export), and the programs
# that hold them: only these are built and run under ThreadSanitizer.
THREAD_TESTS := Threads\.|WriteBehindTest\.|ParallelNameScan\.|CompileHelp\.|OrderedWork\.|DumpMode\.JsonOnSeveralThreads|HtmlExport\.
THREAD_TEST_PROGRAMS := helpfile_tests objstream_tests translate_tests viewer_tests

test-thread:
	$(CMAKE) -S . -B build/thread -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORU_WERROR=$(WERROR) -DKORU_SANITIZE=thread
	$(CMAKE) --build build/thread --target $(THREAD_TEST_PROGRAMS) -j $(JOBS)
	cd build/thread && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure --no-tests=error -j $(JOBS) -R '$(THREAD_TESTS)'

# One pass for two checks: clang compiles what clang-tidy has just checked.
# The micro-benchmarks are built too, so that they are checked as well.
test-clang:
	$(CONFIGURE) -S . -B build/clang -DCMAKE_BUILD_TYPE=Release -DKORU_WERROR=$(WERROR) \
	  -DCMAKE_CXX_COMPILER=clang++ "-DCMAKE_CXX_CLANG_TIDY=clang-tidy;--quiet" -DKORU_BENCH=ON
	$(CMAKE) --build build/clang -j $(JOBS)
	cd build/clang && ctest --output-on-failure -j $(JOBS)

install: build/release/frontend/koru
	$(CMAKE) --install build/release --prefix $(PREFIX)

package: build/release/frontend/koru
	cd build/release && cpack -G DEB
	@ls build/release/*.deb

# koru.exe, koru-decompile.exe and koru-view.exe (without the terminal
# viewer), built by MinGW-w64 with their runtime linked in.
WINDOWS_TESTS ?= OFF
windows:
	$(CMAKE) -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DKORU_WERROR=$(WERROR) -DKORU_TESTS=$(WINDOWS_TESTS)
	$(CMAKE) --build build/windows -j $(JOBS)

test-windows:
	.ci/test-windows

bench:
	bench/run

fuzz:
	fuzz/run

bench-micro:
	$(CONFIGURE) -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DKORU_TESTS=OFF -DKORU_BENCH=ON
	$(CMAKE) --build build/bench --target koru_bench -j $(JOBS)
	build/bench/bench/koru_bench

clean:
	rm -rf build

FORCE:
