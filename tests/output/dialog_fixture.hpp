#pragma once
// A program on the headless machine over a temporary folder, with the document and the viewer's
// window filled in directly, for running one dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program.hpp"
#include "platform/headless/headless.hpp"
#include "support/harness.hpp"

namespace vz::testing {

// A row of a dialog's box at one screen width: its first column, its width and what it shows.
struct BoxRow {
  int columns;
  int left;
  int width;
  std::string text;
};

class DialogTest : public ::testing::Test {
 protected:
  DialogTest() {
    machine.keyboard.on_wait = [this](const TextAdapter& screen) { screens.push_back(screen); };
    screen(80);
  }

  // A 25-row screen of the given width with a window over all of it.
  void screen(int columns) {
    p.set.BBZE = 25;
    p.set.BBSP = static_cast<std::int16_t>(columns);
    p.view.TTA = 1;
    p.view.TTB = 25;
    machine.video.set_mode(columns);
  }

  void document(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) p.doc.set(static_cast<int>(i) + 1, lines[i]);
    p.doc.ANZ = static_cast<std::int16_t>(lines.size());
  }

  void type(std::string_view text) {
    for (char c : text) machine.keyboard.push(ordinary_key(static_cast<std::uint8_t>(c)));
  }
  void press(const Key& key) { machine.keyboard.push(key); }

  TempFolder folder;
  HeadlessMachine machine{folder.path()};
  Platform pc = machine.platform();
  Program p{pc};
  std::vector<TextAdapter> screens;  // the screen at each key wait
};

}  // namespace vz::testing
