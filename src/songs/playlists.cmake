target_sources(vplinq_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BusyCursor.h ${CMAKE_CURRENT_LIST_DIR}/BusyCursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlaylistReader.h ${CMAKE_CURRENT_LIST_DIR}/PlaylistReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlaylistWriter.h ${CMAKE_CURRENT_LIST_DIR}/PlaylistWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DirectoryWalker.h ${CMAKE_CURRENT_LIST_DIR}/DirectoryWalker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TagPrefetcher.h ${CMAKE_CURRENT_LIST_DIR}/TagPrefetcher.cpp
)

if(TARGET vplinq_ui)
  target_sources(vplinq_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AddDirForm.h ${CMAKE_CURRENT_LIST_DIR}/AddDirForm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaveHtmlForm.h ${CMAKE_CURRENT_LIST_DIR}/SaveHtmlForm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlaylistCommands.h ${CMAKE_CURRENT_LIST_DIR}/PlaylistCommands.cpp
  )
endif()
