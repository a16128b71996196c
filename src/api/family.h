// One resource family's operations, all called the same way: with the family's IDs in one list.
//
// Families nest: an item of a collection, an answer of a question of a quiz. Their endpoint
// functions take the IDs as leading text arguments, outermost first; BindIDs turns any of them
// into a callable that takes the IDs as one list, so that the command-group and tool generators
// handle every family, whatever its depth, with one piece of code:
//
//   const FamilyOps kQuizAnswers = {
//       .list = BindIDs(ListQuizAnswers),        // (client, {quiz, question}, query)
//       .get = BindIDs(GetQuizAnswer),           // (client, {quiz, question, answer})
//       .create = BindIDs(CreateQuizAnswer),     // (client, {quiz, question}, body)
//       .update = BindIDs(UpdateQuizAnswer),     // (client, {quiz, question, answer}, body)
//       .remove = BindDelete(DeleteQuizAnswer),  // (client, {quiz, question, answer}, language)
//       .reorder = BindIDs(ReorderQuizAnswers),  // (client, {quiz, question}, ids)
//       .appears_in = BindIDs(QuizAnswerAppearsIn),
//   };
//
// Every family of the API is bound once, in families.h; the command groups and tool families
// take their operations from there.
//
// The list key of a family is written once, in its list endpoint function: ListResult carries
// it (ListResult::key) for whoever prints or answers the list.
//
// Calling a bound operation with another number of IDs than its function takes is a
// programming error (std::logic_error), never a request.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "api/client.h"
#include "api/endpoint.h"
#include "json/json.h"

namespace trovik::api {

// A family's IDs: the enclosing resources outermost first, then the item where the operation
// has one.
using IDs = std::span<const std::string>;

using ListOp = std::function<ListResult(const Client&, IDs parents, const Query&)>;
using ObjectOp = std::function<json::Value(const Client&, IDs)>;
using WriteOp = std::function<json::Value(const Client&, IDs, const json::Value& body)>;
// language "" deletes the whole item; otherwise only that locale's translations, for families
// whose delete takes a language (the others ignore it).
using DeleteOp = std::function<void(const Client&, IDs, std::string_view language)>;
using ReorderOp =
    std::function<void(const Client&, IDs parents, const std::vector<std::string>& ids)>;

// The operations of a family; an operation the family does not have stays empty.
struct FamilyOps {
  ListOp list;
  ObjectOp get;
  WriteOp create;  // IDs: the parents
  WriteOp update;  // IDs: the parents and the item
  DeleteOp remove;
  ReorderOp reorder;  // IDs: the parents
  ObjectOp appears_in;
  // True when remove files a language as the query "language" (see BindDelete).
  bool delete_takes_language = false;
};

namespace internal {

template <class... P>
constexpr std::size_t LeadingIDCount() {
  std::size_t n = 0;
  bool leading = true;
  ((leading = leading && std::is_same_v<std::decay_t<P>, std::string_view>, n += leading ? 1 : 0),
   ...);
  return n;
}

template <std::size_t N, class Fn, class... Rest, std::size_t... I>
auto CallWithIDs(Fn fn, const Client& client, IDs ids, std::index_sequence<I...>, Rest&&... rest) {
  if (ids.size() != N) {
    throw std::logic_error("family operation called with " + std::to_string(ids.size()) +
                           " IDs, takes " + std::to_string(N));
  }
  return fn(client, std::string_view(ids[I])..., std::forward<Rest>(rest)...);
}

template <std::size_t N, class R, class... P, class... T>
auto BindWithTail(R (*fn)(const Client&, P...), std::tuple<T...>*) {
  return [fn](const Client& client, IDs ids, T... rest) -> R {
    return CallWithIDs<N>(fn, client, ids, std::make_index_sequence<N>(),
                          std::forward<T>(rest)...);
  };
}

// The parameters of P... from index N on, as a tuple type.
template <std::size_t N, class... P, std::size_t... I>
auto TailOf(std::index_sequence<I...>) -> std::tuple<std::tuple_element_t<N + I, std::tuple<P...>>...>*;

}  // namespace internal

// An endpoint function (client, N ID texts, the rest...) as a callable (client, IDs, the rest...).
template <class R, class... P>
auto BindIDs(R (*fn)(const Client&, P...)) {
  constexpr std::size_t kIDs = internal::LeadingIDCount<P...>();
  using Tail = std::remove_pointer_t<decltype(internal::TailOf<kIDs, P...>(
      std::make_index_sequence<sizeof...(P) - kIDs>()))>;
  return internal::BindWithTail<kIDs>(fn, static_cast<Tail*>(nullptr));
}

// A delete endpoint as a DeleteOp. One that takes a Query gets LanguageQuery(language); one that
// takes none ignores the language.
template <class... P>
DeleteOp BindDelete(void (*fn)(const Client&, P...)) {
  return [bound = BindIDs(fn)](const Client& client, IDs ids, std::string_view language) {
    if constexpr (std::is_invocable_v<decltype(bound), const Client&, IDs, const Query&>) {
      bound(client, ids, LanguageQuery(language));
    } else {
      (void)language;
      bound(client, ids);
    }
  };
}

// True when the delete endpoint takes a Query (a language).
template <class... P>
constexpr bool DeleteTakesLanguage(void (*)(const Client&, P...)) {
  return (std::is_same_v<std::decay_t<P>, Query> || ...);
}

}  // namespace trovik::api
