# Debian packages through CPack's DEB generator (scripts/package): "vplinq" from the component
# VPlinq, "liblinkarbor-dev" from the component Linkarbor. Dependencies come from the binaries
# (dpkg-shlibdeps); only what is loaded at run time by name, which shlibdeps cannot see, is
# listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vplinq)
set(CPACK_PACKAGE_VENDOR "VPlinq developers")
set(CPACK_PACKAGE_CONTACT "VPlinq developers <vplinq@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.example.org/vplinq/")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL VPlinq Linkarbor)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_SOURCE vplinq)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_VPLINQ_PACKAGE_NAME vplinq)
set(CPACK_DEBIAN_VPLINQ_PACKAGE_SECTION sound)
# The SVG icons come through Qt's image plugin.
set(CPACK_DEBIAN_VPLINQ_PACKAGE_DEPENDS "libqt6svg6")
# libpulse is loaded on first use (without it the decoder plays through libout123, whose output
# modules are in mpg123); the desktop file's actions run dbus-send; web links open through
# xdg-open; on a Wayland session Qt's Wayland platform plugin spares the detour through
# XWayland.
set(CPACK_DEBIAN_VPLINQ_PACKAGE_RECOMMENDS "libpulse0, mpg123, dbus-bin, xdg-utils, qt6-wayland")
set(CPACK_COMPONENT_VPLINQ_DESCRIPTION
"MP3 jukebox with two song lists and a play queue
Vorlix-Plinq (VPlinq) keeps two song lists side by side: every song added
(single files, folder trees, M3U and PLS playlists) and the songs queued for
playing. It plays the queue through its own decoder library on libmpg123,
shows the position and a level meter, goes on by itself at the end of each
song, names songs from their ID3 tags, edits ID3v1 tags, selects groups of
songs by masks, tags or as duplicates, exports playlists, text lists and HTML,
and can lock chosen actions behind a password.
.
The package also holds the command-line tools vplinq-mpeginfo (what the MPEG
analyser finds in audio files) and vplinq-playlist (read, convert and select
from playlists as the player does).")

set(CPACK_DEBIAN_LINKARBOR_PACKAGE_NAME liblinkarbor-dev)
set(CPACK_DEBIAN_LINKARBOR_PACKAGE_SECTION libdevel)
# The CMake package finds Qt6 Widgets: its development files come along.
set(CPACK_DEBIAN_LINKARBOR_PACKAGE_DEPENDS "qt6-base-dev")
set(CPACK_DEBIAN_LINKARBOR_PACKAGE_SUGGESTS "designer-qt6")
# The shared library: a shlibs file for packages built against it, and dpkg's ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LINKARBOR_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/deb/triggers)
set(CPACK_COMPONENT_LINKARBOR_DESCRIPTION
"Linkarbor link tree widget for Qt 6 - development files
Linkarbor is a Qt Widgets tree of folders and links that users edit in place,
read from and written to a JavaScript tree file (foldersTree, gFld, insFld,
insDoc, gLnk) as web tree menus use it.
.
This package holds the shared library, its headers, the CMake package
(find_package(Linkarbor), target Linkarbor::linkarbor) and the Qt Designer
plugin that puts the widget on the palette page \"Samples\".")

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStaging.cmake)

include(CPack)
