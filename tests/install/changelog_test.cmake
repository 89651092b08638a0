# SPDX-License-Identifier: MIT
# The package's changelog as cmake/QuorinChangelog.cmake writes it from AppStream release notes:
# the trailer's dates with their weekdays, every release an entry in the metadata's order, each
# paragraph and item a bullet wrapped before column 80, semicolons kept, the XML's escapes and
# inline markup undone; markup or references it cannot take refused.
# Usage: cmake -DSOURCE_DIR=... -DWORK_DIR=... -P changelog_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/QuorinChangelog.cmake)
# Run again with -DBAD=METAINFO, it only writes that metadata's changelog (the refusals below).
if(DEFINED BAD)
  quorin_debian_changelog(${BAD} ${WORK_DIR}/bad-changelog pkg "Jane Doe <jane@example.org>")
  return()
endif()

macro(expect_equal what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(SEND_ERROR "${what}:\n  got      '${actual}'\n  expected '${expected}'")
  endif()
endmacro()

# Leap days, the turn of a century, January and February (counted with the year before).
foreach(case "2026-12-22|Tue, 22 Dec 2026" "2024-02-29|Thu, 29 Feb 2024"
             "2000-01-01|Sat, 01 Jan 2000" "1900-03-01|Thu, 01 Mar 1900"
             "2100-02-28|Sun, 28 Feb 2100" "2023-01-31|Tue, 31 Jan 2023")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 iso)
  list(GET fields 1 expected)
  _quorin_rfc2822_date(date ${iso})
  expect_equal("the date of ${iso}" "${date}" "${expected} 00:00:00 +0000")
endforeach()

file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/notes.metainfo.xml [=[<?xml version="1.0" encoding="UTF-8"?>
<component>
  <releases>
    <release version="1.1" date="2027-03-01">
      <description>
        <p>Two changes; one of them with a semicolon.</p>
        <ul>
          <li>A list item whose text runs on well past the width of a single changelog line, so that it is wrapped at a word</li>
          <li>Short</li>
          <li>Reads <code>0x379</code> &amp; writes &lt;nothing&gt;, <em>&quot;never&quot;</em>; &amp;lt; stays</li>
        </ul>
      </description>
    </release>
    <release version="1.0" date="2026-12-22">
      <description><p>The first.</p></description>
    </release>
  </releases>
</component>
]=])
quorin_debian_changelog(${WORK_DIR}/notes.metainfo.xml ${WORK_DIR}/changelog pkg
                        "Jane Doe <jane@example.org>")
file(READ ${WORK_DIR}/changelog changelog)
expect_equal("the changelog" "${changelog}" [=[pkg (1.1) unstable; urgency=medium

  * Two changes; one of them with a semicolon.
  * A list item whose text runs on well past the width of a single changelog
    line, so that it is wrapped at a word
  * Short
  * Reads 0x379 & writes <nothing>, "never"; &lt; stays

 -- Jane Doe <jane@example.org>  Mon, 01 Mar 2027 00:00:00 +0000

pkg (1.0) unstable; urgency=medium

  * The first.

 -- Jane Doe <jane@example.org>  Tue, 22 Dec 2026 00:00:00 +0000
]=])

# A note the changelog cannot render is refused, not dropped or passed through as markup.
function(expect_refused note expected)
  file(WRITE ${WORK_DIR}/bad.metainfo.xml
       "<releases><release version=\"1\" date=\"2026-12-22\"><description>${note}"
       "</description></release></releases>\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DWORK_DIR=${WORK_DIR}
                          -DBAD=${WORK_DIR}/bad.metainfo.xml -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
                  RESULT_VARIABLE status ERROR_VARIABLE error)
  if(status EQUAL 0 OR NOT error MATCHES "${expected}")
    message(SEND_ERROR "'${note}' was not refused for '${expected}': ${status} ${error}")
  endif()
endfunction()
expect_refused([=[<p>See <a href="https://example.org">the notes</a>.</p>]=] "markup other than")
expect_refused([=[<p>Caf&#233; ready.</p>]=] "character reference")
