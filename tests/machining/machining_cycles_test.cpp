#include "machining/machining_cycles.h"

#include <gtest/gtest.h>

#include "machining/property_store.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {

class MachiningCyclesTest : public testing::TempProgramFolder {};

float Tag(int32_t n) { return -(1000.0f + float(n)); }

TEST_F(MachiningCyclesTest, ReadCyclePropertiesGivesKindAndValuesOfTheTaggedObject) {
  WriteFile(kPropertyStoreName,
            "#000001\r\nTASCHE \r\n"
            "#000002\r\nBOHRUN    2.500\r\n"
            "#000003\r\nSPIRBO 1.5 0.25 4\r\n"
            "#000004\r\nSENKUN    1.000    2.000   45.000    0.750\r\n"
            "#000005\r\nRELIEF 1 2 3\r\n"
            "#000006\r\n"
            "#000007\r\nTASCHE\r\n");
  struct Case {
    float z;
    int16_t kind;
    double v[4];
  };
  const Case cases[] = {
      {Tag(1), -996, {0, 0, 0, 0}},
      {Tag(2), -999, {2.5, 0, 0, 0}},
      {Tag(3), -998, {1.5, 0.25, 4, 0}},
      {Tag(4), -997, {1, 2, 45, 0.75}},
      {Tag(5), 0, {0, 0, 0, 0}},    // a relief object is no cycle
      {Tag(6), 0, {0, 0, 0, 0}},    // empty record
      {Tag(7), -996, {0, 0, 0, 0}},  // keyword without its blank
      {Tag(99), 0, {0, 0, 0, 0}},   // no record
      {0.0f, 0, {0, 0, 0, 0}},      // untagged contour
      {-2.0f, 0, {0, 0, 0, 0}},     // cut-out marker, no object
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    int16_t kind = 123;
    double v[4] = {9, 9, 9, 9};
    ReadCycleProperties(c.z, kind, v[0], v[1], v[2], v[3]);
    EXPECT_EQ(kind, c.kind);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(v[i], c.v[i]) << i;
  }
}

}  // namespace
}  // namespace zarn
