/*
 * Checks the machine record as a fixed 4075-byte image: its default contents, the offsets of its
 * tables, its trip through a parameter file and the values that a change of type puts in. Each
 * test that reads a record starts from a zeroed settings block with the default section written
 * in. Many comparisons use raw bytes, since record, section and file share one layout.
 */
#include "machine/machine_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "machine/drivers/vav_driver.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class MachineRecordTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
    WriteDefaultSection(kMachineSection);
  }
  // Reads the stored section directly, so a test can tell whether a load changed the settings as
  // well as the record in memory.
  static std::vector<uint8_t> SectionBytes() {
    std::vector<uint8_t> out(kMachineRecSize);
    ReadSection(kMachineSection, out.data(), uint16_t(out.size()));
    return out;
  }
  static std::string Bytes(const TMachineRec& rec) {
    return std::string(reinterpret_cast<const char*>(&rec), sizeof rec);
  }
};

// The default record written field by field from the record's table, held
// against the image the settings defaults write.
TEST_F(MachineRecordTest, DefaultSectionMatchesTheRecordTable) {
  TMachineRec r;
  // Fields not assigned below are expected to be 0 in the default image.
  std::memset(&r, 0, sizeof r);
  r.Type = 2;
  r.KuhlmannStopOnClose = 'J';
  r.MimakiResendMs = 500;
  r.LengthUnit = 1.0f;
  SetMachineFileName(r, "AUSGABE.TXT");
  r.Unused267 = 1;
  r.RapidSpeed = 10.0f;
  r.MaxFeed = 6.0f;
  r.McgOpenValue = 6;
  r.Unused281 = 6400;
  r.MaxSpindle = 60000.0f;
  r.MinSpindle = 5000.0f;
  r.ReferenceAtOpen = 'N';
  r.ReadProbePoints = 'N';
  r.ClearanceOverrideOn = 'J';
  r.ClearanceOverride = 1.0f;
  r.KuhlmannLwLines = 'N';
  r.MinStep = 0.005f;
  r.TravelX = 480.0f;
  r.TravelY = 300.0f;
  r.TravelZ = 60.0f;
  r.TravelA = 360.0f;
  for (int i = 0; i < 4; ++i) r.AxisFactor[i] = 0.01f;
  r.CheckWorkArea = 'J';
  r.ParkAtEnd = 'J';
  r.Unused361 = 1.0f;
  std::memcpy(r.AxisLetters, "XYZA", 4);
  r.ComPort = 1;
  r.Baud = 9600;
  r.Parity = 'E';
  r.StopBits = 1;
  r.DataBits = 7;
  r.Handshake = 1;
  // A count byte followed by its characters: 15, then fifteen times '1'.
  r.KuhlmannParams[0] = 15;
  std::memset(r.KuhlmannParams + 1, '1', 15);
  r.ToolLengthMode = 3;
  r.McgFlapWhilePaused = 'J';
  r.ProbeTravel = 50.0f;
  r.Unused401 = 0.1f;
  r.ProbeSpeed = 1.0f;
  r.Unused409 = 'N';
  r.LengthReference = 2.0f;
  r.ToolChanger = 'N';
  r.Unused427 = 1;
  r.ToolInUse = 1;
  r.StationStep = 1;
  r.StationInSpindle = 1;
  for (TStationRec& s : r.Stations) s.ToolLength = 1.0f;
  r.Unused2815 = 'K';
  r.Unused2816 = 'R';
  r.Unused2817[4] = 1.0f;
  r.Unused2841[2] = 90.0f;
  r.ClampIndex = 1;
  for (TClampPosRec& c : r.Clamps) {
    c.Z = 1.5f;
    c.CentreX = c.CentreY = 'N';
  }
  r.StepRepeat = 'N';
  r.Columns = r.Rows = 1;
  r.Unused3910 = 'N';
  r.Preview = 'J';
  r.PreviewTravelBox = 'N';
  r.PreviewKind = 'J';
  r.PreviewTurn = 20.0f;
  r.PreviewTilt = 40.0f;
  r.PreviewLineStyle = 1;
  r.Aux1 = r.Aux2 = 'N';
  r.SpindleControl = 'J';
  r.SpindleRunUp = 1.0f;
  r.PauseAtOpen = 'N';
  r.PauseAtToolChange = 'J';
  r.Unused3934 = r.Unused3935 = 'N';
  r.Unused3936 = 0.5f;
  r.KeepPortOpen = 'N';
  r.Unused3941 = 'N';
  r.ToolReleaseWait = 1000.0f;
  r.CircleProbe[0][3] = 30.0f;
  r.CircleProbe[1][3] = 150.0f;
  r.CircleProbe[2][3] = -90.0f;
  r.ProbingTravel = 100.0f;
  r.AutoProbing = 'J';

  const std::vector<uint8_t> image = DefaultSectionImage(kMachineSection);
  // Must hold before the loop, which indexes both buffers up to kMachineRecSize.
  ASSERT_EQ(image.size(), kMachineRecSize);
  const std::string expected = Bytes(r);
  for (size_t i = 0; i < kMachineRecSize; ++i)
    EXPECT_EQ(image[i], uint8_t(expected[i])) << "byte " << i;
}

TEST_F(MachineRecordTest, TablesLieWhereTheFileLayoutPutsThem) {
  TMachineRec r;
  std::memset(&r, 0, sizeof r);
  SetStationToolLength(r, 7, 42.25f);
  SetStationToolLength(r, 99, 9.5f);
  // Number 0 is no table entry: the setter puts the value in ToolChangeSafeZ, while MachineStation
  // gives null for 0 as it does for 100.
  SetStationToolLength(r, 0, 3.0f);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&r);
  float v;
  // Station 7 has its length at byte 603 and station 99 at 2811. They are 92 stations and 2208
  // bytes apart, so a station takes 24 bytes and the length of station n lies at 435 + 24 * n.
  std::memcpy(&v, b + 603, 4);
  EXPECT_EQ(v, 42.25f);
  // The unary plus hands the macro a value instead of a reference into the record, whose odd size
  // of 4075 bytes rules out normal float alignment.
  EXPECT_EQ(+MachineStation(r, 7)->ToolLength, 42.25f);
  std::memcpy(&v, b + 2811, 4);
  EXPECT_EQ(v, 9.5f);
  EXPECT_EQ(+r.ToolChangeSafeZ, 3.0f);
  EXPECT_EQ(+MachineStation(r, 0), nullptr);
  EXPECT_EQ(+MachineStation(r, 100), nullptr);
  SetClampName(*MachineClamp(r, 2), "Vice");
  EXPECT_EQ(b[2920], 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 2921), 4), "Vice");
  EXPECT_EQ(+MachineClamp(r, 21), nullptr);
}

TEST_F(MachineRecordTest, ParameterFileRoundTripsTheWholeRecord) {
  TMachineRec rec;
  ReadMachineRec(rec);
  // The type, a clamp and a station length are changed so that the file differs from the defaults
  // it is loaded over later.
  rec.Type = 5;
  TClampPosRec& vice = *MachineClamp(rec, 2);
  vice.X = 12.5f;
  vice.Y = 40.0f;
  vice.Z = 3.0f;
  SetClampName(vice, "Vice");
  SetStationToolLength(rec, 7, 42.25f);
  ASSERT_TRUE(SaveMachineParamFile(Path("SHOP.PAM"), rec));
  const std::string saved = ReadFile("SHOP.PAM");
  ASSERT_EQ(saved.size(), 4075u);
  EXPECT_EQ(saved, Bytes(rec));
  EXPECT_EQ(uint8_t(saved[2920]), 4);
  float length;
  std::memcpy(&length, saved.data() + 603, 4);
  EXPECT_EQ(length, 42.25f);

  // Into a fresh settings image: the record and section 22 take all 4075 bytes.
  std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
  WriteDefaultSection(kMachineSection);
  TMachineRec loaded;
  ReadMachineRec(loaded);
  EXPECT_TRUE(LoadMachineParamFile(Path("SHOP.PAM"), loaded));
  EXPECT_EQ(Bytes(loaded), saved);
  // The load has to write the section too; a record changed only in memory would be lost at the
  // next ReadMachineRec.
  const std::vector<uint8_t> section = SectionBytes();
  EXPECT_EQ(std::string(section.begin(), section.end()), saved);

  // Another record's file replaces the type too.
  TMachineRec other = loaded;
  other.Type = 9;
  other.TravelX = 407.0f;
  WriteFile("OTHER.PAM", Bytes(other));
  EXPECT_TRUE(LoadMachineParamFile(Path("OTHER.PAM"), loaded));
  EXPECT_EQ(+loaded.Type, 9);
  EXPECT_EQ(Bytes(loaded), Bytes(other));
}

TEST_F(MachineRecordTest, ParameterFileOfAnotherSizeIsRefusedWithTheWarning) {
  // Silent mode is switched off so that the warning reaches the message box being counted; its
  // wording is text 1256 of the file written here.
  SilentMode = 0;
  testing::EnsureHeadlessWindow();
  WriteFile(kTextFileName, testing::MakeTextFile({{1256, "Not a machine file."}}, 3000));
  OpenTextFile();
  VavInitRequest = 0;
  TMachineRec rec;
  ReadMachineRec(rec);
  const std::vector<uint8_t> before = SectionBytes();
  const std::string kept = Bytes(rec);
  // Far too short, one byte short, one byte long and empty: none of them is the exact 4075.
  for (size_t size : {size_t(3000), size_t(4074), size_t(4076), size_t(0)}) {
    SCOPED_TRACE(size);
    // The filler 7 would show in the record or the section if part of a refused file were copied.
    WriteFile("BAD.PAM", std::string(size, '\x07'));
    bool taken = true;
    EXPECT_EQ(testing::CountMessageBoxes([&] { taken = LoadMachineParamFile(Path("BAD.PAM"), rec); }),
              1u);
    EXPECT_FALSE(taken);
    EXPECT_NE(LastMessageBox().text.find("Not a machine file."), std::string::npos);
    EXPECT_EQ(Bytes(rec), kept);
    EXPECT_EQ(SectionBytes(), before);
  }
  testing::CountMessageBoxes([&] { EXPECT_FALSE(LoadMachineParamFile(Path("MISSING.PAM"), rec)); });
  EXPECT_EQ(Bytes(rec), kept);
  EXPECT_EQ(VavInitRequest, 0);
  CloseTextFile();
}

TEST_F(MachineRecordTest, TypeChangePresets) {
  TMachineRec rec;
  ReadMachineRec(rec);
  rec.AxisFactor[3] = 0.5f;
  rec.ParkAtEnd = 'N';
  rec.Type = 10;
  // The record already holds the new type; the second argument is the type it had before. From 2
  // to 10 the fourth axis factor keeps its 0.5, and ParkAtEnd goes from 'N' back to 'J'.
  ApplyTypePresets(rec, 2);
  EXPECT_EQ(+rec.MaxFeed, 3.0f);
  EXPECT_EQ(+rec.MaxSpindle, 15000.0f);
  EXPECT_EQ(+rec.MinSpindle, 4000.0f);
  EXPECT_EQ(+rec.TravelX, 305.0f);
  EXPECT_EQ(+rec.TravelY, 205.0f);
  EXPECT_EQ(+rec.TravelZ, 60.0f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(+rec.AxisFactor[i], 0.01f) << i;
  EXPECT_EQ(+rec.AxisFactor[3], 0.5f);
  EXPECT_EQ(+rec.ParkAtEnd, 'J');
  EXPECT_EQ(+rec.Baud, 9600);

  // 2 to 9, then 9 to 9 again.
  ReadMachineRec(rec);
  rec.Type = 9;
  ApplyTypePresets(rec, 2);
  EXPECT_EQ(+rec.TravelX, 407.0f);
  EXPECT_EQ(+rec.TravelY, 305.0f);
  EXPECT_EQ(+rec.TravelZ, 42.5f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(+rec.AxisFactor[i], 0.01f) << i;
  // Neither value is a preset of type 9, so applying the presets a second time would show in the
  // bytes.
  rec.TravelX = 100.0f;
  rec.Baud = 1200;
  const std::string before = Bytes(rec);
  ApplyTypePresets(rec, 9);
  EXPECT_EQ(Bytes(rec), before);

  // The vav part runs also when the type already was 4; the axes only on a change.
  ReadMachineRec(rec);
  // The default length is already 1, so another value is needed to see the reset.
  SetStationToolLength(rec, 5, 33.0f);
  VavInitRequest = 0;
  rec.Type = 4;
  ApplyTypePresets(rec, 8);
  EXPECT_EQ(StationToolLength(rec, 5), 1.0f);
  EXPECT_EQ(VavInitRequest, 1);
  EXPECT_EQ(+rec.Baud, 19200);
  EXPECT_EQ(std::string(rec.AxisLetters, 4), "XyZA");
  EXPECT_EQ(+rec.AxisFactor[3], 0.001f);
  // Baud and letters are both put back, so the second call shows which part ran: baud becomes
  // 19200 again, the letters stay as set here.
  std::memcpy(rec.AxisLetters, "XYZA", 4);
  rec.Baud = 9600;
  ApplyTypePresets(rec, 4);
  EXPECT_EQ(+rec.Baud, 19200);
  EXPECT_EQ(std::string(rec.AxisLetters, 4), "XYZA");

  // Away from type 3: the fixed values of the file-writing types.
  ReadMachineRec(rec);
  // The defaults hold a length reference of 2 and a clamp Z of 1.5, so the 1 and 0 below come from
  // the presets.
  rec.Type = 5;
  ApplyTypePresets(rec, 3);
  EXPECT_EQ(+rec.LengthReference, 1.0f);
  EXPECT_EQ(+MachineClamp(rec, 1)->Z, 0.0f);
  EXPECT_EQ(std::string(rec.AxisLetters, 4), "XYZA");
}

TEST_F(MachineRecordTest, SerialPresetsByType) {
  struct Case {
    uint8_t type;
    int32_t baud;
    char parity;
    uint8_t stop, data, handshake;
  };
  // Stored: 4800 baud, parity "X", 2 stop bits, 5 data bits, handshake 9.
  const Case cases[] = {
      {0, 9600, 'E', 1, 7, 1},   {2, 4800, 'N', 1, 8, 1},   {4, 4800, 'N', 1, 8, 1},
      {5, 9600, 'O', 1, 8, 1},   {6, 115200, 'N', 1, 8, 3}, {7, 4800, 'N', 1, 8, 1},
      {8, 19200, 'O', 1, 8, 1},  {9, 19200, 'E', 1, 8, 1},  {10, 9600, 'N', 1, 8, 1},
      {1, 4800, 'X', 2, 5, 9},   {3, 4800, 'X', 2, 5, 9},   {11, 4800, 'X', 2, 5, 9},
  };
  // The stored parity, stop bits, data bits and handshake occur in no preset, so types 1, 3 and 11
  // are seen to keep theirs. Types 2, 4 and 7 end with the stored 4800 baud but replace the other
  // four values.
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    TMachineRec rec;
    ReadMachineRec(rec);
    rec.Type = c.type;
    rec.Baud = 4800;
    rec.Parity = 'X';
    rec.StopBits = 2;
    rec.DataBits = 5;
    rec.Handshake = 9;
    ApplySerialPresets(rec);
    EXPECT_EQ(+rec.Baud, c.baud);
    EXPECT_EQ(+rec.Parity, c.parity);
    EXPECT_EQ(+rec.StopBits, c.stop);
    EXPECT_EQ(+rec.DataBits, c.data);
    EXPECT_EQ(+rec.Handshake, c.handshake);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
