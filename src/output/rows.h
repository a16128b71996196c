// The rows of a list as the output forms read them: one at a time and in order, from a decoded
// list or from a json::LazyArray still holding the reply's text (each row is then decoded as it
// is read and dropped at the next one), optionally reduced as they are read.
//
//   output::Rows rows(result.items);          // or a json::Array
//   json::Value scratch;
//   for (size_t i = 0; i < rows.size(); ++i) Print(rows.At(i, scratch));
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "json/json.h"
#include "json/lazy_array.h"

namespace trovik::output {

class Rows {
 public:
  // Turns a row into the one to show: returns `row` itself, or `scratch` holding the result
  // (`row` may be `scratch`).
  using Reduce = std::function<const json::Value&(const json::Value& row, json::Value& scratch)>;

  Rows() = default;  // no rows
  Rows(const json::Array& rows) : array_(&rows) {}
  Rows(const json::LazyArray& rows) : lazy_(&rows) {}
  Rows(const Rows& rows, Reduce reduce) : Rows(rows) { reduce_ = std::move(reduce); }

  size_t size() const { return array_ ? array_->size() : lazy_ ? lazy_->size() : 0; }
  // The rows are read from a reply's text (so every value in them can be written as JSON).
  bool from_text() const { return lazy_ != nullptr && !lazy_->decoded(); }
  // Every row is the JSON text of a reply as it is (read from text and not reduced): Text
  // gives it, for readers that take text.
  bool text_only() const { return from_text() && !reduce_; }
  std::string_view Text(size_t i) const { return lazy_->Text(i); }
  // Row i: a reference into the list, or `scratch` holding it decoded or reduced. Valid until
  // the next call with the same scratch.
  const json::Value& At(size_t i, json::Value& scratch) const {
    const json::Value& row = array_ ? (*array_)[i] : lazy_->At(i, scratch);
    return reduce_ ? reduce_(row, scratch) : row;
  }

 private:
  const json::Array* array_ = nullptr;
  const json::LazyArray* lazy_ = nullptr;
  Reduce reduce_;
};

}  // namespace trovik::output
