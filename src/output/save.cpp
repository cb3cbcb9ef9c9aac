#include "output/save.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/program.hpp"
#include "document/line_view.hpp"
#include "pc/cp437.hpp"
#include "pc/key.hpp"
#include "pc/pc_keys.hpp"
#include "pc/upper_case.hpp"
#include "screen/frames.hpp"
#include "screen/text_output.hpp"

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

enum class Outcome { not_created, saved, failed };

// Writes every line without its colour prefix. A file that could not be written whole (a full
// disk, a write error, a failed close) is removed: a half-written document is never left behind.
Outcome write_document(Program& p) {
  std::unique_ptr<FileWriter> file = p.pc.files.create_new(p.SPFL);
  if (!file) return Outcome::not_created;
  for (int n = 1; n <= p.doc.ANZ; ++n) {
    const LineView line = view_line(p.doc.T(n));
    if (!write_line(*file, line.has_text ? line.text : std::string_view{})) {
      file->discard();
      return Outcome::failed;
    }
  }
  if (!file->close()) {
    file->discard();
    return Outcome::failed;
  }
  return Outcome::saved;
}

constexpr std::string_view kFailed = "Save failed. Press a key.";

// The failure, centred over the whole inside of the box's middle row, until a key is pressed.
void show_failure(Program& p) {
  const bool narrow = p.set.BBSP == 40;
  const int left = narrow ? 3 : 15;
  const std::size_t width = narrow ? 36 : 53;
  std::string row(width, ' ');
  row.replace((width - kFailed.size()) / 2, kFailed.size(), kFailed);
  XPRINT2(p.pc.video, p.MIDROW + 1, left, row);
  p.pc.keyboard.wait();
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
  // A name that cannot be created (no such folder, a name the system refuses) ends silently, as
  // an existing file does; a file that was created and then failed says so.
  const Outcome outcome = write_document(p);
  // The PC says nothing of a save that worked; the program's entry tells it after the end.
  if (outcome == Outcome::saved)
    p.pc.files.note("saved " + cp437::to_utf8(p.SPFL) + ": " + std::to_string(p.doc.ANZ) +
                    (p.doc.ANZ == 1 ? " line" : " lines") + ", code page 437 with CR LF line ends");
  p.SPFL.clear();
  if (outcome == Outcome::failed) show_failure(p);
}

}  // namespace vz
