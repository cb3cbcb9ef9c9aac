/*
 * Runs printers against files, FIFOs, small mounted disks and shell scripts that take the place of
 * lp and lpstat. A test typically builds a printer from a path or a setting, asks its status,
 * sends bytes one at a time, ends or cancels the job, and then reads what arrived in a temporary
 * folder. The fixtures build on each other: the fake spooler puts its scripts first on PATH, and
 * the hanging one swaps in scripts that never finish. The environment is captured when a printer
 * is made, so scripts and variables must be in place before that.
 */
#include "platform/printing/printers.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/harness.hpp"
#include "support/scoped_env.hpp"
#include "support/small_disk.hpp"

namespace vz {
namespace {

// The environment as the test has set it, as main hands it down.
Environment here() {
  // Reads environ afresh at each call, so a ScopedEnv must be constructed before the call whose
  // printer should see it.
  return Environment::of(environ);
}

using testing::ScopedEnv;
using testing::SmallDisk;

using testing::TempFolder;

constexpr std::uint8_t kReady = printer_status::ready;
using std::chrono::milliseconds;

// Each byte must come back as exactly ready. EXPECT lets the loop go on after a refusal, so one
// run shows every byte that was refused.
void send_all(Printer& printer, std::string_view bytes) {
  for (char c : bytes) EXPECT_EQ(printer.send(static_cast<std::uint8_t>(c)), kReady);
}

// The expected values keep the top five bits and invert bits 6 and 3: (raw & 0xF8) ^ 0x48. So 0xD8
// gives 0x90, 0xDF loses its low three bits and gives 0x90 too, and 0x00 gives 0x48.
TEST(PortStatus, BiosLayoutOfTheStatusRegister) {
  const struct {
    int raw;
    std::uint8_t bios;
    const char* state;
  } cases[] = {
      {0xD8, 0x90, "ready: not busy, selected"},
      {0xDF, 0x90, "the low bits are not status"},
      {0x58, 0x10, "busy"},
      {0x98, 0xD0, "acknowledging"},
      {0xF8, 0xB0, "out of paper"},
      {0xD0, 0x98, "error"},
      {0xC8, 0x80, "not selected"},
      {0x00, 0x48, "nothing connected"},
  };
  for (const auto& c : cases) EXPECT_EQ(bios_status_from_port(c.raw), c.bios) << c.state;
}

TEST(FilePrinter, AppendsEveryJobUnchangedAndIsAlwaysReady) {
  TempFolder folder;
  const std::string path = folder.path() + "/out.prn";
  auto printer = device_printer(path);
  EXPECT_EQ(printer->status(), kReady);
  // The length is given because the text starts with a zero byte, which would otherwise end it at
  // once: three raw bytes, a space, four letters, CR and LF make 10.
  const std::string first("\x00\xFF\x84 line\r\n", 10);
  send_all(*printer, first);
  printer->end_job();
  EXPECT_EQ(folder.read("out.prn"), first);

  // The same printer object takes a second job after end_job, and its bytes follow the first job's
  // instead of replacing them.
  EXPECT_EQ(printer->status(), kReady);
  send_all(*printer, "two\r\n");
  printer->end_job();
  EXPECT_EQ(folder.read("out.prn"), first + "two\r\n");
}

TEST(FilePrinter, PathThatCannotBeOpenedIsSwitchedOff) {
  TempFolder folder;
  auto printer = device_printer(folder.path() + "/missing/out.prn");
  EXPECT_EQ(printer->status(), printer_status::time_out);
  // Masked, unlike the status above: send may set other bits beside time_out, and only that one is
  // required.
  EXPECT_EQ(printer->send('A') & printer_status::time_out, printer_status::time_out);
}

TEST(FilePrinter, PipeWhoseReaderLeavesGivesTimeOutNotSigpipe) {
  TempFolder folder;
  const std::string path = folder.path() + "/fifo";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  auto printer = device_printer(path);
  // Opening a FIFO for writing without blocking fails while no reader has it open. The later
  // status on the same object must succeed, so a failed open may not be remembered for good.
  EXPECT_EQ(printer->status(), printer_status::time_out) << "nobody reads the pipe yet";

  // O_NONBLOCK lets the read end open although no writer is there yet; a blocking open would wait
  // forever in this single thread.
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(printer->status(), kReady);
  EXPECT_EQ(printer->send('A'), kReady);
  char got = 0;
  EXPECT_EQ(::read(reader, &got, 1), 1);
  EXPECT_EQ(got, 'A');
  ::close(reader);
  // Writing to a pipe without a reader raises SIGPIPE, whose default action would end the whole
  // test program. Reaching the next line is part of what is tested.
  EXPECT_EQ(printer->send('B') & printer_status::time_out, printer_status::time_out);
  printer->end_job();
}

// A FIFO whose reader opened it and then stopped reading: its pipe holds 4096 bytes.
class StalledFifo : public ::testing::Test {
 protected:
  StalledFifo() {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // The read end has to be open before a printer opens the path, and it is never drained unless
    // a test reads from it.
    reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(reader, 0);
    // The call returns the capacity really set. Exactly 4096 is required because fill counts on
    // the next byte having no room.
    EXPECT_EQ(::fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
  }
  ~StalledFifo() override { ::close(reader); }

  // Fills the pipe; the next byte finds it full.
  void fill(Printer& printer) {
    // A failed ASSERT leaves only this helper, not the test that called it.
    for (int n = 0; n < 4096; ++n) ASSERT_EQ(printer.send('x'), kReady) << n;
  }

  TempFolder folder;
  // Must stay declared after folder, since its initializer reads the folder's path and members are
  // built in order of declaration.
  std::string path = folder.path() + "/fifo";
  int reader = -1;
};

TEST_F(StalledFifo, ByteNotTakenInTimeIsATimeOutAndTheRestOfTheJobGetsOneTry) {
  auto printer = device_printer(path, {.byte = milliseconds(50)});
  int checks = 0;
  printer->set_cancel_check([&] {
    ++checks;
    return false;
  });
  fill(*printer);
  EXPECT_EQ(printer->send('y') & printer_status::time_out, printer_status::time_out);
  EXPECT_GT(checks, 0) << "the wait asked whether to give up";
  checks = 0;
  // The pipe is still full and the printer has already timed out once, so this byte gets a single
  // attempt with no wait, and hence no call of the cancel check.
  EXPECT_EQ(printer->send('z') & printer_status::time_out, printer_status::time_out);
  EXPECT_EQ(checks, 0) << "a printer that timed out is not waited for again";

  // Once the reader takes bytes again, so does the printer, with its full wait back.
  char buffer[4096];
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 4096);
  EXPECT_EQ(printer->send('w'), kReady);
  EXPECT_TRUE(printer->end_job());
}

TEST_F(StalledFifo, CancelCheckEndsTheWaitAtOnce) {
  // A wait that only the cancel check can end: the test would hang for a minute otherwise.
  auto printer = device_printer(path, {.byte = milliseconds(60000)});
  int checks = 0;
  // Gives up on the third call. The exact count checked below also shows that the check is not
  // asked again once it has said yes.
  printer->set_cancel_check([&] { return ++checks == 3; });
  fill(*printer);
  EXPECT_EQ(printer->send('y') & printer_status::time_out, printer_status::time_out);
  EXPECT_EQ(checks, 3);
  printer->cancel_job();
}

TEST(FilePrinter, FullDiskIsATimeOut) {
  TempFolder folder;
  SmallDisk disk(folder / "DISK", 16 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.skip_reason();
  auto printer = device_printer(folder / "DISK/out.prn");
  EXPECT_EQ(printer->status(), kReady);
  // The 64 KiB bound is four times the disk's size, so the loop ends even if the printer never
  // refuses a byte; stopping short of it means that the full disk was noticed.
  int taken = 0;
  while (taken < 64 * 1024 && printer->send('x') == kReady) ++taken;
  EXPECT_LT(taken, 64 * 1024);
  EXPECT_EQ(printer->send('x') & printer_status::time_out, printer_status::time_out);
}

TEST(FilePrinter, ReadOnlyFolderIsAPrinterThatIsOff) {
  TempFolder folder;
  SmallDisk disk(folder / "LOCKED", 16 * 1024, SmallDisk::Mode::read_only);
  if (!disk.mounted()) GTEST_SKIP() << disk.skip_reason();
  auto printer = device_printer(folder / "LOCKED/out.prn");
  EXPECT_EQ(printer->status(), printer_status::time_out);
  // Asking the status must not leave a file behind either.
  EXPECT_FALSE(folder.exists("LOCKED/out.prn"));
}

// A spooler of shell scripts: lp records its arguments and its standard input; lpstat answers
// as CUPS does in the C locale for a default destination "office", an accepting "office" and
// "a;touch pwned", a stopped "halted", and nothing else.
class FakeSpooler : public ::testing::Test {
 protected:
  // The folder goes first on PATH so that its scripts are found before any installed lp or lpstat.
  // It is declared before path_ because this initializer needs its path.
  FakeSpooler() : path_("PATH", folder.path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")) {
    // Arguments are written one to a line, so the tests can see where each begins and ends. The
    // job file exists only once lp has run, which is what submitted() relies on.
    write_script("lp", "printf '%s\\n' \"$@\" > '" + folder.path() + "/args'\ncat > '" + folder.path() + "/job'\n");
    // FAKE_DEFAULT replaces the answer to -d when it is set and not empty. The answer for "halted"
    // also contains the words "accepting requests", so finding those words alone does not prove
    // that a queue takes jobs.
    write_script("lpstat",
                 "case \"$1\" in\n"
                 "  -d) echo \"${FAKE_DEFAULT:-system default destination: office}\" ;;\n"
                 "  -a) case \"$2\" in\n"
                 "        office|'a;touch pwned') echo \"$2 accepting requests since Sun 20 Dec 2026\" ;;\n"
                 "        halted) echo \"$2 not accepting requests since Sun 20 Dec 2026 -\"; echo \"\treason\" ;;\n"
                 "        *) echo \"lpstat: Invalid destination name in list \\\"$2\\\".\" >&2; exit 1 ;;\n"
                 "      esac ;;\n"
                 "esac\n");
  }

  // Writing a name again replaces the script, which is how tests change the spooler's behaviour,
  // even between two printers. Without the execute bits the script could not be started by name.
  void write_script(const std::string& name, const std::string& body) {
    folder.write(name, "#!/bin/sh\n" + body);
    ::chmod((folder.path() + "/" + name).c_str(), 0755);
  }
  bool submitted() const { return folder.exists("job"); }

  TempFolder folder;
  ScopedEnv path_;
};

TEST_F(FakeSpooler, JobGoesToTheDestinationInUtf8WithItsLineEnds) {
  auto printer = printer_for_setting("lp:office", here());
  EXPECT_EQ(printer->status(), kReady);
  // Code page 437 bytes go in and UTF-8 comes out: 0x84 becomes ä, and 0xC9, 0xCD, 0xBB become
  // ╔═╗, while CR and LF pass through unchanged.
  send_all(*printer, "\x84\xC9\xCD\xBB line\r\n\r\n");
  EXPECT_FALSE(submitted()) << "nothing goes to the spooler before the job ends";
  printer->end_job();
  EXPECT_EQ(folder.read("job"), "ä╔═╗ line\r\n\r\n");
  EXPECT_EQ(folder.read("args"), "-s\n-o\ndocument-format=text/plain\n-d\noffice\n");
}

TEST_F(FakeSpooler, PlainLpUsesTheDefaultDestination) {
  auto printer = printer_for_setting("lp", here());
  EXPECT_EQ(printer->status(), kReady);
  send_all(*printer, "x\r\n");
  printer->end_job();
  // No -d is passed, so lp itself picks the default destination.
  EXPECT_EQ(folder.read("args"), "-s\n-o\ndocument-format=text/plain\n");
  EXPECT_EQ(folder.read("job"), "x\r\n");
}

TEST_F(FakeSpooler, EmptyJobIsNotSubmitted) {
  auto printer = printer_for_setting("lp:office", here());
  EXPECT_EQ(printer->status(), kReady);
  printer->end_job();
  EXPECT_FALSE(submitted());
}

TEST_F(FakeSpooler, DestinationThatTakesNoJobsReadsAsTimeOut) {
  EXPECT_EQ(printer_for_setting("lp:halted", here())->status(), printer_status::time_out);
  EXPECT_EQ(printer_for_setting("lp:nowhere", here())->status(), printer_status::time_out);
  // Plain lp is ready only if lpstat -d names a default, so changing that answer is enough to turn
  // the printer off.
  ScopedEnv no_default("FAKE_DEFAULT", "no system default destination");
  EXPECT_EQ(printer_for_setting("lp", here())->status(), printer_status::time_out);
}

TEST_F(FakeSpooler, DestinationIsOneArgumentNeverAnOptionOrAShellCommand) {
  // Handed to lp or lpstat as it stands, this name would read as an option. It counts as a
  // destination that takes no jobs, and bytes sent regardless are not submitted.
  auto option = printer_for_setting("lp:-oraw", here());
  EXPECT_EQ(option->status(), printer_status::time_out);
  option->send('x');
  option->end_job();
  EXPECT_FALSE(submitted());

  auto shell = printer_for_setting("lp:a;touch pwned", here());
  EXPECT_EQ(shell->status(), kReady);
  send_all(*shell, "x");
  shell->end_job();
  // The name arrives whole on one line after -d, its space and semicolon intact, so no shell has
  // split it.
  EXPECT_EQ(folder.read("args"), "-s\n-o\ndocument-format=text/plain\n-d\na;touch pwned\n");
  EXPECT_FALSE(folder.exists("pwned"));
}

TEST_F(FakeSpooler, NoLpOnThePathMeansNoPrinter) {
  std::filesystem::remove(folder.path() + "/lp");
  // Leaves only the fakes on PATH; otherwise an lp installed on the machine would be found in
  // place of the removed one.
  ScopedEnv only_fakes("PATH", folder.path());
  EXPECT_EQ(printer_for_setting("lp:office", here())->status(), printer_status::time_out);
}

// A print that finds no printer leaves one note, however often it is tried, that says so and how
// to name one; a printer that is there, or switched off, leaves none.
TEST_F(FakeSpooler, APrintThatFindsNoPrinterSaysHowToNameOne) {
  struct Case {
    const char* setting;
    bool lp_installed;
    const char* default_answer;  // what lpstat -d says
    const char* note;            // a part of the one note, or nullptr for none
  };
  for (const Case c :
       {Case{"lp", false, nullptr, "install cups-client"}, Case{nullptr, false, nullptr, "install cups-client"},
        Case{"lp", true, "no system default destination", "no default destination"}, Case{"lp", true, nullptr, nullptr},
        Case{"lp:halted", true, nullptr, nullptr}}) {
    // Unset, the parallel port comes first, where there is one.
    if (c.setting == nullptr && ::access("/dev/lp0", W_OK) == 0) continue;
    // The cases share one folder, so each puts lp into the state it needs. Removing a script that
    // an earlier case already removed does no harm.
    if (c.lp_installed) {
      write_script("lp", "cat > /dev/null\n");
    } else {
      std::filesystem::remove(folder.path() + "/lp");
    }
    // The lp script needs cat from the system folders. Where lp must be missing, those folders
    // stay off PATH, as they could hold a real one.
    ScopedEnv only_fakes("PATH", c.lp_installed ? folder.path() + ":/bin:/usr/bin" : folder.path());
    ScopedEnv answer("FAKE_DEFAULT",
                     c.default_answer != nullptr ? std::optional<std::string>(c.default_answer) : std::nullopt);
    std::vector<std::string> notes;
    auto printer = printer_for_setting(c.setting != nullptr ? c.setting : "", here(), {},
                                       [&notes](std::string text) { notes.push_back(std::move(text)); });
    // Asked twice, so that the count of one below proves that the note is not repeated.
    printer->status();
    printer->status();
    const std::string name = c.setting != nullptr ? c.setting : "(unset)";
    if (c.note == nullptr) {
      EXPECT_TRUE(notes.empty()) << name;
      continue;
    }
    ASSERT_EQ(notes.size(), 1u) << name;
    EXPECT_NE(notes[0].find("no printer was found"), std::string::npos) << notes[0];
    EXPECT_NE(notes[0].find("VIDEZIZA_PRINTER"), std::string::npos) << notes[0];
    EXPECT_NE(notes[0].find(c.note), std::string::npos) << notes[0];
  }
}

// The scripts that hang note the process id of what hangs: the script itself, or (a wrapper) a
// child of its own. A stopped one is gone when the call returns.
class HangingSpooler : public FakeSpooler {
 protected:
  void hang(const std::string& name) {
    // exec turns the shell into sleep under the same process id, so the id noted before it is that
    // of the process that hangs.
    write_script(name, "echo $$ > '" + folder.path() + "/" + name + ".pid'\nexec sleep 120\n");
  }
  void hang_in_child(const std::string& name) {
    // $! is the id of the background sleep, and wait keeps the shell alive beside it. Stopping the
    // shell alone would leave that sleep running.
    write_script(name, "sleep 120 &\necho $! > '" + folder.path() + "/" + name + ".pid'\nwait\n");
  }
  // A child killed with its parent is reaped by whoever adopts it, a moment later: a zombie, or
  // no process, within two seconds counts as gone.
  bool still_running(const std::string& name) const {
    const int pid = std::atoi(folder.read(name + ".pid").c_str());
    // Text without a number gives 0, which counts as not running; kill with 0 would address the
    // test's own process group instead.
    if (pid <= 0) return false;
    for (int wait = 0; wait < 200; ++wait) {
      // Signal 0 delivers nothing and only tells whether the process exists. A zombie still
      // exists, hence the look at its state below.
      if (::kill(pid, 0) != 0) return false;
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      std::getline(stat, line);
      // The line reads like "123 (sleep) Z 1". The command name may itself hold parentheses, so
      // the last ") " is sought, and the state letter stands two characters after it.
      const auto state = line.rfind(") ");
      if (state != std::string::npos && line.compare(state + 2, 1, "Z") == 0) return false;
      std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
  }
  // Long enough for the script to note its id, short enough not to hold the tests up.
  static constexpr PrinterTimeouts kShort{
      .byte = milliseconds(500), .query = milliseconds(500), .submit = milliseconds(500)};
};

TEST_F(HangingSpooler, QueryThatHangsIsStoppedAfterItsTimeOut) {
  hang("lpstat");
  EXPECT_EQ(printer_for_setting("lp:office", here(), kShort)->status(), printer_status::time_out);
  EXPECT_FALSE(still_running("lpstat"));
}

TEST_F(HangingSpooler, SubmissionThatHangsIsStoppedAndTheJobReportedLost) {
  hang("lp");
  auto printer = printer_for_setting("lp:office", here(), kShort);
  EXPECT_EQ(printer->status(), kReady);
  send_all(*printer, "x\r\n");
  EXPECT_FALSE(printer->end_job());
  EXPECT_FALSE(still_running("lp"));
}

TEST_F(HangingSpooler, AWrappersOwnChildIsStoppedWithIt) {
  hang_in_child("lpstat");
  EXPECT_EQ(printer_for_setting("lp:office", here(), kShort)->status(), printer_status::time_out);
  EXPECT_FALSE(still_running("lpstat")) << "the query's child outlived the time-out";

  // The query has to work again before the submission can be reached.
  write_script("lpstat", "echo 'office accepting requests since Sun 20 Dec 2026'\n");
  hang_in_child("lp");
  auto printer = printer_for_setting("lp:office", here(), kShort);
  EXPECT_EQ(printer->status(), kReady);
  send_all(*printer, "x\r\n");
  EXPECT_FALSE(printer->end_job());
  EXPECT_FALSE(still_running("lp")) << "the submission's child outlived the time-out";
}

TEST_F(HangingSpooler, CancelCheckStopsTheSubmission) {
  hang("lp");
  // Only the cancel check can end this wait: the test would take a minute otherwise.
  auto printer = printer_for_setting("lp:office", here(), {.submit = milliseconds(60000)});
  // Bytes are accepted without a status call first. They are only collected here; lp starts in
  // end_job, so the check set below is in place in time.
  send_all(*printer, "x\r\n");
  int checks = 0;
  printer->set_cancel_check([&] { return ++checks == 5; });
  EXPECT_FALSE(printer->end_job());
  EXPECT_EQ(checks, 5);
  EXPECT_FALSE(still_running("lp"));
}

TEST_F(FakeSpooler, SubmissionThatFailsIsReportedLost) {
  // The script reads all of its input before failing, so its exit code is what marks the job as
  // lost, not a broken pipe.
  write_script("lp", "cat > /dev/null\nexit 1\n");
  auto printer = printer_for_setting("lp:office", here());
  send_all(*printer, "x\r\n");
  EXPECT_FALSE(printer->end_job());
}

TEST_F(FakeSpooler, CancelledJobIsNeverSubmitted) {
  auto printer = printer_for_setting("lp:office", here());
  send_all(*printer, "dropped\r\n");
  // Cancelling drops the collected bytes but leaves the printer usable: the next job holds only
  // what was sent afterwards.
  printer->cancel_job();
  send_all(*printer, "kept\r\n");
  EXPECT_TRUE(printer->end_job());
  EXPECT_EQ(folder.read("job"), "kept\r\n");
}

TEST(PrinterSetting, PathSelectsAFileAndEmptyMeansUnset) {
  TempFolder folder;
  const std::string path = folder.path() + "/p.prn";
  auto printer = printer_for_setting(path.c_str(), here());
  EXPECT_EQ(printer->status(), kReady);
  send_all(*printer, "ok");
  printer->end_job();
  EXPECT_EQ(folder.read("p.prn"), "ok");

  // Unset, with neither a port nor a spooler to be found, there is no printer.
  if (::access("/dev/lp0", W_OK) == 0) GTEST_SKIP() << "this machine has a parallel port";
  ScopedEnv no_spooler("PATH", folder.path());
  EXPECT_EQ(printer_for_setting("", here())->status(), printer_status::time_out);
  // This environment holds PATH and nothing else, so a VIDEZIZA_PRINTER set outside the test
  // cannot affect the result.
  EXPECT_EQ(printer_from_environment(Environment({"PATH=" + std::string(here()("PATH"))}))->status(),
            printer_status::time_out);
}

}  // namespace
}  // namespace vz
