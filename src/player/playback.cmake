# The playback controller, the level meter with its peak sources, and the player panel's widgets.
target_sources(vplinq_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RandomSource.h ${CMAKE_CURRENT_LIST_DIR}/RandomSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PeakSource.h
  ${CMAKE_CURRENT_LIST_DIR}/PulsePeakSource.h ${CMAKE_CURRENT_LIST_DIR}/PulsePeakSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DecoderPeakSource.h ${CMAKE_CURRENT_LIST_DIR}/DecoderPeakSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Vumeter.h ${CMAKE_CURRENT_LIST_DIR}/Vumeter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlaybackController.h ${CMAKE_CURRENT_LIST_DIR}/PlaybackController.cpp
)

if(TARGET vplinq_ui)
  target_sources(vplinq_ui PRIVATE
    ${CMAKE_SOURCE_DIR}/src/app/LevelBar.h ${CMAKE_SOURCE_DIR}/src/app/LevelBar.cpp
    ${CMAKE_SOURCE_DIR}/src/app/PlayerPanelBinder.h ${CMAKE_SOURCE_DIR}/src/app/PlayerPanelBinder.cpp
    ${CMAKE_SOURCE_DIR}/src/app/PlayListMenuEntries.h ${CMAKE_SOURCE_DIR}/src/app/PlayListMenuEntries.cpp
  )
endif()
