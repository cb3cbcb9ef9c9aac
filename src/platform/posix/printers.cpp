// Placeholder until the printer sinks are written: no printer.
#include "platform/posix/printers.hpp"

namespace vz {

namespace {
class NoPrinter final : public Printer {
 public:
  std::uint8_t status() override { return printer_status::time_out; }
  std::uint8_t send(std::uint8_t) override { return printer_status::time_out; }
  void end_job() override {}
};
}  // namespace

std::unique_ptr<Printer> printer_from_environment() { return std::make_unique<NoPrinter>(); }

}  // namespace vz
