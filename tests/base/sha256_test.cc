/*
 * Checks Sha256Hex against fixed digests, including the empty input and a million bytes, and
 * checks that feeding an input to one Sha256 object in two Update calls gives the same HexDigest
 * as hashing it whole.
 */
#include "base/sha256.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using trovik::Sha256;
using trovik::Sha256Hex;

TEST(Sha256, KnownDigests) {
  struct Case {
    std::string input, hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // The input's size names a failing case instead of the input itself, which for the last case
  // would print a million bytes.
  for (const Case& c : cases) EXPECT_EQ(Sha256Hex(c.input), c.hex) << c.input.size();
}

TEST(Sha256, ChunkedUpdatesGiveTheDigestOfTheWhole) {
  std::string input;
  // char(i * 7) wraps, so the 200 bytes cover many values. With 200 bytes, the cuts below fall
  // before, on and after each 64-byte block boundary, and 0 and 200 pass an empty view to one of
  // the two Updates.
  for (int i = 0; i < 200; ++i) input += char(i * 7);
  const std::string whole = Sha256Hex(input);
  for (size_t cut = 0; cut <= input.size(); ++cut) {
    Sha256 hash;
    hash.Update(std::string_view(input).substr(0, cut));
    hash.Update(std::string_view(input).substr(cut));
    EXPECT_EQ(hash.HexDigest(), whole) << cut;
  }
}

}  // namespace
