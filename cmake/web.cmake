# The viewer for the browser (the web preset, Emscripten's toolchain): the libraries below the
# displays compiled to WebAssembly, the browser display, the glyphs generated from the build
# machine's ROM fonts, and the page in build-web/web/. Nothing here downloads anything.
set(VIDEZIZA_WEB_DIR ${CMAKE_BINARY_DIR}/web)
file(MAKE_DIRECTORY ${VIDEZIZA_WEB_DIR})

# Exceptions are not caught (emscripten's default): the one the display life throws, when a
# display asks for the end, the page's display never asks for. No type information at run time:
# nothing asks for it.
add_compile_options(-fno-rtti)
# Link-time optimisation (the renderer inlined across the adapter's calls) and WebAssembly's
# vector instructions (the picture's rows compared and copied 16 bytes at a time): a key to its
# picture 0.8 ms, 1.1 ms without them.
add_compile_options(-flto -msimd128)
add_link_options(-flto -msimd128)

videziza_layer(videziza_pc pc)
add_library(videziza_platform INTERFACE)
target_include_directories(videziza_platform INTERFACE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(videziza_platform INTERFACE videziza_pc)
videziza_layer(videziza_console platform/console)
videziza_layer(videziza_render platform/render)
videziza_layer(videziza_display platform/display)
target_link_libraries(videziza_display PUBLIC videziza_platform videziza_console)
videziza_layer(videziza_program core startup document directives screen viewer output effects help)
target_link_libraries(videziza_console PUBLIC videziza_platform)
target_link_libraries(videziza_render PUBLIC videziza_platform)
target_link_libraries(videziza_program PUBLIC videziza_platform)
target_compile_definitions(videziza_program PRIVATE VIDEZIZA_VERSION="${PROJECT_VERSION}")
# The page's files are held in memory (the headless machine's MemoryFiles, with the DOS name rules
# of the POSIX files): the program needs no file system of the browser's runtime.
add_library(videziza_page_files STATIC ${CMAKE_SOURCE_DIR}/src/platform/headless/memory_files.cpp
                                       ${CMAKE_SOURCE_DIR}/src/platform/posix/dos_names.cpp)
target_include_directories(videziza_page_files PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(videziza_page_files PUBLIC videziza_platform)

# The glyph generator runs on the build machine: a small project of its own, built with the
# build machine's compiler.
include(ExternalProject)
set(VIDEZIZA_GLYPHS_TOOL ${CMAKE_BINARY_DIR}/host/bin/videziza-glyphs)
ExternalProject_Add(videziza_glyph_tool
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/web/glyphs
  BINARY_DIR ${CMAKE_BINARY_DIR}/host/build
  INSTALL_DIR ${CMAKE_BINARY_DIR}/host
  CMAKE_ARGS -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR> -DCMAKE_BUILD_TYPE=Release -G Ninja
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${VIDEZIZA_GLYPHS_TOOL})
set(VIDEZIZA_PAGE_FONTS ${CMAKE_BINARY_DIR}/generated/page_fonts.cpp)
add_custom_command(OUTPUT ${VIDEZIZA_PAGE_FONTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${VIDEZIZA_GLYPHS_TOOL} ${VIDEZIZA_PAGE_FONTS}
  DEPENDS videziza_glyph_tool ${VIDEZIZA_GLYPHS_TOOL}
  COMMENT "Writing the ROM fonts as source")

file(GLOB VIDEZIZA_BROWSER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/browser/*.cpp)
add_library(videziza_browser STATIC ${VIDEZIZA_BROWSER_SOURCES} ${VIDEZIZA_PAGE_FONTS})
target_include_directories(videziza_browser PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(videziza_browser PUBLIC videziza_platform videziza_render videziza_console videziza_display)
# The preset builds for speed (-O3): at -Os a key takes more than twice as long, for 7 KB less.

# The page's program: the waits for keys and time yield to the browser (Asyncify), a memory
# that does not grow, and the exports that the page calls directly. The drawing of a picture never
# waits: it is left out of Asyncify's instrumentation (which made a key 0.1 ms slower).
set(VIDEZIZA_WEB_EXPORTS _main _vz_key _vz_key_event _vz_add_file _malloc _free)
list(JOIN VIDEZIZA_WEB_EXPORTS "," VIDEZIZA_WEB_EXPORT_LIST)
add_executable(videziza-web ${CMAKE_SOURCE_DIR}/src/web/main.cpp)
target_link_libraries(videziza-web PRIVATE videziza_program videziza_browser videziza_page_files videziza_console)
target_link_options(videziza-web PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384 "-sASYNCIFY_REMOVE=['vz::browser::CanvasDisplay::draw_in*']"
  -sMALLOC=emmalloc
  -sINITIAL_MEMORY=4194304 -sTOTAL_STACK=262144 -sALLOW_MEMORY_GROWTH=1
  -sMODULARIZE -sEXPORT_NAME=createVideziza -sENVIRONMENT=web
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=1 -sFILESYSTEM=0
  -sEXPORTED_FUNCTIONS=${VIDEZIZA_WEB_EXPORT_LIST}
  "-sEXPORTED_RUNTIME_METHODS=ENV,callMain"
  --closure=0)
set_target_properties(videziza-web PROPERTIES OUTPUT_NAME videziza RUNTIME_OUTPUT_DIRECTORY ${VIDEZIZA_WEB_DIR})

# The page beside the program, and the help file, which the page loads into the program's files.
foreach(file index.html page.js page.css)
  configure_file(${CMAKE_SOURCE_DIR}/web/${file} ${VIDEZIZA_WEB_DIR}/${file} COPYONLY)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/MERU.HLP ${VIDEZIZA_WEB_DIR}/MERU.HLP COPYONLY)
# The print-out's font: the 8 x 16 ROM font of fonts-pc, the file that the native font reader
# reads (VIDEZIZA_FONTDIR names another folder, as for the glyphs). The page loads it only to print.
if(DEFINED ENV{VIDEZIZA_FONTDIR})
  set(VIDEZIZA_PRINT_FONT $ENV{VIDEZIZA_FONTDIR}/Px_IBM_VGA8.ttf)
else()
  set(VIDEZIZA_PRINT_FONT /usr/share/fonts/pc/Px_IBM_VGA8.ttf)
endif()
if(NOT EXISTS ${VIDEZIZA_PRINT_FONT})
  message(FATAL_ERROR "${VIDEZIZA_PRINT_FONT} is missing: the page prints in the ROM font of fonts-pc")
endif()
configure_file(${VIDEZIZA_PRINT_FONT} ${VIDEZIZA_WEB_DIR}/Px_IBM_VGA8.ttf COPYONLY)

# The unit tests that need no device of the machine, built for WebAssembly and run under node
# (the preset's test emulator), with GoogleTest built from Debian's sources.
if(VIDEZIZA_TESTS AND EXISTS /usr/src/googletest/googletest/src/gtest-all.cc)
  enable_testing()
  set(gtest /usr/src/googletest/googletest)
  add_library(videziza_web_gtest STATIC ${gtest}/src/gtest-all.cc ${gtest}/src/gtest_main.cc)
  target_include_directories(videziza_web_gtest SYSTEM PUBLIC ${gtest}/include PRIVATE ${gtest})
  target_compile_options(videziza_web_gtest PRIVATE -w)
  target_compile_definitions(videziza_web_gtest PUBLIC GTEST_HAS_EXCEPTIONS=0 GTEST_HAS_PTHREAD=0)
  set(tests ${CMAKE_SOURCE_DIR}/tests)
  file(GLOB VIDEZIZA_WEB_TEST_SOURCES CONFIGURE_DEPENDS ${tests}/pc/*.cpp ${tests}/directives/numbers_test.cpp
       ${tests}/directives/keywords_test.cpp ${tests}/directives/list_values_test.cpp
       ${tests}/platform/render/renderer_test.cpp ${tests}/platform/browser/*.cpp)
  add_executable(videziza_web_tests ${VIDEZIZA_WEB_TEST_SOURCES})
  target_include_directories(videziza_web_tests PRIVATE ${tests})
  target_link_libraries(videziza_web_tests PRIVATE videziza_program videziza_browser videziza_web_gtest)
  target_link_options(videziza_web_tests PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
  add_test(NAME web_unit_tests COMMAND videziza_web_tests)
endif()
configure_file(${CMAKE_SOURCE_DIR}/web/videziza-page ${CMAKE_BINARY_DIR}/videziza-page COPYONLY)
