# SPDX-License-Identifier: MIT
# Hardening of every optimised build, as Debian's hardening=+all: position-independent code and
# executables, full RELRO with immediate binding (on Windows: ASLR and DEP instead), the strong
# stack protector, stack clash protection, fortified C library calls (level 3 where the compiler
# can size objects at run time, else 2) and control-flow protection where the target has it.
# Debug builds get PIE only: fortification needs optimisation, and the sanitizer builds bring
# their own checks.
include_guard(GLOBAL)
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckPIESupported)

option(QUORIN_HARDENING "Harden optimised builds (stack protector, fortify, RELRO, BIND_NOW)" ON)

check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(QUORIN_HARDENING)
  check_cxx_source_compiles(
    "int main() { char b[4]; return static_cast<int>(__builtin_dynamic_object_size(b, 0)); }"
    QUORIN_HAVE_DYNAMIC_OBJECT_SIZE)
  if(QUORIN_HAVE_DYNAMIC_OBJECT_SIZE)
    set(QUORIN_FORTIFY_LEVEL 3)
  else()
    set(QUORIN_FORTIFY_LEVEL 2)
  endif()

  # A compiler may define _FORTIFY_SOURCE itself; ours replaces it.
  set(_quorin_hardening_flags -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${QUORIN_FORTIFY_LEVEL})
  set(_quorin_compile_flags -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  if(WIN32)
    # Windows probes every stack allocation larger than a page itself (__chkstk), and mingw-w64's
    # compiler cannot combine GCC's own probes with 64-bit unwind tables.
    list(REMOVE_ITEM _quorin_compile_flags -fstack-clash-protection)
  endif()
  foreach(flag ${_quorin_compile_flags})
    string(MAKE_C_IDENTIFIER "QUORIN_HAVE${flag}" _have)
    check_cxx_compiler_flag(${flag} ${_have})
    if(${_have})
      list(APPEND _quorin_hardening_flags ${flag})
    endif()
  endforeach()

  set(_quorin_optimised "$<NOT:$<CONFIG:Debug>>")
  add_compile_options("$<${_quorin_optimised}:${_quorin_hardening_flags}>")
  if(WIN32)
    # A PE file has no RELRO or lazy binding to turn off; its counterparts are address space
    # layout randomisation (a relocatable image, high-entropy on 64-bit) and a non-executable
    # stack and heap (DEP), asked for explicitly rather than left to the linker's default.
    set(_quorin_link_flags --dynamicbase --nxcompat)
    # mingw-w64 keeps the stack protector's guard and check in libssp, which the compiler driver
    # links only when the link is told of the protector too.
    if(QUORIN_HAVE_fstack_protector_strong)
      add_link_options("$<${_quorin_optimised}:-fstack-protector-strong>")
    endif()
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      list(APPEND _quorin_link_flags --high-entropy-va)
    endif()
  else()
    set(_quorin_link_flags "-z relro" "-z now")
  endif()
  set(_quorin_link_hardening "")
  foreach(flag ${_quorin_link_flags})
    string(REPLACE " " "," flag "${flag}")
    list(APPEND _quorin_link_hardening "LINKER:${flag}")
  endforeach()
  add_link_options("$<${_quorin_optimised}:${_quorin_link_hardening}>")
  list(JOIN _quorin_link_flags " " _quorin_link_text)
  message(STATUS "Hardening optimised builds: ${_quorin_hardening_flags} ${_quorin_link_text}")
endif()
