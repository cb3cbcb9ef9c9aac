# The package videziza-web (Architecture: all): the viewer's page of the web build (build-web/,
# made by the web preset) under share/videziza/web, and the command videziza-page that writes a
# page with a document as one HTML file. Part of this build's packages only when the web build
# has been made; included by packaging.cmake before CPack.
set(videziza_web_build ${CMAKE_SOURCE_DIR}/build-web/web)
if(NOT EXISTS ${videziza_web_build}/videziza.wasm)
  return()
endif()
configure_file(${CMAKE_SOURCE_DIR}/man/videziza-page.1.in ${CMAKE_BINARY_DIR}/man/videziza-page.1 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/videziza-page.1.gz
                   COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/man/videziza-page.1
                   DEPENDS ${CMAKE_BINARY_DIR}/man/videziza-page.1 VERBATIM)
add_custom_target(videziza_web_man ALL DEPENDS ${CMAKE_BINARY_DIR}/man/videziza-page.1.gz)

set(page_files)
foreach(file index.html page.js page.css videziza.js videziza.wasm MERU.HLP)
  list(APPEND page_files ${videziza_web_build}/${file})
endforeach()
install(FILES ${page_files} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/videziza/web COMPONENT web)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/web/videziza-page DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT web)
install(FILES ${CMAKE_BINARY_DIR}/man/videziza-page.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT web)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/videziza-web.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME videziza-web COMPONENT web)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/videziza-web COMPONENT web)

list(APPEND CPACK_COMPONENTS_ALL web)
set(CPACK_DEBIAN_WEB_PACKAGE_NAME videziza-web)
set(CPACK_DEBIAN_WEB_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_WEB_PACKAGE_SECTION web)
set(CPACK_DEBIAN_WEB_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_WEB_PACKAGE_DEPENDS "python3")
string(CONCAT CPACK_DEBIAN_WEB_DESCRIPTION
  "Videziza text viewer for web browsers\n"
  "Videziza shows plain text and formatted documents exactly as a DOS PC with a\n"
  "colour text display showed them. This package holds the viewer compiled to\n"
  "WebAssembly with its web page, which shows a document in the PC's own pixels\n"
  "with the screen's text selectable over them, and videziza-page, which writes\n"
  "the page and a document as one HTML file that opens in a browser from the\n"
  "disk, with no server and no network.")
