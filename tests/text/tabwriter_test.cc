#include "text/tabwriter.h"

#include <gtest/gtest.h>

#include <string>

namespace trovik::text {
namespace {

std::string Align(std::string_view text) {
  TabWriter w;
  w.Write(text);
  return w.Flush();
}

TEST(TabWriter, Aligns) {
  const std::pair<std::string, std::string> cases[] = {
      // Widths count characters, not bytes; the last cell is never padded.
      {"ID\tNAME\tSTATUS\n1\tAlpha\tok\n22\tBé\tfailed\n",
       "ID  NAME   STATUS\n"
       "1   Alpha  ok\n"
       "22  Bé     failed\n"},
      // A line with fewer cells ends the block of a column; a later line starts a new one.
      {"a\tbbbbbb\tc\na\tb\na\tb\tc\n",
       "a  bbbbbb  c\n"
       "a  b\n"
       "a  b  c\n"},
      // A line without tabs ends every block.
      {"a\tb\tc\naaaa\tb\nx\nyy\tz\n",
       "a     b  c\n"
       "aaaa  b\n"
       "x\n"
       "yy  z\n"},
      {"id:\t1\nname:\tx\n", "id:    1\nname:  x\n"},
      {"\tx\nabc\ty\n", "     x\nabc  y\n"},
      {"a\t\n", "a  \n"},
      {"no newline\tat end", "no newline  at end"},
      {"", ""},
      {"\n\n", "\n\n"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(Align(in), want) << in;
}

TEST(TabWriter, CellsMaySpanWritesAndFlushStartsOver) {
  TabWriter w;
  w.Write("na");
  w.Write("me\tv");
  w.Write("alue\nx\ty\n");
  EXPECT_EQ(w.Flush(), "name  value\nx     y\n");
  EXPECT_EQ(w.Flush(), "");
  w.Write("k\tv\n");
  EXPECT_EQ(w.Flush(), "k  v\n");
}

}  // namespace
}  // namespace trovik::text
