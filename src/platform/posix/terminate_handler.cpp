// The program's own handler for std::terminate, linked into the viewer in place of the C++
// runtime's, which names the exception's type through the demangler and so maps its code in
// every run. This one says what the exception says, and aborts as the runtime's does.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

void say(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
namespace __gnu_cxx {
// Declared by the C++ runtime's own headers (<exception>).
void __verbose_terminate_handler() {
  static bool entered = false;
  if (!entered) {
    entered = true;
    if (const std::exception_ptr thrown = std::current_exception()) {
      try {
        std::rethrow_exception(thrown);
      } catch (const std::exception& e) {
        say("videziza: ended by an exception: ");
        say(e.what());
        say("\n");
      } catch (...) {
        say("videziza: ended by an exception\n");
      }
    } else {
      say("videziza: ended by std::terminate\n");
    }
  }
  std::abort();
}
}  // namespace __gnu_cxx
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
