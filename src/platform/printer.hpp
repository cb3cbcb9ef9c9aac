#pragma once
#include <cstdint>
#include <functional>
#include <utility>

namespace vz {

// Status bits of the BIOS printer service (interrupt 17h) in its usual layout.
namespace printer_status {
inline constexpr std::uint8_t time_out = 0x01;
inline constexpr std::uint8_t io_error = 0x08;
inline constexpr std::uint8_t selected = 0x10;
inline constexpr std::uint8_t out_of_paper = 0x20;
inline constexpr std::uint8_t acknowledge = 0x40;
inline constexpr std::uint8_t not_busy = 0x80;
// What the BIOS reports for a printer that is on line and waiting for a byte.
inline constexpr std::uint8_t ready = selected | not_busy;
}  // namespace printer_status

// Asked by a printer, every few milliseconds while it waits for its device or its spooler,
// whether the user has given the print up; true ends the wait at once.
using CancelCheck = std::function<bool()>;

// The first parallel port.
class Printer {
 public:
  virtual ~Printer() = default;
  // Reads the status byte in the BIOS layout.
  virtual std::uint8_t status() = 0;
  // Sends one byte and returns the status byte read after it (time-out when it was not taken).
  virtual std::uint8_t send(std::uint8_t byte) = 0;
  // Ends the print job: a spooler receives what was sent, a device or file is flushed and closed;
  // false when the job did not arrive whole.
  virtual bool end_job() = 0;
  // Drops the job: nothing more of it goes out.
  virtual void cancel_job() = 0;

  // Sets what the printer asks while it waits (none: it waits until its own time-out). A wait
  // that the check ends counts as a time-out.
  void set_cancel_check(CancelCheck check) { cancel_check_ = std::move(check); }

 protected:
  bool cancelled() const { return cancel_check_ && cancel_check_(); }

 private:
  CancelCheck cancel_check_;
};

}  // namespace vz
