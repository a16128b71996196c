#include "output/printer.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "text/format.h"

namespace trovik::output {
namespace {

// What a machine mode prints: one value, or the rows of a list (printed as one JSON list).
struct Data {
  const json::Value* value = nullptr;
  const json::Array* rows = nullptr;
};

// One write of a finished text; a stream that fails (closed pipe, full disk) is reported.
void WriteAll(std::ostream& os, std::string_view data) {
  if (data.empty()) return;
  errno = 0;
  os.write(data.data(), static_cast<std::streamsize>(data.size()));
  os.flush();
  if (!os) {
    const int saved = errno;
    throw Error(text::Sprintf("writing output: %s",
                              saved != 0 ? std::strerror(saved) : "stream error"));
  }
}

// Writes to standard error never fail the command: the error report is the last resort.
void WriteQuietly(std::ostream& os, std::string_view data) noexcept {
  try {
    os.write(data.data(), static_cast<std::streamsize>(data.size()));
    os.flush();
  } catch (...) {
  }
}

// Appends indented JSON text one level per `depth` deeper than it was written: each line after
// the first gains two spaces per level. Strings in JSON text never hold a raw line break, so
// every '\n' starts a line. Nesting written text spares copying a long list into a new value.
void AppendNested(std::string& out, std::string_view text, size_t depth) {
  size_t start = 0;
  for (size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n', start)) {
    out.append(text.substr(start, nl + 1 - start));
    out.append(2 * depth, ' ');
    start = nl + 1;
  }
  out.append(text.substr(start));
}

// The indented JSON of the data at `depth` levels of nesting, without a final line break.
void AppendIndented(std::string& out, const Data& data, size_t depth) {
  const json::WriteOptions indented{.indent = true};
  if (data.value != nullptr) {
    AppendNested(out, json::Write(*data.value, indented), depth);
    return;
  }
  if (data.rows->empty()) {
    out += "[]";
    return;
  }
  out += "[\n";
  for (size_t i = 0; i < data.rows->size(); ++i) {
    if (i > 0) out += ",\n";
    out.append(2 * (depth + 1), ' ');
    AppendNested(out, json::Write((*data.rows)[i], indented), depth + 1);
  }
  out += '\n';
  out.append(2 * depth, ' ');
  out += ']';
}

// Marks a failure to encode a result, so it is not wrapped again as a jq failure.
class EncodingError : public Error {
 public:
  using Error::Error;
  TROVIK_ERROR_CLONE(EncodingError)
};

// The machine modes: jq results, the bare value (quiet) or the {"data", "meta"} envelope.
void PrintMachine(const Printer& p, const Data& data, const std::optional<Meta>& meta) {
  if (p.jq_code) {
    std::string results;
    try {
      // The program needs a list value; only jq pays for building one from the rows.
      ApplyJQ(results, *p.jq_code, data.value != nullptr ? *data.value : json::Value(*data.rows),
              p.raw);
    } catch (const Error&) {
      WriteAll(*p.out, results);  // what the program produced before failing stays printed
      throw;
    }
    WriteAll(*p.out, results);
    return;
  }
  std::string text;
  if (p.quiet) {
    AppendIndented(text, data, 0);
  } else {
    text = "{\n  \"data\": ";
    AppendIndented(text, data, 1);
    text += ",\n  \"meta\": ";
    if (meta) {
      const json::Value record = MetaRecord(*meta);
      AppendIndented(text, Data{.value = &record}, 1);
    } else {
      text += "null";
    }
    text += "\n}";
  }
  text += '\n';
  WriteAll(*p.out, text);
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

void Printer::PrintList(const std::optional<Columns>& columns, const json::Array& rows,
                        const std::optional<Meta>& meta, const OwnIntegers& own) const {
  json::Array plucked;
  const json::Array* list = &rows;
  if (!pluck_lang.empty()) {
    // A row that was itself a translated map would pluck to a scalar; such a row stays whole.
    plucked.reserve(rows.size());
    for (const json::Value& row : rows) {
      json::Value p = Pluck(row);
      plucked.push_back(p.is_object() ? std::move(p) : row);
    }
    list = &plucked;
  }
  if (!MachineMode()) {
    WriteAll(*out, Table(columns, *list, meta, own));
    return;
  }
  const std::string warning = TruncationWarning(meta, list->size());
  if (!warning.empty()) WriteQuietly(*err, warning + "\n");
  PrintMachine(*this, Data{.rows = list}, meta);
}

void Printer::PrintError(const std::exception& error) const noexcept {
  try {
    const std::string message = error.what();
    if (!MachineMode()) {
      // The text may quote the server (an API error's messages, a raw body).
      std::string line = "Error: ";
      AppendDisplayText(line, message);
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
  auto emit = [&](json::Value result) {
    if (raw && result.is_string()) {
      out += result.get_ref<const std::string&>();
      out += '\n';
      return;
    }
    if (raw && result.is_null()) return;
    try {
      out += json::Write(result, json::WriteOptions{.escape_html = false});
    } catch (const Error& e) {
      throw EncodingError("jq: encoding output", e);
    }
    out += '\n';
  };
  try {
    program.Run(value, emit);
  } catch (const EncodingError&) {
    throw;
  } catch (const Error& e) {
    throw Error("jq", e);
  } catch (const std::exception& e) {
    throw Error("jq", Error(e.what()));
  }
}

}  // namespace trovik::output
