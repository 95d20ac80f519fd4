# SPDX-License-Identifier: MIT
# Fails on a font size, a corner radius or a colour written as a literal in a view: sizes come from
# the type scale (so text follows the desktop and the program's text size), corners and colours
# from the theme (so every theme is checked for contrast in one place). Sums on a theme value (a
# ring drawn 3 pixels outside its control) are not literals of this kind.
# Run as: cmake -DQML_DIR=<src/qml> -P check_theme_literals.cmake
if(NOT IS_DIRECTORY "${QML_DIR}")
  message(FATAL_ERROR "QML_DIR is not a folder: '${QML_DIR}'")
endif()

# A number other than 0 straight after the binding's colon or after a choice's "?" or ":".
set(number_value "[ \t]*:([^\n]*[?:])?[ \t]*([1-9]|0?\\.[0-9])")
set(patterns
  "font size|(pixelSize|pointSize)${number_value}"
  "radius|(^|[^A-Za-z0-9_.])([A-Za-z]*R|r)adius${number_value}"
  "colour|\"#[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]"
  "colour|Qt\\.(rgba|hsla|hsva|rgb)[ \t]*\\("
  "colour|\"(black|white|red|green|blue|yellow|orange|purple|gray|grey|gold|navy|cyan|magenta|pink|brown|silver|lightgray|darkgray)\"")

file(GLOB_RECURSE qml_files RELATIVE "${QML_DIR}" "${QML_DIR}/*.qml")
if(NOT qml_files)
  message(FATAL_ERROR "no QML files under ${QML_DIR}")
endif()
set(found)
foreach(qml_file IN LISTS qml_files)
  file(STRINGS "${QML_DIR}/${qml_file}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REGEX REPLACE "(^|[ \t])//.*" "" code "${line}")
    foreach(entry IN LISTS patterns)
      string(REGEX MATCH "^([^|]*)\\|(.*)$" parts "${entry}")
      set(kind "${CMAKE_MATCH_1}")
      set(pattern "${CMAKE_MATCH_2}")
      if(code MATCHES "${pattern}")
        string(STRIP "${code}" shown)
        list(APPEND found "${qml_file}:${number}: a ${kind} literal: ${shown}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(found)
  list(JOIN found "\n  " listed)
  message(FATAL_ERROR "Take these from ThemeProvider.typeScale or ThemeProvider.palette instead:\n  ${listed}")
endif()
list(LENGTH qml_files checked)
message(STATUS "No size, radius or colour literal in the ${checked} QML files")
