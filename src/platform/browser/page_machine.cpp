#include "platform/browser/page_machine.hpp"

#include <emscripten.h>

#include <cstring>
#include <string_view>

#include "pc/cp437.hpp"
#include "platform/browser/browser_keys.hpp"

// The page's side (web/page.js).
// clang-format off
EM_ASYNC_JS(void, vz_page_wait, (double timeout_ms, int for_key), {
  await Module.page.wait(timeout_ms, for_key !== 0);
});
EM_JS(void, vz_page_save, (const char* name, const std::uint8_t* bytes, int length), {
  Module.page.save(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length));
});
EM_JS(void, vz_page_print, (const std::uint8_t* bytes, int length), {
  Module.page.print(HEAPU8.slice(bytes, bytes + length));
});
// clang-format on

namespace vz::browser {

namespace {

PageKeyboard* the_keyboard = nullptr;
// Where the page writes a key event's key value and code, each ended by a NUL.
char key_event[128];

// The program works without pausing at most this long while it polls for keys; then it yields so
// that the page's events come in.
constexpr std::uint64_t kPollSliceUs = 8'000;

double milliseconds_until(std::uint64_t deadline_us) {
  const std::uint64_t now = page_now_us();
  return deadline_us > now ? static_cast<double>(deadline_us - now) / 1000.0 : 0.0;
}

}  // namespace

std::uint64_t page_now_us() {
  return static_cast<std::uint64_t>(emscripten_get_now() * 1000.0);
}

PageKeyboard::PageKeyboard(KeyWaitDisplay& display) : display_(display) {
  the_keyboard = this;
}

PageKeyboard::~PageKeyboard() {
  the_keyboard = nullptr;
}

std::optional<Key> PageKeyboard::poll() {
  const std::uint64_t now = page_now_us();
  display_.present(now);
  if (keys_.empty() && now >= last_yield_us_ + kPollSliceUs) {
    vz_page_wait(0, 0);
    last_yield_us_ = page_now_us();
  }
  if (keys_.empty()) return std::nullopt;
  Key k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

Key PageKeyboard::wait() {
  for (;;) {
    display_.present_now();
    if (!keys_.empty()) break;
    const std::uint64_t change = display_.next_change_us();
    vz_page_wait(change == 0 ? -1.0 : milliseconds_until(change), 1);
  }
  last_yield_us_ = page_now_us();
  Key k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

void PageStopwatch::sleep_until_us(std::uint64_t deadline_us) {
  for (;;) {
    const std::uint64_t now = page_now_us();
    const std::uint64_t frame_due = display_.present(now);
    if (now >= deadline_us) return;
    const std::uint64_t wake = (frame_due != 0 && frame_due < deadline_us) ? frame_due : deadline_us;
    vz_page_wait(milliseconds_until(wake), 0);
  }
}

namespace {

// Writes through to the file of the folder and keeps the bytes; a save that closes whole is
// handed to the page.
class DownloadWriter final : public FileWriter {
 public:
  DownloadWriter(std::unique_ptr<FileWriter> inner, std::string name)
      : inner_(std::move(inner)), name_(std::move(name)) {}
  bool write(std::span<const std::uint8_t> bytes) override {
    if (!inner_->write(bytes)) return false;
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }
  bool close() override {
    if (!inner_->close()) return false;
    vz_page_save(name_.c_str(), bytes_.data(), static_cast<int>(bytes_.size()));
    return true;
  }
  void discard() override { inner_->discard(); }

 private:
  std::unique_ptr<FileWriter> inner_;
  std::string name_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::unique_ptr<FileWriter> PageFiles::create_new(std::string_view name) {
  std::unique_ptr<FileWriter> inner = inner_.create_new(name);
  if (!inner) return nullptr;
  // The download's name: the last part of the name typed, in UTF-8.
  std::string_view last = name;
  if (const auto at = last.find_last_of("\\/:"); at != std::string_view::npos) last.remove_prefix(at + 1);
  return std::make_unique<DownloadWriter>(std::move(inner), cp437::to_utf8(last));
}

std::uint8_t PagePrinter::send(std::uint8_t byte) {
  job_.push_back(byte);
  return printer_status::ready;
}

bool PagePrinter::end_job() {
  vz_page_print(job_.data(), static_cast<int>(job_.size()));
  job_.clear();
  return true;
}

}  // namespace vz::browser

// The page's key events: the key value and the code in key_event, and the modifiers as bits
// (1 Shift, 2 Ctrl, 4 Alt).
extern "C" {
EMSCRIPTEN_KEEPALIVE char* vz_key_event() {
  return vz::browser::key_event;
}
EMSCRIPTEN_KEEPALIVE int vz_key(int modifiers) {
  using namespace vz::browser;
  key_event[sizeof key_event - 1] = '\0';
  const std::string_view key(key_event);
  const char* code_at = key_event + key.size() + 1;
  const std::string_view code(code_at < key_event + sizeof key_event ? code_at : "");
  const auto k = key_of_event(key, code, {(modifiers & 1) != 0, (modifiers & 4) != 0, (modifiers & 2) != 0});
  if (!k || the_keyboard == nullptr) return 0;
  the_keyboard->press(*k);
  return 1;
}
}
