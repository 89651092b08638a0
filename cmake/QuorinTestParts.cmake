# SPDX-License-Identifier: MIT
# Whether the tests and the benchmarks are built, and what every GoogleTest suite's tests share.
#
# QUORIN_BUILD_TESTS and QUORIN_BUILD_BENCH: ON builds them and needs their libraries (GoogleTest
# with GoogleMock; Google Benchmark), OFF leaves them out, AUTO (the default) builds each where its
# libraries are installed and says at configure time which it left out and why. So a machine with
# only what builds the program (scripts/install-deps) configures and builds every preset that asks
# for no tests; the presets made for testing ask for ON, so that a missing library stops them.
# The outcome is in QUORIN_WITH_TESTS and QUORIN_WITH_BENCH (ON or OFF).
include_guard(GLOBAL)

set(QUORIN_BUILD_TESTS AUTO
    CACHE STRING "Build the test suite: ON, OFF or AUTO (where GoogleTest is)")
set(QUORIN_BUILD_BENCH AUTO
    CACHE STRING "Build the benchmarks: ON, OFF or AUTO (where Google Benchmark is)")
set_property(CACHE QUORIN_BUILD_TESTS PROPERTY STRINGS AUTO ON OFF)
set_property(CACHE QUORIN_BUILD_BENCH PROPERTY STRINGS AUTO ON OFF)

# quorin_optional_part(WHAT NAME SETTING FOUND MISSING PACKAGES): sets QUORIN_WITH_<WHAT> from the
# setting (ON, OFF or AUTO) and whether its libraries were FOUND, and says so of NAME; MISSING
# says what was not found, PACKAGES the Debian packages that bring it.
function(quorin_optional_part what name setting found missing packages)
  string(TOUPPER "${${setting}}" choice)
  if(NOT choice MATCHES "^(ON|OFF|AUTO)$")
    message(FATAL_ERROR "${setting} is '${${setting}}': give ON, OFF or AUTO.")
  endif()
  if(choice STREQUAL "OFF")
    set(with OFF)
    message(STATUS "quorin: ${name} are not built (${setting}=OFF)")
  elseif(found)
    set(with ON)
    message(STATUS "quorin: ${name} are built")
  elseif(choice STREQUAL "ON")
    message(FATAL_ERROR "${setting} is ON, but ${missing}: install ${packages} "
                        "(scripts/install-deps --tests does), or configure with -D${setting}=AUTO "
                        "or OFF.")
  else()
    set(with OFF)
    message(STATUS "quorin: ${name} are not built: ${missing} (Debian: ${packages}; "
                   "scripts/install-deps --tests installs them)")
  endif()
  set(QUORIN_WITH_${what} ${with} PARENT_SCOPE)
endfunction()

# The tests' libraries. The Windows build compiles GoogleTest itself, from Debian's sources
# (googletest), with the same cross compiler; its headers count as system headers, as the
# installed ones do on Linux. It names its libraries GTest::gtest, GTest::gtest_main and
# GTest::gmock, as the package does.
if(NOT QUORIN_BUILD_TESTS MATCHES "^[Oo][Ff][Ff]$")
  if(WIN32)
    set(QUORIN_GOOGLETEST_SOURCE /usr/src/googletest
        CACHE PATH "GoogleTest's sources, built with the program for Windows")
    if(EXISTS ${QUORIN_GOOGLETEST_SOURCE}/CMakeLists.txt)
      set(INSTALL_GTEST OFF CACHE BOOL "GoogleTest is not installed with the program" FORCE)
      add_subdirectory(${QUORIN_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)
    endif()
    set(_quorin_missing_tests "GoogleTest's sources were not found in "
                              "${QUORIN_GOOGLETEST_SOURCE} (QUORIN_GOOGLETEST_SOURCE)")
    string(CONCAT _quorin_missing_tests ${_quorin_missing_tests})
    set(_quorin_test_packages googletest)
  else()
    find_package(GTest QUIET)
    set(_quorin_missing_tests "GoogleTest or GoogleMock was not found")
    set(_quorin_test_packages "libgtest-dev libgmock-dev")
  endif()
endif()
if(TARGET GTest::gtest_main AND TARGET GTest::gmock)
  set(_quorin_have_tests TRUE)
else()
  set(_quorin_have_tests FALSE)
endif()
quorin_optional_part(TESTS "the tests" QUORIN_BUILD_TESTS ${_quorin_have_tests}
                     "${_quorin_missing_tests}" "${_quorin_test_packages}")

if(NOT QUORIN_BUILD_BENCH MATCHES "^[Oo][Ff][Ff]$")
  find_package(benchmark QUIET)
endif()
quorin_optional_part(BENCH "the benchmarks" QUORIN_BUILD_BENCH "${benchmark_FOUND}"
                     "Google Benchmark was not found" libbenchmark-dev)

if(QUORIN_WITH_TESTS)
  include(GoogleTest)
endif()

# quorin_discover_tests(TARGET [gtest_discover_tests options...]): each test of a GoogleTest
# suite its own ctest test. On Windows every one of them runs under the suite's one Wine server
# (the wine_server fixture, tests/CMakeLists.txt), which is up before the first and ends after
# the last, and a crash of Wine's own is tried once more (cmake/toolchains/wine-run says when).
# A PROPERTIES list, if given, comes last.
function(quorin_discover_tests target)
  set(arguments ${ARGN})
  if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
    if(NOT "PROPERTIES" IN_LIST arguments)
      list(APPEND arguments PROPERTIES)
    endif()
    list(APPEND arguments FIXTURES_REQUIRED wine_server ENVIRONMENT QUORIN_WINE_CRASH_RETRY=1)
  endif()
  gtest_discover_tests(${target} ${arguments})
endfunction()
