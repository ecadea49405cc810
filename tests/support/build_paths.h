// Where this build keeps what the tests use: the fixtures, the shipped data
// files, the program and the build tools. The values live in one unit that
// CMake generates, and every test unit includes this header (a compile
// option), so no other unit's compile line holds a path of the clone and a
// clone in another folder reuses the compiler cache.
#pragma once

namespace zarn::testing {
extern const char* const kFixturesFolder;
extern const char* const kShippedFolder;
extern const char* const kHersheyFolder;
extern const char* const kProgramFile;
extern const char* const kMakeTextsFile;
extern const char* const kMakeIconsFile;
extern const char* const kMakeMenusFile;
extern const char* const kMakeSoundsFile;
extern const char* const kMakePicturesFile;
}  // namespace zarn::testing

#define ZARN_FIXTURES (::zarn::testing::kFixturesFolder)
#define ZARN_SHIPPED (::zarn::testing::kShippedFolder)
#define ZARN_HERSHEY_DIR (::zarn::testing::kHersheyFolder)
#define ZARN_BINARY (::zarn::testing::kProgramFile)
#define ZARN_MAKE_TEXTS (::zarn::testing::kMakeTextsFile)
#define ZARN_MAKE_ICONS (::zarn::testing::kMakeIconsFile)
#define ZARN_MAKE_MENUS (::zarn::testing::kMakeMenusFile)
#define ZARN_MAKE_SOUNDS (::zarn::testing::kMakeSoundsFile)
#define ZARN_MAKE_PICTURES (::zarn::testing::kMakePicturesFile)
