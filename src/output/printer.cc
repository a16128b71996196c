#include "output/printer.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "text/display_text.h"
#include "text/format.h"

namespace trovik::output {
namespace {

// A failed write of standard output: reported as it is, never as a failure of what was being
// printed (a jq program, say).
class WriteError : public Error {
 public:
  using Error::Error;
  TROVIK_ERROR_CLONE(WriteError)
};

// One write of a finished text; a stream that fails (closed pipe, full disk) is reported.
void WriteAll(Output& out, std::string_view data) {
  if (data.empty()) return;
  errno = 0;
  out.Write(data);
  if (!out.Flush()) {
    const int saved = errno;
    throw WriteError(text::Sprintf("writing output: %s",
                                   saved != 0 ? std::strerror(saved) : "stream error"));
  }
}

// Writes to standard error never fail the command: the error report is the last resort.
void WriteQuietly(Output& out, std::string_view data) noexcept {
  try {
    out.Write(data);
    out.Flush();
  } catch (...) {
  }
}

// Text on its way to a stream: appended to text(), written out in pieces of about kPiece bytes
// when streaming, else all at once by Flush (so a value that cannot be written leaves nothing
// half-printed). Without a stream it only collects.
class Sink {
 public:
  static constexpr size_t kPiece = 64 * 1024;

  Sink(Output* os, bool streaming) : os_(os), text_(own_), streaming_(streaming) {}
  explicit Sink(std::string& collect) : text_(collect) {}

  std::string& text() { return text_; }
  // Call after appending: writes what has piled up when streaming.
  void Appended() {
    if (streaming_ && text_.size() >= kPiece) Flush();
  }
  void Flush() {
    if (os_ == nullptr) return;
    WriteAll(*os_, text_);
    text_.clear();
  }

 private:
  Output* os_ = nullptr;
  std::string own_;
  std::string& text_;
  bool streaming_ = false;
};

// Marks a failure to encode a result, so it is not wrapped again as a jq failure.
class EncodingError : public Error {
 public:
  using Error::Error;
  TROVIK_ERROR_CLONE(EncodingError)
};

// Runs a jq program through `run` (which calls it with an emit function) and writes each
// result as one line to the sink.
template <class Run>
void RunJQ(Sink& sink, bool raw, const Run& run) {
  const auto emit = [&](json::Value result) {
    std::string& out = sink.text();
    if (raw && result.is_string()) {
      out += result.get_ref<const std::string&>();
      out += '\n';
      sink.Appended();
      return;
    }
    if (raw && result.is_null()) return;
    const size_t before = out.size();
    try {
      json::Append(out, result, json::WriteOptions{.escape_html = false});
    } catch (const Error& e) {
      out.resize(before);
      throw EncodingError("jq: encoding output", e);
    }
    out += '\n';
    sink.Appended();
  };
  try {
    run(emit);
  } catch (const EncodingError&) {
    throw;
  } catch (const WriteError&) {
    throw;
  } catch (const Error& e) {
    throw Error("jq", e);
  } catch (const std::exception& e) {
    throw Error("jq", Error(e.what()));
  }
}

void RunJQ(Sink& sink, const jq::Program& program, const json::Value& value, bool raw) {
  RunJQ(sink, raw, [&](const auto& emit) { program.Run(value, emit); });
}

void RunJQ(Sink& sink, const jq::Program& program, const Rows& rows, bool raw) {
  RunJQ(sink, raw, [&](const auto& emit) {
    if (rows.text_only()) {
      program.RunListText(rows.size(), [&](size_t i) { return rows.Text(i); }, emit);
      return;
    }
    program.RunList(
        rows.size(),
        [&](size_t i, json::Value& scratch) -> const json::Value& { return rows.At(i, scratch); },
        emit);
  });
}

// The indented JSON of a list of rows at `depth` levels of nesting, without a final line break.
void AppendRows(Sink& sink, const Rows& rows, int depth) {
  std::string& out = sink.text();
  if (rows.size() == 0) {
    out += "[]";
    return;
  }
  out += "[\n";
  const json::WriteOptions indented{.indent = true, .level = depth + 1};
  json::Value scratch;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out += ",\n";
    out.append(2 * static_cast<size_t>(depth + 1), ' ');
    json::Append(out, rows.At(i, scratch), indented);
    sink.Appended();
  }
  out += '\n';
  out.append(2 * static_cast<size_t>(depth), ' ');
  out += ']';
}

// What a machine mode prints: one value, or the rows of a list (printed as one JSON list).
struct Data {
  const json::Value* value = nullptr;
  const Rows* rows = nullptr;
};

// The indented JSON of the data at `depth` levels of nesting, without a final line break.
void AppendIndented(Sink& sink, const Data& data, int depth) {
  if (data.value != nullptr) {
    json::Append(sink.text(), *data.value, json::WriteOptions{.indent = true, .level = depth});
  } else {
    AppendRows(sink, *data.rows, depth);
  }
}

// The machine modes: jq results, the bare value (quiet) or the {"data", "meta"} envelope.
void PrintMachine(const Printer& p, const Data& data, const std::optional<Meta>& meta) {
  // Rows read from a reply can always be written, so their output goes out as it is made.
  Sink sink(p.out, p.jq_code != nullptr || (data.rows != nullptr && data.rows->from_text()));
  if (p.jq_code) {
    try {
      if (data.value != nullptr) {
        RunJQ(sink, *p.jq_code, *data.value, p.raw);
      } else {
        RunJQ(sink, *p.jq_code, *data.rows, p.raw);
      }
    } catch (const WriteError&) {
      throw;
    } catch (const Error&) {
      sink.Flush();  // what the program produced before failing stays printed
      throw;
    }
    sink.Flush();
    return;
  }
  if (p.quiet) {
    AppendIndented(sink, data, 0);
  } else {
    sink.text() = "{\n  \"data\": ";
    AppendIndented(sink, data, 1);
    sink.text() += ",\n  \"meta\": ";
    if (meta) {
      const json::Value record = MetaRecord(*meta);
      AppendIndented(sink, Data{.value = &record}, 1);
    } else {
      sink.text() += "null";
    }
    sink.text() += "\n}";
  }
  sink.text() += '\n';
  sink.Flush();
}

}  // namespace

bool Printer::IsTranslatedMap(const json::Value& object) const {
  if (!object.is_object() || object.empty()) return false;
  for (const auto& [key, unused] : object.items()) {
    if (!lang_codes.contains(key)) return false;
  }
  return true;
}

json::Value Printer::Pluck(const json::Value& value) const {
  if (pluck_lang.empty() || value.is_null()) return value;
  json::Value copy = value;
  PluckInPlace(copy);
  return copy;
}

void Printer::PluckInPlace(json::Value& value) const {
  if (value.is_object()) {
    if (IsTranslatedMap(value)) {
      const auto it = value.find(pluck_lang);
      json::Value picked = it != value.end() ? std::move(*it) : json::Value();
      value = std::move(picked);
      return;
    }
    for (json::Value& member : value) PluckInPlace(member);
  } else if (value.is_array()) {
    for (json::Value& element : value) PluckInPlace(element);
  }
}

void Printer::PrintOne(const json::Value& value, const std::optional<Meta>& meta,
                       const OwnIntegers& own) const {
  json::Value plucked;
  const json::Value* v = &value;
  if (!pluck_lang.empty() && !value.is_null()) {
    plucked = Pluck(value);
    v = &plucked;
  }
  if (MachineMode()) {
    PrintMachine(*this, Data{.value = v}, meta);
  } else if (v->is_object()) {
    WriteAll(*out, KeyValue(*v, own));
  } else {
    WriteAll(*out, json::Indented(*v));
  }
}

const json::Value& Printer::PluckRow(const json::Value& row, json::Value& scratch) const {
  // Plucking must leave an object: a row that is itself a translated map becomes its member in
  // the language only when that member is an object, and any other row that is not an object
  // stays as it is.
  if (!row.is_object()) return row;
  if (IsTranslatedMap(row)) {
    const auto it = row.find(pluck_lang);
    if (it == row.end() || !it->is_object()) return row;
    json::Value picked = *it;
    scratch = std::move(picked);
    return scratch;
  }
  if (&row != &scratch) scratch = row;
  PluckInPlace(scratch);
  return scratch;
}

void Printer::PrintList(const std::optional<Columns>& columns, const Rows& rows,
                        const std::optional<Meta>& meta, const OwnIntegers& own) const {
  const Rows plucked(rows, [this](const json::Value& row, json::Value& scratch) -> const json::Value& {
    return PluckRow(row, scratch);
  });
  const Rows& list = pluck_lang.empty() ? rows : plucked;
  if (!MachineMode()) {
    WriteAll(*out, Table(columns, list, meta, own));
    return;
  }
  const std::string warning = TruncationWarning(meta, list.size());
  if (!warning.empty()) WriteQuietly(*err, warning + "\n");
  PrintMachine(*this, Data{.rows = &list}, meta);
}

void Printer::PrintError(const std::exception& error) const noexcept {
  try {
    const std::string message = error.what();
    if (!MachineMode()) {
      // The text may quote the server (an API error's messages, a raw body).
      std::string line = "Error: ";
      text::AppendDisplayText(line, message);
      WriteQuietly(*err, line + "\n");
      return;
    }
    json::Value line(json::Value::value_t::object);
    line["error"] = message;
    std::string text;
    try {
      if (const auto* e = dynamic_cast<const Error*>(&error)) {
        const json::Value* details = e->FindDetails();
        if (details != nullptr && details->is_object()) {
          for (const auto& [key, v] : details->items()) line[key] = v;
        }
      }
      text = json::Compact(line);
    } catch (...) {
      // Details that cannot be encoded must not hide the error itself.
      json::Value bare(json::Value::value_t::object);
      bare["error"] = message;
      text = json::Compact(bare);
    }
    WriteQuietly(*err, text + "\n");
  } catch (...) {
  }
}

void ApplyJQ(std::string& out, const jq::Program& program, const json::Value& value, bool raw) {
  Sink sink(out);
  RunJQ(sink, program, value, raw);
}

void ApplyJQ(std::string& out, const jq::Program& program, const Rows& rows, bool raw) {
  Sink sink(out);
  RunJQ(sink, program, rows, raw);
}

}  // namespace trovik::output
