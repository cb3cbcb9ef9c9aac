# Install rules and the Debian package. Included at the end of the top folder's processing, so that
# every executable is known here, whichever file defines it.
#
# Layout under the prefix: bin/videziza, share/videziza (the help file and the samples, found by the
# program as ../share/videziza from its own folder, so these two paths stay fixed), the man page
# and share/doc/videziza.
include(GNUInstallDirs)

# The viewer, and where they are built the window display it hands over to and the snapshot
# command.
foreach(program IN ITEMS videziza videziza-window videziza-snap)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin)
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/MERU.HLP DESTINATION share/videziza)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/samples/ DESTINATION share/videziza/samples)
# The man page carries the project's version.
configure_file(${CMAKE_SOURCE_DIR}/man/videziza.1.in ${CMAKE_BINARY_DIR}/man/videziza.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/man/videziza.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME videziza)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Videziza developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen colour text viewer for DOS-style formatted documents")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Videziza shows plain text and formatted documents in a terminal exactly as a\n"
  "DOS PC with a colour text display showed them. A header of German directive\n"
  "lines sets the rows, columns, colours, palette, a title and a help bar, and\n"
  "colour-prefixed lines are drawn in their own colours, on a 40- or 80-column\n"
  "screen of 12 to 50 rows, with palette fades, a help panel, a screensaver,\n"
  "printing and saving as plain text. Without a terminal it writes the document\n"
  "as plain UTF-8 text.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the Videziza developers <videziza@example.org>")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are what the binary links: dpkg-shlibdeps reads them from its shared libraries.
# The static build links none, so its package depends on nothing; a build that links shared
# libraries (the sanitizer build, the window display's SDL2) names their packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Printing through the spooler runs its lp command; the fonts are read only by displays that draw
# the PC's pixels (the program falls back to plain glyphs without them).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
if(TARGET videziza-window OR TARGET videziza-snap)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "console-setup-linux, console-data")
endif()

include(CPack)
