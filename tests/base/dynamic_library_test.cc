// Function tables bound from a library opened at run time: every member bound by its own name,
// and the first failure kept as the table's error.
#include "base/dynamic_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

// Declared, never defined: no library has it, so binding it must fail by name.
extern "C" int trovik_test_absent_function(void);

namespace trovik {
namespace {

#define TROVIK_TEST_LIBC_FUNCTIONS(X) X(strlen) X(getpid)
TROVIK_FUNCTION_TABLE(LibcFunctions, TROVIK_TEST_LIBC_FUNCTIONS);
#undef TROVIK_TEST_LIBC_FUNCTIONS

#define TROVIK_TEST_PARTLY_MISSING(X) X(strlen) X(trovik_test_absent_function) X(getpid)
TROVIK_FUNCTION_TABLE(PartlyMissing, TROVIK_TEST_PARTLY_MISSING);
#undef TROVIK_TEST_PARTLY_MISSING

TEST(FunctionTable, BindsEveryMemberToTheFunctionOfItsName) {
  const LibcFunctions lib = LibcFunctions::Load("libc.so.6", RTLD_NOW);
  EXPECT_EQ(lib.error, "");
  ASSERT_NE(lib.strlen, nullptr);
  ASSERT_NE(lib.getpid, nullptr);
  EXPECT_EQ(lib.strlen("trovik"), 6u);
  EXPECT_EQ(lib.getpid(), ::getpid());
}

TEST(FunctionTable, MissingSymbolNamesItAndBindsNothingAfterIt) {
  const PartlyMissing lib = PartlyMissing::Load("libc.so.6", RTLD_NOW);
  EXPECT_EQ(lib.error, "missing symbol trovik_test_absent_function");
  EXPECT_NE(lib.strlen, nullptr);
  EXPECT_EQ(lib.trovik_test_absent_function, nullptr);
  EXPECT_EQ(lib.getpid, nullptr);
}

TEST(FunctionTable, MissingLibraryKeepsTheLoadersTextAndBindsNothing) {
  const LibcFunctions lib = LibcFunctions::Load("libtrovik-test-absent.so.1", RTLD_LAZY);
  EXPECT_NE(lib.error.find("libtrovik-test-absent.so.1"), std::string::npos) << lib.error;
  EXPECT_EQ(lib.strlen, nullptr);
  EXPECT_EQ(lib.getpid, nullptr);
}

}  // namespace
}  // namespace trovik
