// The text screen that a terminal must show for a document and keys: the viewer runs on the
// headless machine as videziza-snap runs it, and its adapter is printed as the colours of each
// cell, for the end-to-end test of real terminals to compare a screenshot with.
// Usage: expected_cells [-k KEYS] [--] ARGS...
// Output: a line "COLUMNS ROWS BORDER" and then one line per row of COLUMNS words "GG:FFFFFF:BBBBBB:K"
// (glyph byte, foreground and background in 8-bit hexadecimal, K 1 where the cell blinks).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "pc/text_adapter.hpp"
#include "platform/environment.hpp"
#include "platform/fonts/builtin_fonts.hpp"
#include "snap/key_names.hpp"
#include "snap/snapshot.hpp"
#include "startup/startup.hpp"

namespace {

void print_rgb(vz::Rgb666 c) {
  const vz::Rgb888 v = vz::to_rgb888(c);
  std::printf("%02x%02x%02x", v.r, v.g, v.b);
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  const vz::Environment env = vz::Environment::of(envp);
  std::vector<vz::Key> keys;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a != "-k" || i + 1 >= argc) break;
    const auto parsed = vz::snap::parse_keys(argv[++i]);
    if (!parsed) {
      std::fprintf(stderr, "expected_cells: unknown key name in %s\n", argv[i]);
      return 2;
    }
    keys.insert(keys.end(), parsed->begin(), parsed->end());
  }
  // The viewer's arguments as its own entry takes them, one by one.
  const std::vector<std::string> arguments(argv + i, argv + argc);
  const vz::snap::Snapshot shot = vz::snap::take(".", vz::typed_command_line(arguments), std::move(keys),
                                                 vz::load_builtin_fonts(env("VIDEZIZA_FONTDIR")));
  if (!shot.at_key_wait) {
    std::fprintf(stderr, "expected_cells: the viewer ended (exit code %d) before the last key wait\n", shot.exit_code);
    return 1;
  }
  const vz::TextAdapter& video = shot.screen;
  std::printf("%d %d ", video.columns(), video.rows());
  print_rgb(video.palette(video.border_entry()));
  std::printf("\n");
  for (int row = 0; row < video.rows(); ++row) {
    for (int column = 0; column < video.columns(); ++column) {
      const vz::Cell cell = video.cell_at(row, column);
      std::printf("%s%02x:", column == 0 ? "" : " ", cell.ch);
      print_rgb(video.colour_rgb(cell.attr & 15));
      std::printf(":");
      print_rgb(video.colour_rgb(vz::background_colour(cell.attr, video.blinking())));
      std::printf(":%d", video.blinking() && (cell.attr & 0x80) != 0 ? 1 : 0);
    }
    std::printf("\n");
  }
  return 0;
}
