// Where the real files that scripts/bootstrap fetches for the readers'
// corpus tests lie (the build folder, outside the repository). A test
// whose corpus is missing skips and says so.
#pragma once

namespace zarn::testing {
extern const char* const kCorporaFolder;
}  // namespace zarn::testing

#define ZARN_CORPORA (::zarn::testing::kCorporaFolder)
