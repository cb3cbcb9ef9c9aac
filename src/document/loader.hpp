#pragma once

namespace vz {

struct Program;

// Reads the chosen file p.argument, or standard input when from_standard_input, into p.doc.
// Returns false after printing the load error (a line longer than 100 characters); the caller
// then ends with exit code 7. What loading did in place of what was asked (a file it could not
// read, a document cut at 1000 lines, a refused file whose lines end in line feeds) is noted.
bool load_document(Program& p, bool from_standard_input = false);

}  // namespace vz
