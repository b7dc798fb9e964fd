# cmake -DBUILD_DIR=... -DSTAGE=... -P InstallLayout.cmake
file(REMOVE_RECURSE ${STAGE})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${errors}")
endif()
set(id org.example.vplinq)
foreach(part
    usr/bin/vplinq
    usr/bin/vplinq-mpeginfo
    usr/bin/vplinq-playlist
    usr/share/applications/${id}.desktop
    usr/share/metainfo/${id}.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/vplinq.svg
    usr/share/icons/hicolor/64x64/apps/vplinq.png
    usr/share/man/man1/vplinq.1.gz
    usr/share/man/man1/vplinq-mpeginfo.1.gz
    usr/share/man/man1/vplinq-playlist.1.gz
    usr/share/doc/vplinq/README.md
    usr/share/doc/vplinq/copyright
    usr/share/doc/vplinq/changelog.gz)
  if(NOT EXISTS ${STAGE}/${part})
    message(FATAL_ERROR "the install lacks ${part}")
  endif()
endforeach()
file(GLOB decoder ${STAGE}/usr/lib*/vplinq/libmpegdll.so ${STAGE}/usr/lib/*/vplinq/libmpegdll.so)
if(NOT decoder)
  message(FATAL_ERROR "the install lacks the decoder library")
endif()
file(READ ${STAGE}/usr/share/applications/${id}.desktop entry)
foreach(line "Exec=vplinq %F" "Icon=vplinq" "MimeType=audio/mpeg;audio/x-mpegurl;audio/x-scpls;"
    "Actions=PlayPause;Next;")
  string(FIND "${entry}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the desktop file lacks ${line}")
  endif()
endforeach()

# Software centres join the metainfo to the desktop entry by name, and show what it opens.
file(READ ${STAGE}/usr/share/metainfo/${id}.metainfo.xml meta)
foreach(element "<id>${id}</id>" "<launchable type=\"desktop-id\">${id}.desktop</launchable>"
    "<binary>vplinq</binary>" "<icon type=\"stock\">vplinq</icon>")
  string(FIND "${meta}" "${element}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the metainfo lacks ${element}")
  endif()
endforeach()
string(REGEX MATCHALL "<mediatype>[^<]*</mediatype>" types "${meta}")
list(TRANSFORM types REPLACE "</?mediatype>" "")
list(JOIN types ";" types)
if(NOT entry MATCHES "\nMimeType=${types};\n")
  message(FATAL_ERROR "the metainfo's media types (${types}) are not the desktop file's")
endif()
if(NOT meta MATCHES "<release version=\"${VERSION}\"")
  message(FATAL_ERROR "the metainfo's latest release is not ${VERSION}")
endif()
file(REMOVE_RECURSE ${STAGE})
