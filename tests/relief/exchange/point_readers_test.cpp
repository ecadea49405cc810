#include "relief/exchange/point_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/silent_files.h"
#include "relief/model/relief_fixture.h"
#include "support/element_file_io.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::GetRecords;

struct Rec {
  int op;
  float x, y, z;
};

void ExpectRecords(const std::string& file, const std::vector<Rec>& want) {
  const auto got = GetRecords(file);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const TElementRec r = got[i];
    EXPECT_EQ(r.Op, want[i].op) << i;
    EXPECT_NEAR(r.X, want[i].x, 1e-5) << i;
    EXPECT_NEAR(r.Y, want[i].y, 1e-5) << i;
    EXPECT_NEAR(r.Z, want[i].z, 1e-5) << i;
  }
}

class PointReadersTest : public testing::ReliefFixture {
 protected:
  void TearDown() override {
    PendingErrorCode = 0;
    ReliefFixture::TearDown();
  }
};

TEST_F(PointReadersTest, MesWordsLinesAndJumps) {
  // Steps 0.2 mm, Z reference 5 mm; a Z word gives reference - Z.
  WriteFile("m.MES", "1 2 3 4 5 6 200 200 5000\r\n"
                     "Y300 X100 Z1250\r\n"
                     "\r\n"
                     "X600\r\n"        // 0.5 mm jump (> 1.9 x 0.2): a new line
                     "X700\n"          // continues it
                     "X700\r\n"        // the same point: nothing
                     "X800 Q7 Y400\r\n"  // an unknown word is passed over
                     "X9.5 Y400\r\n");   // the digits after a decimal point too
  float sx = 0, sy = 0;
  ReadMesPoints(Path("m.MES"), Path("m.TMP"), sx, sy);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_FLOAT_EQ(sx, 0.2f);
  EXPECT_FLOAT_EQ(sy, 0.2f);
  ExpectRecords("m.TMP", {{11, 0.1f, 0.3f, 3.75f},  // a line starts at its point's height
                          {12, 0.1f, 0.3f, 3.75f},
                          {11, 0.6f, 0.3f, 3.75f},
                          {12, 0.6f, 0.3f, 3.75f},
                          {12, 0.7f, 0.3f, 3.75f},
                          {12, 0.8f, 0.4f, 3.75f},
                          {11, 0.009f, 0.4f, 3.75f},
                          {12, 0.009f, 0.4f, 3.75f}});
}

TEST_F(PointReadersTest, IblPointsSeparatorsAndRepeats) {
  WriteFile("k.IBL", "header text\r\n"
                     "1.5 2.5 -0.75\r\n"
                     "1.5002   2.5 9\r\n"  // within 0.0005 of the last: dropped
                     "2 2.5 1\r\n"
                     "--\r\n"                // a point line whose numbers do not parse: 0
                     "next\r\n"
                     "3 3 x\r\n");           // an unparsable Z counts as 0
  ReadKuhlmannIbl(Path("k.IBL"), Path("k.TMP"));
  EXPECT_EQ(PendingErrorCode, 0);
  ExpectRecords("k.TMP", {{11, 1.5f, 2.5f, 0.75f},
                          {12, 1.5f, 2.5f, 0.75f},
                          {12, 2, 2.5f, -1},
                          {12, 0, 0, 0},
                          {11, 3, 3, 0},
                          {12, 3, 3, 0}});
}

TEST_F(PointReadersTest, MfMovesAndDraws) {
  WriteFile("k.MF", "d 5 5 2\r\n"   // a first draw: no move before it
                    "m 0 0 1\r\n"
                    "d 1 0 1\r\n"
                    "; separator\r\n"
                    "d 2 0 1\r\n");  // a separator does not start a line
  ReadKuhlmannMf(Path("k.MF"), Path("k.TMP"));
  ExpectRecords("k.TMP", {{12, 5, 5, -2},
                          {11, 0, 0, -1},
                          {12, 0, 0, -1},
                          {12, 1, 0, -1},
                          {12, 2, 0, -1}});
}

TEST_F(PointReadersTest, LongLinesMakeNoPhantomPoints) {
  // A line of 300 characters: the 45 beyond 255 are dropped, not read as a
  // line of their own (which would be a point at 7 7 7).
  std::string line = "1 1 1" + std::string(250, ' ') + "7 7 7" + std::string(40, ' ');
  WriteFile("long.IBL", line + "\r\n");
  ReadKuhlmannIbl(Path("long.IBL"), Path("k.TMP"));
  ExpectRecords("k.TMP", {{11, 1, 1, -1}, {12, 1, 1, -1}});
}

TEST_F(PointReadersTest, MissingShortAndBinaryFiles) {
  float sx = 0, sy = 0;
  ReadMesPoints(Path("none.MES"), Path("m.TMP"), sx, sy);
  EXPECT_EQ(PendingErrorCode, 1);
  WriteFile("one.IBL", "1");
  ReadKuhlmannIbl(Path("one.IBL"), Path("k.TMP"));
  EXPECT_EQ(PendingErrorCode, 1);
  // Bytes of every value end without a crash and with finite points only.
  std::string noise;
  for (int i = 0; i < 4000; ++i) noise += char((i * 97 + 13) & 0xFF);
  for (const char* name : {"n.MES", "n.IBL", "n.MF"}) {
    WriteFile(name, noise);
    PendingErrorCode = 0;
    const std::string n = name;
    if (n == "n.MES") ReadMesPoints(Path(name), Path("n.TMP"), sx, sy);
    if (n == "n.IBL") ReadKuhlmannIbl(Path(name), Path("n.TMP"));
    if (n == "n.MF") ReadKuhlmannMf(Path(name), Path("n.TMP"));
    for (const TElementRec r : GetRecords("n.TMP")) {
      EXPECT_TRUE(std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z)) << name;
    }
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
