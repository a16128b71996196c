/*
 * Routes each access-code call to one generic verb of endpoint. Lists are read under "codes", and
 * single replies are unwrapped from "code". Create and update run ValidateCodeValidityFields on
 * the body before any request is made.
 */
#include "api/codes.h"

#include "api/validators.h"

namespace trovik::api {

ListResult ListCodes(const Client& c, const Query& q) {
  return ListItems(c, {"/api/public/codes"}, q, "codes");
}
json::Value GetCode(const Client& c, std::string_view codeID) {
  return GetItem(c, {"/api/public/codes/%s", {codeID}}, "code");
}
json::Value CreateCode(const Client& c, const json::Value& body) {
  return CreateItem(c, {"/api/public/codes"}, body, "code", {ValidateCodeValidityFields});
}
json::Value UpdateCode(const Client& c, std::string_view codeID, const json::Value& body) {
  return UpdateItem(c, {"/api/public/codes/%s", {codeID}}, body, "code",
                    {ValidateCodeValidityFields});
}
// Uses DeleteItem's default query, unlike DeleteCollection, which forwards the caller's query.
void DeleteCode(const Client& c, std::string_view codeID) {
  DeleteItem(c, {"/api/public/codes/%s", {codeID}});
}

}  // namespace trovik::api
