#pragma once
// zlib, loaded from libz.so.1 when a console font or a kitty picture first needs it.
#include <zlib.h>

namespace vz {

struct ZlibCalls {
  decltype(&::gzdopen) gzdopen = nullptr;
  decltype(&::gzread) gzread = nullptr;
  decltype(&::gzclose) gzclose = nullptr;
  decltype(&::compressBound) compressBound = nullptr;
  decltype(&::compress2) compress2 = nullptr;
};

// The calls, loaded at the first use; null when the library or one of them cannot be loaded
// (which leaves a note).
const ZlibCalls* zlib_calls();

}  // namespace vz
