/*
 * Keeps files and folders as one flat list of entries, each holding its folder path, its name and
 * a shared byte buffer. Names given by callers are split into folders and a last component, then
 * compared with the entries in list order, so the first match wins. Readers and writers hold the
 * buffer itself, not the entry, and so keep working when the list grows or an entry is removed.
 */
#include "platform/headless/memory_files.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

#include "pc/dos_path.hpp"
#include "pc/upper_case.hpp"
#include "platform/posix/dos_names.hpp"

namespace vz {

namespace {

// A DOS name taken apart into its folders and its last component. There is one drive and one
// current folder, the root, so a drive prefix and a leading separator change nothing.
struct Path {
  std::vector<std::string> folders;
  std::string last;
};

// For "C:\GAMES\..\.\READ.ME" the drive goes, GAMES is pushed and popped again, "." is skipped,
// and the result is no folders with READ.ME as the last component. A name ending in a separator
// has an empty last component.
Path split(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  Path path;
  std::string part;
  for (char c : name) {
    if (!is_separator(c)) {
      part += c;
      continue;
    }
    if (part == "..") {
      // At the root there is nothing to go up to, so ".." is dropped there.
      if (!path.folders.empty()) path.folders.pop_back();
    } else if (!part.empty() && part != ".") {
      path.folders.push_back(part);
    }
    part.clear();
  }
  // The last component is kept as written: "." and ".." are resolved only when a separator follows
  // them.
  path.last = part;
  return path;
}

bool same_folders(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // The four-iterator form of std::equal also compares lengths, so a path never matches a longer
  // one that begins with it.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const std::string& x, const std::string& y) { return dos_name_matches(x, y, false); });
}

class MemoryReader final : public FileReader {
 public:
  explicit MemoryReader(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}
  ReadResult read(std::span<std::uint8_t> buffer) override {
    // The size is taken afresh at each read, so bytes a writer has appended since the open are
    // seen. At the end n is 0.
    const std::size_t n = std::min(buffer.size(), bytes_->size() - at_);
    std::memcpy(buffer.data(), bytes_->data() + at_, n);
    at_ += n;
    return {n, {}};
  }

 private:
  std::shared_ptr<const std::string> bytes_;
  std::size_t at_ = 0;
};

class MemoryWriter final : public FileWriter {
 public:
  MemoryWriter(std::shared_ptr<std::string> bytes, std::function<void()> remove)
      : bytes_(std::move(bytes)), remove_(std::move(remove)) {}
  bool write(std::span<const std::uint8_t> bytes) override {
    bytes_->append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
  }
  bool close() override { return true; }
  void discard() override { remove_(); }

 private:
  std::shared_ptr<std::string> bytes_;
  std::function<void()> remove_;  // removes this writer's file, if still there
};

}  // namespace

void MemoryFiles::add_entry(std::string_view name, bool folder, std::string_view bytes) {
  Path path = split(name);
  // The folders on the way come into being first, each after the entries already there.
  for (std::size_t depth = 0; depth < path.folders.size(); ++depth) {
    // For "A\B\X.TXT" the parent is empty at depth 0, where A is looked for, and holds A at depth
    // 1, where B is.
    const std::vector<std::string> parent(path.folders.begin(), path.folders.begin() + static_cast<long>(depth));
    const bool exists = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
      return e.folder && same_folders(e.folders, parent) && dos_name_matches(e.name, path.folders[depth], false);
    });
    if (!exists) entries_.push_back(Entry{parent, path.folders[depth], true});
  }
  Entry entry{std::move(path.folders), std::move(path.last), folder};
  *entry.bytes = bytes;
  // Nothing checks for an entry of the same name: a second one is kept, but lookups find the
  // earlier one. The new entry must be the last in the list, since create_new takes its buffer
  // from the back.
  entries_.push_back(std::move(entry));
}

void MemoryFiles::add(std::string_view name, std::string_view bytes) {
  add_entry(name, false, bytes);
}

void MemoryFiles::add_folder(std::string_view name) {
  add_entry(name, true, {});
}

// The pointer returned points into entries_, so it holds only until an entry is added or removed.
const MemoryFiles::Entry* MemoryFiles::find_entry(std::string_view name, bool wildcards, bool folder) const {
  const Path path = split(name);
  for (const Entry& e : entries_) {
    if (e.folder != folder || !same_folders(e.folders, path.folders)) continue;
    // A leading dot is the hidden attribute, which a search skips.
    if (wildcards && !e.name.empty() && e.name.front() == '.') continue;
    if (dos_name_matches(path.last, e.name, wildcards)) return &e;
  }
  return nullptr;
}

const std::string* MemoryFiles::contents(std::string_view name) const {
  const Entry* e = find_entry(name, false, false);
  return e == nullptr ? nullptr : e->bytes.get();
}

std::string MemoryFiles::find_first(std::string_view pattern) {
  if (pattern.empty()) return {};
  const std::string full = search_pattern(pattern);
  const Entry* e = find_entry(full, true, false);
  return e == nullptr ? std::string{} : upper_case(e->name);
}

OpenedFile MemoryFiles::open_read(std::string_view name) {
  if (has_wildcard(name)) return {};
  const Entry* e = find_entry(name, false, false);
  if (e == nullptr) return {};
  return {std::make_unique<MemoryReader>(e->bytes), {}};
}

std::unique_ptr<FileWriter> MemoryFiles::create_new(std::string_view name) {
  if (has_wildcard(name) || split(name).last.empty()) return nullptr;
  // A folder of that name blocks the new file just as a file does.
  if (find_entry(name, false, false) != nullptr || find_entry(name, false, true) != nullptr) return nullptr;
  // The file's folder must be there already, as on a disk.
  Path path = split(name);
  if (!path.folders.empty()) {
    std::string parent;
    for (const std::string& folder : path.folders) parent += folder + '\\';
    // Without its final separator "A\B\" becomes "A\B", which splits into folder A and last
    // component B; with it the last component would be empty and the folder would not be found.
    parent.pop_back();
    if (find_entry(parent, false, true) == nullptr) return nullptr;
  }
  add_entry(name, false, {});
  const std::shared_ptr<std::string> bytes = entries_.back().bytes;
  // The file is known by its buffer's address, as entries move within the vector. The writer
  // shares the buffer, so that address cannot be reused while it lives. Because this is captured
  // as a plain pointer, the MemoryFiles must still exist when discard is called.
  return std::make_unique<MemoryWriter>(bytes, [this, file = bytes.get()] {
    std::erase_if(entries_, [file](const Entry& e) { return e.bytes.get() == file; });
  });
}

}  // namespace vz
