#include "platform/posix/printers.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#if __has_include(<linux/lp.h>)
#include <linux/lp.h>
#endif

#include "pc/cp437.hpp"
#include "pc/utf8.hpp"
#include "platform/posix/fd.hpp"

extern char** environ;

namespace vz {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a waiting printer tries again and asks whether the print was given up: often enough
// that Esc takes effect at once, seldom enough to cost no processor time.
constexpr milliseconds kRetryInterval{10};

// ---------------------------------------------------------------------------------------------
// Child processes: started with an argv (never through a shell), waited for with a time-out.

struct ChildResult {
  int exit_code = -1;  // -1 when it did not end by itself in time or did not run
  std::string output;  // its standard output, when captured
};

std::string find_on_path(std::string_view name) {
  const char* path_env = std::getenv("PATH");
  const std::string path = path_env != nullptr ? path_env : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + std::string(name);
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return {};
}

// The environment for the spooler's commands: this one, with messages in the C locale so that
// their answers can be read.
std::vector<std::string> child_environment() {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("LC_ALL=") || entry.starts_with("LC_MESSAGES=") || entry.starts_with("LANGUAGE=")) continue;
    env.emplace_back(entry);
  }
  env.emplace_back("LC_ALL=C");
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

void set_cloexec(const Fd& fd) {
  ::fcntl(fd.get(), F_SETFD, FD_CLOEXEC);
}

// The time left until the deadline, at most one retry interval, in whole milliseconds for poll.
int slice_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, kRetryInterval.count()));
}

// Waits for the child until the deadline or until the wait is given up, then stops it; returns
// its exit code or -1.
int reap(pid_t pid, Clock::time_point deadline, const std::function<bool()>& give_up) {
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0 && errno != EINTR) return -1;
    if (Clock::now() >= deadline || give_up()) break;
    std::this_thread::sleep_for(milliseconds(2));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return -1;
}

// Runs the program with stdin from stdin_fd (or /dev/null when negative), stderr discarded and
// stdout captured or discarded; stops it when it has not ended by the time-out or when the wait
// is given up (the exit code is then -1).
std::optional<ChildResult> run_child(std::string_view program, std::vector<std::string> args, int stdin_fd,
                                     bool capture, milliseconds timeout, const std::function<bool()>& give_up) {
  const std::string path = find_on_path(program);
  if (path.empty()) return std::nullopt;
  std::vector<std::string> env = child_environment();
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);

  Fd null_fd(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (!null_fd.valid()) return std::nullopt;
  Fd pipe_read;
  Fd pipe_write;
  if (capture) {
    int pipe_fds[2] = {-1, -1};
    if (::pipe(pipe_fds) != 0) return std::nullopt;
    pipe_read = Fd(pipe_fds[0]);
    pipe_write = Fd(pipe_fds[1]);
    set_cloexec(pipe_read);
    set_cloexec(pipe_write);
  }
  const int in_fd = stdin_fd >= 0 ? stdin_fd : null_fd.get();
  const int out_fd = capture ? pipe_write.get() : null_fd.get();
  const int err_fd = null_fd.get();

  const Clock::time_point deadline = Clock::now() + timeout;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    if (::dup2(in_fd, 0) < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) ::_exit(127);
    ::execve(path.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  null_fd.reset();
  pipe_write.reset();
  if (pid < 0) return std::nullopt;

  ChildResult result;
  if (capture) {
    constexpr std::size_t kMaxOutput = 64 * 1024;
    char buffer[4096];
    while (Clock::now() < deadline && !give_up()) {
      pollfd pfd{pipe_read.get(), POLLIN, 0};
      const int ready = ::poll(&pfd, 1, slice_ms(deadline));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) break;
      if (ready == 0) continue;
      const ssize_t n = ::read(pipe_read.get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (result.output.size() < kMaxOutput) result.output.append(buffer, static_cast<std::size_t>(n));
    }
    pipe_read.reset();
  }
  result.exit_code = reap(pid, deadline, give_up);
  return result;
}

// ---------------------------------------------------------------------------------------------
// The spooler.

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The default destination as lpstat names it, or "" when there is none.
std::string default_destination(milliseconds timeout, const std::function<bool()>& give_up) {
  const auto r = run_child("lpstat", {"lpstat", "-d"}, -1, true, timeout, give_up);
  if (!r || r->exit_code != 0) return {};
  constexpr std::string_view kLead = "system default destination: ";
  for (std::string_view line : lines_of(r->output)) {
    if (!line.starts_with(kLead)) continue;
    line.remove_prefix(kLead.size());
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    return std::string(line);
  }
  return {};
}

bool destination_accepts(std::string destination, milliseconds timeout, const std::function<bool()>& give_up) {
  // An instance ("queue/instance") is accepted when its queue is.
  if (const auto slash = destination.find('/'); slash != std::string::npos) destination.resize(slash);
  if (destination.empty()) return false;
  const auto r = run_child("lpstat", {"lpstat", "-a", destination}, -1, true, timeout, give_up);
  if (!r || r->exit_code != 0) return false;
  const std::string accepting = destination + " accepting requests";
  for (std::string_view line : lines_of(r->output)) {
    if (line.starts_with(accepting)) return true;
  }
  return false;
}

// The job as the spooler's text filters want it: UTF-8, with the line ends kept as bytes.
std::string job_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    if (ch == '\r' || ch == '\n') {
      out += ch;
    } else {
      utf8::append(out, cp437::glyph(static_cast<std::uint8_t>(ch)));
    }
  }
  return out;
}

class SpoolerPrinter final : public Printer {
 public:
  SpoolerPrinter(std::string destination, PrinterTimeouts timeouts)
      : destination_(std::move(destination)), timeouts_(timeouts) {}

  std::uint8_t status() override {
    const auto give_up = [this] { return cancelled(); };
    if (find_on_path("lp").empty()) return printer_status::time_out;
    const std::string destination = destination_.empty() ? default_destination(timeouts_.query, give_up) : destination_;
    const bool accepts = destination_accepts(destination, timeouts_.query, give_up);
    return accepts ? printer_status::ready : printer_status::time_out;
  }

  std::uint8_t send(std::uint8_t byte) override {
    job_.push_back(static_cast<char>(byte));
    return printer_status::ready;
  }

  bool end_job() override {
    const auto give_up = [this] { return cancelled(); };
    if (job_.empty()) return true;
    const std::string text = job_text(job_);
    job_.clear();
    // The job goes through a temporary file so that a spooler that stops reading cannot block
    // the viewer or raise SIGPIPE in it.
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
    const int fd = ::fileno(file);
    bool delivered = false;
    if (written && ::lseek(fd, 0, SEEK_SET) == 0) {
      std::vector<std::string> args = {"lp", "-s", "-o", "document-format=text/plain"};
      if (!destination_.empty()) {
        args.emplace_back("-d");
        args.push_back(destination_);
      }
      const auto r = run_child("lp", std::move(args), fd, false, timeouts_.submit, give_up);
      delivered = r && r->exit_code == 0;
    }
    std::fclose(file);
    return delivered;
  }

  void cancel_job() override { job_.clear(); }

 private:
  std::string destination_;
  PrinterTimeouts timeouts_;
  std::string job_;
};

// ---------------------------------------------------------------------------------------------
// A device or a file.

class DevicePrinter final : public Printer {
 public:
  DevicePrinter(std::string path, PrinterTimeouts timeouts) : path_(std::move(path)), timeouts_(timeouts) {}

  std::uint8_t status() override {
    if (!open_sink()) return printer_status::time_out;
    return port_status();
  }

  std::uint8_t send(std::uint8_t byte) override {
    if (!open_sink()) return printer_status::time_out;
    const bool sent = write_byte(byte);
    std::uint8_t status = port_status();
    if (!sent) status |= printer_status::time_out;
    return status;
  }

  bool end_job() override {
    hanging_ = false;
    return fd_.close();
  }

  void cancel_job() override {
    hanging_ = false;
    fd_.reset();
  }

 private:
  bool open_sink() {
    if (fd_.valid()) return true;
    // O_NONBLOCK keeps open and write from waiting on a port that is off line or out of paper;
    // the waiting is done here, with a time-out.
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    fd_ = Fd(::open(path_.c_str(), kFlags));
    if (!fd_.valid() && errno == ENOENT) fd_ = Fd(::open(path_.c_str(), kFlags | O_CREAT | O_EXCL, 0666));
    if (!fd_.valid() && errno == EEXIST) fd_ = Fd(::open(path_.c_str(), kFlags));
    if (!fd_.valid()) return false;
    struct stat st {};
    regular_ = ::fstat(fd_.get(), &st) == 0 && S_ISREG(st.st_mode);
    parallel_ = false;
#ifdef LPGETSTATUS
    int raw = 0;
    parallel_ = !regular_ && S_ISCHR(st.st_mode) && ::ioctl(fd_.get(), LPGETSTATUS, &raw) == 0;
#endif
    return true;
  }

  std::uint8_t port_status() {
#ifdef LPGETSTATUS
    if (parallel_) {
      int raw = 0;
      if (::ioctl(fd_.get(), LPGETSTATUS, &raw) != 0) return printer_status::time_out;
      return bios_status_from_port(raw);
    }
#endif
    return printer_status::ready;
  }

  // Writes the byte, waiting while the device is busy until the time-out or until the print is
  // given up; a printer that timed out gets a single try until it takes a byte again.
  bool write_byte(std::uint8_t byte) {
    if (regular_) return ::write(fd_.get(), &byte, 1) == 1;
    // A pipe or socket whose reader has gone must fail the write, not end the viewer.
    sigset_t pipe_only, old;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    ::pthread_sigmask(SIG_BLOCK, &pipe_only, &old);

    const auto deadline = Clock::now() + (hanging_ ? milliseconds(0) : timeouts_.byte);
    bool sent = false;
    for (;;) {
      const ssize_t n = ::write(fd_.get(), &byte, 1);
      if (n == 1) {
        sent = true;
        break;
      }
      if (n < 0 && errno == EPIPE && !was_pending) {
        const timespec zero{0, 0};
        ::sigtimedwait(&pipe_only, nullptr, &zero);
      }
      const bool retry = n == 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      if (!retry || Clock::now() >= deadline || cancelled()) break;
      std::this_thread::sleep_for(kRetryInterval);
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    hanging_ = !sent;
    return sent;
  }

  std::string path_;
  PrinterTimeouts timeouts_;
  Fd fd_;
  bool regular_ = false;
  bool parallel_ = false;
  bool hanging_ = false;
};

// No printer: reads as switched off.
class NoPrinter final : public Printer {
 public:
  std::uint8_t status() override { return printer_status::time_out; }
  std::uint8_t send(std::uint8_t) override { return printer_status::time_out; }
  bool end_job() override { return true; }
  void cancel_job() override {}
};

// The unset choice, made when the printer is first used: /dev/lp0, else the default destination.
class DefaultPrinter final : public Printer {
 public:
  explicit DefaultPrinter(PrinterTimeouts timeouts) : timeouts_(timeouts) {}
  std::uint8_t status() override { return chosen().status(); }
  std::uint8_t send(std::uint8_t byte) override { return chosen().send(byte); }
  bool end_job() override { return chosen().end_job(); }
  void cancel_job() override { chosen().cancel_job(); }

 private:
  Printer& chosen() {
    if (!printer_) {
      constexpr const char* kPort = "/dev/lp0";
      struct stat st {};
      if (::stat(kPort, &st) == 0 && ::access(kPort, W_OK) == 0) {
        printer_ = device_printer(kPort, timeouts_);
      } else {
        printer_ = spooler_printer("", timeouts_);
      }
      // The inner printer has its own cancel check, so it is linked to this wrapper's; the
      // captured pointer stays valid because the wrapper owns printer_.
      printer_->set_cancel_check([this] { return cancelled(); });
    }
    return *printer_;
  }

  PrinterTimeouts timeouts_;
  std::unique_ptr<Printer> printer_;
};

}  // namespace

std::uint8_t bios_status_from_port(int raw) {
  // The port's status register reads ERROR and ACK active low; the BIOS flips those two and drops
  // the three unused low bits, whose place bit 0 (its own time-out) takes.
  return static_cast<std::uint8_t>((raw & 0xF8) ^ 0x48);
}

std::unique_ptr<Printer> device_printer(std::string path, PrinterTimeouts timeouts) {
  return std::make_unique<DevicePrinter>(std::move(path), timeouts);
}

std::unique_ptr<Printer> spooler_printer(std::string destination, PrinterTimeouts timeouts) {
  // A destination that lp would read as an option is refused.
  if (destination.starts_with('-')) return std::make_unique<NoPrinter>();
  return std::make_unique<SpoolerPrinter>(std::move(destination), timeouts);
}

std::unique_ptr<Printer> printer_for_setting(const char* value, PrinterTimeouts timeouts) {
  const std::string_view setting = value != nullptr ? value : "";
  if (setting.empty()) return std::make_unique<DefaultPrinter>(timeouts);
  if (setting == "lp") return spooler_printer("", timeouts);
  // "lp:office" gives "office"; a bare "lp:" gives an empty destination, which means the default
  // one.
  if (setting.starts_with("lp:")) return spooler_printer(std::string(setting.substr(3)), timeouts);
  return device_printer(std::string(setting), timeouts);
}

std::unique_ptr<Printer> printer_from_environment() {
  return printer_for_setting(std::getenv("VIDEZIZA_PRINTER"));
}

}  // namespace vz
