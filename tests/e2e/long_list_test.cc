// A 10,000-row list page (tests/support/long_list.h) printed in every output form. Each form's
// standard output and standard error are pinned by their SHA-256 digests, taken from the
// program as it printed them before list printing was made to stream (the two tables since a
// tab in a cell is shown escaped): any change to a single byte of any row (escaping, number
// form, key order, indentation, plucking, column widths, jq results and their order) shows here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sha256.h"
#include "support/fake_platform.h"
#include "support/long_list.h"
#include "support/run_trovik.h"

namespace trovik::testing {
namespace {
namespace long_list_cases {

struct LongListCase {
  const char* name;
  std::vector<std::string> args;  // after "collections list"
  int status;
  const char* out_sha256;
  const char* err_sha256;
  size_t out_size;
};

void PrintTo(const LongListCase& c, std::ostream* os) { *os << c.name; }

// Of the first page of 25,000 results: the table ends with a paging footer and the machine
// forms warn on standard error.
const LongListCase kCases[] = {
    {"Table", {}, 0,
     "b27876c7f401c72b623cc5c9e2869ef1b5cd6eeee58a73375999c4561b3574b6",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", 739902},
    {"JSON", {"--json"}, 0,
     "6c8cfc977e87ba6c326fd51dd6f6a3f4cf313862888ba151e0dbf3bb38084836",
     "1c3e49f28335a57a6a2c30f2b0199e103c8938e58f791ab553ede7c786885cba", 5167586},
    {"Quiet", {"--quiet"}, 0,
     "72e80cca65bea162b1625d139aa2d95bdd178beca2b67abae2571c5c23c0f23c",
     "1c3e49f28335a57a6a2c30f2b0199e103c8938e58f791ab553ede7c786885cba", 4707480},
    {"JQ", {"--jq", ".[].id"}, 0,
     "0eb837d87a5685feb0a2d8a6ce8c275c97f8c5b0a22b629c493c15f2e2ec345d",
     "1c3e49f28335a57a6a2c30f2b0199e103c8938e58f791ab553ede7c786885cba", 70000},
    {"JQObjects", {"--jq", ".[] | {name, title, lat}"}, 0,
     "7b40460e8a869e57d634d6843d8e761ced61f3add9686f3cffebb9ff3bb71110",
     "1c3e49f28335a57a6a2c30f2b0199e103c8938e58f791ab553ede7c786885cba", 1017520},
    {"JQRaw", {"--jq", ".[] | .name, .description.de", "--raw"}, 0,
     "26cac98216b1a2925f477b70d9351a3cf567b63632c020570307e4753ec8ce14",
     "1c3e49f28335a57a6a2c30f2b0199e103c8938e58f791ab553ede7c786885cba", 234890},
    {"JQFailsMidway", {"--jq", ".[] | if .id == 100005 then error(\"stop\") else .id end"}, 1,
     "99a167bc52f78a3c3a93584b130c3f4d046ad90484cb8810eefbb8c063c4dd9b",
     "3e1c47ab7b65e8603e8f9c4d9c229dc388bd11670db930e9d5866210a40777c4", 35},
    {"PluckedJSON", {"--json", "--lang", "fr"}, 0,
     "e308904609e5e488e61c27dc2f93715fd1362f6484d960af06903c213f00bc5e",
     "1c3e49f28335a57a6a2c30f2b0199e103c8938e58f791ab553ede7c786885cba", 3989806},
    {"PluckedTable", {"--lang", "fr"}, 0,
     "51c8296fa682faa291216357e4314a9b1f9c9943809340d5e2193d95e16ce1c4",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", 491012},
    {"PluckedJQ", {"--jq", ".[-1]", "--lang", "fr"}, 0,
     "375ed442ae1f1b3dedf49fe56981fb0ffa4e19bb5731e6d2f44a059da4050df0",
     "1c3e49f28335a57a6a2c30f2b0199e103c8938e58f791ab553ede7c786885cba", 267},
};

class LongList : public ::testing::TestWithParam<LongListCase> {
 protected:
  static void SetUpTestSuite() {
    fake_ = new FakePlatform();
    fake_->On("GET", "/api/public/collections",
              {Reply::Text(200, LongListPage(10000, 25000), "application/json")});
  }
  static void TearDownTestSuite() {
    delete fake_;
    fake_ = nullptr;
  }
  static FakePlatform* fake_;
};
FakePlatform* LongList::fake_ = nullptr;

TEST_P(LongList, PrintsTheSameBytes) {
  const LongListCase& c = GetParam();
  TempDir dir;
  dir.WriteFile("home/.keep", "");
  std::vector<std::string> args = {"collections", "list"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const RunResult r = RunTrovik({.args = args,
                                 .env = {{"HOME", dir.path() + "/home"},
                                         {"PATH", "/usr/bin:/bin"},
                                         {"TROVIK_API_KEY", "secret-key"},
                                         {"TROVIK_API_URL", fake_->api_url()}},
                                 .cwd = dir.path() + "/home"});
  EXPECT_EQ(r.status, c.status) << r.err.substr(0, 500);
  EXPECT_EQ(r.out.size(), c.out_size);
  EXPECT_EQ(Sha256Hex(r.out), c.out_sha256) << r.out.substr(0, 300);
  EXPECT_EQ(Sha256Hex(r.err), c.err_sha256) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Forms, LongList, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace long_list_cases
}  // namespace
}  // namespace trovik::testing
