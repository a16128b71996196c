// A list that may still be text: the elements of a list in a reply, kept as the reply's bytes
// plus where each element lies, and decoded one at a time or all at once on first use. A
// 10,000-row page read whole costs several times its size in values; printed row by row it
// never exists twice.
//
// It reads like std::optional<json::Array> (absent, or a list), so code that takes the list
// whole keeps working and pays for decoding it once:
//
//   std::optional<json::LazyListMember> reply = json::ReadListMember(text, "collections");
//   json::LazyArray rows = std::move(reply->list);
//   if (rows) for (json::Value& row : *rows) ...;        // decodes the whole list here
//
// while a reader that goes through it once decodes each element on its own:
//
//   json::Value scratch;
//   for (size_t i = 0; i < rows.size(); ++i) Use(rows.At(i, scratch));
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json.h"

namespace trovik::json {

class LazyArray {
 public:
  // Where one element lies in the text. An empty span stands for an empty object (a null
  // element of a list of objects).
  struct Span {
    size_t offset = 0;
    size_t size = 0;
  };

  LazyArray() = default;  // absent
  LazyArray(std::nullopt_t) {}
  LazyArray(Array items) : items_(std::move(items)) {}
  LazyArray(std::optional<Array> items) : items_(std::move(items)) {}
  // Undecoded elements of `text`, each already checked to be readable (ReadListMember).
  LazyArray(std::shared_ptr<const std::string> text, std::vector<Span> spans)
      : text_(std::move(text)), spans_(std::move(spans)) {}

  LazyArray& operator=(Array items);
  LazyArray& operator=(std::nullopt_t);

  bool has_value() const { return items_.has_value() || text_ != nullptr; }
  explicit operator bool() const { return has_value(); }

  // The whole list, decoded on first use (an absent list reads as an empty one).
  Array& operator*() { return Decoded(); }
  const Array& operator*() const { return Decoded(); }
  Array* operator->() { return &Decoded(); }
  const Array* operator->() const { return &Decoded(); }

  // Reading element by element, without decoding the whole list.
  bool decoded() const { return items_.has_value(); }
  size_t size() const { return items_ ? items_->size() : spans_.size(); }
  // Element i: a reference into the decoded list, or `scratch` holding it newly decoded.
  const Value& At(size_t i, Value& scratch) const;
  // The JSON text of element i while the list is undecoded (!decoded()).
  std::string_view Text(size_t i) const;

 private:
  Array& Decoded() const;

  mutable std::optional<Array> items_;
  mutable std::shared_ptr<const std::string> text_;
  mutable std::vector<Span> spans_;
};

// A reply object whose member `key` holds a list of objects left undecoded.
struct LazyListMember {
  // The reply: null when the text is null, any other value when it is not an object, else the
  // object without the member `key` when that member is a list of objects.
  Value rest;
  // The list of objects under `key` (null elements stand for empty objects); absent when the
  // member is missing, null, or not such a list (then it is still in `rest`).
  LazyArray list;
};

// Reads a JSON text with the meaning Parse gives it, leaving the elements of the list under
// `key` of the top object as text (the result shares `text`). Nothing when the fast reader
// does not take the text: the caller then reads it with Parse, for the exact error message.
std::optional<LazyListMember> ReadListMember(std::shared_ptr<const std::string> text,
                                             std::string_view key);

}  // namespace trovik::json
