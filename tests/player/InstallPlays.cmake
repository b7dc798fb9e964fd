# Installs the build into a DESTDIR and plays a song through the installed program folder.
file(REMOVE_RECURSE "${DESTDIR_ROOT}")
set(ENV{DESTDIR} "${DESTDIR_ROOT}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}"
  RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
set(program_dir "${DESTDIR_ROOT}${PROGRAM_DIR}")
if(NOT EXISTS "${program_dir}/vplinq")
  message(FATAL_ERROR "no installed program in ${program_dir}")
endif()
set(ENV{VPLINQ_INSTALLED_PROGRAM_DIR} "${program_dir}")
execute_process(COMMAND "${TEST_BINARY}"
  --gtest_filter=MPEGPlayerInstalled.TheProgramFolderOfAnInstallFindsTheLibraryAndPlays
  RESULT_VARIABLE played)
if(NOT played EQUAL 0)
  message(FATAL_ERROR "the installed library did not play")
endif()
