# cmake -DBUILD_DIR=... -DSTAGE=... -P InstallLayout.cmake
file(REMOVE_RECURSE ${STAGE})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${errors}")
endif()
foreach(part
    usr/bin/vplinq
    usr/share/applications/vplinq.desktop
    usr/share/icons/hicolor/scalable/apps/vplinq.svg
    usr/share/icons/hicolor/64x64/apps/vplinq.png
    usr/share/doc/VPlinq/README.md)
  if(NOT EXISTS ${STAGE}/${part})
    message(FATAL_ERROR "the install lacks ${part}")
  endif()
endforeach()
file(GLOB decoder ${STAGE}/usr/lib*/vplinq/libmpegdll.so ${STAGE}/usr/lib/*/vplinq/libmpegdll.so)
if(NOT decoder)
  message(FATAL_ERROR "the install lacks the decoder library")
endif()
file(READ ${STAGE}/usr/share/applications/vplinq.desktop entry)
foreach(line "Exec=vplinq %F" "MimeType=audio/mpeg;audio/x-mpegurl;audio/x-scpls;" "Actions=PlayPause;Next;")
  string(FIND "${entry}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the desktop file lacks ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE ${STAGE})
