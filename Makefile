# Two entry points for a fresh machine: `make run` builds and starts the
# engine, `make test` builds and runs every test. Extra CMake options can be
# passed in CMAKE_FLAGS (for example -DVEXAL_M32=ON).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all run test clean

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: all
	./$(BUILD)/Vexal5

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
