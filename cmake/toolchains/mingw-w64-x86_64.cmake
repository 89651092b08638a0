# SPDX-License-Identifier: MIT
# Cross build for 64-bit Windows (PE32+) with Debian's mingw-w64 (g++-mingw-w64-x86-64). Its
# programs run under 64-bit Wine (wine64), which the i686 build does not need.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUORIN_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
