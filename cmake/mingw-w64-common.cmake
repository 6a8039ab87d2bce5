# Shared part of the two Windows toolchains: MinGW-w64's -posix compilers
# (the ones with std::thread, which the tests use), everything linked in
# statically so the program is one file, and Wine to run what was built.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${VEXAL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VEXAL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VEXAL_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VEXAL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The C++ runtime, the GCC support library and winpthread go into the
# program: it then needs nothing beside it but the system's DLLs. The
# symbols are stripped; a user has no use for them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -s")

# CTest starts the cross-compiled tests through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# A Windows program runs on whatever machine its user has: it is built for
# the baseline of its architecture, never for the build machine's.
set(VEXAL_NATIVE OFF CACHE BOOL "Windows programs are built for the baseline of their architecture" FORCE)
