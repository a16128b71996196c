// A shared library opened on first use. libcurl, libjq and libarchive are loaded only by the
// commands that need them, so that start-up never maps them; their functions are bound by
// name, with the types taken from the libraries' own headers.
//
//   DynamicLibrary jq = DynamicLibrary::Open("libjq.so.1", RTLD_NOW);
//   jq.Bind("jq_init", functions.jq_init);  // after a failure, does nothing
//   if (!jq) throw Error("jq: libjq is not available: " + jq.error());
//
// error(): the loader's own text ("libjq.so.1: cannot open shared object file: ..."), or
// "missing symbol <name>".
#pragma once

#include <dlfcn.h>

#include <string>

namespace trovik {

class DynamicLibrary {
 public:
  // Opens the library with `mode` (RTLD_NOW or RTLD_LAZY), its symbols kept to itself. It is
  // never closed: its functions stay in use for the life of the process.
  static DynamicLibrary Open(const char* name, int mode) {
    DynamicLibrary library;
    library.handle_ = ::dlopen(name, mode | RTLD_LOCAL);
    if (library.handle_ == nullptr) {
      const char* why = ::dlerror();
      library.error_ = why != nullptr ? why : std::string("cannot open ") + name;
    }
    return library;
  }

  // Sets `function` to the library's symbol; false (and error() set) when it is missing or an
  // earlier step failed.
  template <class F>
  bool Bind(const char* symbol, F& function) {
    if (!error_.empty()) return false;
    function = reinterpret_cast<F>(::dlsym(handle_, symbol));
    if (function == nullptr) error_ = std::string("missing symbol ") + symbol;
    return function != nullptr;
  }

  // Opened, and every Bind so far found its symbol.
  explicit operator bool() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace trovik
