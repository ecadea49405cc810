/*
 * Checks reliefs whose cells are float heights in millimetres instead of 16-bit counts. The
 * fixture switches float mode on and prepares the file dialogs; each test then writes a small
 * relief, converts, fills, opens or saves it, and compares the cells behind the 128-byte header.
 * Opening goes from the chosen file into SRELAR0.TMR, and saving copies from there, so the open
 * must come before the save.
 */
#include "relief/model/files/float_relief.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/silent_files.h"
#include "relief/model/files/packed_relief.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class FloatReliefTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    FloatReliefMode = true;
    AnswerFileDialogs();
  }
  std::vector<float> FloatsOf(const std::string& name) const {
    const std::string bytes = ReadFile(name);
    // A file of 128 bytes or fewer gives an empty vector, which also keeps memcpy away from a null
    // pointer.
    std::vector<float> v(bytes.size() > 128 ? (bytes.size() - 128) / 4 : 0);
    if (!v.empty()) std::memcpy(v.data(), bytes.data() + 128, v.size() * 4);
    return v;
  }
};

TEST_F(FloatReliefTest, CountsConvertToHeightsWithTheirOffset) {
  TReliefHeader h = Header16(1, 3, -32767, 10, 0.25f);
  h.ZOffset = -2.0f;
  WriteRelief("A.ZRL", h, {{10, kEmptyReliefCell, 0}});
  ConvertToFloatRelief(Path("A.ZRL"), Path("a.zrs"));
  EXPECT_EQ(ReliefState, 0);
  // Height is count times step plus offset: 10 * 0.25 - 2 = 0.5. The empty cell is converted like
  // the others, -32767 * 0.25 - 2 = -8193.75, and so becomes MinZ.
  EXPECT_EQ(FloatsOf("a.zrs"), (std::vector<float>{0.5f, -8193.75f, -2.0f}));
  const TReliefHeader f = HeaderOf("a.zrs");
  EXPECT_EQ(f.Format, kFloatReliefFlag);
  EXPECT_EQ(f.Flag, kFloatReliefFlag);
  EXPECT_EQ(+f.MinZ, -8193.75f);
  EXPECT_EQ(+f.MaxZ, 0.5f);
  EXPECT_EQ(+f.HeightStep, 1.0f);
  EXPECT_EQ(+f.ZOffset, 0.0f);

  // A packed relief of one height: its range widened to 0.01 mm.
  TReliefHeader p = Header16(2, 2, 0, 40, 0.05f);
  p.ZOffset = 1.0f;
  WriteRelief("p.tmr", p, {{40, 40}, {40, 40}});
  PackRelief(Path("p.tmr"), Path("P.ZRP"));
  ConvertToFloatRelief(Path("P.ZRP"), Path("p.zrs"));
  const TReliefHeader pf = HeaderOf("p.zrs");
  // 40 counts * 0.05 + 1 = 3 mm throughout; half of 0.01 on either side gives 2.995 and 3.005.
  EXPECT_NEAR(+pf.MinZ, 2.995f, 1e-5);
  EXPECT_NEAR(+pf.MaxZ, 3.005f, 1e-5);

  // Extensions as stored: a lower-case name converts nothing.
  WriteFile("low.zrp", ReadFile("P.ZRP"));
  ConvertToFloatRelief(Path("low.zrp"), Path("low.zrs"));
  EXPECT_EQ(ReliefState, 1020);
  EXPECT_FALSE(Exists("low.zrs"));
  ReliefState = 0;
}

TEST_F(FloatReliefTest, WideHeadersKeepTheirWidthInWiderCells) {
  TReliefHeader h{};
  FillFloatReliefHeader(h, 3, 50000, 0.2f, 0.3f, 1.0f, 2.0f, "F");
  EXPECT_EQ(h.Columns, 32767);
  // The total width stays 0.2 * 50000 = 10000 mm, so each of the 32767 columns grows to about
  // 0.305 mm.
  EXPECT_FLOAT_EQ(+h.CellX, float(0.2 * 50000 / 32767));
  EXPECT_EQ(+h.MaxZ, 1.0f);
  EXPECT_EQ(h.Flag, kFloatReliefFlag);
  FillFloatReliefHeader(h, 2, 3, 0.5f, 0.5f, 0, 0, "S");
  WriteFilledFloatRelief(h, Path("SRELAR0.TMR"), 1.5f);
  EXPECT_EQ(FloatsOf("SRELAR0.TMR"), std::vector<float>(6, 1.5f));
  EXPECT_TRUE(FloatReliefUsable());
  EXPECT_TRUE(CurrentReliefIsFloat());
  ClearFloatRelief();
  EXPECT_EQ(FloatsOf("SRELAR0.TMR"), std::vector<float>(6, 0.0f));
}

TEST_F(FloatReliefTest, OpenAndSaveGoThroughTheFloatFile) {
  WriteRelief("A.ZRL", Header16(1, 2, 0, 10, 0.5f), {{2, 4}});
  chosenFile = Path("A.ZRL");
  OpenReliefCommand();
  EXPECT_EQ(dialogKinds, (std::vector<int>{18}));
  // The counts 2 and 4 at a step of 0.5 give 1 and 2 mm.
  EXPECT_EQ(FloatsOf("SRELAR0.TMR"), (std::vector<float>{1.0f, 2.0f}));
  chosenFile = Path("OUT.ZRP");
  EXPECT_TRUE(SaveReliefCommand());
  EXPECT_EQ(dialogKinds.back(), 18);
  EXPECT_EQ(ReadFile("OUT.ZRP"), ReadFile("SRELAR0.TMR"));  // a float file whatever the name
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
