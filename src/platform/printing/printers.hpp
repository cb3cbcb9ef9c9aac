#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/environment.hpp"
#include "platform/printer.hpp"

namespace vz {

// How long a printer waits before it gives up; tests shorten them.
struct PrinterTimeouts {
  // A byte the device has not taken in this time is a time-out, as the BIOS gave up on a printer
  // that stayed busy; after one, the rest of the job gets a single try per byte.
  std::chrono::milliseconds byte{10000};
  // The spooler's questions (its default destination, whether it takes jobs).
  std::chrono::milliseconds query{5000};
  // Handing a job to the spooler.
  std::chrono::milliseconds submit{20000};
};

// Takes a note for the user, told after the end (why a print found no printer).
using PrinterNote = std::function<void(std::string)>;

// The printer that VIDEZIZA_PRINTER selects: a device or file path (raw bytes), "lp" or
// "lp:DESTINATION" for the spooler; unset: /dev/lp0 when writable, else the spooler's default
// destination, else no printer (status time-out). A print that finds no spooler, or no default
// destination, leaves one note of it and of how to name a printer.
std::unique_ptr<Printer> printer_from_environment(const Environment& env, PrinterNote note = {});

// The printer for one VIDEZIZA_PRINTER value; empty means unset. The spooler's commands run in env.
std::unique_ptr<Printer> printer_for_setting(std::string_view value, const Environment& env,
                                             PrinterTimeouts timeouts = {}, PrinterNote note = {});

// Bytes written unchanged to a device or a file (appended; created when missing). A parallel
// port reports its status register; anything else is ready while its writes succeed.
std::unique_ptr<Printer> device_printer(std::string path, PrinterTimeouts timeouts = {});

// Each job handed to the spooler's lp in UTF-8, to the destination or (empty) the default one.
std::unique_ptr<Printer> spooler_printer(std::string destination, const Environment& env, PrinterTimeouts timeouts = {},
                                         PrinterNote note = {});

// No printer: its status reads time-out, as a printer that is switched off.
std::unique_ptr<Printer> no_printer();

// The BIOS status byte for a parallel port's raw status register (LPGETSTATUS).
std::uint8_t bios_status_from_port(int raw);

}  // namespace vz
