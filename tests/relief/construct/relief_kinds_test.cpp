// The table of relief construction kinds and the dispatch by an object's
// kind.
#include "relief/construct/relief_kinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machining/property_store.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class ReliefKindsTest : public testing::TempProgramFolder {
 protected:
  void TearDown() override {
    ClearReliefKindRoutines();
    TempProgramFolder::TearDown();
  }
};

TEST_F(ReliefKindsTest, RowsCarryTheKindsKeywordsPicturesAndShapes) {
  const TReliefKindRow* contour = FindReliefKind(-975);
  ASSERT_NE(contour, nullptr);
  EXPECT_EQ(contour->Keyword, "KONTUR");
  EXPECT_STREQ(contour->Picture, "RelKont");
  EXPECT_EQ(contour->CommandCode, 1803);
  EXPECT_EQ(contour->ReEditShape, 1);
  EXPECT_EQ(contour->Transform, TOutlineTransformCheck::kShape);
  EXPECT_EQ(contour->TransformShape, 1);
  EXPECT_TRUE(ReEditShapeFits(*contour, 1));
  EXPECT_FALSE(ReEditShapeFits(*contour, 5));  // closed and open mixed
  EXPECT_TRUE(TransformShapeFits(*contour, 1));

  // The layer insert: the keyword's single byte DCh as stored, any shape
  // for re-edit, no outline transform.
  const TReliefKindRow* insert = FindReliefKind(-974);
  ASSERT_NE(insert, nullptr);
  EXPECT_EQ(insert->Keyword, std::string("\x45\x49\x4E\x46\xDC\x47"));
  EXPECT_TRUE(ReEditShapeFits(*insert, 7));
  EXPECT_FALSE(TransformOffered(*insert));
  EXPECT_FALSE(TransformShapeFits(*insert, 1));

  EXPECT_EQ(FindReliefKind(-979)->Keyword, "SAND__");
  EXPECT_EQ(FindReliefKind(-979)->TextureEntry, 5);
  EXPECT_EQ(FindReliefKind(-995)->Keyword, "SCHR\xC4G");
  EXPECT_EQ(ReliefKindOfCommand(1777), FindReliefKind(-995));
  const TReliefKindRow* hammer = FindReliefKind(-962);
  EXPECT_EQ(ReliefKindOfCommand(1814), hammer);
  EXPECT_EQ(ReliefKindOfTextureEntry(4), hammer);
  const TReliefKindRow* effect = FindReliefKind(-973);
  EXPECT_TRUE(TransformShapeFits(*effect, 6));
  EXPECT_FALSE(TransformShapeFits(*effect, 0));

  // Drilling and pocket codes, and anything else, have no row.
  for (int32_t code : {-999, -996, -957, 0}) EXPECT_EQ(FindReliefKind(code), nullptr) << code;
  // Every row has its six-byte keyword and a picture.
  for (const TReliefKindRow& r : ReliefKindTable()) {
    EXPECT_EQ(r.Keyword.size(), 6u) << r.Code;
    EXPECT_STRNE(r.Picture, "") << r.Code;
  }
}

TEST_F(ReliefKindsTest, DispatchPassesOverDrillingRecordsAndRowsWithoutRoutines) {
  WriteFile(kPropertyStoreName,
            "#000001\r\nBOHRUN 1 2 3\r\n#000002\r\nKONTUR 1\r\n#000003\r\nXYZABC 1\r\n");
  std::vector<std::string> calls;
  // Every row gets a routine that names its kind and object.
  for (TReliefKindRow& r : ReliefKindTable()) {
    const std::string keyword = r.Keyword;
    ASSERT_TRUE(SetReliefKindRoutines(
        r.Code, {[&calls, keyword](uint8_t n, uint8_t v) {
                   calls.push_back(keyword + " command " + std::to_string(n) + std::to_string(v));
                 },
                 {},
                 [&calls, keyword](int32_t n) {
                   calls.push_back(keyword + " recompute " + std::to_string(n));
                 }}));
  }
  EXPECT_FALSE(SetReliefKindRoutines(-999, {}));
  EXPECT_FALSE(RecomputeReliefObjectByKind(1));  // BOHRUN
  EXPECT_TRUE(RecomputeReliefObjectByKind(2));
  EXPECT_FALSE(RecomputeReliefObjectByKind(3));  // unknown keyword
  EXPECT_FALSE(RecomputeReliefObjectByKind(4));  // no record
  EXPECT_TRUE(ReEditReliefObject(*FindReliefKind(-995)));
  EXPECT_TRUE(StartNewReliefObject(*FindReliefKind(-995), 0));
  EXPECT_EQ(calls, (std::vector<std::string>{"KONTUR recompute 2", "SCHR\xC4G command 01",
                                             "SCHR\xC4G command 10"}));

  // A separate re-edit routine takes the re-edit; an emptied row is passed
  // over.
  int reEdits = 0;
  TReliefKindRow& dome = *FindReliefKind(-989);
  dome.Routines.ReEdit = [&reEdits] { ++reEdits; };
  EXPECT_TRUE(ReEditReliefObject(dome));
  EXPECT_EQ(reEdits, 1);
  ClearReliefKindRoutines();
  calls.clear();
  EXPECT_FALSE(RecomputeReliefObjectByKind(2));
  EXPECT_FALSE(ReEditReliefObject(dome));
  EXPECT_FALSE(StartNewReliefObject(dome));
  EXPECT_TRUE(calls.empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
