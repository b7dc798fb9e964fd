# Builds src/linktree on its own, as if Qt Widgets were all of Qt there is (Designer's plugin
# headers hidden from find_package), installs it into a DESTDIR staging and builds the consumer
# project against that. Run with cmake -P; the variables come from the test.
#   SOURCE_DIR, WORK, CONSUMER, GENERATOR, CXX, LAUNCHER, SANITIZE
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
set(flags)
if(LAUNCHER)
  list(APPEND flags -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
if(SANITIZE)
  list(APPEND flags -DCMAKE_CXX_FLAGS=-fsanitize=address,undefined
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined
    -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined)
endif()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK}/build -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
  -DCMAKE_INSTALL_PREFIX=/opt/linkarbor -DCMAKE_DISABLE_FIND_PACKAGE_Qt6UiPlugin=ON ${flags})
if(NOT run_output MATCHES "building without the Designer plugin")
  message(FATAL_ERROR "the standalone build did not say it leaves the plugin out:\n${run_output}")
endif()
run(${CMAKE_COMMAND} --build ${WORK}/build)
run(${CMAKE_COMMAND} -E env DESTDIR=${WORK}/stage ${CMAKE_COMMAND} --install ${WORK}/build)
set(root ${WORK}/stage/opt/linkarbor)
file(GLOB_RECURSE plugins ${root}/*designer*)
if(plugins)
  message(FATAL_ERROR "a Designer plugin was installed without Designer's headers: ${plugins}")
endif()

run(${CMAKE_COMMAND} -S ${CONSUMER} -B ${WORK}/consumer -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
  -DCMAKE_PREFIX_PATH=${root} ${flags})
run(${CMAKE_COMMAND} --build ${WORK}/consumer)
run(${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${WORK}/consumer/linkarbor_consumer)
if(NOT run_output MATCHES "^foldersTree = gFld")
  message(FATAL_ERROR "the consumer wrote:\n${run_output}")
endif()
message(STATUS "src/linktree built on its own and served a consumer")
