/*
 * Logs each frame's time and keeps the top row's text, turned from code page 437 into UTF-8.
 */
#include "platform/headless/headless_display.hpp"

#include "pc/cp437.hpp"
#include "pc/utf8.hpp"

namespace vz {

void HeadlessScreen::draw(std::uint64_t now_us) {
  frames.push_back(now_us);
  top_row.clear();
  for (int column = 0; column < video_.columns(); ++column) utf8::append(top_row, cp437::glyph(video_.cell(column).ch));
}

}  // namespace vz
