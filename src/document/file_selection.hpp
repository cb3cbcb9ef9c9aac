#pragma once

namespace vz {

struct Program;

// Turns p.argument into the name of an existing file (the named file, MERU.HLP, the first *.TXT
// file, or the installed MERU.HLP). Returns false after printing the not-found message; the
// caller then ends with 7.
bool select_file(Program& p);

}  // namespace vz
