#pragma once

namespace vz {

struct Program;

// Turns p.argument into the name of an existing file (the named file, MERU.HLP, or the first
// *.TXT file). Returns false after printing the not-found message; the caller then ends with 7.
bool select_file(Program& p);

}  // namespace vz
