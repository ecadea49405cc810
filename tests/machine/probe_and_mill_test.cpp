// Probe-and-mill: the projection file that keeps the last projection, its
// information text, restoring it as the job, a repeat with the plunge
// offset against the simulated LANG MCG controller, and saving it as a
// drawing.
#include <gtest/gtest.h>

#include "support/text_file.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "digitize_fixture.h"
#include "fonts/text_records.h"
#include "machine/machine_dispatch.h"
#include "machine/probe_and_mill.h"
#include "support/element_file_io.h"
#include "support/message_boxes.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::AnswerEachBox;
using testing::Draw3D;
using testing::JobToolRec;
using testing::Move;
using testing::Records;
using testing::ToolBlock;

// Checks how a finished projection is stored, restored, milled again and exported, mostly by
// comparing file contents byte for byte. The projection file is a text of fixed length followed
// directly by element records, and FileText and RecordBytes give both sides of a comparison as
// strings. Restoring puts those records in place as the working job and takes the plunge offset
// from the text; the repeat then mills that job on the simulated controller. The remaining tests
// cover refusals, where one message box and unchanged state are expected.
std::string FileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The memory image of the records serves as their file image. This needs a record without padding;
// the size checks below count on 13 bytes each.
std::string RecordBytes(const Records& r) {
  return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TElementRec));
}

class ProbeAndMillTest : public testing::DigitizeTest {
 protected:
  // The menu's messages are the program's own language texts.
  void SetUp() override {
    DigitizeTest::SetUp();
    testing::OpenShippedTexts();
  }
  // The projected job: tool 1 (station 1, length 1) on a line whose depth
  // rises from 0.5 to 1.5.
  static Records Projected() {
    return ToolBlock(JobToolRec({.plunge = 0.5f, .station = 1}),
                     {Move(0, 0), Draw3D(0, 0, 0.5f), Draw3D(10, 0, 1.5f)});
  }
  void WriteProjectionFile(const std::string& info, const Records& records) {
    // Binary mode keeps "\r\n" and the record bytes as they are. The stream closes on return, so
    // the code under test finds the complete file.
    std::ofstream out(kProjectionFileName, std::ios::binary);
    out << info << RecordBytes(records);
  }
};

TEST_F(ProbeAndMillTest, TheProjectionInfoIsATextOfAHundredAndFourBytes) {
  const std::string info = MakeProjectionInfo(0);
  ASSERT_EQ(info.size(), 104u);
  EXPECT_EQ(info.substr(0, 39), "LANG MCG probe & mill\r\nProjection made ");
  const size_t star = info.find('*');
  ASSERT_NE(star, std::string::npos);
  // The offset is a star and a number eight characters wide, with spaces filling the rest. The
  // fixed total length lets the text be rewritten in place without moving the records behind it.
  EXPECT_EQ(info.substr(star - 2, 11), "\r\n*   0.000");
  EXPECT_EQ(info.find_first_not_of(' ', star + 9), std::string::npos);
  // Using the star position found in the other text also checks that the part before it keeps its
  // length.
  EXPECT_EQ(MakeProjectionInfo(-2.5f).substr(star, 9), "*  -2.500");
  // One status-line text: line ends become " / ", the star the offset's name.
  const std::string shown = FormatProjectionInfo(info);
  // Forty characters instead of 39, because " / " is one longer than the line end it replaces. The
  // trailing spaces are gone from the shown text.
  EXPECT_EQ(shown.substr(0, 40), "LANG MCG probe & mill / Projection made ");
  EXPECT_EQ(shown.substr(shown.size() - 18), " / Plunge=   0.000");
}

TEST_F(ProbeAndMillTest, OffsetChangeRewritesOnlyTheInformationText) {
  TProbeMillState s;
  WriteProjectionFile(MakeProjectionInfo(0), Projected());
  s.PlungeOffset = 0.2f;
  UpdateProjectionInfo(s);
  const std::string bytes = FileText(kProjectionFileName);
  // A truncated file or a text of another length would fail here, before the contents are
  // compared.
  ASSERT_EQ(bytes.size(), 104 + Projected().size() * 13);
  EXPECT_NE(bytes.substr(0, 104).find("*   0.200"), std::string::npos);
  EXPECT_EQ(bytes.substr(104), RecordBytes(Projected()));
}

TEST_F(ProbeAndMillTest, RestoredProjectionRepeatsWithTheOffsetAddedToTheClampingZ) {
  testing::SimulatedController sim(1, &clock_);
  sim.SetModel(&model_);
  SetStationToolLength(rec_, 1, 1.0f);
  // The machine window prepared the job; the projection kept from an
  // earlier session carries the offset 0.2.
  PrepareJob(ToolBlock(JobToolRec({.plunge = 0.5f, .station = 1}), {Move(0, 0), testing::Draw(10, 0)}));
  WriteProjectionFile(MakeProjectionInfo(0.2f), Projected());
  TProbeMillState s;
  // The clamping height comes from the state, whereas the offset is read from the file by
  // RestoreProjection.
  s.ClampZ = 40;
  RestoreProjection(s, job_);
  EXPECT_FLOAT_EQ(s.PlungeOffset, 0.2f);
  // The base job's name is kept in JobFileCopy while JobFile points to the restored records, so
  // the original job can be found again.
  EXPECT_EQ(job_.JobFileCopy, "JOB.VEK");
  EXPECT_EQ(job_.JobFile, "JOB.BAK");
  EXPECT_EQ(RecordBytes(testing::GetRecords("JOB.BAK")), RecordBytes(Projected()));

  // No tool change; the run's own questions answered no as well.
  testing::UseInput(std::make_unique<AnswerEachBox>('N'));
  RepeatProjectedMilling(s, rec_, job_);
  testing::SettleInput();
  sim.Settle(clock_.NowMs());
  // Machine Z = depth + clamping Z 40 + 0.2 - tool length 1.
  const std::vector<testing::McgModel::Position> feeds = {testing::StepsAt(100, 50, 39.7),
                                                          testing::StepsAt(110, 50, 40.7)};
  EXPECT_EQ(model_.Feeds(), feeds);
  // The clamping height is 40 again afterwards; if the offset stayed in it, every repeat would
  // mill deeper by another 0.2.
  EXPECT_FLOAT_EQ(MachineClamp(rec_, 1)->Z, 40);
}

TEST_F(ProbeAndMillTest, ProjectionSavedAsADrawingFile) {
  WriteProjectionFile(MakeProjectionInfo(0), Projected());
  const std::string description(60, 'd');
  ASSERT_TRUE(WriteProjectionDrawing("PROJ.SLD", description));
  const std::string b = FileText("PROJ.SLD");
  const size_t records = Projected().size() * 13;
  // A header of 379 bytes, then the records; the 104-byte information text is not carried over.
  ASSERT_EQ(b.size(), 379 + records);
  // Copies the bytes because offsets such as 77 are not aligned for a 32-bit read.
  auto int32At = [&b](size_t at) {
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  EXPECT_EQ(uint8_t(b[174]), 8);
  // The first note holds the description cut to 50 characters, the others
  // are empty.
  EXPECT_EQ(uint8_t(b[175]), 50);
  EXPECT_EQ(b.substr(176, 50), std::string(50, 'd'));
  EXPECT_EQ(uint8_t(b[226]), 0);
  EXPECT_EQ(uint8_t(b[277]), 0);
  EXPECT_EQ(uint8_t(b[328]), 0);
  // Offset 77 holds the position of the first record; the fields checked below hold the position
  // just past the last one, which equals the file size.
  EXPECT_EQ(int32At(77), 379);
  const int32_t end = int32_t(379 + records);
  for (size_t at : {81, 85, 89, 97, 101}) EXPECT_EQ(int32At(at), end) << at;
  for (size_t at = 105; at <= 165; at += 4) EXPECT_EQ(int32At(at), end) << at;
  EXPECT_EQ(b.substr(379), RecordBytes(Projected()));
}

TEST_F(ProbeAndMillTest, StoredProjectionIsShownWithTheQuestionItAsks) {
  testing::OpenShippedTexts();
  WriteProjectionFile(MakeProjectionInfo(0), Projected());
  bool confirmed = false;
  EXPECT_EQ(testing::CountMessageBoxes([&] { confirmed = ConfirmProjectionData(); }), 1u);
  const std::string& text = LastMessageBox().text;
  const std::string question = "\r\nMill again with these projection data?";
  ASSERT_GE(text.size(), question.size());
  EXPECT_EQ(text.substr(text.size() - question.size()), question) << text;
}

TEST_F(ProbeAndMillTest, MissingProjectionIsReportedAndNothingRuns) {
  TProbeMillState s;
  job_.JobFile = job_.JobFileCopy = "JOB.VEK";
  RestoreProjection(s, job_);
  EXPECT_EQ(job_.JobFile, "JOB.VEK");
  // Starts as true so that the false checked below must come from the call.
  bool confirmed = true;
  EXPECT_EQ(testing::CountMessageBoxes([&] { confirmed = ConfirmProjectionData(); }), 1u);
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(LastMessageBox().text, "No projection data!");
  // The repeat makes its own check and reports a different message, so it does not depend on the
  // confirmation having been asked first.
  EXPECT_EQ(testing::CountMessageBoxes([&] { RepeatProjectedMilling(s, rec_, job_); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "Digitize the surface first!");
}

TEST_F(ProbeAndMillTest, ProbeLengthMustBeSetBeforeTheProbeIsTheTool) {
  TScanParamRec p{};
  ReadScanParams(p);
  p.ProbeLength = 0;
  WriteScanParams(p);
  EXPECT_EQ(testing::CountMessageBoxes([&] { EXPECT_FALSE(SetProbeAsTool(rec_)); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "Enter the probe length first!");
  // A refusal must leave the spindle's station as it was.
  EXPECT_EQ(int(rec_.StationInSpindle), 1);
  p.ProbeLength = 42.5f;
  WriteScanParams(p);
  EXPECT_TRUE(SetProbeAsTool(rec_));
  // The probe is entered as station 99, and its length is stored like that of any tool, so
  // StationToolLength returns it.
  EXPECT_EQ(int(rec_.StationInSpindle), 99);
  EXPECT_EQ(int(rec_.ToolInUse), 99);
  EXPECT_FLOAT_EQ(StationToolLength(rec_, 99), 42.5f);
}

TEST_F(ProbeAndMillTest, OtherMachinesGetNoMenu) {
  // The MCG tests use type 2; any other type should end in this single message before a menu
  // appears.
  rec_.Type = 3;
  job_.JobFile = "JOB.VEK";
  EXPECT_EQ(testing::CountMessageBoxes([&] { RunProbeAndMillMenu(rec_, job_); }), 1u);
  EXPECT_EQ(LastMessageBox().text, "Output only with a LANG MCG!");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
