#include "support/harness.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "startup/startup.hpp"

namespace vz::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::random_device rd;
  for (;;) {
    const fs::path candidate = fs::path(::testing::TempDir()) / ("vz-" + std::to_string(rd()));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate.string();
      return;
    }
  }
}

TempFolder::~TempFolder() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempFolder::write(const std::string& name, std::string_view bytes) const {
  const fs::path target = fs::path(path_) / name;
  fs::create_directories(target.parent_path());
  std::ofstream(target, std::ios::binary) << bytes;
}

std::string TempFolder::read(const std::string& name) const {
  std::ifstream in(fs::path(path_) / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempFolder::exists(const std::string& name) const { return fs::exists(fs::path(path_) / name); }

std::string dos_text(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

int ProgramRun::run(std::string_view command_line) {
  Platform platform = machine.platform();
  try {
    return run_program(platform, command_line);
  } catch (const ScriptExhausted&) {
    ADD_FAILURE() << "the program asked for more keys than the script has";
    return -1;
  }
}

}  // namespace vz::testing
