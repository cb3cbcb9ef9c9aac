/*
 * Asks the terminal by escape sequences what it can show and how large it is, and separates its
 * answers from what the user types. ask_terminal() writes the questions and passes the input to
 * AnswerReader::feed(), which measures each candidate with answer_length() and hands whole answers
 * to take_answer(). The remaining bytes go back to the session in their order. The sizes collected
 * serve terminal_pixels() where TIOCGWINSZ gives no pixels.
 */
#include "platform/pixels/protocol.hpp"

#include <sys/ioctl.h>

#include <chrono>
#include <cstdlib>

#include "platform/pixels/pixel_escapes.hpp"
#include "platform/terminal/escapes.hpp"

namespace vz::pixels {

namespace {

constexpr char kEsc = '\x1b';
// An answer longer than this is no answer of ours: its bytes are typed.
constexpr std::size_t kLongestAnswer = 256;

// The numbers of a parameter string "a;b;c" (a missing number is 0).
std::vector<int> numbers(std::string_view text) {
  // Starting with one 0 means the result has a first element even for empty text; "62;;4" gives
  // {62, 0, 4}.
  std::vector<int> out{0};
  for (char c : text) {
    if (c == ';') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      out.back() = out.back() * 10 + (c - '0');
      // Capped after each digit, so the next product stays near a million and a long run of digits
      // cannot overflow int.
      if (out.back() > 100000) out.back() = 100000;
    }
  }
  return out;
}

}  // namespace

// The length of the answer that starts at `at` (an Esc), 0 when the bytes are no answer, or
// std::string_view::npos when they may be one still cut off.
std::size_t AnswerReader::answer_length(std::string_view at) const {
  // A lone Esc may be the key or the start of an answer, so it is held until more bytes come or
  // take_typed() gives it back.
  if (at.size() < 2) return std::string_view::npos;
  if (at[1] == '_') {
    // APC ... ST: the kitty answer.
    const std::size_t end = at.find("\x1b\\", 2);
    if (end == std::string_view::npos) return at.size() > kLongestAnswer ? 0 : std::string_view::npos;
    return end + 2;
  }
  if (at[1] != '[') return 0;
  std::size_t i = 2;
  if (i < at.size() && at[i] == '?') ++i;
  while (i < at.size() && ((at[i] >= '0' && at[i] <= '9') || at[i] == ';')) ++i;
  if (i == at.size()) return at.size() > kLongestAnswer ? 0 : std::string_view::npos;
  // With Esc as one byte, "Esc[?62;4c" stops at i = 7 and has length 8. An arrow key such as
  // "Esc[A" matches neither form, gives 0 and stays typed.
  const bool attributes = at[2] == '?' && at[i] == 'c';
  const bool window = at[2] != '?' && at[i] == 't' && (at.substr(2, 2) == "4;" || at.substr(2, 2) == "6;");
  return attributes || window ? i + 1 : 0;
}

void AnswerReader::take_answer(std::string_view answer) {
  if (answer[1] == '_') {
    const std::string_view body = answer.substr(2, answer.size() - 4);
    if (body.starts_with("Gi=31") && body.find(";OK") != std::string_view::npos) answers_.kitty = true;
    return;
  }
  if (answer.back() == 'c') {
    const std::vector<int> p = numbers(answer.substr(3, answer.size() - 4));
    // The first number is the terminal's class, not an attribute, so the search starts at the
    // second: {62, 4, 22} has sixel.
    for (std::size_t k = 1; k < p.size(); ++k)
      if (p[k] == 4) answers_.sixel = true;
    answers_.attributes = true;
    return;
  }
  const std::vector<int> p = numbers(answer.substr(2, answer.size() - 3));
  if (p.size() < 3) return;
  if (p[0] == 4) {
    answers_.text_height = p[1];
    answers_.text_width = p[2];
  } else {
    answers_.cell_height = p[1];
    answers_.cell_width = p[2];
  }
}

void AnswerReader::feed(std::string_view bytes) {
  pending_.append(bytes);
  std::size_t i = 0;
  while (i < pending_.size()) {
    if (pending_[i] != kEsc) {
      typed_ += pending_[i++];
      continue;
    }
    const std::size_t n = answer_length(std::string_view(pending_).substr(i));
    if (n == std::string_view::npos) break;
    if (n == 0) {
      // The Esc alone is given up; the bytes after it are looked at again, since an answer may
      // start among them.
      typed_ += pending_[i++];
      continue;
    }
    take_answer(std::string_view(pending_).substr(i, n));
    i += n;
  }
  pending_.erase(0, i);
}

std::string AnswerReader::take_typed() {
  std::string out = std::move(typed_);
  // The pending bytes came after those in typed_, so appending them keeps the order.
  out += pending_;
  typed_.clear();
  pending_.clear();
  return out;
}

Protocol protocol_of(const TerminalAnswers& answers) {
  if (answers.kitty) return Protocol::kitty;
  if (answers.sixel) return Protocol::sixel;
  return Protocol::none;
}

TerminalAnswers ask_terminal(term::TerminalSession& session, bool ask_protocols, bool ask_size) {
  std::string ask;
  if (ask_protocols) ask += esc::kKittyQuery;
  if (ask_size) {
    ask += esc::kAskTextAreaPixels;
    ask += esc::kAskCellPixels;
  }
  // DA1 goes last because its answer ends the wait: a terminal that ignores the kitty query need
  // not cost the whole time.
  ask += vz::esc::kAskDeviceAttributes;
  session.write(ask);
  AnswerReader reader;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  while (!reader.answers().attributes && !session.input_closed()) {
    // Computed anew on each turn, so other wakeups and partial input do not stretch the total
    // wait.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    if (session.wait(static_cast<int>(left)) == term::Wakeup::input) reader.feed(session.read_input());
  }
  session.unread(reader.take_typed());
  return reader.answers();
}

bool window_size_has_pixels(int fd) {
  winsize ws{};
  return ::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0;
}

TerminalPixels terminal_pixels(int fd, const TerminalAnswers& answers) {
  winsize ws{};
  TerminalPixels out;
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return out;
  out.rows = ws.ws_row;
  out.columns = ws.ws_col;
  out.width = ws.ws_xpixel;
  out.height = ws.ws_ypixel;
  if (out.width == 0 || out.height == 0) {
    // The text area is preferred; failing that, a cell of 10 x 20 pixels on 80 columns and 25 rows
    // gives 800 x 500.
    if (answers.text_width > 0 && answers.text_height > 0) {
      out.width = answers.text_width;
      out.height = answers.text_height;
    } else if (answers.cell_width > 0 && answers.cell_height > 0) {
      out.width = answers.cell_width * out.columns;
      out.height = answers.cell_height * out.rows;
    }
  }
  return out;
}

}  // namespace vz::pixels
