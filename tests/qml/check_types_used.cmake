# SPDX-License-Identifier: MIT
# Fails when a type in panels/ or controls/ is named by no other QML file of the module: a card,
# tile or control that nothing places is never shown. The test gallery lives outside the module
# and does not count. A name in a comment is no use; a name in a string (a Loader's source) is.
# Run as: cmake -DQML_DIR=<src/qml> -P check_types_used.cmake
if(NOT IS_DIRECTORY "${QML_DIR}")
  message(FATAL_ERROR "QML_DIR is not a folder: '${QML_DIR}'")
endif()

file(GLOB_RECURSE qml_files RELATIVE "${QML_DIR}" "${QML_DIR}/*.qml")
set(file_count 0)
foreach(qml_file IN LISTS qml_files)
  file(READ "${QML_DIR}/${qml_file}" text)
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  set(path_${file_count} "${qml_file}")
  set(text_${file_count} "${text}")
  math(EXPR file_count "${file_count} + 1")
endforeach()
math(EXPR last_file "${file_count} - 1")

file(GLOB candidates RELATIVE "${QML_DIR}" "${QML_DIR}/panels/*.qml" "${QML_DIR}/controls/*.qml")
if(NOT candidates)
  message(FATAL_ERROR "no QML types found under ${QML_DIR}/panels or ${QML_DIR}/controls")
endif()

set(unused)
foreach(candidate IN LISTS candidates)
  get_filename_component(type "${candidate}" NAME_WE)
  set(used FALSE)
  foreach(index RANGE ${last_file})
    if(NOT path_${index} STREQUAL candidate AND text_${index} MATCHES "(^|[^A-Za-z0-9_])${type}([^A-Za-z0-9_]|$)")
      set(used TRUE)
      break()
    endif()
  endforeach()
  if(NOT used)
    list(APPEND unused "${candidate}")
  endif()
endforeach()

if(unused)
  list(JOIN unused "\n  " listed)
  message(FATAL_ERROR "No other QML file under ${QML_DIR} uses these types; place them or remove them:\n  ${listed}")
endif()
list(LENGTH candidates checked)
message(STATUS "All ${checked} types of panels/ and controls/ are used")
