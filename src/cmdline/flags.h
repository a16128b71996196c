// Flags of a command: declaration, values and the "was it given" state.
//
// A command has two flag sets: Flags() (local: this command only) and PersistentFlags()
// (this command and every command below it). Each declaration binds a flag to a variable of
// the command group, sets the variable to the default and returns the Flag, so the rarer
// settings chain on:
//
//   cmd.Flags().String("lang", &lang, "", "Language `code` for content");
//   cmd.PersistentFlags().Bool("raw", &raw, false, "Emit raw text").Short('r');
//   cmd.Flags().String("type", &type, "", "Screen type").MarkRequired().Complete(types);
//   cmd.Flags().String("base-url", &base, "", "Release server").Hide();
//
// A back-quoted word in the usage text names the flag's value in help ("--lang code"); the
// back quotes are dropped from the help line. Otherwise the value is named by the flag's type.
//
// Value syntax on the command line (kinds below):
//   text      any word, also one starting with "-" (--q -foo)
//   integer   an optional sign and decimal digits, within 64 bits; no base prefixes or "_"
//   float     a decimal number with optional fraction and exponent, or Inf/Infinity/NaN in
//             any letter case, with an optional sign (--lat -33.9)
//   bool      given alone means true; --x=true / --x=false (also 1, 0, t, f, TRUE, False...)
//   text list comma-separated (double quotes protect commas); each use adds to the list, the
//             first use replacing the default; an empty value gives an empty list
//   text array one entry per use, never split
//   integer list comma-separated integers; each use adds; an empty value gives an empty list
//
// A failed value is refused with an error such as
//   invalid argument "x" for "--per-page" flag: parsing "x": invalid syntax
// (the flag written "-r, --raw" when it has a short name).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cmdline/complete.h"

namespace trovik::cmdline {

enum class FlagKind : uint8_t {
  kString, kInt, kFloat, kBool, kStringSlice, kStringArray, kIntSlice
};

class Flag {
 public:
  using Value = std::variant<std::string, int64_t, double, bool, std::vector<std::string>,
                             std::vector<int64_t>>;

  // Use FlagSet to make flags.
  Flag(std::string name, FlagKind kind, void* target, Value default_value, std::string usage);
  Flag(const Flag&) = delete;
  Flag& operator=(const Flag&) = delete;

  // --- Settings, chainable at declaration ---
  // A one-letter short name ("-r"). The letter must be unique along the command's path.
  Flag& Short(char letter);
  // Accepted on the command line but left out of help and completion.
  Flag& Hide();
  // The command refuses to run without it (checked after the pre-run hook):
  //   required flag(s) "name" not set
  Flag& MarkRequired();
  // Completes this flag's value (shell completion of "--flag <TAB>").
  Flag& Complete(Completer completer);
  // A small number the declaring code may set to recognise its flags later (0: none set).
  // The command layer gives it no meaning.
  Flag& Tag(uint8_t tag);

  // --- Queries ---
  const std::string& name() const { return name_; }
  char shorthand() const { return shorthand_; }
  const std::string& usage() const { return usage_; }
  FlagKind kind() const { return kind_; }
  bool hidden() const { return hidden_; }
  bool required() const { return required_; }
  uint8_t tag() const { return tag_; }
  // True once the flag was given on the command line of this run (or set by Set), whatever
  // the value, also when it equals the default.
  bool changed() const { return changed_; }
  const Completer& completer() const;
  // False for bool flags, which take no separate word.
  bool TakesValue() const { return kind_ != FlagKind::kBool; }
  // The value's type as help names it: "string", "int", "float", "bool", "strings",
  // "stringArray", "ints".
  std::string_view TypeName() const;
  // The default as help shows it ("0", "false", "", "[a,b]").
  std::string DefaultText() const;
  // The current value in the same form.
  std::string ValueText() const;

  // The current value; each throws Error when the flag is of another kind.
  const std::string& GetString() const;
  int64_t GetInt() const;
  double GetFloat() const;
  bool GetBool() const;
  const std::vector<std::string>& GetStrings() const;  // text list and text array
  const std::vector<int64_t>& GetInts() const;

  // Parses text as a value of this flag, stores it and marks the flag changed. A bad value
  // throws Error with the "invalid argument ..." text above and changes nothing.
  void Set(std::string_view text);
  // The error text for text as a value of this flag, or "" when it parses. Changes nothing.
  std::string Check(std::string_view text) const;
  // Back to the default value, not changed.
  void Reset();

  // Name and value name as the help line shows them ("code" for "Language `code` ..."; the
  // type name otherwise, empty for bools) and the usage with the back quotes removed.
  std::string ValueName() const;
  std::string UsageWithoutQuotes() const;

 private:
  // What few flags need; kept apart so that a plain flag stays small (a large tree declares
  // thousands of flags at every start).
  struct Extras {
    Value default_value;  // a text or list default that is not empty
    Value own;            // the storage when no variable is bound
    Completer completer;
  };

  Extras& GetExtras();
  Value DefaultValue() const;
  // Parses into a value; returns the reason on failure.
  std::string Parse(std::string_view text, Value& out) const;
  void Store(Value&& v);
  template <class T>
  T& Target() const;

  std::string name_;
  std::string usage_;
  void* target_;  // the bound variable (or the own storage in extras_)
  std::unique_ptr<Extras> extras_;
  union {
    int64_t i;
    double d;
    bool b;
  } scalar_default_{};
  FlagKind kind_;
  char shorthand_ = 0;
  bool hidden_ = false;
  bool required_ = false;
  bool changed_ = false;
  uint8_t tag_ = 0;
};

// The flags of one set, in declaration order.
class FlagSet {
 public:
  FlagSet() = default;
  FlagSet(const FlagSet&) = delete;
  FlagSet& operator=(const FlagSet&) = delete;
  // Flags stay where they are (commands keep pointers to them).
  FlagSet(FlagSet&&) = default;
  FlagSet& operator=(FlagSet&&) = default;

  // Each declares a flag bound to *target (or to storage of its own when target is null),
  // stores the default into it and returns the flag. Declaring a name twice throws Error.
  Flag& String(std::string name, std::string* target, std::string default_value,
               std::string usage);
  Flag& Int(std::string name, int64_t* target, int64_t default_value, std::string usage);
  Flag& Float(std::string name, double* target, double default_value, std::string usage);
  Flag& Bool(std::string name, bool* target, bool default_value, std::string usage);
  // Comma-separated text list; repeats accumulate.
  Flag& StringSlice(std::string name, std::vector<std::string>* target,
                    std::vector<std::string> default_value, std::string usage);
  // Repeatable text: one entry per use, never split.
  Flag& StringArray(std::string name, std::vector<std::string>* target,
                    std::vector<std::string> default_value, std::string usage);
  // Comma-separated integer list; repeats accumulate.
  Flag& IntSlice(std::string name, std::vector<int64_t>* target,
                 std::vector<int64_t> default_value, std::string usage);

  Flag* Lookup(std::string_view name) const;
  Flag* LookupShort(char letter) const;
  bool empty() const { return flags_.empty(); }
  // Declaration order.
  const std::vector<std::unique_ptr<Flag>>& flags() const { return flags_; }

 private:
  Flag& Add(std::string name, FlagKind kind, void* target, Flag::Value default_value,
            std::string usage);
  std::vector<std::unique_ptr<Flag>> flags_;
};

// Parses a whole integer text the way integer flags do: an optional sign and decimal digits,
// within the signed 64-bit range. Returns false (and leaves *out alone) otherwise.
bool ParseInt64(std::string_view text, int64_t* out);

}  // namespace trovik::cmdline
