#include "output/print.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/frames.hpp"
#include "screen/text_output.hpp"
#include "core/program.hpp"
#include "document/line_view.hpp"

namespace vz {

namespace {

// The printer's paper holds 66 lines; the count is only shown, nothing marks the pages.
constexpr int kLinesPerPage = 66;
// One character less than the printer's 80-column line, so that no line wraps before its CR.
constexpr std::size_t kPrintWidth = 79;
constexpr std::uint8_t kEnter = 13;

// Time-out, I/O error and out of paper stop the printing; busy, selected and acknowledge do not.
constexpr std::uint8_t kFaultBits = printer_status::time_out | printer_status::io_error | printer_status::out_of_paper;

bool printer_fault(std::uint8_t status) {
  return (status & kFaultBits) != 0;
}

// The prompt does not fit 40 columns with its 17 blanks; with 9 it fills the box's inner width
// (36) less one blank on each side.
constexpr std::string_view kPrompt80 = "[Enter] Print                 [Esc] Cancel";
constexpr std::string_view kPrompt40 = "[Enter] Print         [Esc] Cancel";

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
  XPRINT2(screen, top + 3, 0, narrow ? kPrompt40 : kPrompt80);
}

// Sends one printer line and its CR LF; a fault reported after any byte drops the rest of it.
void print_line(Printer& printer, std::string_view text) {
  for (char ch : text) {
    if (printer_fault(printer.send(static_cast<std::uint8_t>(ch)))) return;
  }
  if (printer_fault(printer.send(13))) return;
  printer.send(10);
}

}  // namespace

void print_dialog(Program& p) {
  p.MIDROW = static_cast<std::int16_t>(p.set.BBZE / 2 - 1);
  p.view.QWR1 = 1;
  p.view.QWR2 = static_cast<std::int16_t>(p.view.window_height());
  draw_dialog(p);

  const Key key = p.pc.keyboard.wait();
  if (key.empty() || static_cast<std::uint8_t>(key[0]) != kEnter) return;

  p.LPTOK = p.pc.printer.status();
  if (printer_fault(static_cast<std::uint8_t>(p.LPTOK))) return;

  for (int n = 1; n <= p.doc.ANZ; ++n) {
    const LineView line = view_line(p.doc.T(n));
    const std::string_view text = line.has_text ? line.text : std::string_view{};
    print_line(p.pc.printer, text.substr(0, kPrintWidth));
  }
  p.pc.printer.end_job();
}

}  // namespace vz
