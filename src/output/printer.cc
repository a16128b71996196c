#include "output/printer.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "text/format.h"

namespace trovik::output {
namespace {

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

void Printer::PrintMachine(json::Value value, const std::optional<Meta>& meta) const {
  if (jq_code) {
    std::string results;
    try {
      ApplyJQ(results, *jq_code, value, raw);
    } catch (const Error&) {
      WriteAll(*out, results);  // what the program produced before failing stays printed
      throw;
    }
    WriteAll(*out, results);
  } else if (quiet) {
    WriteAll(*out, json::Indented(value));
  } else {
    WriteAll(*out, Envelope(std::move(value), meta));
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
    PrintMachine(v == &plucked ? std::move(plucked) : value, meta);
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
  PrintMachine(list == &plucked ? json::Value(std::move(plucked)) : json::Value(rows), meta);
}

void Printer::PrintError(const std::exception& error) const noexcept {
  try {
    const std::string message = error.what();
    if (!MachineMode()) {
      WriteQuietly(*err, "Error: " + message + "\n");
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
  std::vector<json::Value> results;
  try {
    results = program.Run(value);
  } catch (const Error& e) {
    throw Error("jq", e);
  } catch (const std::exception& e) {
    throw Error("jq", Error(e.what()));
  }
  for (const json::Value& result : results) {
    if (raw && result.is_string()) {
      out += result.get_ref<const std::string&>();
      out += '\n';
      continue;
    }
    if (raw && result.is_null()) continue;
    try {
      out += json::Write(result, json::WriteOptions{.escape_html = false});
    } catch (const Error& e) {
      throw Error("jq: encoding output", e);
    }
    out += '\n';
  }
}

std::string Envelope(json::Value data, const std::optional<Meta>& meta) {
  json::Value envelope =
      json::MakeRecord({{"data", nullptr}, {"meta", meta ? MetaRecord(*meta) : json::Value()}});
  envelope["data"] = std::move(data);
  return json::Indented(envelope);
}

}  // namespace trovik::output
