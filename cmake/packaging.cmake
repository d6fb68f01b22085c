# The Debian package (make deb) holds whatever the install rules install, under /usr; its
# library dependencies are read from the program itself by dpkg-shlibdeps.
#
# Its maintainer ("Name <address>") is set when the build folder is configured, in this order:
# MERLANTO_DEB_MAINTAINER (make deb MAINTAINER="Ana Ruiz <ana@tienda.es>"); DEBFULLNAME and
# DEBEMAIL, as Debian's own tools take them; the author of the source's last commit.
# (MERLANTO_MAINTAINER, its earlier name, held a default that no mail reaches.)
unset(MERLANTO_MAINTAINER CACHE)
set(MERLANTO_DEB_MAINTAINER "" CACHE STRING
    "The Maintainer of the Debian package, \"Name <address>\" (empty: DEBFULLNAME and DEBEMAIL, \
else the author of the source's last commit)")
if(MERLANTO_DEB_MAINTAINER)
    set(MERLANTO_PACKAGE_MAINTAINER "${MERLANTO_DEB_MAINTAINER}")
elseif(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
    set(MERLANTO_PACKAGE_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
    execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 "--format=%an <%ae>"
                    OUTPUT_VARIABLE MERLANTO_PACKAGE_MAINTAINER OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
endif()
if(NOT MERLANTO_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
    message(WARNING "No maintainer for the Debian package (\"${MERLANTO_PACKAGE_MAINTAINER}\"): "
                    "give MERLANTO_DEB_MAINTAINER=\"Name <address>\"")
    set(MERLANTO_PACKAGE_MAINTAINER "Merlanto developers <merlanto@invalid.invalid>")
endif()

# The documents Debian's policy asks of every package: the copyright in its machine-readable
# form, and the changelog in Debian's form, compressed as the manual page is.
set(MERLANTO_DOC_DIR share/doc/merlanto)
configure_file(docs/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    COMMAND gzip -9 -n -c ${CMAKE_CURRENT_BINARY_DIR}/changelog > ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
    VERBATIM)
add_custom_target(merlanto_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES docs/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${MERLANTO_DOC_DIR})
# What Debian's checker (lintian) is to pass over, each with its reason.
install(FILES docs/lintian-overrides DESTINATION share/lintian/overrides RENAME merlanto)

# A stripped install (the package, make install) also drops the sections a program does not
# run with: the compilers' notes in .comment and .note.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/$<TARGET_FILE_NAME:merlanto>\"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME merlanto)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${MERLANTO_PACKAGE_MAINTAINER}")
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
