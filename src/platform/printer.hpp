#pragma once
#include <cstdint>

namespace vz {

// Status bits of the BIOS printer service (interrupt 17h) in its usual layout.
namespace printer_status {
inline constexpr std::uint8_t time_out = 0x01;
inline constexpr std::uint8_t io_error = 0x08;
inline constexpr std::uint8_t selected = 0x10;
inline constexpr std::uint8_t out_of_paper = 0x20;
inline constexpr std::uint8_t acknowledge = 0x40;
inline constexpr std::uint8_t not_busy = 0x80;
}  // namespace printer_status

// The first parallel port.
class Printer {
 public:
  virtual ~Printer() = default;
  // Reads the status byte in the BIOS layout.
  virtual std::uint8_t status() = 0;
  // Sends one byte and returns the status byte read after it.
  virtual std::uint8_t send(std::uint8_t byte) = 0;
  // Ends the print job: a spooler receives what was sent; a device or file is flushed.
  virtual void end_job() = 0;
};

}  // namespace vz
