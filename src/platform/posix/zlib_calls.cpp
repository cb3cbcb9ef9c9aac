/*
 * Looks up five zlib functions in the shared library once and hands out the table of them, or null
 * unless all five were found.
 */
#include "platform/posix/zlib_calls.hpp"

#include "platform/posix/shared_library.hpp"

namespace vz {

const ZlibCalls* zlib_calls() {
  static SharedLibrary library("libz.so.1");
  // Filled by position, so the order here has to follow the fields of ZlibCalls.
  static const ZlibCalls calls{
      library.symbol<gzFile_s*(int, const char*)>("gzdopen"),
      library.symbol<int(gzFile_s*, void*, unsigned)>("gzread"),
      library.symbol<int(gzFile_s*)>("gzclose"),
      library.symbol<unsigned long(unsigned long)>("compressBound"),
      library.symbol<int(unsigned char*, unsigned long*, const unsigned char*, unsigned long, int)>("compress2"),
  };
  static const bool complete = calls.gzdopen && calls.gzread && calls.gzclose && calls.compressBound && calls.compress2;
  return complete ? &calls : nullptr;
}

}  // namespace vz
