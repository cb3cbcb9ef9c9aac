/*
 * Looks up libdeflate's functions at run time and hands them out as one table, complete or not at
 * all.
 */
#include "platform/png/libdeflate_calls.hpp"

#include "platform/posix/shared_library.hpp"

namespace vz::png {

const LibdeflateCalls* libdeflate_calls() {
  // These statics are set once, on the first call, and a failure is kept too: later calls return
  // null without another attempt.
  static SharedLibrary library("libdeflate.so.0");
  static const LibdeflateCalls calls{
      library.symbol<libdeflate_compressor*(int)>("libdeflate_alloc_compressor"),
      library.symbol<std::size_t(libdeflate_compressor*, const void*, std::size_t, void*, std::size_t)>(
          "libdeflate_zlib_compress"),
      library.symbol<std::size_t(libdeflate_compressor*, std::size_t)>("libdeflate_zlib_compress_bound"),
      library.symbol<void(libdeflate_compressor*)>("libdeflate_free_compressor"),
  };
  static const bool complete =
      calls.alloc_compressor && calls.zlib_compress && calls.zlib_compress_bound && calls.free_compressor;
  return complete ? &calls : nullptr;
}

}  // namespace vz::png
