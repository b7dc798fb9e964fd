# Installs the Linkarbor component into a DESTDIR staging, then builds and runs a consumer project
# against it with find_package(Linkarbor). Run with cmake -P; the variables come from the test.
#   BUILD_DIR, WORK, SOURCE, GENERATOR, CXX, SANITIZE, QT_PLUGIN_DIR, LIBDIR, BINDIR, PLUGIN_REL
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# Where ldd finds liblinkarbor for a staged file.
function(expect_library_in file dir)
  run(${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH ldd ${file})
  if(NOT run_output MATCHES "liblinkarbor\\.so\\.[0-9]+ => ([^ \n]+)")
    message(FATAL_ERROR "${file} does not name liblinkarbor:\n${run_output}")
  endif()
  file(REAL_PATH "${CMAKE_MATCH_1}" found)
  file(REAL_PATH "${dir}" expected)
  cmake_path(IS_PREFIX expected "${found}" inside)
  if(NOT inside)
    message(FATAL_ERROR "${file} loads ${found}, not the copy in ${dir}:\n${run_output}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})

# Into Qt's own prefix the plugin goes to Qt's plugin folder.
set(stage ${WORK}/stage-usr)
run(${CMAKE_COMMAND} -E env DESTDIR=${stage} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
  --component Linkarbor)
if(NOT EXISTS ${stage}${QT_PLUGIN_DIR}/liblinkarbor_designer.so)
  message(FATAL_ERROR "with prefix /usr the plugin is not in ${QT_PLUGIN_DIR}")
endif()

# Any other prefix holds everything, the plugin too.
set(prefix /opt/linkarbor)
set(stage ${WORK}/stage)
run(${CMAKE_COMMAND} -E env DESTDIR=${stage} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  --component Linkarbor)
file(GLOB_RECURSE staged LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
foreach(path IN LISTS staged)
  if(NOT path MATCHES "^opt/linkarbor/")
    message(FATAL_ERROR "installed outside the prefix ${prefix}: /${path}")
  endif()
endforeach()
set(root ${stage}${prefix})
foreach(path include/linkarbor/Linkarbor.h include/linkarbor/linkarbor_export.h
    ${LIBDIR}/cmake/Linkarbor/LinkarborConfig.cmake
    ${LIBDIR}/cmake/Linkarbor/LinkarborConfigVersion.cmake ${PLUGIN_REL}/liblinkarbor_designer.so
    ${BINDIR}/linkarbor-demo)
  if(NOT EXISTS ${root}/${path})
    message(FATAL_ERROR "not installed: ${prefix}/${path}")
  endif()
endforeach()
# Relative run paths: the staged programs find the staged library.
expect_library_in(${root}/${BINDIR}/linkarbor-demo ${root}/${LIBDIR})
expect_library_in(${root}/${PLUGIN_REL}/liblinkarbor_designer.so ${root}/${LIBDIR})

set(flags)
if(SANITIZE)
  set(flags -DCMAKE_CXX_FLAGS=-fsanitize=address,undefined
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined)
endif()
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
  -DCMAKE_PREFIX_PATH=${root} ${flags})
run(${CMAKE_COMMAND} --build ${WORK}/build)
run(${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${WORK}/build/linkarbor_consumer)
# execute_process drops the CR of CR LF.
set(expected "foldersTree = gFld(\"Links\",\"start.html\")\n   insDoc(foldersTree,gLnk(0,\"Home\",\"home.html\"))\n")
if(NOT run_output STREQUAL expected)
  message(FATAL_ERROR "the consumer wrote:\n${run_output}")
endif()
message(STATUS "the consumer built its form against the staged package")
