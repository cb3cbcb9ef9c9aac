// Placeholder until the console font loader is written.
#include "platform/posix/console_fonts.hpp"

namespace vz {

BuiltinFonts load_builtin_fonts() { return synthetic_fonts(); }

}  // namespace vz
