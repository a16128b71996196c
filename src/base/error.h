// The error value of trovik.
//
// Failures travel up the call chain as exceptions of type Error (or a subclass). Each layer
// that adds context wraps the cause: Error("presign", cause) has the text "presign: <cause>"
// and keeps the cause reachable, so callers can look for a kind of error anywhere in the chain
// with As<T>() (an API error under "request failed: ...", a sentinel under a command's context).
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "json/fwd.h"

namespace trovik {

class Error : public std::exception {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}
  // "context: cause", keeping the cause in the chain.
  Error(std::string_view context, const Error& cause)
      : message_(std::string(context) + ": " + cause.message()), cause_(cause.Clone()) {}
  ~Error() override = default;

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }
  const Error* cause() const noexcept { return cause_.get(); }

  // Structured details merged into the machine-readable error line, or null. An error that
  // wraps a structured one reports the wrapped one's details (see FindDetails).
  virtual const json::Value* Details() const noexcept { return nullptr; }

  // A copy of this error with its dynamic type, so wrapping never slices. Subclasses override.
  virtual std::shared_ptr<const Error> Clone() const { return std::make_shared<Error>(*this); }

  // The first error in the chain, this one included, of type T; null when none is.
  template <class T>
  const T* As() const noexcept {
    for (const Error* e = this; e != nullptr; e = e->cause()) {
      if (const T* t = dynamic_cast<const T*>(e)) return t;
    }
    return nullptr;
  }

  // The details of the first structured error in the chain, or null.
  const json::Value* FindDetails() const noexcept {
    for (const Error* e = this; e != nullptr; e = e->cause()) {
      if (const json::Value* d = e->Details()) return d;
    }
    return nullptr;
  }

 private:
  std::string message_;
  std::shared_ptr<const Error> cause_;
};

// Defines Clone for a subclass of Error.
#define TROVIK_ERROR_CLONE(Type)                                   \
  std::shared_ptr<const ::trovik::Error> Clone() const override { \
    return std::make_shared<Type>(*this);                          \
  }

}  // namespace trovik
