# cmake -DBIN_DIR=... -DMAN_DIR=<built pages> -DVERSION=... -P ManPages.cmake
# Each program's --help and its manual page name the same options; --help and --version need
# no display; the pages format without a warning.
function(options_in text out)
  string(REGEX MATCHALL "--[a-z0-9][a-z0-9-]*" found "${text}")
  list(REMOVE_DUPLICATES found)
  list(SORT found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(no_display ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb)
find_program(GROFF groff)
foreach(program vplinq vplinq-mpeginfo vplinq-playlist)
  execute_process(COMMAND ${no_display} ${BIN_DIR}/${program} --help
    RESULT_VARIABLE result OUTPUT_VARIABLE help ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR NOT help MATCHES "^usage: ${program} ")
    message(FATAL_ERROR "${program} --help: exit ${result}, printed:\n${help}${errors}")
  endif()
  file(READ ${MAN_DIR}/${program}.1 page)
  string(REPLACE "\\-" "-" page "${page}")
  options_in("${help}" from_help)
  options_in("${page}" from_page)
  if(NOT from_help STREQUAL from_page)
    message(FATAL_ERROR "${program}: --help names ${from_help}\nits manual page ${from_page}")
  endif()
  if(GROFF)
    execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${MAN_DIR}/${program}.1
      RESULT_VARIABLE result ERROR_VARIABLE warnings)
    if(NOT result EQUAL 0 OR warnings)
      message(FATAL_ERROR "${program}.1 does not format cleanly:\n${warnings}")
    endif()
  endif()
endforeach()

execute_process(COMMAND ${no_display} ${BIN_DIR}/vplinq --version
  RESULT_VARIABLE result OUTPUT_VARIABLE version ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT version STREQUAL "vplinq ${VERSION}\n")
  message(FATAL_ERROR "vplinq --version: exit ${result}, printed:\n${version}${errors}")
endif()
