# The Debian package (make deb) holds whatever the install rules install, under /usr; its
# library dependencies are read from the program itself by dpkg-shlibdeps.
set(MERLANTO_MAINTAINER "Merlanto developers <merlanto@localhost>"
    CACHE STRING "The Maintainer field of the Debian package: a name and an address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME merlanto)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${MERLANTO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "run a small video-rental shop from a terminal")
# The long description, wrapped as dpkg shows it.
set(CPACK_PACKAGE_DESCRIPTION "\
Merlanto keeps the movies and console games a shop rents out and the\n\
members of its club, on an 80x25 colour text screen in Spanish driven by\n\
keyboard and mouse: entries, rentals and returns, listings, a calculator\n\
and help screens. The shop is three files of fixed-size records in its\n\
folder, which several counters may use at once. The command-line side\n\
exports, imports and checks those files and shows the history of every\n\
change.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
