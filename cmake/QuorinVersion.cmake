# SPDX-License-Identifier: MIT
# The program's version, read from FILEVERSION in the resource script: the one place it is written.
set(_quorin_version_rc ${CMAKE_SOURCE_DIR}/quorin/quorin.rc)
file(STRINGS ${_quorin_version_rc} _quorin_fileversion REGEX "^[ \t]*FILEVERSION[ \t]")
list(LENGTH _quorin_fileversion _quorin_count)
set(_quorin_number "[ \t]*([0-9]+)[ \t]*")
if(NOT _quorin_count EQUAL 1 OR NOT _quorin_fileversion MATCHES
   "FILEVERSION${_quorin_number},${_quorin_number},${_quorin_number},${_quorin_number}$")
  message(FATAL_ERROR "${_quorin_version_rc} must hold one line 'FILEVERSION a, b, c, d' (four "
                      "numbers) for the program's version; found: '${_quorin_fileversion}'")
endif()
set(QUORIN_VERSION "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.${CMAKE_MATCH_4}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_quorin_version_rc})
