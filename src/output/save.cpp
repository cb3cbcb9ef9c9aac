#include "output/save.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/upper_case.hpp"
#include "platform/key.hpp"
#include "platform/pc_keys.hpp"
#include "screen/frames.hpp"
#include "screen/text_output.hpp"
#include "core/program.hpp"
#include "document/line_view.hpp"

namespace vz {

namespace {

constexpr std::size_t kNameLength = 30;
constexpr int kFieldColumn80 = 37;

// The one-line box and its label.
void draw_box(Program& p) {
  TextAdapter& screen = p.pc.video;
  const int top = p.MIDROW;
  if (p.set.BBSP == 40) {
    BOX(screen, top, 2, top + 2, 39, p.set.BBI1, p.set.BBI2);
    XPRINT2(screen, top, 0, "Save...");
  } else {
    BOX(screen, top, 14, top + 2, 68, p.set.BBI1, p.set.BBI2);
    XPRINT2(screen, top + 1, 16, "File Name:");
  }
}

// The name field and the cursor after its last character (the BIOS takes 0-based positions).
void draw_field(Program& p) {
  TextAdapter& screen = p.pc.video;
  const int row = p.MIDROW + 1;
  const int length = static_cast<int>(p.SPFL.size());
  if (p.set.BBSP == 40) {
    XPRINT2(screen, row, 0, " " + p.SPFL + " ");
    screen.set_cursor(row - 1, 21 + (length + 1) / 2 - 1);
  } else {
    std::string field = p.SPFL;
    field.resize(kNameLength, ' ');
    XPRINT2(screen, row, kFieldColumn80, field);
    screen.set_cursor(row - 1, kFieldColumn80 + length - 1);
  }
}

// Edits SPFL until Enter or Esc.
void edit_name(Program& p) {
  for (;;) {
    draw_field(p);
    p.view.I = upper_case(p.pc.keyboard.wait());
    const Key& key = p.view.I;
    if (key.empty()) continue;
    const auto first = static_cast<std::uint8_t>(key[0]);
    if (first == pc::code::backspace || key == extended_key(pc::scan::left)) {
      if (!p.SPFL.empty()) p.SPFL.pop_back();
    } else if (first == pc::code::esc) {
      p.SPFL.clear();
      return;
    } else if (first == pc::code::enter) {
      return;
    } else if (first >= 33 && first <= 225) {
      // "!" to "ß": blanks, controls and the Greek and maths signs above 225 are refused.
      if (p.SPFL.size() < kNameLength) p.SPFL += key;
    }
  }
}

// One text line ended by CR LF, as DOS text files are.
bool write_line(FileWriter& file, std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return file.write(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
}

// Writes every line without its colour prefix. A failed write ends the file there, so that a
// disk that fills up leaves the document cut short rather than with lines missing in between.
void write_document(Program& p) {
  std::unique_ptr<FileWriter> file = p.pc.files.create_new(p.SPFL);
  if (!file) return;
  for (int n = 1; n <= p.doc.ANZ; ++n) {
    const LineView line = view_line(p.doc.T(n));
    if (!write_line(*file, line.has_text ? line.text : std::string_view{})) break;
  }
  file->close();
}

}  // namespace

void save_dialog(Program& p) {
  p.MIDROW = static_cast<std::int16_t>(p.set.BBZE / 2);
  p.view.QWR1 = 1;
  p.view.QWR2 = static_cast<std::int16_t>(p.view.window_height());
  draw_box(p);

  p.pc.video.set_cursor_shape(TextAdapter::kCursorStandard);
  edit_name(p);
  p.pc.video.set_cursor_shape(TextAdapter::kCursorHidden);

  if (p.SPFL.empty()) return;
  if (!p.pc.files.find_first(p.SPFL).empty()) return;
  write_document(p);
  p.SPFL.clear();
}

}  // namespace vz
