#include "platform/posix/zlib_calls.hpp"

#include "platform/posix/shared_library.hpp"

namespace vz {

const ZlibCalls* zlib_calls() {
  static SharedLibrary library("libz.so.1");
  static const ZlibCalls calls{
      library.symbol<decltype(::gzdopen)>("gzdopen"),     library.symbol<decltype(::gzread)>("gzread"),
      library.symbol<decltype(::gzclose)>("gzclose"),     library.symbol<decltype(::compressBound)>("compressBound"),
      library.symbol<decltype(::compress2)>("compress2"),
  };
  static const bool complete = calls.gzdopen && calls.gzread && calls.gzclose && calls.compressBound && calls.compress2;
  return complete ? &calls : nullptr;
}

}  // namespace vz
