# SPDX-License-Identifier: MIT
# quorin's installation (the program, its desktop entry, icons, AppStream metadata and manual
# page), quorin-watch's, quorin-view's and quorin-simport's, and the Debian package CPack makes of
# them; on Windows, the installer and zip instead. The version and the copyright notice are read from the resource script, so
# they are written in one place only.
include_guard(GLOBAL)

# On Windows: quorin.exe under Program Files, an installer (NSIS) and a zip.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/QuorinInstallWindows.cmake)
  return()
endif()

include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/QuorinChangelog.cmake)

# Who answers for the package: its Maintainer field and the changelog's signature. The default
# names no one; a distribution that ships quorin sets its own (-DQUORIN_MAINTAINER=...).
set(QUORIN_MAINTAINER "quorin authors (packager unset: set QUORIN_MAINTAINER) <packager@quorin.invalid>"
    CACHE STRING "The package's maintainer, as \"Name <address>\"")
if(NOT QUORIN_MAINTAINER MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "QUORIN_MAINTAINER is \"${QUORIN_MAINTAINER}\"; a maintainer is written "
                      "\"Name <address>\", e.g. \"Jane Doe <jane@example.org>\"")
endif()

# The desktop entry's file name and the AppStream component id, which must agree.
set(QUORIN_APP_ID io.github.quorin.quorin)
# The day version ${QUORIN_VERSION} was released, for the AppStream release and the manual page.
set(QUORIN_RELEASE_DATE 2026-12-22)

set(_quorin_rc ${PROJECT_SOURCE_DIR}/quorin/quorin.rc)
set(_quorin_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(_quorin_staged ${PROJECT_BINARY_DIR}/packaging)

# --- What the resource script says ------------------------------------------------------------

# QUORIN_VERSION comes from cmake/QuorinVersion.cmake, which the top-level file includes first;
# that file also makes quorin.rc a configure dependency, so an edit of it reconfigures.

file(STRINGS ${_quorin_rc} _quorin_copyright REGEX "VALUE[ \t]+\"LegalCopyright\"")
if(NOT _quorin_copyright MATCHES "\"LegalCopyright\"[ \t]*,[ \t]*\"([^\"]+)\"")
  message(FATAL_ERROR "${_quorin_rc} names no LegalCopyright in its version block")
endif()
set(QUORIN_COPYRIGHT "${CMAKE_MATCH_1}")
# The machine-readable copyright file names years and holders without the word in front.
string(REGEX REPLACE "^Copyright[ \t]*(\\([Cc]\\)|©)?[ \t]*" "" QUORIN_COPYRIGHT_HOLDERS
                     "${QUORIN_COPYRIGHT}")

# --- Files made for installation --------------------------------------------------------------

configure_file(${_quorin_packaging}/quorin.1.in ${_quorin_staged}/quorin.1 @ONLY)
configure_file(${_quorin_packaging}/quorin-watch.1.in ${_quorin_staged}/quorin-watch.1 @ONLY)
configure_file(${_quorin_packaging}/quorin-simport.1.in ${_quorin_staged}/quorin-simport.1 @ONLY)
configure_file(${_quorin_packaging}/quorin-view.1.in ${_quorin_staged}/quorin-view.1 @ONLY)
configure_file(${_quorin_packaging}/quorin.metainfo.xml.in
               ${_quorin_staged}/${QUORIN_APP_ID}.metainfo.xml @ONLY)
configure_file(${_quorin_packaging}/copyright.in ${_quorin_staged}/copyright @ONLY)
quorin_debian_changelog(${_quorin_staged}/${QUORIN_APP_ID}.metainfo.xml ${_quorin_staged}/changelog
                        quorin "${QUORIN_MAINTAINER}")

# Manual pages and the changelog are installed compressed, as Debian's policy asks; -n leaves
# out the name and time, so the same text gives the same bytes. Made whenever CMake runs, which
# it does again after an edit of any of their sources.
find_program(QUORIN_GZIP gzip REQUIRED)
foreach(_doc quorin.1 quorin-watch.1 quorin-simport.1 quorin-view.1 changelog)
  execute_process(COMMAND ${QUORIN_GZIP} -9nc ${_quorin_staged}/${_doc}
                  OUTPUT_FILE ${_quorin_staged}/${_doc}.gz RESULT_VARIABLE _gzip_status)
  if(NOT _gzip_status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${_quorin_staged}/${_doc}")
  endif()
endforeach()

# The theme icons: the same text pictures as the .ico's two images, drawn by the same tool. The
# larger sizes enlarge a picture by a whole factor (48 the 16-pixel one three times, 64 to 256
# the 32-pixel one), so every size shows the icon's own pixels sharp; software centres want one
# of 64 pixels or more. The scalable icon is the 32-pixel picture as squares.
set(QUORIN_THEME_ICONS "")
foreach(size_picture_factor 16:16:1 32:32:1 48:16:3 64:32:2 128:32:4 256:32:8)
  string(REPLACE ":" ";" _fields ${size_picture_factor})
  list(GET _fields 0 side)
  list(GET _fields 1 _picture_side)
  list(GET _fields 2 _factor)
  set(_picture ${PROJECT_SOURCE_DIR}/quorin/res/icon${_picture_side}.txt)
  set(_png ${_quorin_staged}/icons/${side}x${side}/quorin.png)
  add_custom_command(
    OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_quorin_staged}/icons/${side}x${side}
    COMMAND icon-maker --png ${_png} ${_picture} ${_factor}
    DEPENDS icon-maker ${_picture}
    COMMENT "Drawing the ${side}x${side} theme icon"
    VERBATIM)
  list(APPEND QUORIN_THEME_ICONS ${_png})
  install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps)
endforeach()
set(_svg ${_quorin_staged}/icons/scalable/quorin.svg)
add_custom_command(
  OUTPUT ${_svg}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_quorin_staged}/icons/scalable
  COMMAND icon-maker --svg ${_svg} ${PROJECT_SOURCE_DIR}/quorin/res/icon32.txt
  DEPENDS icon-maker ${PROJECT_SOURCE_DIR}/quorin/res/icon32.txt
  COMMENT "Drawing the scalable theme icon"
  VERBATIM)
list(APPEND QUORIN_THEME_ICONS ${_svg})
install(FILES ${_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
add_custom_target(quorin_theme_icons ALL DEPENDS ${QUORIN_THEME_ICONS})

# --- Installation -----------------------------------------------------------------------------

install(TARGETS quorin quorin-watch quorin-simport quorin-view RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_quorin_packaging}/quorin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${QUORIN_APP_ID}.desktop)
install(FILES ${_quorin_staged}/${QUORIN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_quorin_staged}/quorin.1.gz ${_quorin_staged}/quorin-watch.1.gz
              ${_quorin_staged}/quorin-simport.1.gz ${_quorin_staged}/quorin-view.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_quorin_staged}/copyright ${_quorin_staged}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorin)

# --- The build tree as a prefix ---------------------------------------------------------------
# bin/ and share/man/man1/ of every build tree link to the programs and manual pages built there,
# so that after `export PATH="$PWD/build/demo/bin:$PATH"` they run by name and `man` finds their
# pages (man-db looks beside each directory of PATH), with nothing installed on the system. Made
# when CMake runs, as the pages are; a link leads nowhere until its program is built.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/bin ${PROJECT_BINARY_DIR}/share/man/man1)
foreach(_program quorin quorin-watch quorin-simport quorin-view)
  get_target_property(_program_dir ${_program} BINARY_DIR)
  file(CREATE_LINK ${_program_dir}/${_program} ${PROJECT_BINARY_DIR}/bin/${_program} SYMBOLIC)
  file(CREATE_LINK ${_quorin_staged}/${_program}.1
       ${PROJECT_BINARY_DIR}/share/man/man1/${_program}.1 SYMBOLIC)
endforeach()

# --- The Debian package -----------------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorin)
set(CPACK_PACKAGE_VERSION ${QUORIN_VERSION})
set(CPACK_PACKAGE_VENDOR "quorin authors")
set(CPACK_PACKAGE_CONTACT "${QUORIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORIN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "live view of the parallel port's status lines")
# One string (separate arguments would make a CMake list, whose semicolons end up in the text),
# broken into the short lines a package description is shown in.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "quorin shows, live, five input lines of the first PC parallel port (LPT1,\n"
    "status register at I/O port 0x379) as five check boxes named after their\n"
    "connector pins: 10 (nAck), 11 (Busy), 12 (PError), 13 (Select) and\n"
    "15 (nFault). It only reads the port.\n"
    "\n"
    "quorin-watch, beside it, prints the same five lines in a terminal (no\n"
    "display needed) with a time stamp on every change, as text, CSV, JSON\n"
    "Lines or a value change dump (VCD) for GTKWave, PulseView and sigrok-cli,\n"
    "and reads any port: another base address or a /dev/parportN.\n"
    "\n"
    "quorin-view draws such a record (JSON Lines or VCD) as five lanes in the\n"
    "terminal, live from a pipe or from a file, with a cursor that measures\n"
    "pulses and frequencies.\n"
    "\n"
    "quorin-simport simulates the port where there is none: a file standing in\n"
    "for /dev/port whose status byte it sets, walks, toggles from the keyboard,\n"
    "pulses for microseconds or replays from a quorin-watch record, in any of\n"
    "its formats.\n"
    "\n"
    "The package grants no access to the port: the administrator adds the user\n"
    "to group lp or gives the binary the capability CAP_SYS_RAWIO, as quorin(1)\n"
    "explains.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime dependencies come from the built binary's libraries, through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# quorin-watch loads libmosquitto at run time, for --publish only, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libmosquitto1)
# setcap, for the administrator who grants the capability rather than group lp.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS libcap2-bin)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
