/*
 * Keeps the list under one member of a reply as byte spans into the shared reply text, so each
 * element can be decoded on its own. ReadListMember walks the top object with the fast Reader. It
 * skips over the elements of the list named `key` and records where each one lies, and it reads
 * every other member into `rest`. At decodes one span into the caller's scratch value. Decoded
 * turns all spans into values once, then drops the text and the spans.
 */
#include "json/lazy_array.h"

#include "base/error.h"
#include "json/reader.h"

namespace trovik::json {

LazyArray& LazyArray::operator=(Array items) {
  items_ = std::move(items);
  // has_value also looks at text_, so the old text must go or an assigned list would still report
  // undecoded spans.
  text_.reset();
  spans_.clear();
  return *this;
}

LazyArray& LazyArray::operator=(std::nullopt_t) {
  items_.reset();
  text_.reset();
  spans_.clear();
  return *this;
}

const Value& LazyArray::At(size_t i, Value& scratch) const {
  if (items_) return (*items_)[i];
  const Span& span = spans_.at(i);
  // A null element was recorded with size 0 and reads as an empty object.
  if (span.size == 0) {
    scratch = Value(Value::value_t::object);
    return scratch;
  }
  // The element sits in a list in an object: two levels down.
  Reader reader(std::string_view(*text_).substr(span.offset, span.size), 2);
  if (!reader.ReadValue(scratch)) throw Error("json: cannot read list element");  // checked before
  return scratch;
}

std::string_view LazyArray::Text(size_t i) const {
  const Span& span = spans_.at(i);
  return span.size == 0 ? std::string_view("{}") : std::string_view(*text_).substr(span.offset, span.size);
}

Array& LazyArray::Decoded() const {
  if (!items_) {
    Array items;
    items.reserve(spans_.size());
    // items_ is still unset here, so At reads each element from its span into the slot that
    // emplace_back just made.
    for (size_t i = 0; i < spans_.size(); ++i) At(i, items.emplace_back());
    items_ = std::move(items);
    text_.reset();
    spans_ = {};
  }
  return *items_;
}

std::optional<LazyListMember> ReadListMember(std::shared_ptr<const std::string> text,
                                             std::string_view key) {
  const std::string_view all(*text);
  Reader reader(all);
  LazyListMember out;
  // A reply that is not an object is read whole into `rest`, and the list stays absent.
  if (reader.Peek() != '{') {
    if (!reader.ReadValue(out.rest) || !reader.AtEnd()) return std::nullopt;
    return out;
  }
  reader.Consume('{');
  out.rest = Value(Value::value_t::object);
  auto& members = out.rest.get_ref<ObjectMap&>();
  bool listed = false;  // the last member named `key` is a list of objects, kept in `spans`
  std::vector<LazyArray::Span> spans;
  std::string name;
  reader.set_depth(1);
  if (!reader.Consume('}')) {
    do {
      if (reader.Peek() != '"' || !reader.ReadString(name) || !reader.Consume(':')) return std::nullopt;
      if (name == key && reader.Peek() == '[') {
        // A list at the top of the reply: note where each element lies.
        const size_t list_start = reader.offset();
        reader.Consume('[');
        spans.clear();
        bool objects = true;
        if (!reader.Consume(']')) {
          reader.set_depth(2);
          do {
            // The Peek positions the reader at the element's first byte, so `start` marks the
            // element itself.
            reader.Peek();
            const size_t start = reader.offset();
            Kind kind;
            if (!reader.SkipValue(&kind)) return std::nullopt;
            if (kind == Kind::kObject) {
              spans.push_back({start, reader.offset() - start});
            } else if (kind == Kind::kNull) {
              spans.push_back({start, 0});
            } else {
              objects = false;
            }
          } while (reader.Consume(','));
          reader.set_depth(1);
          if (!reader.Consume(']')) return std::nullopt;
        }
        listed = objects;
        if (objects) {
          members.erase(name);
        } else {
          // Not a list of objects: kept whole, for the caller to refuse as it would any value.
          Reader whole(all.substr(list_start, reader.offset() - list_start), 1);
          Value& slot = members[name];
          if (!whole.ReadValue(slot)) return std::nullopt;
          spans.clear();
        }
        continue;
      }
      if (name == key) {
        listed = false;
        spans.clear();
      }
      if (!reader.ReadValue(members[name])) return std::nullopt;
    } while (reader.Consume(','));
    if (!reader.Consume('}')) return std::nullopt;
  }
  if (!reader.AtEnd()) return std::nullopt;
  // The LazyArray takes the shared text, so the reply bytes live as long as the list does.
  if (listed) out.list = LazyArray(std::move(text), std::move(spans));
  return out;
}

}  // namespace trovik::json
