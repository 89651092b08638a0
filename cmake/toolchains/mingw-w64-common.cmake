# SPDX-License-Identifier: MIT
# What the mingw-w64 toolchain files share: Debian's cross compilers (the POSIX-thread variant,
# so std::thread and std::mutex exist), their target tree for find_*, and Wine as the emulator
# that runs the built programs on the build machine. Set QUORIN_MINGW_TRIPLE first.
include_guard(GLOBAL)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${QUORIN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORIN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORIN_MINGW_TRIPLE}-windres)

# Libraries and headers only from the target tree; programs (llvm-rc, cmake) from the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${QUORIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# zlib linked into the program, not found as zlib1.dll beside it.
set(ZLIB_USE_STATIC_LIBS ON)

# Every program carries its C and C++ runtimes (and the thread library) inside: a test or the
# program runs from its build folder, under Wine or on Windows, with no mingw DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Built programs (tests, gtest's test listing, icon-maker at build time) run under Wine, in a
# prefix of the build tree's own, so that nothing depends on the home directory.
if(NOT DEFINED QUORIN_WINEPREFIX)
  set(QUORIN_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${QUORIN_WINEPREFIX})
