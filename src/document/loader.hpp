#pragma once

namespace vz {

struct Program;

// Reads the chosen file p.argument into p.doc. Returns false after printing the load error (a line
// longer than 100 characters); the caller then ends with exit code 7.
bool load_document(Program& p);

}  // namespace vz
