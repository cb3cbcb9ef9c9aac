#pragma once
// The PC's services on the page: keys from the page's key events, the clock on the browser's
// timer, the page's files (held in memory) with every save handed to the browser as a download,
// and the printer's lines handed to the browser's print dialog. A wait for a key or for time
// yields to the browser (the program is paused by Asyncify) and costs nothing until a key or the
// next frame is due.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/keyboard.hpp"
#include "platform/presenter.hpp"
#include "platform/printer.hpp"
#include "platform/stopwatch.hpp"

namespace vz::browser {

// Microseconds on the browser's steady clock (performance.now).
std::uint64_t page_now_us();

class PageKeyboard final : public Keyboard {
 public:
  explicit PageKeyboard(KeyWaitDisplay& display);
  ~PageKeyboard() override;
  std::optional<Key> poll() override;
  Key wait() override;
  // A key event from the page.
  void press(Key key) { keys_.push_back(std::move(key)); }

 private:
  KeyWaitDisplay& display_;
  std::deque<Key> keys_;
  std::uint64_t last_yield_us_ = 0;
};

class PageStopwatch final : public Stopwatch {
 public:
  explicit PageStopwatch(Presenter& display) : display_(display) {}
  std::uint64_t now_us() override { return page_now_us(); }
  void sleep_until_us(std::uint64_t deadline_us) override;

 private:
  Presenter& display_;
};

// The page's files, a save also handed to the page under the name typed; the help file is in the
// data folder.
class PageFiles final : public Files {
 public:
  PageFiles(Files& inner, std::string data_folder) : inner_(inner), data_folder_(std::move(data_folder)) {}
  std::string find_first(std::string_view pattern) override { return inner_.find_first(pattern); }
  OpenedFile open_read(std::string_view name) override { return inner_.open_read(name); }
  std::string stored_name(std::string_view name) override { return inner_.stored_name(name); }
  std::unique_ptr<FileWriter> create_new(std::string_view name) override;
  std::string data_folder() override { return data_folder_; }

 private:
  Files& inner_;
  std::string data_folder_;
};

// The printer: the job's bytes, handed to the page at its end.
class PagePrinter final : public Printer {
 public:
  std::uint8_t status() override { return printer_status::ready; }
  std::uint8_t send(std::uint8_t byte) override;
  bool end_job() override;
  void cancel_job() override { job_.clear(); }

 private:
  std::vector<std::uint8_t> job_;
};

}  // namespace vz::browser
