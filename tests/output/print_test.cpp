/*
 * Runs print_dialog on the headless machine and checks the box it draws, the bytes that reach the
 * printer and the keys it uses up. Keys are queued before each run because the dialog reads them
 * itself. The fixture copies the screen at each key wait, so screens[0] is the box asking for
 * Enter and screens[1], where there is one, the failure message. Faults and stalls are set on the
 * printer beforehand; the loops that print clear its bytes or put in a new printer each round.
 */
#include "output/print.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/dialog_fixture.hpp"
#include "support/golden.hpp"

namespace vz {
namespace {

using testing::row_attrs;
using testing::row_text;

const Key kEnter = ordinary_key(13);

class PrintDialog : public testing::DialogTest {
 protected:
  std::string printed() const { return {machine.printer.bytes.begin(), machine.printer.bytes.end()}; }
  // Runs the dialog and confirms with Enter.
  std::string print(const std::vector<std::string>& lines) {
    document(lines);
    press(kEnter);
    print_dialog(p);
    return printed();
  }
};

// The box is centred: 18 + 44 + 18 = 80 columns. Esc ends the dialog at its first key wait, so one
// screen is copied.
TEST_F(PrintDialog, At80ColumnsTheBoxAsksForThePages) {
  // 14 on 4 gives the attribute expected of the box rows: 4 * 16 + 14 = 78, or 4E.
  p.set.BBI1 = 14;
  p.set.BBI2 = 4;
  document(std::vector<std::string>(67, "x"));
  press(ordinary_key(27));
  print_dialog(p);

  ASSERT_EQ(screens.size(), 1u);
  const TextAdapter& s = screens[0];
  EXPECT_EQ(p.MIDROW, 11);
  EXPECT_EQ(row_text(s, 10, 18, 44), "┌──────────────────────────────────────────┐");
  EXPECT_EQ(row_text(s, 11, 18, 44), "│       Ensure you printer is online.      │");
  EXPECT_EQ(row_text(s, 12, 18, 44), "│      You will require  2 pages. OK?      │");
  EXPECT_EQ(row_text(s, 13, 18, 44), "│[Enter] Print                 [Esc] Cancel│");
  EXPECT_EQ(row_text(s, 14, 18, 44), "└──────────────────────────────────────────┘");
  for (int row = 10; row <= 14; ++row) EXPECT_EQ(row_attrs(s, row), "07x18 4Ex44 07x18") << row;
  EXPECT_EQ(row_attrs(s, 9), "07x80");
  EXPECT_EQ(row_attrs(s, 15), "07x80");
}

TEST_F(PrintDialog, At40ColumnsEveryTextFitsInsideTheBox) {
  screen(40);
  p.set.BBI1 = 14;
  p.set.BBI2 = 4;
  document({"one line"});
  press(ordinary_key(27));
  print_dialog(p);

  ASSERT_EQ(screens.size(), 1u);
  const TextAdapter& s = screens[0];
  EXPECT_EQ(row_text(s, 10), " ┌────────────────────────────────────┐ ");
  EXPECT_EQ(row_text(s, 11), " │ Turn on the printer and load paper.│ ");
  EXPECT_EQ(row_text(s, 12), " │         Preparing print...         │ ");
  EXPECT_EQ(row_text(s, 13), " │ [Enter] Print         [Esc] Cancel │ ");
  EXPECT_EQ(row_text(s, 14), " └────────────────────────────────────┘ ");
  for (int row = 10; row <= 14; ++row) EXPECT_EQ(row_attrs(s, row), "07x1 4Ex38 07x1") << row;
}

// Pages are lines divided by 66, rounded up: 132 gives 2 and 1000 gives 16, since 15 pages hold
// only 990. Up to one page, and for no lines at all, the text has no number.
TEST_F(PrintDialog, PageCountFromTheNumberOfLines) {
  const struct {
    int lines;
    std::string text;
  } cases[] = {
      {0, "Preparing print..."},
      {1, "Preparing print..."},
      {66, "Preparing print..."},
      {67, "You will require  2 pages. OK?"},
      {132, "You will require  2 pages. OK?"},
      {1000, "You will require  16 pages. OK?"},
  };
  for (const auto& c : cases) {
    screens.clear();
    document(std::vector<std::string>(static_cast<std::size_t>(c.lines), "x"));
    press(ordinary_key(27));
    print_dialog(p);
    ASSERT_EQ(screens.size(), 1u);
    // Columns 19 to 60 lie between the borders. The padding is trimmed because the text is centred
    // and its length varies; a blank row would make start npos and substr throw.
    const std::string row = row_text(screens[0], 12, 19, 42);
    const std::size_t start = row.find_first_not_of(' ');
    EXPECT_EQ(row.substr(start, row.find_last_not_of(' ') + 1 - start), c.text) << c.lines << " lines";
  }
}

TEST_F(PrintDialog, AnyKeyButEnterCancelsAndIsUsedUp) {
  // Extended 28 is Alt with Enter; it must not pass for Enter, which is the ordinary key 13.
  const Key cancels[] = {ordinary_key(27), ordinary_key('p'), ordinary_key(' '), extended_key(67), extended_key(28)};
  for (const Key& key : cancels) {
    p.view.TTA = 2;
    p.view.TTB = 24;
    // Set in each round to values other than those expected, to show that a cancelled dialog sets
    // both: 1, and 24 - 2 + 1 = 23 for the rows of the window.
    p.view.QWR1 = 5;
    p.view.QWR2 = 4;
    document({"text"});
    press(key);
    print_dialog(p);
    EXPECT_EQ(machine.keyboard.remaining(), 0u);
    EXPECT_TRUE(machine.printer.bytes.empty());
    EXPECT_EQ(machine.printer.jobs_ended, 0);
    EXPECT_EQ(p.view.QWR1, 1);
    EXPECT_EQ(p.view.QWR2, 23);
  }
}

TEST_F(PrintDialog, TimeOutIoErrorAndPaperOutStopPrintingOtherBitsDoNot) {
  // One status bit is set at a time. Bits 0, 3 and 5, the values 1, 8 and 32, stop the job before
  // its first byte.
  for (int bit = 0; bit < 8; ++bit) {
    machine.printer.bytes.clear();
    machine.printer.ready_status = static_cast<std::uint8_t>(1 << bit);
    const bool fault = bit == 0 || bit == 3 || bit == 5;
    EXPECT_EQ(print({"ab", "c"}), fault ? "" : "ab\r\nc\r\n") << "bit " << bit;
    EXPECT_EQ(p.LPTOK, 1 << bit);
  }
}

// A prefix runs through its first blank, so one of the two blanks after [3,1 is printed and a lone
// [14,1 leaves an empty line. The cut comes after the prefix is gone: [2 followed by 100
// characters still gives 79 of them.
TEST_F(PrintDialog, PrintsEachLineWithoutPrefixCutTo79) {
  const std::string hundred = std::string(90, 'a') + "0123456789";
  const std::string expected =
      "Title\r\n"
      "\r\n"
      " two\r\n" +
      hundred.substr(0, 79) + "\r\n" + hundred.substr(0, 79) +
      "\r\n"
      "\r\n"
      "\xC9\xCD\x84 \x07\r\n"
      "  indented\r\n";
  EXPECT_EQ(
      print({"[14,1 Title", "[14,1", "[3,1  two", hundred, "[2 " + hundred, "", "\xC9\xCD\x84 \x07", "  indented"}),
      expected);
  EXPECT_EQ(machine.printer.jobs_ended, 1);
}

// At 66 lines to a page this makes three pages, yet nothing separates them: 140 lines of 4
// characters and a 2-byte line end.
TEST_F(PrintDialog, LongDocumentHasNoFormFeeds) {
  const std::string out = print(std::vector<std::string>(140, "line"));
  EXPECT_EQ(out.size(), 140u * 6u);
  EXPECT_EQ(out.find('\f'), std::string::npos);
}

TEST_F(PrintDialog, EmptyDocumentPrintsNothing) {
  EXPECT_EQ(print({}), "");
  EXPECT_EQ(machine.keyboard.remaining(), 0u);
}

// A print that lost part of the document says so on the prompt row until a key is pressed.
TEST_F(PrintDialog, FaultWhilePrintingDropsTheRestOfThatLineAndSaysSo) {
  // fault_after counts the bytes taken, including the one that reports the fault. With 3 and AB
  // that one is the carriage return, so the line feed is dropped, CD is lost to the one faulty
  // send, and EF follows the bare return.
  const struct {
    std::vector<std::string> lines;
    long fault_after;
    std::string printed;
  } cases[] = {
      // The fault comes with C: D, E, F and the line end are dropped; G meets the fault, which
      // then clears, so only that line is lost too.
      {{"ABCDEF", "GH", "IJ"}, 3, "ABCIJ\r\n"},
      {{"AB", "CD", "EF"}, 3, "AB\rEF\r\n"},
      {{"AB", "CD", "EF"}, 4, "AB\r\nEF\r\n"},
      // The printer takes every byte but reports the fault with the last line feed.
      {{"AB"}, 4, "AB\r\n"},
  };
  for (std::uint8_t fault : {printer_status::time_out, printer_status::io_error, printer_status::out_of_paper}) {
    for (const auto& c : cases) {
      machine.printer.bytes.clear();
      machine.printer.fault_status = fault;
      machine.printer.fault_after_bytes = c.fault_after;
      machine.printer.fault_sends = 1;
      screens.clear();
      document(c.lines);
      press(kEnter);
      press(ordinary_key('x'));
      print_dialog(p);
      EXPECT_EQ(printed(), c.printed) << "fault " << int{fault} << " after " << c.fault_after;
      ASSERT_EQ(screens.size(), 2u);
      EXPECT_EQ(row_text(screens[1], 13, 18, 44), "│        Print failed. Press a key.        │");
      EXPECT_EQ(machine.keyboard.remaining(), 0u);
    }
  }
}

// B, the second byte, reports the fault. It does not clear, so C and both later lines are lost,
// but the job is still ended.
TEST_F(PrintDialog, PrinterThatStaysInFaultGetsNothingMore) {
  machine.printer.fault_after_bytes = 2;
  press(kEnter);
  press(ordinary_key('x'));
  document({"ABC", "DEF", "GHI"});
  print_dialog(p);
  EXPECT_EQ(printed(), "AB");
  EXPECT_EQ(machine.printer.jobs_ended, 1);
  EXPECT_EQ(machine.keyboard.remaining(), 0u);
}

// All four bytes are taken without a fault, so only the end of the job can tell that it failed.
TEST_F(PrintDialog, JobTheSpoolerDidNotTakeSaysSo) {
  machine.printer.delivers = false;
  press(kEnter);
  press(ordinary_key('x'));
  document({"AB"});
  print_dialog(p);
  EXPECT_EQ(printed(), "AB\r\n");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(row_text(screens[1], 13, 18, 44), "│        Print failed. Press a key.        │");
}

// While the printer waits the prompt row says that the document is being sent; the dialog looks
// for Esc at every check the printer makes, drops any other key, and Esc drops the job.
TEST_F(PrintDialog, EscWhileThePrinterWaitsDropsTheJob) {
  const testing::BoxRow widths[] = {
      {80, 18, 44, "│Printing...                   [Esc] Cancel│"},
      {40, 0, 40, " │ Printing...           [Esc] Cancel │ "},
  };
  for (const auto& w : widths) {
    machine.printer = CapturingPrinter{};
    screens.clear();
    screen(w.columns);
    machine.printer.stall_after_bytes = 3;
    document({"ABCDEF", "GH"});
    press(kEnter);
    press(ordinary_key('q'));
    press(ordinary_key(27));
    print_dialog(p);
    EXPECT_EQ(printed(), "ABC") << w.columns;
    EXPECT_EQ(machine.printer.checks, 4) << "two empty polls, the dropped q, then Esc";
    EXPECT_EQ(machine.printer.jobs_cancelled, 1);
    EXPECT_EQ(machine.printer.jobs_ended, 0);
    EXPECT_EQ(machine.keyboard.remaining(), 0u);
    EXPECT_EQ(screens.size(), 1u) << "a cancelled print says nothing";
    // Esc leads to no further key wait and so to no copy; the live screen still holds the row
    // shown while sending.
    EXPECT_EQ(row_text(machine.video, 13, w.left, w.width), w.text);
  }
}

TEST_F(PrintDialog, PrinterThatTimesOutSaysSoAtEitherWidth) {
  const testing::BoxRow widths[] = {
      {80, 18, 44, "│        Print failed. Press a key.        │"},
      {40, 0, 40, " │     Print failed. Press a key.     │ "},
  };
  for (const auto& w : widths) {
    machine.printer = CapturingPrinter{};
    screens.clear();
    screen(w.columns);
    machine.printer.stall_after_bytes = 2;
    machine.printer.stall_checks = 5;
    document({"AB", "CD"});
    press(kEnter);
    // The k has to come after the 5 checks: during the stall the dialog drops keys other than Esc,
    // and nothing would be left to answer the message.
    machine.keyboard.push(ordinary_key('k'), 1000);
    print_dialog(p);
    EXPECT_EQ(printed(), "ABCD\r\n") << "the first line lost its end";
    EXPECT_EQ(machine.printer.checks, 5);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(row_text(screens[1], 13, w.left, w.width), w.text);
    EXPECT_EQ(machine.keyboard.remaining(), 0u);
  }
}

}  // namespace
}  // namespace vz
