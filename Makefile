# Entry points for a fresh machine: `make` builds the program, `make run`
# builds and starts the engine, `make test` builds and runs every test, and
# `make install` copies the program and its manual page under PREFIX;
# `make release` writes the archives players download into dist/, `make deb`
# the Debian package, `make arm64` the ARM64 Linux program.
# Extra CMake options can be passed in CMAKE_FLAGS (for example
# -DVEXAL_M32=ON). The program needs only a compiler, CMake and make; the
# tests also need GoogleTest's sources (Debian's googletest).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# `make LEVEL=x86-64-v3` builds a portable program for one processor level
# (x86-64, x86-64-v2, x86-64-v3; i686, i686-popcnt with -DVEXAL_M32=ON)
# instead of one for the building machine's processor.
LEVEL ?=
ifneq ($(LEVEL),)
CMAKE_FLAGS += -DVEXAL_LEVEL=$(LEVEL)
endif
# `make EXE=PATH` also puts the program at PATH, as engine-testing
# frameworks expect.
EXE ?=
PREFIX ?= /usr/local
DESTDIR ?=
BINDIR = $(DESTDIR)$(PREFIX)/bin
MAN6DIR = $(DESTDIR)$(PREFIX)/share/man/man6

CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

.PHONY: all run test install uninstall clean

all:
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target Vexal5
ifneq ($(EXE),)
	cp $(BUILD)/Vexal5 $(EXE)
endif

run: all
	./$(BUILD)/Vexal5

test:
	$(CONFIGURE) -DVEXAL_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

install: all
	install -d $(BINDIR) $(MAN6DIR)
	install -m 755 $(BUILD)/Vexal5 $(BINDIR)/Vexal5
	install -m 644 doc/Vexal5.6 $(MAN6DIR)/Vexal5.6

uninstall:
	rm -f $(BINDIR)/Vexal5 $(MAN6DIR)/Vexal5.6

clean:
	rm -rf $(BUILD)

# The Windows programs, cross-compiled with MinGW-w64: build-win64/Vexal5.exe
# and build-win32/Vexal5.exe. `make windows-test` also runs their tests under
# Wine. Always for the baseline of each architecture (VEXAL_NATIVE=OFF),
# with the tablebase code built from Debian's fathom source package
# (packaging/fathom.sh, which keeps its builds in build-fathom/).
WINDOWS_FLAGS = -DCMAKE_BUILD_TYPE=Release -DVEXAL_NATIVE=OFF

.PHONY: windows windows-test

windows:
	packaging/fathom.sh windows-x86_64 build-fathom/windows-x86_64
	packaging/fathom.sh windows-i686 build-fathom/windows-i686
	cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake $(WINDOWS_FLAGS) \
	  -DVEXAL_FATHOM_ROOT=$(CURDIR)/build-fathom/windows-x86_64
	cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake $(WINDOWS_FLAGS) \
	  -DVEXAL_FATHOM_ROOT=$(CURDIR)/build-fathom/windows-i686
	cmake --build build-win64 -j $(JOBS) --target Vexal5
	cmake --build build-win32 -j $(JOBS) --target Vexal5

windows-test: windows
	cmake -S . -B build-win64 -DVEXAL_TESTS=ON
	cmake -S . -B build-win32 -DVEXAL_TESTS=ON
	cmake --build build-win64 -j $(JOBS)
	cmake --build build-win32 -j $(JOBS)
	cd build-win64 && ctest --output-on-failure --no-tests=error -j $(JOBS)
	cd build-win32 && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The ARM64 Linux program, cross-compiled with Debian's g++-aarch64-linux-gnu
# and the tablebase code built from Debian's fathom source package:
# build-arm64/Vexal5. `make arm64-check` runs its perft and bench under
# qemu-user.
ARM64_FATHOM = build-fathom/linux-aarch64

.PHONY: arm64 arm64-check release deb

arm64:
	packaging/fathom.sh linux-aarch64 $(ARM64_FATHOM)
	cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DVEXAL_TESTS=OFF -DVEXAL_LEVEL=armv8-a -DVEXAL_FATHOM_ROOT=$(CURDIR)/$(ARM64_FATHOM)
	cmake --build build-arm64 -j $(JOBS) --target Vexal5

arm64-check: arm64
	sh packaging/check_foreign.sh "qemu-aarch64 -L /usr/aarch64-linux-gnu" build-arm64/Vexal5

# Every processor level of every platform, in archives with SHA256SUMS.
release:
	JOBS=$(JOBS) packaging/release.sh

# vexal5_<version>_<arch>.deb in dist/.
deb:
	JOBS=$(JOBS) packaging/deb.sh
