#pragma once
// DOS files held in memory, for tests that must not depend on the machine's file system: the
// directory order is the order in which the test added the entries.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.hpp"

namespace vz {

class MemoryFiles final : public Files {
 public:
  // Adds a file with these bytes, after every entry added before; its folders come into being
  // with it. Names are code page 437 with "\" or "/" between folders, in any letter case.
  void add(std::string_view name, std::string_view bytes);
  // Adds an empty folder.
  void add_folder(std::string_view name);
  // The bytes of the file of that name, or null when there is none.
  const std::string* contents(std::string_view name) const;

  std::string find_first(std::string_view pattern) override;
  OpenedFile open_read(std::string_view name) override;
  std::unique_ptr<FileWriter> create_new(std::string_view name) override;

 private:
  struct Entry {
    std::vector<std::string> folders;  // the path to it, as added
    std::string name;
    bool folder = false;
    std::shared_ptr<std::string> bytes = std::make_shared<std::string>();
  };
  void add_entry(std::string_view name, bool folder, std::string_view bytes);
  const Entry* find_entry(std::string_view name, bool wildcards, bool folder) const;

  std::vector<Entry> entries_;
};

}  // namespace vz
