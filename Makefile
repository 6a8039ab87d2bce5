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
