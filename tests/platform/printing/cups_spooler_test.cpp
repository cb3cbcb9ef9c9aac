// The spooler printer against a real CUPS scheduler of the test's own: a private cupsd on a
// socket in a temporary folder, with a raw queue whose backend captures the job, and a queue of
// the CUPS-PDF driver that turns the job into a PDF.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/program.hpp"
#include "output/print.hpp"
#include "platform/headless/headless.hpp"
#include "platform/printing/printers.hpp"
#include "support/scoped_env.hpp"

namespace vz {
namespace {

using testing::ScopedEnv;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kSystemServerBin = "/usr/lib/cups";
constexpr const char* kPdfBackend = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* kPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
// CUPS-PDF reads an instance's settings from here and nowhere else.
constexpr const char* kPdfConfigFolder = "/etc/cups";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const fs::path& path, const std::string& text, fs::perms mode = fs::perms(0644)) {
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, mode);
}

// A shell command's standard output (tests only: the paths are the test's own).
std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

bool wait_until(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return done();
}

bool socket_answers(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

class PrivateCups : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access(kCupsd, X_OK) != 0) GTEST_SKIP() << "cupsd is not installed";

    // Short and under /tmp: the socket's path must fit sun_path.
    std::string pattern = "/tmp/vzcups-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    // The filters run as the spooler's user and must reach the folders below.
    fs::permissions(base_, fs::perms(0755));
    for (const char* dir : {"conf", "spool", "cache", "state", "log", "out", "bin", "bin/backend"}) {
      fs::create_directory(base_ / dir);
    }
    fs::create_directory(base_ / "tmp");
    fs::permissions(base_ / "tmp", fs::perms(01777));
    fs::permissions(base_ / "out", fs::perms(0777));

    // A server folder of links to the system's filters and backends, plus the capture backend.
    for (const char* dir : {"filter", "daemon", "cgi-bin", "monitor", "notifier", "driver"}) {
      const fs::path system = fs::path(kSystemServerBin) / dir;
      if (fs::exists(system)) fs::create_directory_symlink(system, base_ / "bin" / dir);
    }
    for (const auto& entry : fs::directory_iterator(fs::path(kSystemServerBin) / "backend")) {
      fs::create_symlink(entry.path(), base_ / "bin/backend" / entry.path().filename());
    }
    // Mode 0700: cupsd runs it as root. It copies the job to the file that its URI names.
    write_file(base_ / "bin/backend/capture",
               "#!/bin/sh\n"
               "[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; }\n"
               "out=${DEVICE_URI#capture:}\n"
               "if [ $# -ge 6 ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
               "mv \"$out.part\" \"$out\"\n",
               fs::perms(0700));

    socket_ = (base_ / "cups.sock").string();
    write_file(base_ / "conf/cupsd.conf", "Listen " + socket_ +
                                              "\n"
                                              "LogLevel debug\n"
                                              "WebInterface No\n"
                                              "Browsing No\n"
                                              "DefaultAuthType None\n"
                                              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                              "</Policy>\n");
    const std::string b = base_.string();
    write_file(base_ / "conf/cups-files.conf", "ServerRoot " + b + "/conf\nServerBin " + b + "/bin\nRequestRoot " + b +
                                                   "/spool\nTempDir " + b + "/tmp\nCacheDir " + b +
                                                   "/cache\nStateDir " + b + "/state\nErrorLog " + b +
                                                   "/log/error_log\nAccessLog " + b + "/log/access_log\nPageLog " + b +
                                                   "/log/page_log\nSystemGroup root\n");

    cupsd_ = ::fork();
    ASSERT_GE(cupsd_, 0);
    if (cupsd_ == 0) {
      // A test that dies takes its scheduler with it.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      const std::string conf = b + "/conf/cupsd.conf";
      const std::string files = b + "/conf/cups-files.conf";
      if (std::freopen((b + "/log/cupsd.out").c_str(), "w", stdout) == nullptr ||
          std::freopen((b + "/log/cupsd.out").c_str(), "a", stderr) == nullptr)
        ::_exit(127);
      ::execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_TRUE(wait_until([&] { return socket_answers(socket_); }, 20s))
        << "cupsd did not start:\n"
        << read_file(base_ / "log/cupsd.out") << read_file(base_ / "log/error_log");

    server_.emplace("CUPS_SERVER", socket_);
    lpdest_.emplace("LPDEST", std::nullopt);
    printer_env_.emplace("PRINTER", std::nullopt);
  }

  void TearDown() override {
    printer_setting_.reset();
    server_.reset();
    lpdest_.reset();
    printer_env_.reset();
    if (cupsd_ > 0) {
      ::kill(cupsd_, SIGTERM);
      int status = 0;
      if (!wait_until([&] { return ::waitpid(cupsd_, &status, WNOHANG) == cupsd_; }, 10s)) {
        ::kill(cupsd_, SIGKILL);
        ::waitpid(cupsd_, &status, 0);
      }
    }
    if (!pdf_config_.empty()) fs::remove(pdf_config_);
    if (!base_.empty()) {
      std::error_code ignored;
      fs::remove_all(base_, ignored);
    }
  }

  std::string lpadmin(const std::string& args) { return command_output("lpadmin " + args); }
  bool queue_idle(const std::string& queue) { return command_output("lpstat -o " + queue).empty(); }

  // Prints the document with the print dialog on a headless machine whose printer is the one
  // VIDEZIZA_PRINTER names.
  void print_document(const std::string& queue, const std::vector<std::string>& lines) {
    printer_setting_.emplace("VIDEZIZA_PRINTER", "lp:" + queue);
    HeadlessMachine machine(base_.string());
    std::unique_ptr<Printer> printer = printer_from_environment(Environment::of(environ));
    Platform pc{machine.console, machine.files,     machine.video, machine.keyboard,
                *printer,        machine.stopwatch, machine.random};
    Program p(pc);
    p.view.TTA = 1;
    p.view.TTB = 25;
    for (std::size_t i = 0; i < lines.size(); ++i) p.doc.set(static_cast<int>(i) + 1, lines[i]);
    p.doc.ANZ = static_cast<std::int16_t>(lines.size());
    machine.video.set_mode(80);
    machine.keyboard.push(ordinary_key(13));
    // While the spooler works the dialog looks for Esc; nothing is typed.
    machine.keyboard.push(ordinary_key(' '), 1 << 30);
    print_dialog(p);
    lptok_ = p.LPTOK;
    // The print went out or the printer was not ready: either way no failure waits for a key.
    EXPECT_EQ(machine.keyboard.waits(), 1);
  }

  std::string error_log() { return read_file(base_ / "log/error_log"); }

  fs::path base_;
  std::string socket_;
  pid_t cupsd_ = -1;
  std::string pdf_config_;
  int lptok_ = -1;
  std::optional<ScopedEnv> server_, lpdest_, printer_env_, printer_setting_;
};

TEST_F(PrivateCups, RawQueueReceivesTheDocumentByteForByteInUtf8) {
  const fs::path capture = base_ / "out/raw.out";
  lpadmin("-p VZRAW -v capture:" + capture.string() + " -E");
  ASSERT_NE(command_output("lpstat -a VZRAW").find("VZRAW accepting requests"), std::string::npos);

  print_document("VZRAW", {"[14,1 \x9A"
                           "berschrift",
                           "plain \x84\xC9\xCD\xBB", "[2", std::string(100, 'x')});
  EXPECT_EQ(lptok_ & 0x29, 0);
  ASSERT_TRUE(wait_until([&] { return fs::exists(capture); }, 30s)) << error_log();
  EXPECT_EQ(read_file(capture), "Überschrift\r\nplain ä╔═╗\r\n\r\n" + std::string(79, 'x') + "\r\n");

  // A queue that rejects jobs reads as a printer that is switched off: nothing is sent.
  fs::remove(capture);
  command_output("cupsreject VZRAW");
  print_document("VZRAW", {"never"});
  EXPECT_EQ(lptok_ & 0x01, 0x01);
  EXPECT_TRUE(wait_until([&] { return queue_idle("VZRAW"); }, 10s));
  EXPECT_FALSE(fs::exists(capture));
}

TEST_F(PrivateCups, PdfDriverMakesAsManyLetterPagesAsTheDialogCounts) {
  if (!fs::exists(kPdfBackend) || !fs::exists(kPdfPpd)) GTEST_SKIP() << "printer-driver-cups-pdf is not installed";
  if (::access("/usr/bin/pdfinfo", X_OK) != 0) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  // CUPS-PDF runs only as root, and its settings live in a system folder.
  if (::geteuid() != 0) GTEST_SKIP() << "the CUPS-PDF backend needs a scheduler running as root";

  std::random_device rd;
  const std::string instance = "vztest" + std::to_string(::getpid()) + "x" + std::to_string(rd() % 100000);
  const fs::path pdf_out = base_ / "pdf";
  fs::create_directory(pdf_out);
  fs::create_directory(base_ / "pdfspool");
  fs::permissions(pdf_out, fs::perms(0777));
  fs::permissions(base_ / "pdfspool", fs::perms(0777));
  pdf_config_ = std::string(kPdfConfigFolder) + "/cups-pdf-" + instance + ".conf";
  write_file(pdf_config_, "Out " + pdf_out.string() + "\nAnonDirName " + pdf_out.string() + "\nSpool " +
                              (base_ / "pdfspool").string() + "\nLog " + (base_ / "log").string() + "\n");
  // Letter at 6 lines an inch holds the 66 lines of the dialog's page count.
  lpadmin("-p VZPDF -v cups-pdf:/" + instance + " -P " + kPdfPpd + " -o PageSize=Letter -E");

  const struct {
    int lines;
    int pages;
  } cases[] = {{66, 1}, {67, 2}, {133, 3}};
  for (const auto& c : cases) {
    for (const auto& old : fs::directory_iterator(pdf_out)) fs::remove(old.path());
    std::vector<std::string> doc;
    for (int n = 1; n <= c.lines; ++n) doc.push_back("[14,1 line " + std::to_string(n) + " \xC9\xCD\xBB");
    print_document("VZPDF", doc);

    fs::path pdf;
    ASSERT_TRUE(wait_until(
        [&] {
          if (!queue_idle("VZPDF")) return false;
          for (const auto& e : fs::directory_iterator(pdf_out)) {
            if (e.path().extension() == ".pdf") pdf = e.path();
          }
          return !pdf.empty();
        },
        60s))
        << error_log();
    const std::string info = command_output("pdfinfo '" + pdf.string() + "'");
    EXPECT_NE(info.find("Pages:           " + std::to_string(c.pages) + "\n"), std::string::npos)
        << c.lines << " lines:\n"
        << info;
  }
}

}  // namespace
}  // namespace vz
