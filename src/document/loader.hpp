#pragma once
#include <memory>

namespace vz {

struct Program;
class Files;

// The lines of a file past the 1000 that loading keeps, left unread so that the first screen does
// not wait for them: counted for the note only when asked, or when it goes.
class UncountedLines {
 public:
  UncountedLines();
  UncountedLines(const UncountedLines&) = delete;
  UncountedLines& operator=(const UncountedLines&) = delete;
  ~UncountedLines();

  // Notes how many lines the document has ("more than 1000" past a megabyte or so); once.
  void note();

 private:
  friend bool load_document(Program& p, bool from_standard_input, UncountedLines* later);
  struct Rest;
  std::unique_ptr<Rest> rest_;
};

// Reads the chosen file p.argument, or standard input when from_standard_input, into p.doc.
// Returns false after printing the load error (a line longer than 100 characters); the caller
// then ends with exit code 7. What loading did in place of what was asked (a file it could not
// read, a document cut at 1000 lines, a refused file whose lines end in line feeds) is noted; the
// count of a cut file's lines is left to `later` where one is given.
bool load_document(Program& p, bool from_standard_input = false, UncountedLines* later = nullptr);

}  // namespace vz
