#include "output/print.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/program.hpp"
#include "document/line_view.hpp"
#include "pc/pc_keys.hpp"
#include "screen/frames.hpp"
#include "screen/text_output.hpp"

namespace vz {

namespace {

// The printer's paper holds 66 lines; the count is only shown, nothing marks the pages.
constexpr int kLinesPerPage = 66;
// One character less than the printer's 80-column line, so that no line wraps before its CR.
constexpr std::size_t kPrintWidth = 79;

// Time-out, I/O error and out of paper stop the printing; busy, selected and acknowledge do not.
constexpr std::uint8_t kFaultBits = printer_status::time_out | printer_status::io_error | printer_status::out_of_paper;

bool printer_fault(std::uint8_t status) {
  return (status & kFaultBits) != 0;
}

// The prompt does not fit 40 columns with its 17 blanks; with 9 it fills the box's inner width
// (36) less one blank on each side.
constexpr std::string_view kPrompt80 = "[Enter] Print                 [Esc] Cancel";
constexpr std::string_view kPrompt40 = "[Enter] Print         [Esc] Cancel";
// While the bytes go out, the prompt row says so, with Esc where it was.
constexpr std::string_view kSending80 = "Printing...                   [Esc] Cancel";
constexpr std::string_view kSending40 = "Printing...           [Esc] Cancel";
constexpr std::string_view kFailed = "Print failed. Press a key.";

std::string_view prompt(const Program& p) {
  return p.set.BBSP == 40 ? kPrompt40 : kPrompt80;
}

// Writes a text on the prompt row, centred in a field as wide as the prompt, so that it covers
// whatever the row showed.
void write_prompt_row(Program& p, std::string_view text) {
  const std::size_t width = prompt(p).size();
  std::string row(width, ' ');
  const std::size_t length = std::min(text.size(), width);
  row.replace((width - length) / 2, length, text.substr(0, length));
  XPRINT2(p.pc.video, p.MIDROW + 3, 0, row);
}

// The box with the reminder, the page count and the prompt, centred in the box's colours.
void draw_dialog(Program& p) {
  TextAdapter& screen = p.pc.video;
  const int top = p.MIDROW;
  const bool narrow = p.set.BBSP == 40;
  if (narrow) {
    BOX(screen, top, 2, top + 4, 39, p.set.BBI1, p.set.BBI2);
    XPRINT2(screen, top + 1, 0, "Turn on the printer and load paper.");
  } else {
    BOX(screen, top, 19, top + 4, 62, p.set.BBI1, p.set.BBI2);
    XPRINT2(screen, top + 1, 0, "Ensure you printer is online.");
  }
  const int pages = (p.doc.ANZ - 1) / kLinesPerPage + 1;
  if (pages == 1) {
    XPRINT2(screen, top + 2, 0, "Preparing print...");
  } else {
    XPRINT2(screen, top + 2, 0, "You will require  " + std::to_string(pages) + " pages. OK?");
  }
  XPRINT2(screen, top + 3, 0, prompt(p));
}

// Sends one printer line and its CR LF; a fault reported after any byte drops the rest of it.
// False when it did.
bool print_line(Printer& printer, std::string_view text) {
  for (char ch : text) {
    if (printer_fault(printer.send(static_cast<std::uint8_t>(ch)))) return false;
  }
  if (printer_fault(printer.send(13))) return false;
  return !printer_fault(printer.send(10));
}

// The printer asks the check for as long as the scope lasts, however it is left.
class CancelCheckScope {
 public:
  CancelCheckScope(Printer& printer, CancelCheck check) : printer_(printer) {
    printer_.set_cancel_check(std::move(check));
  }
  ~CancelCheckScope() { printer_.set_cancel_check(nullptr); }
  CancelCheckScope(const CancelCheckScope&) = delete;
  CancelCheckScope& operator=(const CancelCheckScope&) = delete;

 private:
  Printer& printer_;
};

enum class Outcome { not_ready, given_up, printed, failed };

// Reads the status and prints every line; given_up turns true when the user stops the print.
Outcome print_document(Program& p, const bool& given_up) {
  Printer& printer = p.pc.printer;
  p.LPTOK = printer.status();
  if (given_up) return Outcome::given_up;
  if (printer_fault(static_cast<std::uint8_t>(p.LPTOK))) return Outcome::not_ready;

  bool whole = true;
  for (int n = 1; n <= p.doc.ANZ; ++n) {
    const LineView line = view_line(p.doc.T(n));
    const std::string_view text = line.has_text ? line.text : std::string_view{};
    if (!print_line(printer, text.substr(0, kPrintWidth))) whole = false;
    if (given_up) {
      printer.cancel_job();
      return Outcome::given_up;
    }
  }
  const bool delivered = printer.end_job();
  if (given_up) return Outcome::given_up;
  return whole && delivered ? Outcome::printed : Outcome::failed;
}

}  // namespace

void print_dialog(Program& p) {
  p.MIDROW = static_cast<std::int16_t>(p.set.BBZE / 2 - 1);
  p.view.QWR1 = 1;
  p.view.QWR2 = static_cast<std::int16_t>(p.view.window_height());
  draw_dialog(p);

  const Key key = p.pc.keyboard.wait();
  if (!pc::is_ordinary(key, pc::code::enter)) return;

  // While the printer waits for its device or spooler it asks whether to go on; Esc stops it.
  // Other keys typed meanwhile are dropped.
  write_prompt_row(p, p.set.BBSP == 40 ? kSending40 : kSending80);
  bool given_up = false;
  const CancelCheckScope watching(p.pc.printer, [&p, &given_up] {
    if (!given_up) {
      const auto typed = p.pc.keyboard.poll();
      given_up = typed && pc::is_ordinary(*typed, pc::code::esc);
    }
    return given_up;
  });
  const Outcome outcome = print_document(p, given_up);

  // A print that failed part way says so until a key is pressed. A printer that was not ready,
  // and one the user stopped, end without a word.
  if (outcome != Outcome::failed) return;
  write_prompt_row(p, kFailed);
  p.pc.keyboard.wait();
}

}  // namespace vz
