// How ctest cuts the test program into tests: a suite that runs the whole
// program gives each of its tests a process and a time limit of its own,
// every other suite is one ctest test; a whole-program run from a suite not
// named for it fails.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "support/run_program.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

TEST(CtestListing, EachTestOfAWholeProgramSuiteIsACtestTestOfItsOwn) {
  const std::filesystem::path build = std::filesystem::path(ZARN_BINARY).parent_path();
  const std::string scratch =
      (std::filesystem::temp_directory_path() / ("zarn-ctest-" + std::to_string(::getpid())))
          .string();
  std::string listing;
  ASSERT_EQ(testing::RunProgram({"/usr/bin/env", "ctest", "--test-dir", build.string(), "-N"},
                                listing, scratch),
            0);
  // "  Test  #12: Name"
  std::set<std::string> names;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    const size_t colon = line.find(": ");
    if (line.find("Test") != std::string::npos && colon != std::string::npos)
      names.insert(line.substr(colon + 2));
  }
  const ::testing::UnitTest& all = *::testing::UnitTest::GetInstance();
  int runSuites = 0;
  for (int i = 0; i < all.total_test_suite_count(); ++i) {
    const ::testing::TestSuite& suite = *all.GetTestSuite(i);
    const std::string name = suite.name();
    if (!testing::WholeProgramSuite(name)) {
      EXPECT_EQ(names.count(name), 1u) << name;
      continue;
    }
    ++runSuites;
    EXPECT_EQ(names.count(name), 0u) << name;
    for (int j = 0; j < suite.total_test_count(); ++j)
      EXPECT_EQ(names.count(name + "." + suite.GetTestInfo(j)->name()), 1u)
          << name << "." << suite.GetTestInfo(j)->name();
  }
  // The program's own suites of whole runs are among them.
  EXPECT_GT(runSuites, 40);
  EXPECT_EQ(names.count("ProgramRun.FreshFolderStartsAndCloses"), 1u);
}

// Run from this suite, whose name does not end in "Run", a start of the whole
// program would share the suite's one time limit with all its other tests.
TEST(CtestListing, AWholeProgramRunFromASuiteNamedOtherwiseFails) {
  EXPECT_NONFATAL_FAILURE(testing::CountWholeProgramRun(), "its suite's name must end in \"Run\"");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
