// A shared library opened on first use. libcurl, libjq and libarchive are loaded only by the
// commands that need them, so that start-up never maps them; their functions are bound by
// name, with the types taken from the libraries' own headers.
//
//   DynamicLibrary jq = DynamicLibrary::Open("libjq.so.1", RTLD_NOW);
//   jq.Bind("jq_init", functions.jq_init);  // after a failure, does nothing
//   if (!jq) throw Error("jq: libjq is not available: " + jq.error());
//
// A library's functions are usually bound all at once, as a table declared from an X-macro list
// of their names: one member per function, named and typed as in the library's header.
//
//   #define TROVIK_JQ_FUNCTIONS(X) X(jq_init) X(jq_compile) X(jv_free)
//   TROVIK_FUNCTION_TABLE(JqFunctions, TROVIK_JQ_FUNCTIONS);
//   static const JqFunctions lib = JqFunctions::Load("libjq.so.1", RTLD_NOW);
//   if (!lib.error.empty()) throw Error("jq: libjq is not available: " + lib.error);
//   jq_state* jq = lib.jq_init();
//
// error(), and a table's error: the loader's own text ("libjq.so.1: cannot open shared object
// file: ..."), or "missing symbol <name>".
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

// Declares struct `Table` with a member for each function FUNCTIONS names (null until loaded),
// `error` (empty when the library opened and every function was found), and
// `static Table Load(const char* library_name, int mode)`, which opens the library as
// DynamicLibrary::Open does and binds every member. Nothing is loaded before Load is called.
#define TROVIK_FUNCTION_TABLE(Table, FUNCTIONS)                          \
  struct Table {                                                         \
    FUNCTIONS(TROVIK_FUNCTION_TABLE_MEMBER_)                             \
    std::string error;                                                   \
    static Table Load(const char* library_name, int mode) {              \
      Table table;                                                       \
      auto library = ::trovik::DynamicLibrary::Open(library_name, mode); \
      FUNCTIONS(TROVIK_FUNCTION_TABLE_BIND_)                             \
      table.error = library.error();                                     \
      return table;                                                      \
    }                                                                    \
  }
#define TROVIK_FUNCTION_TABLE_MEMBER_(name) decltype(&::name) name = nullptr;
#define TROVIK_FUNCTION_TABLE_BIND_(name) library.Bind(#name, table.name);
