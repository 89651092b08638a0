# Hardening of every optimised build, as Debian's hardening=+all: position-independent code and
# executables, full RELRO with immediate binding, the strong stack protector, stack clash
# protection, fortified C library calls (level 3 where the compiler can size objects at run time,
# else 2) and control-flow protection where the target has it. Debug builds get PIE only:
# fortification needs optimisation, and the sanitizer builds bring their own checks.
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
  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "QUORIN_HAVE${flag}" _have)
    check_cxx_compiler_flag(${flag} ${_have})
    if(${_have})
      list(APPEND _quorin_hardening_flags ${flag})
    endif()
  endforeach()

  set(_quorin_optimised "$<NOT:$<CONFIG:Debug>>")
  add_compile_options("$<${_quorin_optimised}:${_quorin_hardening_flags}>")
  add_link_options("$<${_quorin_optimised}:LINKER:-z,relro;LINKER:-z,now>")
  message(STATUS "Hardening optimised builds: ${_quorin_hardening_flags} -z relro -z now")
endif()
