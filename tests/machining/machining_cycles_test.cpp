/*
 * Checks how selected contours become machining cycles. A typical test writes records to the
 * selection file, sets SelectionActive, queues the keys the dialog will read, runs the command and
 * then reads back the current layer, the property store and settings section 35. Contour and store
 * are linked by the Z of the contour's move record: -(1000 + n) stands for record #n, whose
 * keyword and numbers ReadCycleProperties turns into a kind and up to four values. The order
 * matters, because the selection and the key queue must be in place before the command starts.
 */
#include "machining/machining_cycles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <cstring>

#include "construct/parameter_dialog.h"
#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "platform/canvas.h"
#include "foundation/settings_file.h"
#include "machining/property_store.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::GetRecords;
using testing::Move;
using testing::PutRecords;
using testing::Records;

// Builds the Z that links a contour to property record n: Tag(4) is -1004, from which
// FindPointObject gets 4 back. Small negatives such as -2 or -4 lie outside this range and are
// markers, not record numbers.
float Tag(int32_t n) { return -(1000.0f + float(n)); }

// A circle as the drawing holds it: a polygon of points closed onto its start.
Records Circle(float cx, float cy, float r, float z = 0) {
  // The move record alone receives z, so a tag passed in sits on the first record of the contour.
  Records out{Move(cx + r, cy, z)};
  for (int i = 1; i <= 36; ++i) {
    const double a = i * 2 * 3.14159265358979 / 36;
    out.push_back(Draw(float(cx + r * std::cos(a)), float(cy + r * std::sin(a))));
  }
  // The sine and cosine of the full turn can miss the start by a rounding error. Writing the exact
  // start values over the last point makes the contour closed even under an exact comparison.
  out.back().X = cx + r;
  out.back().Y = cy;
  return out;
}

Records Join(std::initializer_list<Records> parts) {
  Records out;
  for (const Records& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class MachiningCyclesTest : public testing::DialogFolder {
 protected:
  MachiningCyclesTest()
      : DialogFolder({{82, "Nothing selected."},
                      {1395, "Closed contours only."},
                      {1404, "Select the contours to drill."},
                      {1558, "Countersink corrected."},
                      {3387, "The tool is the layer's tool"}}) {}
  // Returns the record's text unparsed, so the tests also compare column widths and trailing
  // blanks.
  static std::string Line(int32_t n) {
    TPropertyBuffer b;
    ReadPropertyRecord(n, b);
    return b.Line;
  }
  static std::string LayerFile() {
    std::string name;
    CurrentLayerFileName(name);
    return name;
  }
  // Picks one float out of the 85-byte section. The copy through memcpy avoids reading a float at
  // an unaligned address, and offset may be at most 81 so that four bytes remain.
  static float Section35(size_t offset) {
    uint8_t bytes[85];
    ReadSection(35, bytes, 85);
    float v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
  }
};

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
  // Values keep their order in the record. A keyword with fewer numbers leaves the rest at 0:
  // BOHRUN gives 2.5, 0, 0, 0, while SENKUN fills all four.
  const Case cases[] = {
      {Tag(1), -996, {0, 0, 0, 0}},
      {Tag(2), -999, {2.5, 0, 0, 0}},
      {Tag(3), -998, {1.5, 0.25, 4, 0}},
      {Tag(4), -997, {1, 2, 45, 0.75}},
      {Tag(5), 0, {0, 0, 0, 0}},     // a relief object is no cycle
      {Tag(6), 0, {0, 0, 0, 0}},     // empty record
      {Tag(7), -996, {0, 0, 0, 0}},  // keyword without its blank
      {Tag(99), 0, {0, 0, 0, 0}},    // no record
      {0.0f, 0, {0, 0, 0, 0}},       // untagged contour
      {-2.0f, 0, {0, 0, 0, 0}},      // cut-out marker, no object
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    // The odd start values show that the call writes all five outputs even when it finds no cycle;
    // an output left alone would still hold 123 or 9.
    int16_t kind = 123;
    double v[4] = {9, 9, 9, 9};
    ReadCycleProperties(c.z, kind, v[0], v[1], v[2], v[3]);
    EXPECT_EQ(kind, c.kind);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(v[i], c.v[i]) << i;
  }
}

TEST_F(MachiningCyclesTest, CentrePointsReplaceEachContourAcrossBlocks) {
  // A contour of 7000 points crosses the 5000-record block; a move-to
  // without points and records of other ops give nothing.
  Records big{Move(-10, 0, Tag(3))};
  // The x values run from -10 to 18 and the y values alternate between 4 and -6, so the centre of
  // the bounding box is (4, -1). A box taken from one block alone would give a different x.
  for (int i = 1; i <= 7000; ++i) big.push_back(Draw(float(-10 + i * 0.004), float(i % 2 ? 4 : -6)));
  const Records file = Join({Circle(3, 4, 2), {Move(50, 50)}, {TElementRec{12, 1, 1, 1}}, big,
                             Circle(-7, 1, 0.5f, Tag(9))});
  PutRecords("C.VEK", file);
  ContoursToCentrePoints("C.VEK");
  const Records out = GetRecords("C.VEK");
  // Three contours with points give a move and a draw each; the lone move and the record with op
  // 12 add nothing.
  ASSERT_EQ(out.size(), 6u);
  const float centres[3][2] = {{3, 4}, {4, -1}, {-7, 1}};
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 2; ++k) {
      const TElementRec& r = out[size_t(2 * i + k)];
      EXPECT_EQ(r.Op, k == 0 ? kOpMove : kOpDraw) << i;
      EXPECT_NEAR(r.X, centres[i][0], 1e-4) << i;
      EXPECT_NEAR(r.Y, centres[i][1], 1e-4) << i;
      // Two of the contours went in with tags, Tag(3) and Tag(9), yet the centre points come out
      // with Z 0. A tag therefore has to be read before the conversion.
      EXPECT_EQ(float(r.Z), 0.0f) << i;
    }
  }
}

TEST_F(MachiningCyclesTest, FindPointObjectTakesTheFirstTaggedSinglePoint) {
  struct Case {
    const char* what;
    Records records;
    bool result;
    int32_t number;
  };
  // The result tells whether the file has enough records to look at, not whether an object was
  // found: with two or more records and no match it is true with number 0. A match needs a tagged
  // move followed by exactly one draw at the same place, so a second draw or a shift of 0.001
  // rules it out.
  const Case cases[] = {
      {"tagged point", {Move(1, 1, Tag(4)), Draw(1, 1), Move(2, 2, Tag(5)), Draw(2, 2)}, true, 4},
      {"untagged first", {Move(1, 1), Draw(1, 1), Move(2, 2, Tag(5)), Draw(2, 2)}, true, 5},
      {"point moved off", {Move(1, 1, Tag(4)), Draw(1, 1.001f)}, true, 0},
      {"two points", {Move(1, 1, Tag(4)), Draw(1, 1), Draw(1, 1)}, true, 0},
      {"marker only", {Move(1, 1, -4), Draw(1, 1)}, true, 0},
      {"one record", {Move(1, 1, Tag(4))}, false, 0},
      {"empty", {}, false, 0},
  };
  for (const Case& c : cases) {
    PutRecords("P.VEK", c.records);
    // Starting at -1 proves that the number is set to 0 on failure too, and is not just left as it
    // was.
    int32_t n = -1;
    EXPECT_EQ(FindPointObject("P.VEK", n), c.result) << c.what;
    EXPECT_EQ(n, c.number) << c.what;
  }
}

TEST_F(MachiningCyclesTest, DrillingThreeCirclesGivesThreeTaggedCentrePoints) {
  // The layer starts empty, so whatever it holds afterwards was put there by the command.
  PutRecords(LayerFile(), {});
  PutRecords(kSelectionFile, Join({Circle(10, 10, 3), Circle(20, 5, 1), Circle(-5, 0, 2)}));
  SelectionActive = 1;
  std::deque<platform::Message> steps;
  testing::AppendTyped(steps, "5");  // the hole diameter
  Key(steps, "F1");
  Feed(steps);
  EditDrillProperties(1);
  EXPECT_EQ(feed_->rescues, 0);
  EXPECT_EQ(SelectionActive, 0);
  const Records layer = GetRecords(LayerFile());
  ASSERT_EQ(layer.size(), 6u);
  const float centres[3][2] = {{10, 10}, {20, 5}, {-5, 0}};
  for (int i = 0; i < 3; ++i) {
    const TElementRec& m = layer[size_t(2 * i)];
    const TElementRec& p = layer[size_t(2 * i + 1)];
    EXPECT_EQ(m.Op, kOpMove);
    EXPECT_EQ(p.Op, kOpDraw);
    EXPECT_NEAR(m.X, centres[i][0], 1e-4);
    EXPECT_NEAR(m.Y, centres[i][1], 1e-4);
    // Move and draw must match exactly, without a tolerance, because a drill point is recognised
    // by its two records having the same position.
    EXPECT_EQ(float(p.X), float(m.X));
    EXPECT_EQ(float(p.Y), float(m.Y));
    const int32_t object = ObjectNumberFromZ(m.Z);
    EXPECT_EQ(object, i + 1);
    // The dialog takes a diameter but the record holds a radius, so the typed 5 is stored as
    // 2.500.
    EXPECT_EQ(Line(object), "BOHRUN    2.500");
  }
  EXPECT_FLOAT_EQ(Section35(12), 5.0f);

  // Opened again on those points, the dialog starts from the stored
  // diameter, not from the settings' last one.
  uint8_t section[85];
  // The section is read, patched and written back whole, so the other settings in it keep their
  // values while the hole diameter becomes 3.2.
  ReadSection(35, section, 85);
  const float other = 3.2f;
  std::memcpy(section + 12, &other, sizeof other);
  WriteSection(35, section, 85);
  // The tagged points from the first run become the new selection, which lets the dialog find
  // their property record.
  PutRecords(kSelectionFile, layer);
  PutRecords(LayerFile(), {});
  SelectionActive = 1;
  steps.clear();
  Key(steps, "F1");
  Feed(steps);
  EditDrillProperties(1);
  const Records again = GetRecords(LayerFile());
  ASSERT_EQ(again.size(), 6u);
  // F1 is pressed without typing, so the stored number shows what the field was filled with: 2.500
  // comes from the record's radius, whereas the patched setting would have given 1.600.
  EXPECT_EQ(Line(ObjectNumberFromZ(again[0].Z)), "BOHRUN    2.500");
  EXPECT_FLOAT_EQ(Section35(12), 5.0f);
}

TEST_F(MachiningCyclesTest, CancelledDrillingChangesNothingButReturnsTheSelection) {
  PutRecords(LayerFile(), {});
  const Records circles = Join({Circle(10, 10, 3), Circle(20, 5, 1)});
  PutRecords(kSelectionFile, circles);
  SelectionActive = 1;
  std::deque<platform::Message> steps;
  testing::AppendTyped(steps, "7");
  Key(steps, "Esc");
  Feed(steps);
  EditDrillProperties(1);
  EXPECT_EQ(SelectionActive, 0);
  // The circles come back with all their points, 2 x 37 records; had they been turned into centre
  // points there would be 4.
  EXPECT_EQ(GetRecords(LayerFile()).size(), circles.size());
  EXPECT_FALSE(Exists(kPropertyStoreName));
  // The typed 7 is discarded along with the dialog, and the setting still reads 3.2.
  EXPECT_FLOAT_EQ(Section35(12), 3.2f);
}

TEST_F(MachiningCyclesTest, DrillingRefusesAMissingOrSingleRecordSelection) {
  SelectionActive = 0;
  EXPECT_EQ(testing::CountMessageBoxes([] { EditDrillProperties(1); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "Nothing selected.");
  // A single record cannot form a contour, so this selection is refused with a different message
  // from the one for no selection at all.
  PutRecords(kSelectionFile, {Move(1, 1)});
  SelectionActive = 1;
  EXPECT_EQ(testing::CountMessageBoxes([] { EditDrillProperties(1); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "Select the contours to drill.");
  EXPECT_EQ(SelectionActive, 1);  // an error box leaves the selection as it is
}

TEST_F(MachiningCyclesTest, CountersinkKeepsTheCounterboreWiderThanTheHole) {
  struct Case {
    float second, radius;
    bool corrected;
    float newSecond, newRadius;
  } cases[] = {
      {2, 3, true, 2, 1.99f},
      {2, 2, true, 2, 1.99f},
      {0.005f, 0.01f, true, 0.02f, 0.01f},
      {2.5f, 1, false, 2.5f, 1},
  };
  // The hole radius must stay below the counterbore radius by 0.01, and equal radii count as too
  // wide: 2 and 2 become 2 and 1.99. When that would push the hole below 0.01, the counterbore
  // grows instead, so 0.005 and 0.01 become 0.02 and 0.01.
  for (const Case& c : cases) {
    TDrillValues v;
    v.Second = c.second;
    v.Radius = c.radius;
    EXPECT_EQ(CorrectCountersink(v), c.corrected) << c.second << " " << c.radius;
    EXPECT_FLOAT_EQ(v.Second, c.newSecond);
    EXPECT_FLOAT_EQ(v.Radius, c.newRadius);
  }

  // Through the dialog: counterbore diameter 4 (stored 2), hole diameter 6.
  PutRecords(LayerFile(), {});
  PutRecords(kSelectionFile, Circle(0, 0, 3));
  SelectionActive = 1;
  std::deque<platform::Message> steps;
  // Each \r moves on to the next field. The last field needs none, because F1 accepts the dialog
  // from there.
  testing::AppendTyped(steps, "1\r4\r120\r6");
  Key(steps, "F1");
  Key(steps, "Enter");  // answers the message
  Feed(steps);
  // The counter runs on across message boxes, so the test compares it with its value before the
  // command.
  const uint32_t boxes = LastMessageBox().shownCount;
  EditDrillProperties(3);
  EXPECT_EQ(LastMessageBox().shownCount - boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Countersink corrected.");
  const Records layer = GetRecords(LayerFile());
  ASSERT_EQ(layer.size(), 2u);
  // The typed 4 is halved to 2.000 and the full angle 120 to 60.000. The hole's 6 would give 3,
  // which is not below 2, so it is corrected to 1.990.
  EXPECT_EQ(Line(ObjectNumberFromZ(layer[0].Z)), "SENKUN    1.000    2.000   60.000    1.990");
  EXPECT_FLOAT_EQ(Section35(0), 1.0f);
  EXPECT_FLOAT_EQ(Section35(4), 2.0f);
  EXPECT_FLOAT_EQ(Section35(8), 60.0f);
  // The settings mix two conventions: offset 4 holds the counterbore as a radius, but offset 12
  // holds the hole as a diameter, here 2 x 1.99 after the correction.
  EXPECT_FLOAT_EQ(Section35(12), 3.98f);
}

TEST_F(MachiningCyclesTest, SpiralDrillingStoresRadiusPitchAndVariant) {
  PutRecords(LayerFile(), {});
  PutRecords(kSelectionFile, Circle(0, 0, 3));
  SelectionActive = 1;
  std::deque<platform::Message> steps;
  testing::AppendTyped(steps, "8\r0.75");
  Key(steps, "F1");
  Feed(steps);
  EditDrillProperties(4);
  const Records layer = GetRecords(LayerFile());
  ASSERT_EQ(layer.size(), 2u);
  const float z = layer[0].Z;
  // The diameter 8 is stored as radius 4, followed by the pitch. The last number is the variant,
  // equal to the argument 4 passed to EditDrillProperties.
  EXPECT_EQ(Line(ObjectNumberFromZ(z)), "SPIRBO 4 0.75 4");
  int16_t kind = 0;
  double v[4];
  ReadCycleProperties(z, kind, v[0], v[1], v[2], v[3]);
  EXPECT_EQ(kind, kKindSpiralDrill);
  EXPECT_DOUBLE_EQ(v[0], 4);
  EXPECT_DOUBLE_EQ(v[1], 0.75);
  EXPECT_DOUBLE_EQ(v[2], 4);
  EXPECT_FLOAT_EQ(Section35(16), 0.75f);
}

TEST_F(MachiningCyclesTest, PocketNeedsClosedContours) {
  PutRecords(LayerFile(), {});
  // One open line among closed contours is enough to refuse the whole selection, and the square
  // beside it is not converted either.
  PutRecords(kSelectionFile, Join({testing::Square(0, 0, 5, 5), {Move(9, 9), Draw(12, 9)}}));
  SelectionActive = 1;
  EXPECT_EQ(testing::CountMessageBoxes([] { SetPocketProperty(); }), 1u);
  EXPECT_EQ(SelectionActive, 1);
  // The refusal left SelectionActive at 1, so the second attempt needs nothing but new records.
  PutRecords(kSelectionFile, Join({testing::Square(0, 0, 5, 5), testing::Square(7, 0, 9, 2)}));
  EXPECT_EQ(testing::CountMessageBoxes([] { SetPocketProperty(); }), 0u);
  const Records layer = GetRecords(LayerFile());
  // Ten records are the two squares of five each, which also shows that the refused attempt added
  // nothing. The contours keep their points, and the tags sit on the move records at 0 and 5.
  ASSERT_EQ(layer.size(), 10u);
  for (size_t i : {size_t(0), size_t(5)}) {
    int16_t kind = 0;
    double v[4];
    ReadCycleProperties(layer[i].Z, kind, v[0], v[1], v[2], v[3]);
    EXPECT_EQ(kind, kKindPocket) << i;
    EXPECT_EQ(Line(ObjectNumberFromZ(layer[i].Z)), "TASCHE ");
  }
}

TEST_F(MachiningCyclesTest, MenuColoursFollowTheSelection) {
  TPropertyBuffer none, pocket, drill, spiral2, spiral4, sink;
  pocket.Line = "TASCHE ";
  drill.Line = "BOHRUN    1.000";
  spiral2.Line = "SPIRBO 1 0.5 2";
  spiral4.Line = "SPIRBO 1 0.5 4";
  sink.Line = "SENKUN    1.000    2.000   45.000    0.750";
  using C = std::array<uint8_t, 10>;
  // In the expected colours 1 marks the entry that matches the current property, 2 one that can be
  // chosen and 3 one that is greyed. The number n is 0 for no property, negative for a marker and
  // positive for a record, whose keyword then decides; for SPIRBO the last number picks between
  // the two spiral entries.
  struct Case {
    const char* what;
    uint8_t flags;
    int32_t n;
    const TPropertyBuffer* record;
    C colours;
  } cases[] = {
      {"open lines", kShapeOpen, 0, &none, {3, 3, 3, 2, 2, 2, 2, 2, 1, 1}},
      {"open support", kShapeOpen, -4, &none, {3, 3, 3, 1, 2, 2, 2, 2, 2, 1}},
      {"points only", kShapePoint, 0, &none, {3, 3, 3, 3, 2, 2, 2, 2, 1, 1}},
      {"cut inside", kShapeClosed, -1, &none, {1, 2, 2, 2, 2, 2, 2, 2, 2, 1}},
      {"cut outside", kShapeClosed, -2, &none, {2, 1, 2, 2, 2, 2, 2, 2, 2, 1}},
      {"pocket", kShapeClosed, 7, &pocket, {2, 2, 1, 2, 2, 2, 2, 2, 2, 1}},
      {"drill", kShapePoint, 7, &drill, {3, 3, 3, 3, 1, 2, 2, 2, 2, 1}},
      {"spiral 4", kShapePoint, 7, &spiral4, {3, 3, 3, 3, 2, 1, 2, 2, 2, 1}},
      {"spiral 2", kShapePoint, 7, &spiral2, {3, 3, 3, 3, 2, 2, 1, 2, 2, 1}},
      {"countersink", kShapePoint, 7, &sink, {3, 3, 3, 3, 2, 2, 2, 1, 2, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(MachiningMenuColours(c.flags, c.n, *c.record), c.colours) << c.what;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// The menu on open lines: the cut-out and pocket items greyed, the picture
// of the command in the left column.
TEST_F(MachiningCyclesTest, MenuShowsItsPictureBesideTheItems) {
  UseShippedTextsAndPictures();
  PutRecords(LayerFile(), {});
  PutRecords(kSelectionFile, {Move(0, 0), Draw(5, 0), Draw(5, 5)});
  SelectionActive = 1;
  MouseX = 300;
  MouseY = 200;
  platform::Surface shot;
  testing::UseInput(
      std::make_unique<testing::SnapshotWhenDone>(std::deque<platform::Message>{}, shot, 2));
  MachiningPropertyMenu();
  testing::SettleInput();
  // Without a snapshot the pixel checks below would have nothing to look at, so the test stops
  // here.
  ASSERT_FALSE(shot.pixels.empty());
  if (const char* dir = std::getenv("ZARN_TEST_SHOTS"))
    platform::SaveSurfaceBmp(shot, std::string(dir) + "/milling-menu.bmp");
  // The menu stands at the pointer, 32 pixels higher; its 60 x 60 picture
  // (white ground) at the left below the title band.
  EXPECT_EQ(shot.At(308, 200) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(shot.At(364, 254) & 0xFFFFFF, 0xFFFFFFu);
  // This point lies just below the picture, 62 pixels under the first probe, so a white ground
  // that is too tall would show here.
  EXPECT_NE(shot.At(308, 262) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
