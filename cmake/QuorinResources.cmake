# SPDX-License-Identifier: MIT
# quorin's compiled resources: quorin.rc through the C preprocessor and llvm-rc into quorin.res,
# whose bytes the static library quorin_resources embeds as resources::programModule().
# Sets QUORIN_RES_FILE (cache) to the built .res, for tests that decode the real file.
include_guard(GLOBAL)

find_program(QUORIN_LLVM_RC NAMES llvm-rc llvm-rc-19 llvm-rc-18 llvm-rc-17 llvm-rc-16 llvm-rc-15
                                  llvm-rc-14
             DOC "LLVM's resource compiler, which turns quorin.rc into quorin.res")
if(NOT QUORIN_LLVM_RC)
  message(FATAL_ERROR "llvm-rc was not found; quorin's resources are compiled with it. "
                      "Install the Debian package 'llvm' (scripts/install-deps does), or set "
                      "QUORIN_LLVM_RC to the llvm-rc program.")
endif()
# llvm-rc has no preprocessor of its own without clang; the C++ compiler's serves.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  message(FATAL_ERROR "quorin.rc is preprocessed with a GCC- or Clang-style compiler "
                      "(-E -P -x c); ${CMAKE_CXX_COMPILER_ID} is neither.")
endif()

# llvm-rc reads any argument starting with '/' as a possible option, so an input under, say,
# /check/... parses as "/C heck/..." (code page); "--" ends the options before the input.
function(quorin_llvm_rc_command out_var res rc)
  set(${out_var} ${QUORIN_LLVM_RC} /no-preprocess /FO ${res} -- ${rc} PARENT_SCOPE)
endfunction()

set(_quorin_rc_source ${PROJECT_SOURCE_DIR}/quorin/quorin.rc)
set(_quorin_res_dir ${PROJECT_BINARY_DIR}/quorin-resources)
set(_quorin_ico ${_quorin_res_dir}/res/quorin.ico)
set(_quorin_icon_pictures ${PROJECT_SOURCE_DIR}/quorin/res/icon32.txt
                          ${PROJECT_SOURCE_DIR}/quorin/res/icon16.txt)
set(_quorin_rc_preprocessed ${_quorin_res_dir}/quorin.rc.i)
set(_quorin_rc_depfile ${_quorin_res_dir}/quorin.rc.d)
set(_quorin_res ${_quorin_res_dir}/quorin.res)
set(_quorin_res_cpp ${_quorin_res_dir}/program_module.cpp)
set(_quorin_embed_script ${PROJECT_SOURCE_DIR}/resources/cmake/embed_res.cmake)

# The icon, drawn from the pictures kept as text; quorin.rc names it as res/quorin.ico.
add_custom_command(
  OUTPUT ${_quorin_ico}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_quorin_res_dir}/res
  COMMAND icon-maker ${_quorin_ico} ${_quorin_icon_pictures}
  DEPENDS icon-maker ${_quorin_icon_pictures}
  COMMENT "Drawing quorin.ico"
  VERBATIM)

# The depfile makes an edit of resource.h or resource_constants.h rebuild the .res too.
add_custom_command(
  OUTPUT ${_quorin_rc_preprocessed}
  COMMAND ${CMAKE_CXX_COMPILER} -E -P -x c -std=c11 -undef -nostdinc -DRC_INVOKED
          -I${PROJECT_SOURCE_DIR}/quorin -I${PROJECT_SOURCE_DIR}/resources/include
          -MD -MF ${_quorin_rc_depfile} -MT ${_quorin_rc_preprocessed}
          -o ${_quorin_rc_preprocessed} ${_quorin_rc_source}
  MAIN_DEPENDENCY ${_quorin_rc_source}
  DEPFILE ${_quorin_rc_depfile}
  COMMENT "Preprocessing quorin.rc"
  VERBATIM)

quorin_llvm_rc_command(_quorin_rc_command ${_quorin_res} ${_quorin_rc_preprocessed})
add_custom_command(
  OUTPUT ${_quorin_res}
  COMMAND ${_quorin_rc_command}
  DEPENDS ${_quorin_rc_preprocessed} ${_quorin_ico}
  WORKING_DIRECTORY ${_quorin_res_dir}
  COMMENT "Compiling quorin.res with llvm-rc"
  VERBATIM)

add_custom_command(
  OUTPUT ${_quorin_res_cpp}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${_quorin_res} -DOUTPUT=${_quorin_res_cpp}
          -P ${_quorin_embed_script}
  DEPENDS ${_quorin_res} ${_quorin_embed_script}
  COMMENT "Embedding quorin.res"
  VERBATIM)

add_library(quorin_resources STATIC ${_quorin_res_cpp})
target_link_libraries(quorin_resources PUBLIC resources PRIVATE quorin_warnings)

set(QUORIN_RES_FILE ${_quorin_res} CACHE INTERNAL "quorin's compiled resources (.res)")
