#include "jq/jq.h"

#include <jq.h>
#include <jv.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <unordered_map>

#include "base/dynamic_library.h"
#include "base/error.h"
#include "base/heap_reserve.h"
#include "base/output.h"
#include "json/reader.h"
#include "text/format.h"

namespace trovik::jq {

namespace {

// The libjq functions we call, resolved on first use. Their types come from the headers; the
// library itself is never linked, so commands without --jq never load it.
#define TROVIK_JQ_FUNCTIONS(X)                                                                   \
  X(jq_init) X(jq_set_error_cb) X(jq_set_input_cb) X(jq_set_debug_cb) X(jq_set_attr)             \
  X(jq_compile) X(jq_start) X(jq_next) X(jq_teardown) X(jq_halted) X(jq_get_exit_code)           \
  X(jq_get_error_message) X(jv_get_kind) X(jv_copy) X(jv_free) X(jv_invalid)                     \
  X(jv_invalid_has_msg) X(jv_invalid_get_msg) X(jv_null) X(jv_true) X(jv_false) X(jv_number)     \
  X(jv_number_value) X(jv_string_sized) X(jv_string_value) X(jv_string_length_bytes) X(jv_array) \
  X(jv_array_sized) X(jv_array_append) X(jv_array_length) X(jv_array_get) X(jv_object)           \
  X(jv_object_set) X(jv_object_iter) X(jv_object_iter_next) X(jv_object_iter_valid)              \
  X(jv_object_iter_key) X(jv_object_iter_value) X(jv_dump_string)

TROVIK_FUNCTION_TABLE(Lib, TROVIK_JQ_FUNCTIONS);

const Lib& LoadedLib() {
  static const Lib lib = Lib::Load("libjq.so.1", RTLD_NOW);
  return lib;
}

const Lib& GetLib() {
  const Lib& lib = LoadedLib();
  if (!lib.error.empty()) throw Error("jq: libjq is not available: " + lib.error);
  return lib;
}

// jq's compile of its builtins allocates some 0.8 MB of small blocks.
constexpr size_t kCompileHeap = size_t{1} << 20;

// The heap that reading JSON texts into jq's values takes: about the texts' own length, plus some
// 70 bytes for each member of an object (its slot in jq's hash table, rounded up to a power of
// two, with its share of the buckets). Members are counted by their colons, those inside
// strings too, which a list's dates and times bring only a few of.
size_t ValueBytes(std::string_view text) {
  constexpr size_t kMemberBytes = 72;
  return text.size() + kMemberBytes * size_t(std::count(text.begin(), text.end(), ':'));
}

// Values nested deeper than this are refused rather than risking the stack.
constexpr int kMaxDepth = 10000;

// A jq string of a text.
jv NewString(const Lib& lib, std::string_view s) {
  if (s.size() > static_cast<size_t>(std::numeric_limits<int>::max())) throw Error("text too long for jq");
  return lib.jv_string_sized(s.data(), static_cast<int>(s.size()));
}

// Texts that repeat from one row to the next, each made one jq string shared by every value
// that holds it (jq strings are immutable and counted, and keep their hash): object keys, and
// short values such as types, tags and dates. Less memory, and each is checked and hashed
// once. Texts that never repeat (IDs as keys of a map, say) stop being shared past a bound.
class SharedStrings {
 public:
  SharedStrings(const Lib& lib, size_t max_size) : lib_(lib), max_size_(max_size) {}
  ~SharedStrings() {
    for (auto& [unused, s] : strings_) lib_.jv_free(s);
  }
  SharedStrings(const SharedStrings&) = delete;
  SharedStrings& operator=(const SharedStrings&) = delete;

  jv Get(std::string_view text) {
    if (text.size() > max_size_) return NewString(lib_, text);
    if (const auto it = strings_.find(text); it != strings_.end()) return lib_.jv_copy(it->second);
    jv s = NewString(lib_, text);
    if (strings_.size() < kMaxShared) strings_.emplace(text, lib_.jv_copy(s));
    return s;
  }

 private:
  // Looked up by views of the text being read, without a copy.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  static constexpr size_t kMaxShared = 4096;
  const Lib& lib_;
  size_t max_size_;
  std::unordered_map<std::string, jv, Hash, std::equal_to<>> strings_;
};

// Object keys are always shared; values only when short.
constexpr size_t kAnyKey = std::numeric_limits<size_t>::max();
constexpr size_t kShortValue = 32;

// Converts decoded values for jq.
class ToJv {
 public:
  explicit ToJv(const Lib& lib) : lib_(lib), keys_(lib, kAnyKey), values_(lib, kShortValue) {}
  ToJv(const ToJv&) = delete;
  ToJv& operator=(const ToJv&) = delete;

  jv operator()(const json::Value& v) {
    switch (v.type()) {
      case json::Value::value_t::null:
        return lib_.jv_null();
      case json::Value::value_t::boolean:
        return v.get<bool>() ? lib_.jv_true() : lib_.jv_false();
      case json::Value::value_t::number_integer:
      case json::Value::value_t::number_unsigned:
      case json::Value::value_t::number_float:
        return lib_.jv_number(v.get<double>());  // jq numbers are doubles
      case json::Value::value_t::string:
        return values_.Get(v.get_ref<const std::string&>());
      case json::Value::value_t::array: {
        jv out = lib_.jv_array_sized(static_cast<int>(std::min<size_t>(v.size(), 1 << 20)));
        for (const auto& element : v) out = Append(out, element);
        return out;
      }
      case json::Value::value_t::object: {
        jv out = lib_.jv_object();
        for (const auto& [key, member] : v.items()) {
          const jv item = Within(out, member);
          out = lib_.jv_object_set(out, keys_.Get(key), item);
        }
        return out;
      }
      default:
        throw Error(std::string("unsupported value for jq: ") + v.type_name());
    }
  }

  // Appends the conversion of v to the list (which is freed when the conversion fails).
  jv Append(jv list, const json::Value& v) {
    const jv item = Within(list, v);
    return lib_.jv_array_append(list, item);
  }

 private:
  // The conversion of v, a member of `owner`, which is freed when the conversion fails.
  jv Within(jv owner, const json::Value& v) {
    try {
      return (*this)(v);
    } catch (...) {
      lib_.jv_free(owner);
      throw;
    }
  }

  const Lib& lib_;
  SharedStrings keys_;
  SharedStrings values_;
};

// Reads JSON text straight into jq values, with the meaning Parse gives the text: numbers as
// the doubles their decoded values convert to, strings repaired as Parse repairs them, and the
// members of each object inserted in byte order of their keys (the last of a repeated key
// counting), as from a decoded value, so jq's own member order is the same either way.
class TextToJv {
 public:
  explicit TextToJv(const Lib& lib) : lib_(lib), keys_(lib, kAnyKey), values_(lib, kShortValue) {}
  ~TextToJv() { Clear(); }
  TextToJv(const TextToJv&) = delete;
  TextToJv& operator=(const TextToJv&) = delete;

  // The value of one JSON text (already known to be readable).
  jv operator()(std::string_view text) {
    json::Reader reader(text);
    jv out;
    if (!Read(reader, out) || !reader.AtEnd()) {
      Clear();
      throw Error("cannot read a list element");  // checked when the reply was read
    }
    return out;
  }

 private:
  // A member of an object being read: its name as a jq string, and a view of that string's
  // bytes (valid while the name is held) to sort by.
  struct Member {
    std::string_view key;
    jv name;
    jv value;
  };

  struct Frame {
    bool object = false;
    jv array;
    std::vector<Member> members;
    Member next;  // the member whose value is read next (its value not yet set)
  };

  bool Read(json::Reader& reader, jv& out) {
    depth_ = 0;
    for (;;) {
      jv value;
      switch (reader.Peek()) {
        case '{':
        case '[': {
          const bool object = reader.Peek() == '{';
          reader.Consume(object ? '{' : '[');
          if (reader.Consume(object ? '}' : ']')) {
            value = object ? lib_.jv_object() : lib_.jv_array_sized(0);
            break;
          }
          Frame& frame = Push(object);
          if (object && !Key(reader, frame)) return false;
          continue;
        }
        case '"': {
          std::string_view text;
          if (!reader.ReadString(text, scratch_)) return false;
          value = values_.Get(text);
          break;
        }
        default: {
          json::Value scalar;
          if (!reader.ReadValue(scalar)) return false;
          value = scalar.is_null()      ? lib_.jv_null()
                  : scalar.is_boolean() ? (scalar.get<bool>() ? lib_.jv_true() : lib_.jv_false())
                                        : lib_.jv_number(scalar.get<double>());
        }
      }
      // Place the value, closing the containers that end after it.
      for (;;) {
        if (depth_ == 0) {
          out = value;
          return true;
        }
        Frame& frame = frames_[depth_ - 1];
        if (frame.object) {
          frame.next.value = value;
          frame.members.push_back(std::exchange(frame.next, Member{.name = lib_.jv_null()}));
        } else {
          frame.array = lib_.jv_array_append(frame.array, value);
        }
        if (reader.Consume(',')) {
          if (frame.object && !Key(reader, frame)) return false;
          break;
        }
        if (!reader.Consume(frame.object ? '}' : ']')) return false;
        value = Finish(frame);
        --depth_;
      }
    }
  }

  Frame& Push(bool object) {
    if (depth_ == frames_.size()) frames_.emplace_back();
    Frame& frame = frames_[depth_++];
    frame.object = object;
    frame.members.clear();
    frame.next = Member{.name = lib_.jv_null()};
    frame.array = object ? lib_.jv_null() : lib_.jv_array();
    return frame;
  }

  bool Key(json::Reader& reader, Frame& frame) {
    std::string_view text;
    if (reader.Peek() != '"' || !reader.ReadString(text, scratch_)) return false;
    frame.next.name = keys_.Get(text);
    frame.next.key = std::string_view(lib_.jv_string_value(frame.next.name), text.size());
    return reader.Consume(':');
  }

  // The finished container of a frame (which no longer owns it).
  jv Finish(Frame& frame) {
    if (!frame.object) return std::exchange(frame.array, lib_.jv_null());
    auto& members = frame.members;
    const auto by_key = [](const Member& a, const Member& b) { return a.key < b.key; };
    if (members.size() > 32) {
      std::stable_sort(members.begin(), members.end(), by_key);
    } else {
      // Insertion sort: stable, and for the dozen members of a row faster than a general sort
      // (which allocates a buffer for every object).
      for (size_t i = 1; i < members.size(); ++i) {
        for (size_t j = i; j > 0 && by_key(members[j], members[j - 1]); --j) {
          std::swap(members[j], members[j - 1]);
        }
      }
    }
    jv object = lib_.jv_object();
    for (size_t i = 0; i < members.size(); ++i) {
      if (i + 1 < members.size() && members[i + 1].key == members[i].key) {
        lib_.jv_free(members[i].name);  // a later member of the same name counts
        lib_.jv_free(members[i].value);
        continue;
      }
      object = lib_.jv_object_set(object, members[i].name, members[i].value);
    }
    members.clear();
    return object;
  }

  // Frees what the open frames hold after a failure.
  void Clear() {
    for (size_t d = 0; d < depth_; ++d) {
      Frame& frame = frames_[d];
      lib_.jv_free(frame.array);
      for (const Member& m : frame.members) {
        lib_.jv_free(m.name);
        lib_.jv_free(m.value);
      }
      frame.members.clear();
      lib_.jv_free(frame.next.name);
      frame.next = Member{.name = lib_.jv_null()};
    }
    depth_ = 0;
  }

  const Lib& lib_;
  SharedStrings keys_;
  SharedStrings values_;
  std::vector<Frame> frames_;
  size_t depth_ = 0;
  std::string scratch_;  // strings with escapes, decoded
};

// Frees a jv when it goes out of scope.
class Owned {
 public:
  Owned(const Lib& lib, jv v) : lib_(lib), v_(v) {}
  ~Owned() { lib_.jv_free(v_); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  jv get() const { return v_; }     // borrowed
  jv copy() const { return lib_.jv_copy(v_); }

 private:
  const Lib& lib_;
  jv v_;
};

std::string StringOf(const Lib& lib, jv s) {  // borrows s, which is a string
  const Owned owned(lib, lib.jv_copy(s));
  const int length = lib.jv_string_length_bytes(owned.copy());
  return std::string(lib.jv_string_value(s), static_cast<size_t>(length));
}

// Converts a result, taking ownership of it. jq writes NaN as null and the infinities as the
// largest finite numbers; we do the same rather than fail on them.
json::Value FromJv(const Lib& lib, jv value, int depth = 0) {
  const Owned v(lib, value);
  if (depth > kMaxDepth) throw Error("result nested deeper than " + std::to_string(kMaxDepth) + " levels");
  switch (lib.jv_get_kind(value)) {
    case JV_KIND_NULL:
      return nullptr;
    case JV_KIND_FALSE:
      return false;
    case JV_KIND_TRUE:
      return true;
    case JV_KIND_NUMBER: {
      const double d = lib.jv_number_value(value);
      if (std::isnan(d)) return nullptr;
      if (std::isinf(d)) return d > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
      return d;
    }
    case JV_KIND_STRING:
      return StringOf(lib, value);
    case JV_KIND_ARRAY: {
      json::Value out = json::Value::array();
      const int n = lib.jv_array_length(v.copy());
      out.get_ref<json::Array&>().reserve(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) out.push_back(FromJv(lib, lib.jv_array_get(v.copy(), i), depth + 1));
      return out;
    }
    case JV_KIND_OBJECT: {
      json::Value out = json::Value::object();
      auto& members = out.get_ref<json::ObjectMap&>();
      for (int it = lib.jv_object_iter(value); lib.jv_object_iter_valid(value, it);
           it = lib.jv_object_iter_next(value, it)) {
        const Owned key(lib, lib.jv_object_iter_key(value, it));
        members[StringOf(lib, key.get())] = FromJv(lib, lib.jv_object_iter_value(value, it), depth + 1);
      }
      return out;
    }
    default:
      return nullptr;  // an invalid value never reaches here: Run handles those
  }
}

// The text of an error value jq produced: a string as it is, anything else as compact JSON.
std::string MessageText(const Lib& lib, jv message) {  // takes ownership
  if (lib.jv_get_kind(message) == JV_KIND_STRING) {
    const Owned m(lib, message);
    return StringOf(lib, m.get());
  }
  const Owned text(lib, lib.jv_dump_string(message, 0));
  return StringOf(lib, text.get());
}

// The end of a run by `halt` or `halt_error`, as jq's command line ends on them. `halt`, and
// `halt_error` with exit code 0, end the run successfully; halt_error's message then goes to
// `errors` as jq writes it (a text as it is, any other value as compact JSON and a line break,
// null nothing). Any other exit code (halt_error's default is 5) fails the run with the message:
// a text without its trailing line breaks, any other value as compact JSON, and for null
// "halt_error with exit code <code>". A failed write of the message never fails the run.
void EndHalted(const Lib& lib, jq_state* jq, Output& errors) {
  const jv code = lib.jq_get_exit_code(jq);  // invalid for `halt`
  double exit_code = 0;
  if (lib.jv_get_kind(code) == JV_KIND_NUMBER) exit_code = lib.jv_number_value(code);
  lib.jv_free(code);
  const jv message = lib.jq_get_error_message(jq);
  const jv_kind kind = lib.jv_get_kind(message);
  const bool succeeds = exit_code > -1 && exit_code < 1;  // jq's C int cuts a fraction off
  if (kind == JV_KIND_INVALID || kind == JV_KIND_NULL) {
    lib.jv_free(message);
    if (succeeds) return;
    // The code as jq's command line would exit with it, as far as an int holds it.
    const bool fits = exit_code > -2147483649.0 && exit_code < 2147483648.0;
    throw Error("halt_error with exit code " +
                (fits ? std::to_string(static_cast<int>(exit_code)) : text::FormatFloat(exit_code)));
  }
  std::string text = MessageText(lib, message);
  if (succeeds) {
    try {
      errors.Write(kind == JV_KIND_STRING ? text : text + "\n");
      errors.Flush();
    } catch (...) {
    }
    return;
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  throw Error(text);
}

}  // namespace

struct Program::State {
  const Lib* lib = nullptr;
  jq_state* jq = nullptr;
  std::vector<std::string> messages;  // what libjq reported through the error callback
  Output* errors = &StdErr();         // where `debug` and halt_error write
  bool inputs_ended = false;          // the current run asked for more input (`input`, `inputs`)

  ~State() {
    if (jq != nullptr) lib->jq_teardown(&jq);
  }

  // Runs the compiled program over a converted input (taking it) until its results end.
  void Run(jv input, const std::function<void(json::Value)>& emit) {
    inputs_ended = false;
    lib->jq_start(jq, input, 0);
    for (;;) {
      jv result = lib->jq_next(jq);
      if (lib->jv_get_kind(result) != JV_KIND_INVALID) {
        emit(FromJv(*lib, result));
        continue;
      }
      if (lib->jv_invalid_has_msg(lib->jv_copy(result))) {
        std::string message = MessageText(*lib, lib->jv_invalid_get_msg(result));
        // libjq 1.6 words the end of the inputs "break" (the word its `inputs` stops at); jq
        // tells its users "No more inputs".
        if (inputs_ended && message == "break") message = "No more inputs";
        throw Error(message);
      }
      lib->jv_free(result);
      // The end of the results, or halt / halt_error.
      if (lib->jq_halted(jq)) EndHalted(*lib, jq, *errors);
      return;
    }
  }

  // libjq reports compile errors here instead of printing them.
  static void OnError(void* data, jv message) {
    auto* self = static_cast<State*>(data);
    const Lib& lib = *self->lib;
    if (lib.jv_get_kind(message) == JV_KIND_INVALID) {
      if (!lib.jv_invalid_has_msg(lib.jv_copy(message))) {
        lib.jv_free(message);
        return;
      }
      message = lib.jv_invalid_get_msg(message);
    }
    self->messages.push_back(MessageText(lib, message));
  }

  // `input` and `inputs`: a program runs over one value, which it has already been given, so
  // there is never more to read. libjq 1.6 leaves this callback unset after jq_init.
  static jv OnInput(jq_state*, void* data) {
    auto* self = static_cast<State*>(data);
    self->inputs_ended = true;
    return self->lib->jv_invalid();
  }

  // `debug` passes its value on and writes ["DEBUG:",<value>] as one compact line, as jq's own
  // command line does. A failed write never fails the program. libjq 1.6 leaves this callback
  // unset after jq_init.
  static void OnDebug(void* data, jv value) {
    auto* self = static_cast<State*>(data);
    const Lib& lib = *self->lib;
    jv line = lib.jv_array_append(lib.jv_array(), lib.jv_string_sized("DEBUG:", 6));
    line = lib.jv_array_append(line, value);
    const Owned text(lib, lib.jv_dump_string(line, 0));
    try {
      self->errors->Write(StringOf(lib, text.get()) + "\n");
      self->errors->Flush();
    } catch (...) {  // nothing may unwind through libjq
    }
  }
};

Program::Program(std::unique_ptr<State> state) : state_(std::move(state)) {}
Program::Program(Program&&) noexcept = default;
Program& Program::operator=(Program&&) noexcept = default;
Program::~Program() = default;

void Program::SetStderrOutput(Output& out) { state_->errors = &out; }

namespace {

// jq's compile report reads "jq: error: <reason> at <top-level>, line 1:\n<program>" followed
// by "jq: N compile error(s)"; keep each reason with its position and drop the decoration.
std::string CompileMessage(const std::vector<std::string>& messages) {
  std::string out;
  for (std::string m : messages) {
    if (m.rfind("jq: error: ", 0) == 0) m.erase(0, 11);
    if (m.rfind("jq: ", 0) == 0 && m.find("compile error") != std::string::npos) continue;
    const size_t line_break = m.find('\n');
    if (line_break != std::string::npos) m.erase(line_break);
    while (!m.empty() && (m.back() == ':' || m.back() == ' ')) m.pop_back();
    if (m.empty()) continue;
    if (!out.empty()) out += "; ";
    out += m;
  }
  return out.empty() ? "compile error" : out;
}

}  // namespace

Program Program::Compile(std::string_view expression) { return Compile(expression, nullptr); }

Program Program::Compile(std::string_view expression, Task meanwhile) {
  LoadedLib();  // before the thread starts: see the header
  // The compile's heap is faulted in before the thread starts: the mappings the thread makes
  // (loading a library) slow every page fault of the compile down.
  ReserveHeap(kCompileHeap);
  // A plain thread and a join of our own: std::jthread's stop tokens would bring two more
  // imports from libc for the loader to bind at every start, whatever the command.
  std::thread thread;
  if (meanwhile != nullptr) {
    try {
      thread = std::thread(meanwhile);
    } catch (const std::system_error&) {
      meanwhile();
    }
  }
  const struct Join {
    std::thread& thread;
    ~Join() {
      if (thread.joinable()) thread.join();
    }
  } join{thread};  // on every way out, a failed compile's included
  const std::string program(expression);  // libjq wants a NUL-terminated text
  if (program.find('\0') != std::string::npos) throw Error("the expression contains a NUL character");
  auto state = std::make_unique<State>();
  state->lib = &GetLib();
  const Lib& lib = *state->lib;
  state->jq = lib.jq_init();
  if (state->jq == nullptr) throw Error("jq: cannot initialise libjq");
  lib.jq_set_error_cb(state->jq, &State::OnError, state.get());
  lib.jq_set_input_cb(state->jq, &State::OnInput, state.get());
  lib.jq_set_debug_cb(state->jq, &State::OnDebug, state.get());
  // An empty module search path: without one libjq 1.6 aborts the process on `import` and
  // `include`; with it they fail to compile ("module not found").
  lib.jq_set_attr(state->jq, NewString(lib, "JQ_LIBRARY_PATH"), lib.jv_array());
  if (!lib.jq_compile(state->jq, program.c_str())) throw Error(CompileMessage(state->messages));
  state->messages.clear();
  return Program(std::move(state));
}

std::vector<json::Value> Program::Run(const json::Value& input) const {
  std::vector<json::Value> results;
  Run(input, [&](json::Value v) { results.push_back(std::move(v)); });
  return results;
}

void Program::Run(const json::Value& input, const std::function<void(json::Value)>& emit) const {
  state_->Run(ToJv(*state_->lib)(input), emit);
}

void Program::RunListText(size_t count, const ElementText& element,
                          const std::function<void(json::Value)>& emit) const {
  const Lib& lib = *state_->lib;
  size_t value_bytes = 0;
  for (size_t i = 0; i < count; ++i) value_bytes += ValueBytes(element(i));
  ReserveHeap(value_bytes);
  jv list = lib.jv_array_sized(static_cast<int>(std::min<size_t>(count, 1 << 20)));
  {
    TextToJv convert(lib);
    for (size_t i = 0; i < count; ++i) {
      jv item;
      try {
        item = convert(element(i));
      } catch (...) {
        lib.jv_free(list);
        throw;
      }
      list = lib.jv_array_append(list, item);
    }
  }
  state_->Run(list, emit);
}

void Program::RunList(size_t count, const Element& element,
                      const std::function<void(json::Value)>& emit) const {
  const Lib& lib = *state_->lib;
  jv list = lib.jv_array_sized(static_cast<int>(std::min<size_t>(count, 1 << 20)));
  {
    ToJv convert(lib);
    json::Value scratch;
    for (size_t i = 0; i < count; ++i) {
      const json::Value* value;
      try {
        value = &element(i, scratch);
      } catch (...) {
        lib.jv_free(list);
        throw;
      }
      list = convert.Append(list, *value);
    }
  }
  state_->Run(list, emit);
}

}  // namespace trovik::jq
