# Installing the game the way a Linux desktop expects it, under any prefix:
#
#   bin/deepscope                                       the game
#   share/deepscope/assets/                             the sounds and pictures the build made
#   share/applications/<package id>.desktop             its launcher entry
#   share/icons/hicolor/<N>x<N>/apps/<package id>.png   its icon, at every size the build rendered
#   share/metainfo/<package id>.metainfo.xml            its software-centre description
#
# The installed game finds its assets beside itself (../share/deepscope/assets from the binary),
# so the prefix can be chosen at install time. `cpack -G DEB` makes a Debian package of the same,
# under /usr, whose dependencies dpkg-shlibdeps reads off the binary: run-time libraries only.
include(GNUInstallDirs)

set(DS_INSTALLED_ASSETS ${CMAKE_INSTALL_DATADIR}/deepscope/assets)
# The binary's way to its assets, from the folder it is installed in.
file(RELATIVE_PATH DS_ASSETS_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${DS_INSTALLED_ASSETS})
target_compile_definitions(ds_scenes PRIVATE DS_ASSETS_FROM_BIN="${DS_ASSETS_FROM_BIN}")

string(TIMESTAMP DS_RELEASE_DATE "%Y-%m-%d" UTC)
set(DS_DESKTOP_FILE ${PROJECT_BINARY_DIR}/desktop/${DS_PACKAGE_ID}.desktop)
set(DS_METAINFO_FILE ${PROJECT_BINARY_DIR}/desktop/${DS_PACKAGE_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/cmake/desktop/app.desktop.in ${DS_DESKTOP_FILE} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/desktop/app.metainfo.xml.in ${DS_METAINFO_FILE} @ONLY)

install(TARGETS deepscope RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${DS_ASSET_DIR}/ DESTINATION ${DS_INSTALLED_ASSETS})
install(FILES ${DS_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DS_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(s ${DS_ICON_SIZES})
  install(FILES ${DS_ASSET_DIR}/icons/${s}x${s}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${s}x${s}/apps
          RENAME ${DS_PACKAGE_ID}.png)
endforeach()

set(CPACK_PACKAGE_NAME deepscope)
set(CPACK_PACKAGE_VENDOR "The deepscope developers")
set(CPACK_PACKAGE_CONTACT "The deepscope developers <games@deepscope.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Shoot sharks through a rifle scope, under the sea")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The run-time needs no library link shows: the interface's font, the video decoder's libraries,
# which the game opens when the first video plays (each Debian package named for its version), and
# the desktop's notification library, opened when the first notification is posted.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libnotify4")
pkg_check_modules(DS_VIDEO_LIBRARIES QUIET libavformat libavcodec libswscale libavutil)
foreach(library libavformat libavcodec libswscale libavutil)
  string(REGEX MATCH "^[0-9]+" major "${DS_VIDEO_LIBRARIES_${library}_VERSION}")
  if(major)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${library}${major}")
  endif()
endforeach()
set(CPACK_STRIP_FILES ON)
include(CPack)
