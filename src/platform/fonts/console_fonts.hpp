#pragma once
// Linux console fonts (PSF 1 and 2, gzip-compressed or not).
#include <optional>
#include <string>

#include "platform/fonts/font_files.hpp"

namespace vz {

// The console font folder/NAME.psfu.gz (or .psf.gz, .psfu, .psf: the first that reads as a font
// of this height), in code page 437 order by its Unicode table.
std::optional<CodedFont> read_console_font(const std::string& folder, const std::string& name, int height);

}  // namespace vz
