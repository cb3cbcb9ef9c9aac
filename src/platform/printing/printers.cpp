/*
 * Turns a printer setting into a Printer: a spooler, a device or file, or, for an empty setting, a
 * DefaultPrinter. That one puts off its choice until it is first used, then passes status, bytes
 * and job ends on to the printer it chose.
 */
#include "platform/printing/printers.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <utility>

namespace vz {

namespace {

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
  DefaultPrinter(PrinterTimeouts timeouts, Environment env, PrinterNote note)
      : timeouts_(timeouts), env_(std::move(env)), note_(std::move(note)) {}
  std::uint8_t status() override { return chosen().status(); }
  std::uint8_t send(std::uint8_t byte) override { return chosen().send(byte); }
  bool end_job() override { return chosen().end_job(); }
  void cancel_job() override { chosen().cancel_job(); }

 private:
  // The choice is made once and kept, so a port that becomes writable later is not picked up by
  // this object.
  Printer& chosen() {
    if (!printer_) {
      constexpr const char* kPort = "/dev/lp0";
      struct stat st {};
      if (::stat(kPort, &st) == 0 && ::access(kPort, W_OK) == 0) {
        printer_ = device_printer(kPort, timeouts_);
      } else {
        printer_ = spooler_printer("", env_, timeouts_, note_);
      }
      // The inner printer asks through this object at each check, so a cancel check set or changed
      // after the choice still takes effect. The captured pointer stays good because printer_ is a
      // member and ends with its owner.
      printer_->set_cancel_check([this] { return cancelled(); });
    }
    return *printer_;
  }

  PrinterTimeouts timeouts_;
  Environment env_;
  PrinterNote note_;
  std::unique_ptr<Printer> printer_;
};

}  // namespace

std::unique_ptr<Printer> no_printer() {
  return std::make_unique<NoPrinter>();
}

std::unique_ptr<Printer> printer_for_setting(std::string_view setting, const Environment& env, PrinterTimeouts timeouts,
                                             PrinterNote note) {
  if (setting.empty()) return std::make_unique<DefaultPrinter>(timeouts, env, std::move(note));
  if (setting == "lp") return spooler_printer("", env, timeouts, std::move(note));
  // "lp:office" gives the destination "office"; a bare "lp:" gives an empty one, the same as "lp".
  if (setting.starts_with("lp:"))
    return spooler_printer(std::string(setting.substr(3)), env, timeouts, std::move(note));
  return device_printer(std::string(setting), timeouts);
}

std::unique_ptr<Printer> printer_from_environment(const Environment& env, PrinterNote note) {
  return printer_for_setting(env("VIDEZIZA_PRINTER"), env, {}, std::move(note));
}

}  // namespace vz
