#pragma once
// The terminal modes a session has set (the alternate screen, alternate scroll, ...), each with
// the bytes that undo it: undone on every way out, and set again after a suspension.
#include <string>
#include <string_view>

namespace vz::term {

class TerminalModes {
 public:
  void add(std::string_view set, std::string_view undo) {
    set_ += set;
    undo_.insert(0, undo);  // the last one set is undone first
  }
  // The bytes that set every mode again, in the order they were set.
  const std::string& set_bytes() const { return set_; }
  // The bytes that undo every mode.
  const std::string& undo_bytes() const { return undo_; }

 private:
  std::string set_;
  std::string undo_;
};

}  // namespace vz::term
