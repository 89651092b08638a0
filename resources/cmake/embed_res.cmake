# SPDX-License-Identifier: MIT
# Script mode (cmake -P): writes a C++ file that holds a compiled .res file's bytes and defines
# resources::programModule() over them. Inputs: -DINPUT=<file.res> -DOUTPUT=<file.cpp>.
if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "embed_res.cmake needs -DINPUT=<file.res> and -DOUTPUT=<file.cpp>")
endif()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
if(digits EQUAL 0)
  message(FATAL_ERROR "embed_res.cmake: ${INPUT} is empty")
endif()
# Sixteen bytes a line keep the generated file readable in a diff or a debugger.
set(bytes "")
foreach(offset RANGE 0 ${digits} 32)
  string(SUBSTRING "${hex}" ${offset} 32 line)
  if(line STREQUAL "")
    break()
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " line "${line}")
  string(STRIP "${line}" line)
  string(APPEND bytes "    ${line}\n")
endforeach()
get_filename_component(input_name "${INPUT}" NAME)

file(WRITE "${OUTPUT}.tmp" "// Generated from ${input_name} by resources/cmake/embed_res.cmake; do not edit.
#include <cstdint>
#include <stdexcept>

#include \"resources/module.h\"

namespace resources {
namespace {

const std::uint8_t kProgramRes[] = {
${bytes}};

Module openProgramModule() {
    Decoded<Module> module = Module::open(kProgramRes);
    if (!module) throw std::logic_error(\"the program's resources: \" + module.failure().words);
    return std::move(module).value();
}

}  // namespace

const Module& programModule() {
    static const Module module = openProgramModule();
    return module;
}

}  // namespace resources
")
# Only a changed .res rewrites the file, so an unchanged one recompiles nothing.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
