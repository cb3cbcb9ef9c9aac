// Placeholder until this service is written.
#include "platform/posix/posix_files.hpp"
namespace vz {
PosixFiles::PosixFiles(std::string base_dir) : base_dir_(std::move(base_dir)) {}
std::string PosixFiles::find_first(std::string_view) { return {}; }
std::unique_ptr<FileReader> PosixFiles::open_read(std::string_view) { return nullptr; }
std::unique_ptr<FileWriter> PosixFiles::create_new(std::string_view) { return nullptr; }
}  // namespace vz
