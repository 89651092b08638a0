# SPDX-License-Identifier: MIT
# quorin on Windows: quorin.exe and quorin-watch.exe in their own folder under Program Files, with a Start-menu shortcut
# and an uninstaller, made into an installer by CPack's NSIS generator (makensis), and the same
# files as a plain zip. The program needs nothing beside it: its runtimes are linked in, and the
# port driver (InpOut32) is installed on its own, as docs/windows.md says.
include_guard(GLOBAL)

set(_quorin_rc ${PROJECT_SOURCE_DIR}/quorin/quorin.rc)
file(STRINGS ${_quorin_rc} _quorin_copyright REGEX "VALUE[ \t]+\"LegalCopyright\"")
if(NOT _quorin_copyright MATCHES "\"LegalCopyright\"[ \t]*,[ \t]*\"([^\"]+)\"")
  message(FATAL_ERROR "${_quorin_rc} names no LegalCopyright in its version block")
endif()
set(QUORIN_COPYRIGHT "${CMAKE_MATCH_1}")
# The notice the installer shows on its licence page, and installs beside the program.
set(_quorin_notice ${PROJECT_BINARY_DIR}/packaging/copyright.txt)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${_quorin_notice} @ONLY NEWLINE_STYLE CRLF)

# quorin-watch.exe, the console logger, beside it: run from a console, it has no shortcut.
install(TARGETS quorin quorin-watch RUNTIME DESTINATION .)
install(FILES ${_quorin_notice} DESTINATION .)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME quorin)
set(CPACK_PACKAGE_VERSION ${QUORIN_VERSION})
set(CPACK_PACKAGE_VENDOR "quorin authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "live view of the parallel port's status lines")
set(CPACK_PACKAGE_FILE_NAME quorin-${QUORIN_VERSION}-win32)
set(CPACK_RESOURCE_FILE_LICENSE ${_quorin_notice})
set(CPACK_STRIP_FILES ON)
# The folder under Program Files (the 32-bit one on 64-bit Windows), and the Start-menu folder.
set(CPACK_PACKAGE_INSTALL_DIRECTORY quorin)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY quorin)
# One shortcut: quorin.exe, shown as "quorin". The executable sits in the installation's root.
set(CPACK_PACKAGE_EXECUTABLES quorin quorin)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_DISPLAY_NAME quorin)
set(CPACK_NSIS_PACKAGE_NAME quorin)
set(CPACK_NSIS_INSTALLED_ICON_NAME quorin.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH OFF)
# The installer and uninstaller carry quorin's own icon.
set(CPACK_NSIS_MUI_ICON ${PROJECT_BINARY_DIR}/quorin-resources/res/quorin.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_BINARY_DIR}/quorin-resources/res/quorin.ico)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
