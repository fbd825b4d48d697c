# The desktop install: `cmake --install build --prefix PREFIX` and the .deb of scripts/package.
# The game finds its assets at PREFIX/share/cascade from PREFIX/bin, so the two folders are fixed
# rather than taken from GNUInstallDirs.
set(CASCADE_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(CASCADE_DESKTOP_ID ${CASCADE_APP_IDENTIFIER})
# Installing needs only what it installs: cpack and `cmake --install` do not build the tests first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS cascade cascade-levels RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION share/cascade)
foreach(size 48 64 128 256 512)
  install(FILES ${CASCADE_PACKAGING}/icons/cascade-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${CASCADE_DESKTOP_ID}.png)
endforeach()
configure_file(${CASCADE_PACKAGING}/cascade.desktop.in ${CMAKE_BINARY_DIR}/packaging/${CASCADE_DESKTOP_ID}.desktop @ONLY)
configure_file(${CASCADE_PACKAGING}/cascade.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${CASCADE_DESKTOP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${CASCADE_DESKTOP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${CASCADE_DESKTOP_ID}.metainfo.xml DESTINATION share/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cascade)
set(CPACK_PACKAGE_VENDOR "Cascade")
set(CASCADE_MAINTAINER "Cascade maintainers <maintainers@cascade.invalid>" CACHE STRING
    "the package's maintainer, a name and an address")
set(CPACK_PACKAGE_CONTACT "${CASCADE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Cascade, ${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Every swipe slides all the numbered blocks on a small grid in lockstep;
blocks of equal value merge into one of the next value, cascading within one swipe.")
# The libraries the binaries link, as dpkg-shlibdeps finds them; the font is read at run time,
# the first of these three that is installed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-quicksand | fonts-comfortaa | fonts-dejavu-core")
include(CPack)
