#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "geometry/offset_oracle.h"
#include "foundation/settings_file.h"
#include "machining/cam_edit_database.h"
#include "machining/header_tools.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "support/text_file.h"
#include "support/command_state.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/left_parked_selection.h"
#include "support/tool_fixture.h"
#include "toolpaths/contour_milling.h"
#include "toolpaths/hatch_command.h"
#include "toolpaths/laser_hatching.h"
#include "toolpaths/layer_parameters.h"
#include "toolpaths/milling_fields.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace zarn::testing;

constexpr int16_t kTarget = 5;

class MillingCommands : public DialogFolder {
 protected:
  MillingCommands()
      : DialogFolder({{42, "No data"},
                      {57, "Hatching failed"},
                      {84, "Distance above half the step"},
                      {85, "Reduce it?"},
                      {1423, "Target layer"},
                      {1513, "Too many layers"},
                      {1921, "Target equals current layer"},
                      {2899, "No clearing"},
                      {2900, "Path only"}}) {}
  void SetUp() override {
    DialogFolder::SetUp();
    ResetCommandState();
    WriteDefaultSettings();  // the state reset cleared them
    ClearKeyQueue();
    TToolRec tool = MakeTool({.name = "Cutter", .station = 1, .tip = 1.0f, .shaft = 3.0f, .depth = 1.0f});
    tool.FeedXY = 1.0f;
    tool.PlungeFeed = 1.0f;
    // Every layer of the drawing has its (empty) file, as in the program.
    for (int16_t n = 0; n < 32; ++n) {
      SetToolRec(tool, n);
      PutRecords(LayerName(n), {});
    }
    WorkArea.Min.X = 0;
    WorkArea.Min.Y = 0;
    WorkArea.Max.X = 100;
    WorkArea.Max.Y = 50;
    Milling([](TContourMillParamRec& r) {
      r.TargetLayer = kTarget;
      r.Strategy = 4;  // no clearing: the finishing path alone
    });
  }
  void TearDown() override {
    if (feed_ != nullptr) {
      EXPECT_EQ(feed_->rescues, 0) << "a dialog still waited after the last input";
    }
    LaserDirectionHatch = HatchContours;
    DialogFolder::TearDown();
  }

  // A settings section as its record, and changed in place.
  template <typename T>
  static T Stored(int16_t section) {
    T r{};
    ReadSection(section, &r, sizeof r);
    return r;
  }
  template <typename T, typename F>
  static void Change(int16_t section, F change) {
    T r = Stored<T>(section);
    change(r);
    WriteSection(section, &r, sizeof r);
  }
  template <typename F>
  static void Milling(F change) { Change<TContourMillParamRec>(kContourMillSection, change); }
  static TContourMillParamRec Milling() { return Stored<TContourMillParamRec>(kContourMillSection); }
  template <typename F>
  static void Hatch(F change) { Change<THatchSettingsRec>(kHatchSection, change); }
  static THatchSettingsRec Hatch() { return Stored<THatchSettingsRec>(kHatchSection); }
  static std::string LayerName(int16_t n) {
    std::string name;
    LayerFileName(n, name);
    return name;
  }
  static void Select(const Records& r) {
    PutRecords(kSelectionFileName, r);
    SelectionActive = 1;
  }
  // The keys of the run: the dialog's, then the answers of any box.
  void Keys(std::initializer_list<std::string> keys) {
    std::deque<platform::Message> steps;
    for (const std::string& k : keys) {
      if (k.size() > 1 && k[0] == '=') {
        AppendTyped(steps, k.substr(1));
      } else {
        Key(steps, k);
      }
    }
    Feed(steps);
  }
  // The records of the one block the target layer holds, checked as a block.
  static Records Block(const Records& layer, size_t at = 0) {
    EXPECT_GE(layer.size(), at + 13);
    if (layer.size() < at + 13) return {};
    const Records block(layer.begin() + long(at), layer.end());
    EXPECT_EQ(V(block[0].Op), kOpBoxMin);
    EXPECT_EQ(V(block[4].Op), 150);
    EXPECT_EQ(ElementRecRawZ(block[0]), int32_t(block.size()));
    EXPECT_EQ(block.back().Op, kOpBlockEnd);
    return block;
  }
  static bool HasOp(const Records& r, uint8_t op) {
    return std::any_of(r.begin(), r.end(), [op](const TElementRec& e) { return e.Op == op; });
  }
  // The directions of the drawn segments in degrees (0 to 180, to 0.1).
  static std::set<int> Directions(const Records& r) {
    std::set<int> out;
    for (size_t i = 1; i < r.size(); ++i) {
      if (r[i].Op != kOpDraw || (r[i - 1].Op != kOpMove && r[i - 1].Op != kOpDraw)) continue;
      const double dx = r[i].X - r[i - 1].X, dy = r[i].Y - r[i - 1].Y;
      if (std::hypot(dx, dy) < 1.0) continue;
      double a = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
      while (a < -0.05) a += 180.0;
      while (a >= 179.95) a -= 180.0;
      out.insert(int(std::lround(a * 10.0)));
    }
    return out;
  }
  const Records square_ = Square(10, 10, 30, 20);
};

// --- Hatching ------------------------------------------------------------------------------

TEST_F(MillingCommands, HatchingAsksAboutALargeEndDistanceAndStoresTheBoxAndAngleInDegrees) {
  struct Case {
    std::string answer;
    float offset;
  } cases[] = {{"Y", 1.0f}, {"N", 1.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Hatch([](THatchSettingsRec& h) {
      h.Hatch.Step = 2.0f;
      h.Hatch.Offset = 1.5f;
      h.Hatch.Angle = 10.0f;
      h.Hatch.BoxFromContours = 0;
      h.Hatch.GroupFlag = 1;
      h.Hatch.MinX = h.Hatch.MaxX = h.Hatch.MinY = h.Hatch.MaxY = 7.0f;
    });
    Select(square_);
    const uint32_t before = LastMessageBox().shownCount;
    // Fields 1 to 6 as they are, the angle typed, OK, then the answer.
    Keys({"Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "=45\r", "F1", c.answer});
    HatchCommand();
    EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
    EXPECT_EQ(LastMessageBox().text, GetTextRaw(84) + "\r\n" + GetTextRaw(85));
    const THatchSettingsRec h = Hatch();
    EXPECT_FLOAT_EQ(V(h.Hatch.Offset), c.offset);
    EXPECT_EQ(V(h.Hatch.Angle), 45.0f);
    EXPECT_EQ(V(h.Hatch.GroupFlag), 0);
    EXPECT_EQ(V(h.Hatch.MinX), 0.0f);
    EXPECT_EQ(V(h.Hatch.MaxX), 100.0f);
    EXPECT_EQ(V(h.Hatch.MaxY), 50.0f);
    EXPECT_EQ(V(h.Hatch.MinY), 0.0f);
    // Outside the contour within the work area: the block reaches the edges.
    const Records block = Block(GetRecords(LayerName(kTarget)));
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(std::bit_cast<float>(KindBits(kKindHatching)), V(block[9].X));
    PutRecords(LayerName(kTarget), {});
  }
}

TEST_F(MillingCommands, HatchingWithTheContoursWritesLinesThenContoursUnderOneBox) {
  Hatch([](THatchSettingsRec& h) {
    h.Hatch.Step = 2.0f;
    h.Hatch.Offset = 0.5f;
    h.Hatch.Angle = 0.0f;
    h.Hatch.BoxFromContours = 1;
    h.Hatch.GroupFlag = 0;
    h.Hatch.Linked = 0;
    h.ContoursFlag = 'J';
  });
  Select(square_);
  Keys({"F1"});
  HatchCommand();
  const Records block = Block(GetRecords(LayerName(kTarget)));
  ASSERT_GT(block.size(), 13u + square_.size());
  // The source contour closes the path, and the box is the contour's: the
  // line ends keep 0.5 from it.
  const Records tail(block.end() - 1 - long(square_.size()), block.end() - 1);
  for (size_t i = 0; i < square_.size(); ++i) {
    EXPECT_EQ(V(tail[i].X), V(square_[i].X));
    EXPECT_EQ(V(tail[i].Y), V(square_[i].Y));
  }
  float lineMinX = 1e9f;
  for (size_t i = 12; i + 1 + square_.size() < block.size(); ++i) lineMinX = std::min(lineMinX, float(block[i].X));
  EXPECT_NEAR(lineMinX, 10.5f, 1e-3f);
  EXPECT_FLOAT_EQ(V(block[0].X), 10.0f);
  EXPECT_FLOAT_EQ(V(block[0].Y), 10.0f);
  EXPECT_FLOAT_EQ(V(block[1].X), 30.0f);
  EXPECT_FLOAT_EQ(V(block[1].Y), 20.0f);
  // The selection went back to its layer.
  EXPECT_EQ(GetRecords(LayerName(0)).size(), square_.size());
}

TEST_F(MillingCommands, HatchingWithoutSaveWithToolAppendsPlainLines) {
  Milling([](TContourMillParamRec& r) { r.SaveWithTool = 'N'; });
  Hatch([](THatchSettingsRec& h) {
    h.Hatch.Step = 2.0f;
    h.Hatch.Offset = 0.5f;
    h.Hatch.BoxFromContours = 1;
    h.ContoursFlag = 'N';
  });
  Select(square_);
  Keys({"F1"});
  HatchCommand();
  const Records layer = GetRecords(LayerName(kTarget));
  ASSERT_GT(layer.size(), 4u);
  EXPECT_FALSE(HasOp(layer, kOpBoxMin));
  EXPECT_FALSE(HasOp(layer, 150));
  EXPECT_FALSE(HasOp(layer, kOpBlockEnd));
  EXPECT_EQ(Directions(layer), (std::set<int>{0}));
}

// --- Contour milling -----------------------------------------------------------------------

TEST_F(MillingCommands, ContourMillingLinksItsBlockToTheReEditEntry) {
  Select(square_);
  Keys({"F1"});
  ContourMillCommand();
  const Records block = Block(GetRecords(LayerName(kTarget)));
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(std::bit_cast<float>(KindBits(kKindContour)), V(block[9].X));

  std::ifstream in(kEditDatabaseName, std::ios::binary);
  const std::string db((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(db.size(), size_t(kEditEntryHeadBytes + 71));
  int32_t length = 0, kind = 0;
  std::memcpy(&length, db.data(), 4);
  std::memcpy(&kind, db.data() + 4, 4);
  EXPECT_EQ(length, 71);
  EXPECT_EQ(kind, 101);
  EXPECT_EQ(db.substr(8, 17), std::string("\x10") + "CAMEdQDat001.TMP");
  const TContourMillParamRec stored = Milling();
  EXPECT_EQ(std::memcmp(db.data() + 49, &stored, 71), 0);
  // The entry sits at byte 0: op 151 Y carries 0 + 100.
  EXPECT_EQ(V(block[5].Op), 151);
  EXPECT_FLOAT_EQ(V(block[5].Y), 100.0f);
  // The source copy holds the prepared contour: one closed contour.
  EXPECT_EQ(SplitContours(GetRecords("CAMEdQDat001.TMP")).size(), 1u);

  // The job list re-runs it from the copy in the selection file.
  CopyFileWhole("CAMEdQDat001.TMP", kSelectionFileName);
  Keys({"F1"});
  EXPECT_TRUE(ContourMillForObject());
  const Records layer = GetRecords(LayerName(kTarget));
  ASSERT_EQ(layer.size(), 2 * block.size());
  Block(layer, block.size());
  EXPECT_TRUE(FileExists("CAMEdQDat002.TMP"));
}

TEST_F(MillingCommands, ContourMillingWithoutSaveWithToolWritesNoHeaderAndNoLink) {
  Milling([](TContourMillParamRec& r) { r.SaveWithTool = 'N'; });
  PutRecords(LayerName(kTarget), {Move(0, 0), Draw(1, 1)});
  Select(square_);
  Keys({"F1"});
  ContourMillCommand();
  const Records layer = GetRecords(LayerName(kTarget));
  ASSERT_GT(layer.size(), 4u);
  EXPECT_FALSE(HasOp(layer, kOpBoxMin));
  EXPECT_FALSE(HasOp(layer, 151));
  // The path keeps the tool radius 1 from the contour.
  const std::vector<Ring> contour = {{{10, 10}, {30, 10}, {30, 20}, {10, 20}}};
  for (size_t i = 2; i < layer.size(); ++i)
    EXPECT_NEAR(BoundaryDistance({layer[i].X, layer[i].Y}, contour), 1.0, 0.02);
}

// Kept as the job list expects it: after a reported engine failure the
// block is still closed, here over no path at all.
TEST_F(MillingCommands, AnEngineFailureIsShownAndTheBlockStillClosed) {
  Milling([](TContourMillParamRec& r) { r.Allowance = -1.0f; });  // tip radius 1 - 1: code 51
  Select(square_);
  const uint32_t before = LastMessageBox().shownCount;
  Keys({"F1", "=" + std::string(100, '\r')});  // the engine's polls take keys too
  ContourMillCommand();
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  EXPECT_EQ(Block(GetRecords(LayerName(kTarget))).size(), 13u);
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(MillingCommands, TheStoredCornerAngleIsBroughtIntoItsRangeWhenTheDialogOpens) {
  struct Case {
    float stored, opened;
  } cases[] = {{200.0f, 180.0f}, {2.0f, 5.0f}, {45.0f, 45.0f}};
  for (const Case& c : cases) {
    Milling([&c](TContourMillParamRec& r) { r.CornerAngle = c.stored; });
    Keys({"F1"});
    TContourMillParamRec rec{};
    TToolRec tool{};
    uint8_t exit = 0;
    ContourMillDialog(rec, tool, exit);
    EXPECT_NE(exit, 3);
    EXPECT_EQ(V(Milling().CornerAngle), c.opened) << c.stored;
  }
}

// In a program folder of its own: the field's texts read the text file,
// and a read of it that fails is logged in the program folder.
using MillingListFields = testing::TempProgramFolder;

TEST_F(MillingListFields, AStoredValueOutsideTheListShowsError) {
  const testing::ScopedShippedTexts texts;
  struct Case {
    int16_t value;
    std::string shown;
  } cases[] = {{1, "      2D"}, {3, "      3D"}, {0, "   Error"}, {7, "   Error"}, {-1, "   Error"}};
  for (const Case& c : cases) {
    TFieldDescRec f;
    ListField(f, 1479, c.value, CorrectionEntries(), 8);
    EXPECT_EQ(FormatFieldValue(f), c.shown) << c.value;
    EXPECT_EQ(ListShowsError(f), c.shown == "   Error") << c.value;
  }
}

// OK is not taken while a list shows "Error": the user picks an entry first.
TEST_F(MillingCommands, ContourMillingIsNotComputedWithAListValueOutsideItsList) {
  Milling([](TContourMillParamRec& r) {
    r.Kind = 7;
    r.DialogForm = kFullForm;
  });
  // OK refused; on to the correction method, whose list opens on "Error";
  // one up is "3D"; OK.
  Keys({"F1", "Tab", "Tab", "Tab", "Up", "F1"});
  TContourMillParamRec rec{};
  TToolRec tool{};
  uint8_t exit = 0;
  ContourMillDialog(rec, tool, exit);
  EXPECT_EQ(Milling().Kind, 3);
}

TEST_F(MillingCommands, F3SwitchesTheFormAndKeepsWhatWasTyped) {
  Milling([](TContourMillParamRec& r) { r.DialogForm = kShortForm; });
  // Short form: the target layer typed; the full form: the allowance (its
  // third field) typed; back in the short form OK.
  Keys({"Enter", "=7\r", "F3", "Enter", "Enter", "=0.25\r", "F3", "F1"});
  TContourMillParamRec rec{};
  TToolRec tool{};
  uint8_t exit = 0;
  ContourMillDialog(rec, tool, exit);
  const TContourMillParamRec r = Milling();
  EXPECT_EQ(r.TargetLayer, 7);
  EXPECT_FLOAT_EQ(V(r.Allowance), 0.25f);
  EXPECT_EQ(r.DialogForm, kShortForm);
}

TEST_F(MillingCommands, ATargetLayerAboveTheHighestIsCorrectedBeforeOK) {
  Milling([](TContourMillParamRec& r) { r.TargetLayer = 40; });
  const uint32_t before = LastMessageBox().shownCount;
  Keys({"F1", "Enter", "F1"});
  TContourMillParamRec rec{};
  TToolRec tool{};
  uint8_t exit = 0;
  ContourMillDialog(rec, tool, exit);
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  EXPECT_EQ(Milling().TargetLayer, HighestLayer);
}

// Deleting the source without a selection into the layer that was current:
// the block stays, the source contours go.
TEST_F(MillingCommands, DeletingTheSourceIntoTheCurrentLayerKeepsOnlyTheNewBlock) {
  struct Case {
    const char* name;
    void (*command)();
  } cases[] = {{"contour milling", ContourMillCommand}, {"engraving", EngraveOnLine}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Milling([](TContourMillParamRec& r) {
      r.TargetLayer = 0;
      r.DeleteSource = 'J';
      r.SaveWithTool = 'J';
    });
    PutRecords(LayerName(0), square_);
    SelectionActive = 0;
    Keys({"F1"});
    c.command();
    const Records layer = GetRecords(LayerName(0));
    Block(layer);
    EXPECT_EQ(LayerRecordCounts[0], int32_t(layer.size()));
  }
}

// --- Engraving on the line -------------------------------------------------------------------

TEST_F(MillingCommands, EngravingKeepsTheDepthsOfA3DContour) {
  const Records contour = {Move(0, 0, 0), Draw3D(10, 0, 1.5f), Draw3D(10, 10, 2.5f),
                           Draw3D(0, 10, 0.5f), Draw3D(0, 0, 0)};
  Select(contour);
  Keys({"F1"});
  EngraveOnLine();
  const Records block = Block(GetRecords(LayerName(kTarget)));
  ASSERT_EQ(block.size(), 13u + contour.size());
  for (size_t i = 0; i < contour.size(); ++i) {
    EXPECT_EQ(V(block[12 + i].Op), contour[i].Op);
    EXPECT_EQ(V(block[12 + i].Z), V(contour[i].Z));
  }
  EXPECT_FLOAT_EQ(V(block[1].X), 10.0f);
  EXPECT_FLOAT_EQ(V(block[1].Y), 10.0f);
  // Kept ("N"): the selection is back in its layer.
  EXPECT_EQ(GetRecords(LayerName(0)).size(), contour.size());
}

// --- Per-layer parameters ------------------------------------------------------------------

TEST(LayerParameterProposal, SixteenLayersOnRoundTheDrawing) {
  EXPECT_EQ(ProposedTargetLayer(10, 20), 5);
  EXPECT_EQ(ProposedTargetLayer(3, 30), 19);
  EXPECT_EQ(ProposedTargetLayer(0, 15), 0);
}

TEST_F(MillingCommands, LayerParametersProposeATargetAndMachineTheLayerIntoIt) {
  HighestLayer = 30;
  CurrentLayer = 3;
  PutRecords(LayerName(3), square_);
  Keys({"F1"});
  LayerMachiningParameters();
  std::vector<uint8_t> section(2244);
  ReadSection(kLayerMachiningSection, section.data(), uint16_t(section.size()));
  int16_t target = 0;
  std::memcpy(&target, section.data() + 132 + 2, 2);
  EXPECT_EQ(target, 19);
  // The rest of entry 3 keeps the defaults.
  float corner = 0;
  std::memcpy(&corner, section.data() + 132 + 14, 4);
  EXPECT_EQ(corner, 20.0f);
  EXPECT_EQ(section[132 + 28], 'N');
  Block(GetRecords(LayerName(19)));
}

TEST_F(MillingCommands, LayerParametersRefuseTheCurrentLayerAsTarget) {
  HighestLayer = 30;
  CurrentLayer = 3;
  PutRecords(LayerName(3), square_);
  const uint32_t before = LastMessageBox().shownCount;
  Keys({"Enter", "=3\r", "F1", "Enter"});
  LayerMachiningParameters();
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  EXPECT_EQ(LastMessageBox().text, GetText(1921, -39));
  std::vector<uint8_t> section(2244);
  ReadSection(kLayerMachiningSection, section.data(), uint16_t(section.size()));
  EXPECT_EQ(section[132 + 2], 3);
  for (int16_t n = 0; n <= HighestLayer; ++n)
    EXPECT_EQ(GetRecords(LayerName(n)).size(), n == 3 ? square_.size() : 0u) << n;
}

TEST_F(MillingCommands, LayerParameterFormsKeepEditsAndCancelKeepsTheSection) {
  HighestLayer = 30;
  CurrentLayer = 3;
  PutRecords(LayerName(3), square_);
  std::vector<uint8_t> before(2244), after(2244);
  ReadSection(kLayerMachiningSection, before.data(), uint16_t(before.size()));
  // Cancel after a switch: nothing stored.
  Keys({"Enter", "=25\r", "F3", "Esc"});
  LayerMachiningParameters();
  ReadSection(kLayerMachiningSection, after.data(), uint16_t(after.size()));
  EXPECT_EQ(before, after);
  // Short form: target; full form: allowance (field 3); short form: OK.
  Keys({"Enter", "=25\r", "F3", "Enter", "Enter", "=0.5\r", "F3", "F1"});
  LayerMachiningParameters();
  ReadSection(kLayerMachiningSection, after.data(), uint16_t(after.size()));
  int16_t target = 0;
  float allowance = 0;
  std::memcpy(&target, after.data() + 132 + 2, 2);
  std::memcpy(&allowance, after.data() + 132 + 4, 4);
  EXPECT_EQ(target, 25);
  EXPECT_FLOAT_EQ(allowance, 0.5f);
}

// --- Laser hatching ------------------------------------------------------------------------

TEST_F(MillingCommands, LaserHatchingRunsEveryDirectionUnderANamedLaserTool) {
  testing::OpenShippedTexts();
  struct Case {
    uint8_t n;
    std::set<int> tenthsOfDegrees;
  } cases[] = {{6, {0, 300, 600, 900, 1200, 1500}}, {2, {0, 900}}, {4, {0, 450, 900, 1350}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.n));
    Milling([](TContourMillParamRec& r) {
      r.FrameMode = 2;  // recessed: inside the contour
      r.DeleteSource = 'N';
      const int16_t set = 7;
      const float spacing = 0.5f;
      std::memcpy(reinterpret_cast<uint8_t*>(&r) + 64, &set, 2);
      std::memcpy(reinterpret_cast<uint8_t*>(&r) + 66, &spacing, 4);
    });
    Hatch([&c](THatchSettingsRec& h) {
      h.Directions = c.n;
      h.ContoursFlag = 'N';
    });
    PutRecords(LayerName(kTarget), {});
    Select(square_);
    Keys({"F1"});
    LaserDirections();
    const Records block = Block(GetRecords(LayerName(kTarget)));
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(Directions(block), c.tenthsOfDegrees);
    TToolRec tool{};
    ReadToolFromHeaderRecords(block.data(), tool);
    EXPECT_EQ(NameOf(tool), "Laser " + std::to_string(c.n) + " direction(s)");
    EXPECT_EQ(tool.Station, 7);
    EXPECT_EQ(std::bit_cast<float>(KindBits(kKindHatching)), V(block[9].X));
  }
}

// Without a selection the source is the layer itself: keeping it ("N")
// leaves the layer as it was, with no second copy of its contours.
TEST_F(MillingCommands, LaserHatchingOfTheLayerItselfLeavesItsContoursOnce) {
  Milling([](TContourMillParamRec& r) {
    r.FrameMode = 2;
    r.DeleteSource = 'N';
    const float spacing = 0.5f;
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + 66, &spacing, 4);
  });
  Hatch([](THatchSettingsRec& h) {
    h.Directions = 1;
    h.ContoursFlag = 'N';
  });
  PutRecords(LayerName(0), square_);
  SelectionActive = 0;
  Keys({"F1"});
  LaserDirections();
  EXPECT_EQ(GetRecords(LayerName(0)).size(), square_.size());
  Block(GetRecords(LayerName(kTarget)));
}

TEST_F(MillingCommands, RaisedLaserHatchingWithoutOutlineHatchesTheGrownWorkArea) {
  Milling([](TContourMillParamRec& r) {
    r.FrameMode = 1;
    const float spacing = 0.2f;
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + 66, &spacing, 4);
  });
  Hatch([](THatchSettingsRec& h) {
    h.Directions = 1;
    h.ContoursFlag = 'N';
  });
  Select(square_);
  Keys({"F1"});
  LaserDirections();
  const THatchSettingsRec h = Hatch();
  EXPECT_FLOAT_EQ(V(h.Hatch.MinX), -0.05f);
  EXPECT_FLOAT_EQ(V(h.Hatch.MinY), -0.05f);
  EXPECT_FLOAT_EQ(V(h.Hatch.MaxX), 100.05f);
  EXPECT_FLOAT_EQ(V(h.Hatch.MaxY), 50.05f);
  EXPECT_FLOAT_EQ(V(h.Hatch.Offset), 0.05f);
  EXPECT_FLOAT_EQ(V(h.Hatch.Step), 0.2f);
  EXPECT_EQ(V(h.Hatch.Angle), 0.0f);
  EXPECT_EQ(V(h.Hatch.BoxFromContours), 0);
}

TEST_F(MillingCommands, AFailingLaserDirectionIsReportedAndTheOthersAreHatched) {
  Milling([](TContourMillParamRec& r) {
    r.FrameMode = 2;
    const float spacing = 0.5f;
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + 66, &spacing, 4);
  });
  Hatch([](THatchSettingsRec& h) {
    h.Directions = 6;
    h.ContoursFlag = 'N';
  });
  // The third direction (60 degrees) fails with code 24.
  LaserDirectionHatch = [](const std::string& points, const std::string& lines, int16_t colour,
                           THatchParamRec& p, uint8_t& code) {
    if (std::abs(p.Angle - float(std::numbers::pi / 3)) < 1e-4f) {
      code = kHatchTooManySegments;
      return;
    }
    HatchContours(points, lines, colour, p, code);
  };
  Select(square_);
  const uint32_t before = LastMessageBox().shownCount;
  // The hatch's Escape polls take keys as well: enough Enters that the box
  // still finds one.
  // The engine's message is a language text of the shipped file.
  testing::OpenShippedTexts();
  Keys({"F1", "=" + std::string(100, '\r')});
  LaserDirections();
  EXPECT_EQ(LastMessageBox().shownCount - before, 1u);
  // Code 20 + 24: the message of too many hatch paths, text 9617.
  EXPECT_EQ(LastMessageBox().text.substr(0, 10), "Hatching: ");
  const Records block = Block(GetRecords(LayerName(kTarget)));
  EXPECT_EQ(Directions(block), (std::set<int>{0, 300, 900, 1200, 1500}));
}

// A selection that a module's exit could not take back waits in the
// intermediate under the park mark while the user laser-hatches other
// contours, as they are and offset: it stays there whole, and the source
// goes back into its layer as it was, though the hatching works on it
// oriented.
TEST_F(MillingCommands, LaserHatchingLeavesASelectionLeftParkedAndTheSourceAsItWas) {
  const Records source = Square(10, 10, 30, 20, false);
  for (const float offset : {0.0f, 0.05f}) {
    SCOPED_TRACE(offset);
    Milling([offset](TContourMillParamRec& r) {
      r.FrameMode = 2;
      r.DeleteSource = 'N';
      r.Allowance = offset;
      const float spacing = 0.5f;
      std::memcpy(reinterpret_cast<uint8_t*>(&r) + 66, &spacing, 4);
    });
    Hatch([](THatchSettingsRec& h) {
      h.Directions = 2;
      h.ContoursFlag = 'N';
    });
    PutRecords(LayerName(0), {});
    PutRecords(LayerName(kTarget), {});
    const LeftParkedSelection left(Square(60, 5, 90, 45));
    Select(source);
    MarkSelectionUserRecords();
    Keys({"F1"});
    LaserDirections();
    left.ExpectStillParked();
    EXPECT_EQ(RecordBytes(GetRecords(LayerName(0))), RecordBytes(source));
    EXPECT_EQ(SelectionActive, 0);
    EXPECT_EQ(Directions(Block(GetRecords(LayerName(kTarget)))), (std::set<int>{0, 900}));
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
