# Install rules and the two Debian packages. Included at the end of the top folder's processing, so
# that every executable is known here, whichever file defines it.
#
# Layout under the prefix: bin/videziza, share/videziza (the help file and the samples, found by the
# program as ../share/videziza from its own folder, so these two paths stay fixed), the man pages,
# and share/doc/PACKAGE with the copyright and the changelog of each package.
#
# Two install components, one package each:
#   videziza  the terminal viewer (with its pixel display), the snapshot command, the help file, the
#             samples and their man pages
#   window    the window display, the only program that links the display libraries
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME videziza)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(videziza_debian ${CMAKE_SOURCE_DIR}/cmake/debian)

# The man pages carry the project's version, and are installed compressed, as Debian installs them
# (gzip -n: no name or time stamp in the file, so that the same sources give the same package).
# So is the changelog.
set(compressed)
foreach(page IN ITEMS videziza videziza-window videziza-snap)
  configure_file(${CMAKE_SOURCE_DIR}/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  list(APPEND compressed ${CMAKE_BINARY_DIR}/man/${page}.1)
endforeach()
configure_file(${videziza_debian}/changelog ${CMAKE_BINARY_DIR}/debian/changelog COPYONLY)
list(APPEND compressed ${CMAKE_BINARY_DIR}/debian/changelog)
set(compressed_outputs)
foreach(file IN LISTS compressed)
  add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9nkf ${file} DEPENDS ${file} VERBATIM)
  list(APPEND compressed_outputs ${file}.gz)
endforeach()
add_custom_target(videziza_compressed ALL DEPENDS ${compressed_outputs})

# program_install(PROGRAM COMPONENT MAN_PAGE): the program, stripped as Debian strips it when the
# install strips (cpack does): no .comment and .note sections, which only name the tools.
function(program_install program component)
  if(NOT TARGET ${program})
    return()
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT ${component})
  install(FILES ${CMAKE_BINARY_DIR}/man/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()
program_install(videziza videziza)
program_install(videziza-snap videziza)
program_install(videziza-window window)

install(FILES ${CMAKE_SOURCE_DIR}/MERU.HLP DESTINATION share/videziza)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/samples/ DESTINATION share/videziza/samples)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/videziza)
# The lintian overrides: tags that this layout raises on purpose, each with its reason.
install(FILES ${videziza_debian}/videziza.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME videziza)
# Each package carries the copyright file (the project's licence) and the changelog.
set(videziza_packages videziza videziza-window)
set(videziza_components videziza window)
foreach(package component IN ZIP_LISTS videziza_packages videziza_components)
  install(FILES ${videziza_debian}/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME videziza)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Videziza developers")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL videziza)
if(TARGET videziza-window)
  list(APPEND CPACK_COMPONENTS_ALL window)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the Videziza developers <videziza@example.org>")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies of each package are what its programs link: dpkg-shlibdeps reads them from
# their shared libraries. The window package needs the viewer's package of the same version.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_WINDOW_DEPENDS videziza)

set(CPACK_DEBIAN_VIDEZIZA_PACKAGE_NAME videziza)
string(CONCAT CPACK_DEBIAN_VIDEZIZA_DESCRIPTION
  "full-screen colour text viewer for DOS-style formatted documents\n"
  "Videziza shows plain text and formatted documents in a terminal exactly as a\n"
  "DOS PC with a colour text display showed them. A header of German directive\n"
  "lines sets the rows, columns, colours, palette, a title and a help bar, and\n"
  "colour-prefixed lines are drawn in their own colours, on a 40- or 80-column\n"
  "screen of 12 to 50 rows, with palette fades, a help panel, a screensaver,\n"
  "printing and saving as plain text. Without a terminal it writes the document\n"
  "as plain UTF-8 text.\n"
  "\n"
  "The package also holds videziza-snap, which writes a screen of the viewer as a\n"
  "PNG picture in the PC's own pixels. The window display is in the package\n"
  "videziza-window.")
# The PC's fonts, which every picture in the PC's pixels is drawn with, and FreeType, which reads
# them: the viewer opens it (and zlib) by soname when a pixel display first needs it, so
# dpkg-shlibdeps does not see it; 2.2.1 has every call used (its symbols file). zlib comes in by
# dpkg-shlibdeps through videziza-snap, which links it; the package test checks both. libdeflate,
# which packs the pictures, is opened by soname too (every call used is in 1.0).
set(CPACK_DEBIAN_VIDEZIZA_PACKAGE_DEPENDS "fonts-pc, fonts-pc-extra, libfreetype6 (>= 2.2.1), libdeflate0 (>= 1.0)")
# Where a glyph of the PC's fonts is missing, the console's 8 x 16 font stands in.
set(CPACK_DEBIAN_VIDEZIZA_PACKAGE_RECOMMENDS "console-data")
# Printing through the spooler runs its lp command.
set(CPACK_DEBIAN_VIDEZIZA_PACKAGE_SUGGESTS "cups-client, videziza-window")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME videziza-window)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION x11)
string(CONCAT CPACK_DEBIAN_WINDOW_DESCRIPTION
  "window display for the Videziza text viewer\n"
  "Videziza shows plain text and formatted documents exactly as a DOS PC with a\n"
  "colour text display showed them. This package adds the window that draws the\n"
  "PC's own picture, its character sets, palette and blinking included, chosen\n"
  "with VIDEZIZA_DISPLAY=window.")
# The page for the browser, where the web build has been made.
include(${CMAKE_SOURCE_DIR}/cmake/web_package.cmake)

include(CPack)
