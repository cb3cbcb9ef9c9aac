#pragma once
// zlib, loaded from libz.so.1 when a console font or a kitty picture first needs it. The calls
// are declared here with zlib's own C types (gzFile, uLong, Bytef), so that this file needs no
// zlib header where there is none (the browser's build); their users include <zlib.h>.
struct gzFile_s;

namespace vz {

struct ZlibCalls {
  gzFile_s* (*gzdopen)(int fd, const char* mode) = nullptr;
  int (*gzread)(gzFile_s* file, void* into, unsigned length) = nullptr;
  int (*gzclose)(gzFile_s* file) = nullptr;
  unsigned long (*compressBound)(unsigned long length) = nullptr;
  int (*compress2)(unsigned char* into, unsigned long* length, const unsigned char* from, unsigned long from_length,
                   int level) = nullptr;
};

// The calls, loaded at the first use; null when the library or one of them cannot be loaded
// (which leaves a note).
const ZlibCalls* zlib_calls();

}  // namespace vz
