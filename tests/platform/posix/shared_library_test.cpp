// Libraries opened by soname at first use: a missing library or symbol is a note, never a crash.
#include "platform/posix/shared_library.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "platform/posix/zlib_calls.hpp"

namespace vz {
namespace {

TEST(SharedLibrary, AMissingLibraryOrSymbolIsNotedOnce) {
  take_library_notes();
  SharedLibrary missing("libvideziza-nosuch.so.9");
  EXPECT_FALSE(missing.loaded());
  EXPECT_EQ(missing.symbol<int()>("anything"), nullptr);
  auto notes = take_library_notes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("cannot load libvideziza-nosuch.so.9"), std::string::npos) << notes[0];

  SharedLibrary zlib("libz.so.1");
  ASSERT_TRUE(zlib.loaded());
  EXPECT_NE(zlib.symbol<decltype(::compress2)>("compress2"), nullptr);
  EXPECT_EQ(zlib.symbol<int()>("no_such_call"), nullptr);
  EXPECT_EQ(zlib.symbol<int()>("another_missing_call"), nullptr);
  notes = take_library_notes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "libz.so.1 lacks no_such_call");
}

// The calls are the library's own, each under its name: compress2 packs a run of one letter.
TEST(SharedLibrary, ZlibCallsCompress) {
  const ZlibCalls* z = zlib_calls();
  ASSERT_NE(z, nullptr);
  const std::string text(1000, 'a');
  uLongf size = z->compressBound(static_cast<uLong>(text.size()));
  std::string packed(size, '\0');
  ASSERT_EQ(z->compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                         static_cast<uLong>(text.size()), 9),
            Z_OK);
  EXPECT_LT(size, 100u);
}

}  // namespace
}  // namespace vz
