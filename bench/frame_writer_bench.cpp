// The cost of turning the adapter into terminal output, per frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/terminal/frame_writer.hpp"

namespace {

// Row r gets the number first_line + r and the text, and the cells past its end are written as
// blanks, so nothing of an earlier page remains.
void fill_page(vz::TextAdapter& video, int first_line) {
  for (int r = 0; r < video.rows(); ++r) {
    const std::string text = std::to_string(first_line + r) + " lorem ipsum dolor sit amet consectetur adipiscing";
    for (int c = 0; c < video.columns(); ++c)
      video.put(r * video.columns() + c, c < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[c]) : ' ',
                0x17);
  }
}

void BM_UnchangedFrame(benchmark::State& state) {
  vz::TextAdapter video;
  fill_page(video, 1);
  vz::term::FrameWriter writer({vz::term::ColourDepth::direct, true});
  // Drawn once before the timing starts, so that the loop measures repeats of a frame the writer
  // has already sent.
  writer.frame(video, video.take_scrolls(), 25, 80);
  for (auto _ : state) benchmark::DoNotOptimize(writer.frame(video, {}, 25, 80));
}
BENCHMARK(BM_UnchangedFrame);

void BM_LineStep(benchmark::State& state) {
  vz::TextAdapter video;
  fill_page(video, 1);
  vz::term::FrameWriter writer({vz::term::ColourDepth::direct, true});
  writer.frame(video, video.take_scrolls(), 25, 80);
  // Row 24 holds number 25 after fill_page, so the first step writes 26 there.
  int line = 25;
  for (auto _ : state) {
    video.scroll(0, 0, 24, 79, true, 0);
    const std::string text = std::to_string(++line) + " lorem ipsum dolor";
    for (int c = 0; c < 80; ++c)
      video.put(24 * 80 + c, c < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[c]) : ' ', 0x17);
    benchmark::DoNotOptimize(writer.frame(video, video.take_scrolls(), 25, 80));
  }
}
BENCHMARK(BM_LineStep);

void BM_PageStep(benchmark::State& state) {
  vz::TextAdapter video;
  vz::term::FrameWriter writer({vz::term::ColourDepth::direct, true});
  int line = 1;
  for (auto _ : state) {
    // Pages start at 25, 49, 73: with 25 rows the last number of one page opens the next. The
    // adapter is filled inside the loop, so that work is timed too.
    fill_page(video, line += 24);
    benchmark::DoNotOptimize(writer.frame(video, video.take_scrolls(), 25, 80));
  }
}
BENCHMARK(BM_PageStep);

}  // namespace

BENCHMARK_MAIN();
