# The hardening Debian builds its packages with (dpkg-buildflags with hardening=+all), for every
# target of the build: position-independent executables, full RELRO with immediate binding, the
# strong stack protector, fortified C library calls, format-string checks, and no path of the
# build machine in the objects (file names in the debug information and in assertion messages are
# relative to the source folder).
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security -Wdate-time
                    "-ffile-prefix-map=${CMAKE_BINARY_DIR}=build" "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.")
add_link_options(LINKER:-z,relro LINKER:-z,now)
# Fortified calls need the optimiser, and the sanitizers check the same calls themselves (the two
# together are not supported).
if(NOT VIDEZIZA_SANITIZE)
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
