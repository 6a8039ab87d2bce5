# Entry points for a fresh machine: `make` builds the program, `make run`
# builds and starts the engine, `make test` builds and runs every test, and
# `make install` copies the program and its manual page under PREFIX.
# Extra CMake options can be passed in CMAKE_FLAGS (for example
# -DVEXAL_M32=ON). The program needs only a compiler, CMake and make; the
# tests also need GoogleTest's sources (Debian's googletest).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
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
# Wine. Always for the baseline of each architecture (VEXAL_NATIVE=OFF).
WINDOWS_FLAGS = -DCMAKE_BUILD_TYPE=Release -DVEXAL_NATIVE=OFF

.PHONY: windows windows-test

windows:
	cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake $(WINDOWS_FLAGS)
	cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake $(WINDOWS_FLAGS)
	cmake --build build-win64 -j $(JOBS) --target Vexal5
	cmake --build build-win32 -j $(JOBS) --target Vexal5

windows-test: windows
	cmake -S . -B build-win64 -DVEXAL_TESTS=ON
	cmake -S . -B build-win32 -DVEXAL_TESTS=ON
	cmake --build build-win64 -j $(JOBS)
	cmake --build build-win32 -j $(JOBS)
	cd build-win64 && ctest --output-on-failure --no-tests=error -j $(JOBS)
	cd build-win32 && ctest --output-on-failure --no-tests=error -j $(JOBS)
