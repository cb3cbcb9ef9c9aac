#pragma once
#include <memory>

#include "platform/printer.hpp"

namespace vz {

// The printer that VIDEZIZA_PRINTER selects: a device or file path (raw bytes), "lp" or
// "lp:DESTINATION" for the spooler; unset: /dev/lp0 when writable, else the spooler's default
// destination, else no printer (status time-out).
std::unique_ptr<Printer> printer_from_environment();

}  // namespace vz
