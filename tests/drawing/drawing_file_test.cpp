// The native drawing file: a whole drawing saved and opened again, insert,
// the version table, damaged files and failed saves.
#include "drawing/drawing_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "drawing/drawing_file_fixture.h"
#include "machining/property_store.h"
#include "machining/tool_table.h"
#include "support/file_size_limit.h"
#include "ui/drawing_frame.h"
#include "ui/element_drawing.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Draw;
using testing::Move;
using testing::Records;
using testing::RecordBytes;

// A square on layer 0 whose move-to tags object 7, a tool block on layer 3.
const Records kSquare = {Move(10, 10, -1007), Draw(60, 10), Draw(60, 60), Draw(10, 60), Draw(10, 10)};
// Six records of 13 bytes. The header test counts them with the five of kSquare and two layer
// switches, so adding one here changes its 13 * (2 + 5 + 6).
const Records kToolBlock = {{1, 0, 0, 0}, {5, 100, 100, 0}, {150, 3, 0, 0}, Move(1, 1), Draw(2, 2, -1), {9, 0, 0, 0}};

// BuildDrawing fills every part a drawing file carries, and FreshState puts values in place that
// differ from it. A test saves in between, so what it finds after reading must have come from the
// file.
class DrawingFileTest : public testing::DrawingFileFixture {
 protected:
  // The drawing of the round trip: layers, a text line, two tools, a frame,
  // help lines, layer machining, properties, work area and notes.
  void BuildDrawing() {
    PutLayer(0, kSquare);
    PutLayer(3, kToolBlock);
    // kSquare tags object 7 through its Z of -1007, that is -(1000 + 7). No layer uses object 9,
    // so a save has to leave it out.
    WriteFile("EIGENSCH.TMP", "#000007\r\nTASCHE 1 2 3\r\n#000009\r\nBOHRUN 4\r\n");
    AddTextLine("Hello sign", 0);
    for (int16_t i : {0, 3}) {
      // The record is read first and then changed, so the fields not set here keep valid values.
      TToolRec tool;
      GetToolRec(tool, i);
      tool.Name[0] = 8;
      std::memcpy(tool.Name + 1, "V-cutter", 8);
      // Gives 1.5 for tool 0 and 4.5 for tool 3, so a record that lands in the wrong slot shows.
      tool.PlungeDepth = 1.5f + i;
      tool.Colour = uint16_t(LayerColour(i));
      SetToolRec(tool, i);
    }
    WriteFile("RAHMEN.TMP", RecordBytes({Move(0, 0), Draw(200, 0), Draw(200, 100), Draw(0, 0)}));
    std::string help = Section(1);
    const float x = 12.5f;
    std::memcpy(help.data(), &x, 4);
    WriteSection(1, help.data(), uint16_t(help.size()));
    std::string machining = Section(80);
    // Every seventh byte gets a value that follows its position, taken modulo 251 and not 256:
    // byte 7 holds 7, byte 252 holds 1. A section read back shifted or cut would not compare
    // equal.
    for (size_t i = 0; i < machining.size(); i += 7) machining[i] = char(i % 251);
    WriteSection(80, machining.data(), uint16_t(machining.size()));
    WorkArea = {{1, 0, 0}, {5, 200, 100}};
    WorkMargins = {{3, 5, 6}, {0, 7, 8}};
    // Notes carry their length in byte 0 and the text from byte 1. This one is set in memory only;
    // nothing here writes it to ZS01.TMP.
    SignHeader.Notes[0][0] = 10;
    std::memcpy(&SignHeader.Notes[0][1], "Customer A", 10);
  }

  // Empties every work file and section the drawing file restores.
  void FreshState() {
    // Runs up to the present HighestLayer, before that goes back to 15 below, so layers added by
    // an earlier read are emptied too.
    for (int i = 0; i <= HighestLayer; ++i) WriteFile("Layer" + std::to_string(i) + ".TMP", "");
    for (const char* name : {"EIGENSCH.TMP", "RAHMEN.TMP"}) WriteFile(name, "");
    WriteDefaultSettings();
    HighestLayer = 15;
    NewSign();
    SignHeader = DefaultSignHeader();
    // A small area unlike the one BuildDrawing sets, so the 200 expected after opening can only
    // come from the file.
    WorkArea = {{0, -5, -5}, {5, 5, 5}};
    // The layer files were written directly and not through PutLayer, so their counts must be
    // brought up to date here.
    UpdateAllLayerCounts();
  }
};

TEST_F(DrawingFileTest, SavedDrawingOpensIntoAFreshStateUnchanged) {
  BuildDrawing();
  // The expected bytes are taken before the save, because FreshState wipes the work files and
  // sections they come from.
  const std::string layer0 = Layer(0), layer3 = Layer(3), line = TextLineBytes(1);
  const std::string help = Section(1), tools = Section(15), machining = Section(80);
  const std::string frame = ReadFile("RAHMEN.TMP");
  ASSERT_TRUE(WriteDrawingFile("", Path("job.SLD"), 255));
  // No file under the temporary name may stay beside the finished drawing.
  EXPECT_FALSE(Exists("job.SLD.~new"));

  FreshState();
  ASSERT_TRUE(Read("job.SLD", 0));
  EXPECT_EQ(Layer(0), layer0);
  EXPECT_EQ(Layer(3), layer3);
  EXPECT_EQ(TextLineBytes(1), line);
  EXPECT_EQ(int(SignHeader.LineCount), 1);
  EXPECT_EQ(Section(1), help);
  // The file holds one tool record for each of the 16 layers, so only the first 16 records of the
  // section are compared.
  EXPECT_EQ(Section(15).substr(0, 16 * sizeof(TToolRec)), tools.substr(0, 16 * sizeof(TToolRec)));
  EXPECT_EQ(Section(80), machining);
  EXPECT_EQ(ReadFile("RAHMEN.TMP"), frame);
  // Only the object the layers use travels with the drawing.
  EXPECT_EQ(ReadFile("EIGENSCH.TMP"), "#000007\r\nTASCHE 1 2 3\r\n");
  EXPECT_EQ(int(WorkArea.Min.Op), 1);
  EXPECT_EQ(float(WorkArea.Max.X), 200);
  EXPECT_EQ(float(WorkMargins.Min.X), 5);
  EXPECT_EQ(float(WorkMargins.Max.Y), 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&SignHeader.Notes[0][1]), SignHeader.Notes[0][0]),
            "Customer A");
}

// A drawing from an older version carries version-52 tool records: they
// come in upgraded, their stale plunge angle cleared.
TEST_F(DrawingFileTest, OldToolRecordsAreUpgradedOnOpen) {
  BuildDrawing();
  ASSERT_TRUE(WriteDrawingFile("", Path("old.SLD"), 255));
  std::string file = ReadFile("old.SLD");
  TDrawingHeaderRec h;
  std::memcpy(&h, file.data(), sizeof h);
  TToolRec tool;
  // Tool records lie one after the other from the third offset on, so tool 3 begins 3 * 140 = 420
  // bytes into its section.
  const size_t at = size_t(h.SectionOffsets[2]) + 3 * sizeof(TToolRec);
  std::memcpy(&tool, file.data() + at, sizeof tool);
  tool.Version = 52;
  tool.PlungeAngle = 77.0f;
  std::memcpy(file.data() + at, &tool, sizeof tool);
  WriteFile("old.SLD", file);

  FreshState();
  ASSERT_TRUE(Read("old.SLD", 0));
  GetToolRec(tool, 3);
  EXPECT_EQ(int(tool.Version), int(kToolRecVersion));
  EXPECT_EQ(float(tool.PlungeAngle), 0.0f);
  // 1.5 + 3 from BuildDrawing: the upgrade clears the angle but must leave the other fields as
  // they were.
  EXPECT_EQ(float(tool.PlungeDepth), 4.5f);
}

TEST_F(DrawingFileTest, WrittenHeaderRecordsWhereEachSectionBegins) {
  BuildDrawing();
  WriteFile("ZS01.TMP", ReadFile("ZS01.TMP"));
  AddTextLine("");  // a line without text is not written
  ASSERT_TRUE(WriteDrawingFile("", Path("job.SLD"), 255));
  const std::string file = ReadFile("job.SLD");
  TDrawingHeaderRec h;
  std::memcpy(&h, file.data(), sizeof h);
  EXPECT_EQ(int(h.FormatVersion), 10);
  EXPECT_EQ(int(h.LineCount), 1);
  // The layers begin behind the 379-byte header and the single 160-byte text line, at 539. The
  // empty line takes no room.
  EXPECT_EQ(int32_t(h.SectionOffsets[0]), 379 + 160);
  // Two layer switches and the records of both layers.
  EXPECT_EQ(int32_t(h.SectionOffsets[1] - h.SectionOffsets[0]), 13 * (2 + 5 + 6));
  EXPECT_EQ(int32_t(h.SectionOffsets[2] - h.SectionOffsets[1]), 443);
  EXPECT_EQ(int32_t(h.SectionOffsets[3] - h.SectionOffsets[2]), 140 * 16);
  EXPECT_EQ(int32_t(h.Reserved97[2]), int32_t(file.size()));
  // The entries after the end of the machining data are not left at zero; they repeat the offset
  // in entry 0, where the properties begin.
  for (int i = 3; i < 18; ++i) EXPECT_EQ(int32_t(h.Reserved97[i]), int32_t(h.Reserved97[0]));

  // Mode 1: the element file alone, every later offset at the end.
  testing::PutRecords("part.TMP", kSquare);
  ASSERT_TRUE(WriteDrawingFile("part.TMP", Path("part.SLD"), 1));
  const std::string part = ReadFile("part.SLD");
  std::memcpy(&h, part.data(), sizeof h);
  // Five records make 379 + 65 = 444 bytes, so no layer switch is written before them.
  EXPECT_EQ(part.size(), 379u + kSquare.size() * 13);
  EXPECT_EQ(int(h.LineCount), 0);
  for (int32_t o : {h.SectionOffsets[1], h.SectionOffsets[2], h.SectionOffsets[3], h.Reserved97[0],
                    h.Reserved97[1], h.Reserved97[2]})
    EXPECT_EQ(o, int32_t(part.size()));
  FreshState();
  // The part names no layer, so an insert puts its records on the current one.
  CurrentLayer = 4;
  ASSERT_TRUE(Read("part.SLD", 1));
  EXPECT_EQ(Layer(4), RecordBytes(kSquare));
}

TEST_F(DrawingFileTest, InsertKeepsTheCurrentHeaderAndRenumbersTakenObjects) {
  BuildDrawing();
  ASSERT_TRUE(WriteDrawingFile("", Path("job.SLD"), 255));
  FreshState();
  // The current drawing: its own object 7, one line, its own work area.
  PutLayer(0, {Move(1, 1, -1007), Draw(2, 2)});
  // Number 7 is taken here by a different property than in the file. The insert may neither
  // overwrite it nor let the square point at it.
  WriteFile("EIGENSCH.TMP", "#000007\r\nBOHRUN 9\r\n");
  AddTextLine("Current");
  WorkArea = {{0, 0, 0}, {5, 50, 50}};
  SignHeader.Notes[0][0] = 1;
  SignHeader.Notes[0][1] = 'B';
  TFileVar f;
  Assign(f, WorkFolder + "ZS01.TMP");
  // Opens the existing file for reading and writing in units of one byte. Only the header at its
  // start is replaced, so the text line behind it stays, and file and memory agree before the
  // insert.
  Reset(f, 1, 2);
  uint32_t put = 0;
  BlockWrL(f, &SignHeader, sizeof SignHeader, put);
  Close(f);
  const TDrawingHeaderRec before = SignHeader;

  ASSERT_TRUE(Read("job.SLD", 1));
  EXPECT_EQ(int(SignHeader.LineCount), 2);
  EXPECT_EQ(std::memcmp(&SignHeader.WorkArea, &before.WorkArea, sizeof before.WorkArea), 0);
  EXPECT_EQ(std::memcmp(SignHeader.Notes, before.Notes, sizeof before.Notes), 0);
  EXPECT_EQ(float(WorkArea.Max.X), 50);
  // The string returned by TextLineBytes lives only until the end of this statement, so the
  // pointer into it must not be kept in a variable.
  EXPECT_EQ(TextLineText(*reinterpret_cast<const TTextLineRec*>(TextLineBytes(2).data())),
            "Hello sign");
  // The inserted square follows the current contour and points at the new
  // number its property got.
  const Records layer0 = testing::GetRecords(WorkFolder + "Layer0.TMP");
  ASSERT_EQ(layer0.size(), 2 + kSquare.size());
  // Record 2 is the first inserted one, after the two current records. Its tag moved from object 7
  // to 8, the next free number, while record 0 keeps 7.
  EXPECT_EQ(float(layer0[2].Z), -1008.0f);
  EXPECT_EQ(float(layer0[0].Z), -1007.0f);
  const std::string store = ReadFile("EIGENSCH.TMP");
  EXPECT_NE(store.find("#000007\r\nBOHRUN 9"), std::string::npos);
  EXPECT_NE(store.find("#000008\r\nTASCHE 1 2 3"), std::string::npos);
}

// A drawing file built by hand: header values, text lines and sections.
struct HandFile {
  TDrawingHeaderRec header{};
  std::string layers, help, tools, frame, properties, machining;
  // Each offset is where one section ends and the next begins, and the last one is the file size.
  // With no text lines and 52 bytes of layers the first two are 379 and 431. The order of the sums
  // must match the order in which the sections are joined at the end.
  std::string Build() const {
    TDrawingHeaderRec h = header;
    int32_t at = 379 + h.LineCount * 160;
    h.SectionOffsets[0] = at;
    h.SectionOffsets[1] = at += int32_t(layers.size());
    h.SectionOffsets[2] = at += int32_t(help.size());
    h.SectionOffsets[3] = at += int32_t(tools.size());
    h.Reserved97[0] = at += int32_t(frame.size());
    h.Reserved97[1] = at += int32_t(properties.size());
    h.Reserved97[2] = at += int32_t(machining.size());
    std::string out = testing::Bytes(&h, sizeof h);
    // The text lines are zero bytes; they only take up the room that LineCount announces.
    out += std::string(size_t(h.LineCount) * 160, '\0');
    return out + layers + help + tools + frame + properties + machining;
  }
};

TEST_F(DrawingFileTest, EachVersionRangeReadsWhatItHolds) {
  TToolRec tool;
  GetToolRec(tool, 1);
  tool.Name[0] = 1;
  tool.Name[1] = 'T';
  struct Case {
    uint8_t version;
    bool warns, toolsRead, frameKept;
  } cases[] = {
      {4, false, true, false},
      {6, false, true, true},
      {10, false, true, true},
      // Newer and unknown versions: the layers only, up to the end of the file.
      {15, true, false, false},
      {2, false, false, false},
  };
  const std::string drawn = RecordBytes({Move(1, 1), Draw(2, 2), Draw(3, 3)});
  const std::string frame = RecordBytes({Move(0, 0), Draw(1, 0), Draw(1, 1), Draw(0, 0)});
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.version));
    FreshState();
    const bool known = c.version >= 4 && c.version <= 10;
    HandFile f;
    f.header.FormatVersion = c.version;
    f.header.WorkArea = {{1, 0, 0}, {5, 10, 10}};
    // The switch to layer 0 comes first. It steers the reading and is not stored, so the layer is
    // compared with the drawn records alone.
    f.layers = RecordBytes({{128, 0, 0, 0}}) + drawn;
    f.frame = frame;
    if (known) {
      f.help = Section(1);
      // A zeroed record for tool 0 pushes the named one into slot 1. Two records are enough; the
      // section need not hold all 16.
      f.tools = std::string(140, '\0') + testing::Bytes(&tool, sizeof tool);
      f.machining = std::string(2244, '\x01');
    } else {
      // Read as element records from the layer start to the end: the frame
      // behind the layers lands in layer 0 too, a cut record at the end
      // does not.
      f.machining = "cut!";
    }
    const std::string bytes = f.Build();
    WriteFile("v.SLD", bytes);
    const uint32_t shown = LastMessageBox().shownCount;
    ASSERT_TRUE(Read("v.SLD", 0));
    EXPECT_EQ(LastMessageBox().shownCount - shown, c.warns ? 1u : 0u);
    if (c.warns) {
      EXPECT_NE(LastMessageBox().text.find("Only its layers"), std::string::npos);
    }
    TToolRec read;
    GetToolRec(read, 1);
    EXPECT_EQ(read.Name[0] == 1, c.toolsRead);
    EXPECT_EQ(ReadFile("RAHMEN.TMP") == f.frame, c.frameKept);
    EXPECT_EQ(Layer(0), known ? drawn : drawn + frame);
  }
}

TEST_F(DrawingFileTest, OldNotesTurnAnsiAndOldHeadersGetTheirDefaults) {
  struct Case {
    uint8_t version;
    uint8_t noteByte;
    // Version 8 turns the note byte 0x84 into 0xE4, while version 9 keeps it. Version 6 converts
    // it too and replaces the stored 7.5 by the default 3.0.
    float signDistance;
  } cases[] = {{8, 0xE4, 7.5f}, {9, 0x84, 7.5f}, {6, 0xE4, 3.0f}};
  for (const Case& c : cases) {
    // All sections stay empty, so the file is the bare 379-byte header, which must still open.
    HandFile f;
    f.header.FormatVersion = c.version;
    f.header.Reserved169 = 7.5f;
    f.header.RunningNumber = 0;
    f.header.Notes[0][0] = 1;
    f.header.Notes[0][1] = 0x84;  // a-umlaut in the DOS code page
    WriteFile("n.SLD", f.Build());
    ASSERT_TRUE(Read("n.SLD", 0));
    EXPECT_EQ(int(SignHeader.Notes[0][1]), int(c.noteByte)) << int(c.version);
    EXPECT_EQ(float(SignHeader.Reserved169), c.signDistance) << int(c.version);
    // A running number of 0 in the file becomes 1 in each of the three versions.
    EXPECT_EQ(int32_t(SignHeader.RunningNumber), 1);
  }
}

TEST_F(DrawingFileTest, LayerSwitchesAndHugeCoordinates) {
  HandFile f;
  f.header.FormatVersion = 10;
  f.layers = RecordBytes({{128, 2, 0, 0}, Move(1, 1), Draw(2000000, 0), Draw(0, -1e6f), Draw(3, 3, 1e7f),
                          Draw(4, 4), {128, 50, 0, 0}, Move(5, 5), {128, 51, 0, 0}, Draw(6, 6),
                          {2, 0, 0, 0}, {128, -3, 0, 0}, Draw(7, 7)});
  WriteFile("l.SLD", f.Build());
  ASSERT_TRUE(Read("l.SLD", 0));
  // Three draws are dropped: X of 2000000, Y of exactly -1e6 and Z of 1e7. The limit applies to
  // each axis and in both directions, and the records around them stay.
  EXPECT_EQ(Layer(2), RecordBytes({Move(1, 1), Draw(4, 4)}));
  // 50 becomes 49 (the drawing grows to it); 51 and negative switches are
  // ignored, so their records stay on layer 49; op 2 is dropped.
  EXPECT_EQ(HighestLayer, 49);
  EXPECT_EQ(Layer(49), RecordBytes({Move(5, 5), Draw(6, 6), Draw(7, 7)}));
  EXPECT_NE(LastMessageBox().text.find("More layers"), std::string::npos);
}

TEST_F(DrawingFileTest, DamagedFilesAreRefusedAndTheDrawingStays) {
  BuildDrawing();
  ASSERT_TRUE(WriteDrawingFile("", Path("job.SLD"), 255));
  const std::string good = ReadFile("job.SLD");
  // The drawing open before: different from the file.
  PutLayer(0, {Move(9, 9), Draw(8, 8)});
  const std::string layer0 = Layer(0), sign = ReadFile("ZS01.TMP"), store = ReadFile("EIGENSCH.TMP");
  const std::string machining = Section(80);

  std::vector<std::string> damaged;
  // Cuts at 0, 97, 194 and so on, from the empty file through the header into the sections behind
  // it.
  for (size_t cut = 0; cut < good.size(); cut += 97) damaged.push_back(good.substr(0, cut));
  std::string overCount = good;
  const int16_t lines = 30;
  std::memcpy(&overCount[35], &lines, 2);  // lines reaching past the layer section
  damaged.push_back(overCount);
  std::string pastEnd = good;
  // An offset 13 bytes beyond the last byte of the file.
  const int32_t far = int32_t(good.size()) + 13;
  std::memcpy(&pastEnd[81], &far, 4);
  damaged.push_back(pastEnd);
  std::string ragged = good;
  int32_t layerEnd;
  std::memcpy(&layerEnd, &ragged[81], 4);
  // The layer section grows from 169 to 170 bytes, which is no longer a whole number of 13-byte
  // records.
  layerEnd += 1;
  std::memcpy(&ragged[81], &layerEnd, 4);
  damaged.push_back(ragged);

  // Each file must be refused before anything is written: one message naming the file, and layers,
  // text lines, properties and machining as they were.
  for (size_t i = 0; i < damaged.size(); ++i) {
    WriteFile("bad.SLD", damaged[i]);
    const uint32_t shown = LastMessageBox().shownCount;
    EXPECT_FALSE(Read("bad.SLD", 0)) << i;
    EXPECT_EQ(LastMessageBox().shownCount, shown + 1) << i;
    EXPECT_NE(LastMessageBox().text.find("cannot be opened"), std::string::npos) << i;
    EXPECT_NE(LastMessageBox().text.find("bad.SLD"), std::string::npos) << i;
    EXPECT_EQ(Layer(0), layer0) << i;
    EXPECT_EQ(ReadFile("ZS01.TMP"), sign) << i;
    EXPECT_EQ(ReadFile("EIGENSCH.TMP"), store) << i;
    EXPECT_EQ(Section(80), machining) << i;
  }
  EXPECT_FALSE(Read("missing.SLD", 0));
  EXPECT_EQ(Layer(0), layer0);
}

TEST_F(DrawingFileTest, FailedSaveKeepsTheOldFile) {
  BuildDrawing();
  ASSERT_TRUE(WriteDrawingFile("", Path("job.SLD"), 255));
  const std::string old = ReadFile("job.SLD");
  // 26000 bytes of records, far more than the 100 spare bytes allowed below. The layer is written
  // before the limit applies, so only the save runs into it.
  PutLayer(0, Records(2000, Draw(1, 1)));
  {
    // The limit ends with this block, so the checks and the clean-up run without it.
    testing::FileSizeLimit limit(old.size() + 100);
    EXPECT_FALSE(Answering([&] { return WriteDrawingFile("", Path("job.SLD"), 255); }));
  }
  EXPECT_EQ(ReadFile("job.SLD"), old);
  EXPECT_FALSE(Exists("job.SLD.~new"));
  EXPECT_NE(LastMessageBox().text.find("Error writing"), std::string::npos);
}

TEST_F(DrawingFileTest, EnsureLayerCountGrowsOnlyUpwards) {
  // The argument is a count and HighestLayer an index from 0. Ten layers are fewer than the 16
  // present, so nothing changes; 20 raises the index to 19.
  EnsureLayerCount(10);
  EXPECT_EQ(HighestLayer, 15);
  EnsureLayerCount(20);
  EXPECT_EQ(HighestLayer, 19);
  EXPECT_TRUE(Exists("Layer19.TMP"));
  int16_t stored = 0;
  std::string s3 = Section(3);
  // The settings keep the count, 20, as a 16-bit value at byte 60 of section 3, not the highest
  // index.
  std::memcpy(&stored, s3.data() + 60, 2);
  EXPECT_EQ(stored, 20);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
