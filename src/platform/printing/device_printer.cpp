#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/printing/printers.hpp"

#if __has_include(<linux/lp.h>)
#include <linux/lp.h>
#endif

#include "platform/posix/fd.hpp"
#include "platform/posix/wait_policy.hpp"

namespace vz {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A device or a file: bytes written unchanged. A parallel port reports its status register; a
// device that stops taking bytes is waited for until its time-out.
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
      std::this_thread::sleep_for(kGiveUpCheck);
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

}  // namespace

std::uint8_t bios_status_from_port(int raw) {
  // The port's status register reads ERROR and ACK active low; the BIOS flips those two and drops
  // the three unused low bits, whose place bit 0 (its own time-out) takes.
  return static_cast<std::uint8_t>((raw & 0xF8) ^ 0x48);
}

std::unique_ptr<Printer> device_printer(std::string path, PrinterTimeouts timeouts) {
  return std::make_unique<DevicePrinter>(std::move(path), timeouts);
}

}  // namespace vz
