// The depth course of a single line: linear from the start depth to the end
// depth along the length, the start given a depth of its own, and the
// files it refuses.
#include "drawing/z_course.h"

#include <gtest/gtest.h>

#include <cstring>

#include "drawing/transform_fixture.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::PutRecords;
using testing::Draw3D;
using testing::Move;
using testing::Records;
using testing::RecordBytes;

class ZCourseTest : public testing::TransformFixture {};

TEST_F(ZCourseTest, DepthRunsLinearlyAlongTheLength) {
  // The move-to keeps its object tag; the start gets a depth draw-to.
  PutRecords("Line.TMP", {Move(0, 0, 7), Draw(5, 0), Draw(10, 0)});
  ASSERT_TRUE(ApplyZCourse("Line.TMP", 0, 5));
  EXPECT_EQ(RecordBytes(GetRecords("Line.TMP")),
            RecordBytes({Move(0, 0, 7), Draw3D(0, 0, 0), Draw3D(5, 0, 2.5f),
                         Draw3D(10, 0, 5)}));
  // A doubled start is used, not doubled again; equal depths stay constant
  // along a bent line.
  PutRecords("Bent.TMP", {Move(0, 0), Draw3D(0, 0, 9), Draw(3, 4), Draw(3, 0)});
  ASSERT_TRUE(ApplyZCourse("Bent.TMP", 2, 2));
  EXPECT_EQ(RecordBytes(GetRecords("Bent.TMP")),
            RecordBytes({Move(0, 0), Draw3D(0, 0, 2), Draw3D(3, 4, 2), Draw3D(3, 0, 2)}));
}

TEST_F(ZCourseTest, TwoContoursOrNoLengthAreRefusedWithAWarning) {
  const Records cases[] = {
      {Move(0, 0), Draw(10, 0), Move(20, 0), Draw(30, 0)},
      {Move(4, 4), Draw(4, 4)},
      {},
  };
  for (const Records& r : cases) {
    PutRecords("Line.TMP", r);
    EXPECT_EQ(SingleContourLength("Line.TMP"), 0.0);
    bool result = true;
    EXPECT_EQ(testing::CountMessageBoxes([&] { result = EditZCourse("Line.TMP"); }), 1u);
    EXPECT_FALSE(result);
    EXPECT_EQ(RecordBytes(GetRecords("Line.TMP")), RecordBytes(r));
  }
}

TEST_F(ZCourseTest, TheDialogsDepthsAreKeptInTheSettings) {
  PutRecords("Line.TMP", {Move(0, 0), Draw(0, 8)});
  Feed({Typed("1"), Typed("3")});
  ASSERT_TRUE(EditZCourse("Line.TMP"));
  EXPECT_EQ(RecordBytes(GetRecords("Line.TMP")),
            RecordBytes({Move(0, 0), Draw3D(0, 0, 1), Draw3D(0, 8, 3)}));
  uint8_t section[kZCourseSectionSize];
  ReadSection(kZCourseSection, section, sizeof section);
  float z0 = 0, z1 = 0;
  std::memcpy(&z0, section + kZCourseStartByte, 4);
  std::memcpy(&z1, section + kZCourseEndByte, 4);
  EXPECT_EQ(z0, 1);
  EXPECT_EQ(z1, 3);
  // Cancelled: the file stays as it is.
  const std::string before = ReadFile("Line.TMP");
  Feed({testing::KeyStrokeOf("Esc")});
  EXPECT_FALSE(EditZCourse("Line.TMP"));
  EXPECT_EQ(ReadFile("Line.TMP"), before);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
