#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/cp437.hpp"
#include "pc/utf8.hpp"
#include "platform/posix/child_process.hpp"
#include "platform/printing/printers.hpp"

namespace vz {

namespace {

using std::chrono::milliseconds;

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
std::string default_destination(milliseconds timeout, const std::function<bool()>& give_up, const Environment& env) {
  const auto r = run_child("lpstat", {"lpstat", "-d"}, -1, true, timeout, give_up, env);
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

bool destination_accepts(std::string destination, milliseconds timeout, const std::function<bool()>& give_up,
                         const Environment& env) {
  // An instance ("queue/instance") is accepted when its queue is.
  if (const auto slash = destination.find('/'); slash != std::string::npos) destination.resize(slash);
  if (destination.empty()) return false;
  const auto r = run_child("lpstat", {"lpstat", "-a", destination}, -1, true, timeout, give_up, env);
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

// The spooler: each job handed to lp in UTF-8, through a temporary file, with the spooler's
// questions (its default destination, whether it takes jobs) asked of lpstat.
class SpoolerPrinter final : public Printer {
 public:
  SpoolerPrinter(std::string destination, PrinterTimeouts timeouts, Environment env, PrinterNote note)
      : destination_(std::move(destination)), timeouts_(timeouts), env_(std::move(env)), note_(std::move(note)) {}

  std::uint8_t status() override {
    const auto give_up = [this] { return cancelled(); };
    if (find_on_path("lp", env_("PATH")).empty()) {
      tell(
          "no printer was found for the print: install cups-client for the spooler's lp, or name "
          "a printer with VIDEZIZA_PRINTER (a device, a file, or lp:DESTINATION)");
      return printer_status::time_out;
    }
    const std::string destination =
        destination_.empty() ? default_destination(timeouts_.query, give_up, env_) : destination_;
    if (destination.empty() && !cancelled()) {
      tell(
          "no printer was found for the print: the spooler has no default destination; name one "
          "with VIDEZIZA_PRINTER=lp:DESTINATION (lpstat -a lists them), or a device or a file");
      return printer_status::time_out;
    }
    const bool accepts = destination_accepts(destination, timeouts_.query, give_up, env_);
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
      const auto r = run_child("lp", std::move(args), fd, false, timeouts_.submit, give_up, env_);
      delivered = r && r->exit_code == 0;
    }
    std::fclose(file);
    return delivered;
  }

  void cancel_job() override { job_.clear(); }

 private:
  // Leaves the note once: the dialog asks the status again at every print.
  void tell(std::string text) {
    if (!note_ || told_) return;
    told_ = true;
    note_(std::move(text));
  }

  std::string destination_;
  PrinterTimeouts timeouts_;
  Environment env_;
  PrinterNote note_;
  bool told_ = false;
  std::string job_;
};

}  // namespace

std::unique_ptr<Printer> spooler_printer(std::string destination, const Environment& env, PrinterTimeouts timeouts,
                                         PrinterNote note) {
  // A destination that lp would read as an option is refused.
  if (destination.starts_with('-')) return no_printer();
  return std::make_unique<SpoolerPrinter>(std::move(destination), timeouts, env, std::move(note));
}

}  // namespace vz
