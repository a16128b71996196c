// The strict CSV reader: quoting, line ends, empty lines and the faults it refuses.
#include "cli/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"

namespace trovik::cli::csv {
namespace {

// Records expected from ReadAll; an input with no records expects an empty vector.
struct ReadCase {
  const char* name;
  std::string text;
  std::vector<Record> records;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// A line with nothing on it is skipped but a line of spaces is a record; "\r\n" ends a record and
// becomes "\n" inside quotes, a lone CR inside a field is kept, and a CR ending the input is
// dropped. Bare fields keep their spaces, and rows may differ in length.
const ReadCase kReads[] = {
    {"Empty", "", {}},
    {"OnlyLineEnds", "\n\r\n\n", {}},
    {"OneFieldNoLineEnd", "url", {{"url"}}},
    {"RowsOfDifferentLengths", "a,b,c\nd\ne,f\n", {{"a", "b", "c"}, {"d"}, {"e", "f"}}},
    {"EmptyFields", ",a,,\n", {{"", "a", "", ""}}},
    {"BlankLinesSkipped", "a\n\n\nb\n", {{"a"}, {"b"}}},
    {"SpacesAreARecord", "a\n   \nb", {{"a"}, {"   "}, {"b"}}},
    {"CRLF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
    {"TrailingCRAtEnd", "a,b\r", {{"a", "b"}}},
    {"LoneCRKept", "a\rb,c\n", {{"a\rb", "c"}}},
    {"QuotedComma", "\"a,b\",c\n", {{"a,b", "c"}}},
    {"DoubledQuote", "\"say \"\"hi\"\"\"\n", {{"say \"hi\""}}},
    {"EmptyQuoted", "\"\",x\n", {{"", "x"}}},
    {"LineEndInsideQuotes", "\"two\nlines\",x\ny\n", {{"two\nlines", "x"}, {"y"}}},
    {"CRLFInsideQuotesBecomesLF", "\"a\r\nb\"\r\n", {{"a\nb"}}},
    {"BlankLineInsideQuotesKept", "\"a\n\nb\"\n", {{"a\n\nb"}}},
    {"QuotedFieldAtEnd", "x,\"y\"", {{"x", "y"}}},
    {"SpacesAroundBareFieldKept", " a , b \n", {{" a ", " b "}}},
};

class CSVRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CSVRead, Records) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(ReadAll(c.text), c.records);
}

INSTANTIATE_TEST_SUITE_P(Cases, CSVRead, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
  const char* name;
  std::string text;
  std::string message;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const FaultCase kFaults[] = {
    {"QuoteInBareField", "url\nab\"c\n",
     "parse error on line 2, column 3: bare \" in non-quoted field"},
    {"SpaceBeforeQuote", "a, \"b\"\n",
     "parse error on line 1, column 4: bare \" in non-quoted field"},
    {"TextAfterClosingQuote", "\"a\"b,c\n",
     "parse error on line 1, column 4: extraneous or missing \" in quoted field"},
    {"UnclosedQuote", "x\n\"abc\ndef\n",
     "parse error on line 2, column 1: extraneous or missing \" in quoted field"},
    {"FaultAfterMultiLineField", "\"a\nb\",c\"\n",
     "parse error on line 2, column 5: bare \" in non-quoted field"},
};

class CSVFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CSVFault, Refused) {
  const FaultCase& c = GetParam();
  try {
    ReadAll(c.text);
    FAIL() << "no error";
  } catch (const Error& e) {
    // e.what() is compared whole, so the location prefix is part of what must match.
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CSVFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trovik::cli::csv
