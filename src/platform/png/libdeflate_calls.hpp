#pragma once
// libdeflate, loaded from libdeflate.so.0 when a picture is first compressed, so that no program
// maps it before it writes a picture. The calls are declared here with the library's own types
// (its compressor is opaque), so that no libdeflate header is needed to build.
#include <cstddef>

struct libdeflate_compressor;

namespace vz::png {

struct LibdeflateCalls {
  libdeflate_compressor* (*alloc_compressor)(int level) = nullptr;
  std::size_t (*zlib_compress)(libdeflate_compressor* compressor, const void* in, std::size_t in_bytes, void* out,
                               std::size_t out_room) = nullptr;
  std::size_t (*zlib_compress_bound)(libdeflate_compressor* compressor, std::size_t in_bytes) = nullptr;
  void (*free_compressor)(libdeflate_compressor* compressor) = nullptr;
};

// The calls, loaded at the first use; null when the library or one of them cannot be loaded
// (which leaves a note).
const LibdeflateCalls* libdeflate_calls();

}  // namespace vz::png
