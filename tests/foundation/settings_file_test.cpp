/*
 * Exercises the settings image SettingsBlock through its whole life: addressing by section,
 * loading from ZARN.PAR, copying into globals and saving back. A load takes a file of exactly
 * kSettingsSize bytes as it stands and otherwise falls back to defaults, after which the values
 * reach globals such as HighestLayer and CurveQuality. A save reads its written copy back and
 * compares it before ZARN.PAR is replaced, and it keeps the former content as ZARNAlt.PAR. The
 * image, the globals and the read-back hook are shared by the whole process, so the fixture resets
 * the image and the hook around each test, and each test works on files in its own program folder.
 */
#include "foundation/settings_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_defaults.h"
#include "foundation/short_strings.h"
#include "foundation/sound_events.h"
#include "foundation/texts.h"
#include "platform/audio.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/screen_palette.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

// Gives each test a zeroed image and no read-back hook, on top of the base fixture's folder.
// Globals set by ApplySettings are not restored here, so a test must set whatever it depends on.
class SettingsFileTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    // Several tests expect 0 in bytes next to the ones they wrote, which holds only if the image
    // starts out cleared.
    std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
    SettingsReadBackHook = nullptr;
  }
  void TearDown() override {
    // The hooks set below capture locals of the test body by reference. Left in place, a hook
    // would be called by a later save with references to variables that no longer exist.
    SettingsReadBackHook = nullptr;
    // The open text file is the copy inside the test's folder, so it is closed before the base
    // class takes its turn.
    CloseTextFile();
    ClearKeyQueue();
    TempProgramFolder::TearDown();
  }

  // The shipped texts and a headless window, for the save warning.
  void UseWindowAndTexts() {
    // Needed by tests that expect the save warning: the message box needs a window, and its
    // wording comes from the text file, which must be copied into the folder before OpenTextFile
    // looks for it.
    zarn::testing::EnsureHeadlessWindow();
    platform::SetAudioSilent(true);
    SilentMode = 0;
    MouseButtonState = 0;
    fs::copy_file(fs::path(ZARN_SHIPPED) / kTextFileName, Path(kTextFileName),
                  fs::copy_options::overwrite_existing);
    OpenTextFile();
    // A failed ASSERT leaves only this helper. The calling test carries on, with the failure
    // recorded.
    ASSERT_TRUE(TextFileVar.IsOpen());
  }

  // Returns a copy, so a snapshot taken before a save or a load stays valid when the image changes
  // afterwards.
  static std::string BlockBytes() {
    return std::string(reinterpret_cast<const char*>(SettingsBlock.bytes), kSettingsSize);
  }
  // Fills n bytes with a repeatable sequence that depends on the seed. The i * 7 part alone would
  // repeat every 256 bytes; i / 251 shifts it slowly, so content moved by 256 bytes is noticed.
  // With seed 40 the first bytes are 40, 47 and 54.
  static std::string Pattern(size_t n, uint8_t seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char(uint8_t(seed + i * 7 + i / 251));
    return s;
  }
  // Reads one byte relative to the start of a section. Nothing checks the range: an index past the
  // section's size silently reads the next section.
  static uint8_t At(int16_t section, int32_t at) {
    return SettingsBlock.bytes[GetSectionOffset(section) + at];
  }
};

// --- Section offsets and access ----------------------------------------------

TEST_F(SettingsFileTest, SectionOffsetsFollowTheLayoutTable) {
  // Every offset of the layout table, section by section.
  const int32_t table[81] = {
      152,   305,   748,   1594,  1716,  1913,  4775,  4787,  4894,  4925,  5181,  5437,
      5693,  5949,  6205,  14301, 42301, 42361, 42410, 42627, 42678, 42934, 43494, 47569,
      47597, 47631, 47718, 47974, 48339, 48626, 48649, 48671, 48678, 48749, 48955, 49211,
      49296, 49308, 53310, 53470, 53726, 54238, 54750, 54867, 54948, 55391, 55811, 56073,
      56084, 56105, 56361, 56617, 56873, 57390, 57651, 57661, 57669, 57873, 57915, 58031,
      58056, 58076, 58332, 58347, 58364, 60924, 61394, 61420, 61676, 61838, 61839, 61999,
      62005, 62009, 62265, 62465, 64124, 64142, 64472, 64482, 64632};
  for (int16_t n = 0; n <= 80; ++n) EXPECT_EQ(GetSectionOffset(n), table[n]) << "section " << n;
  struct Case {
    int16_t section;
    int32_t offset;
  };
  // Numbers outside 0 to 80 are clamped and do not fail: anything negative gives 0, the start of
  // the 152-byte header, and anything above 80 gives 66876, the end of the image.
  for (const Case& c : {Case{-1, 0}, Case{-32768, 0}, Case{0, 152}, Case{3, 1594},
                        Case{14, 6205}, Case{15, 14301}, Case{80, 64632}, Case{81, 66876},
                        Case{999, 66876}, Case{32767, 66876}})
    EXPECT_EQ(GetSectionOffset(c.section), c.offset) << "section " << c.section;
  // Ties the offsets to the sizes: the last section starts at 64632 and holds 2244 bytes, so it
  // must end exactly where the image does.
  EXPECT_EQ(GetSectionOffset(80) + kSectionSizes[80], kSettingsSize);
}

// Section 22 runs from 43494 up to 47569, so it has 4075 bytes. The bytes just before and just
// after must stay 0, which shows that the write neither starts early nor runs on.
TEST_F(SettingsFileTest, SectionsAreReadAndWrittenInPlace) {
  const std::string data = Pattern(kSectionSizes[22], 3);
  WriteSection(22, data.data(), uint16_t(data.size()));
  EXPECT_EQ(BlockBytes().substr(43494, data.size()), data);
  EXPECT_EQ(SettingsBlock.bytes[43493], 0);
  EXPECT_EQ(SettingsBlock.bytes[43494 + data.size()], 0);
  std::string back(data.size(), 'x');
  ReadSection(22, back.data(), uint16_t(back.size()));
  EXPECT_EQ(back, data);

  // A negative number addresses the header.
  const uint8_t header[3] = {7, 8, 9};
  WriteSection(-5, header, 3);
  EXPECT_EQ(SettingsBlock.bytes[0], 7);
  EXPECT_EQ(SettingsBlock.bytes[2], 9);

  // A count larger than the section runs into the next one, as callers that
  // pass a larger size expect.
  const std::string two = Pattern(kSectionSizes[69] + 2, 40);
  // Section 69 is a single byte at 61838. Of the three bytes written, the second, 40 + 7 = 47,
  // therefore lands on the first byte of section 70.
  WriteSection(69, two.data(), uint16_t(two.size()));
  EXPECT_EQ(At(70, 0), uint8_t(two[1]));
}

TEST_F(SettingsFileTest, AccessNeverLeavesTheImage) {
  // Past the end: nothing is written, a read gives zeros.
  std::vector<uint8_t> big(65535, 0xCD);
  // Only 2244 of the 65535 bytes fit between the start of section 80 and the end of the image. The
  // write must stop there, and the read below must fill the rest of the caller's buffer with
  // zeros.
  WriteSection(80, big.data(), uint16_t(big.size()));
  EXPECT_EQ(At(80, 2243), 0xCD);
  std::vector<uint8_t> out(65535, 0x11);
  ReadSection(80, out.data(), uint16_t(out.size()));
  EXPECT_EQ(out[2243], 0xCD);
  EXPECT_EQ(out[2244], 0);
  EXPECT_EQ(out[65534], 0);
  // Section 81 begins at the end of the image, so nothing can be copied. out[0] still holds 0xCD
  // from the read before, which makes the 0 proof that the buffer was cleared.
  ReadSection(81, out.data(), 100);
  EXPECT_EQ(out[0], 0);
  WriteSection(999, big.data(), 100);  // ignored
  // A null buffer with a count above zero has to be tolerated in both directions. There is nothing
  // to compare; getting past these calls is the check.
  ReadSection(3, nullptr, 10);
  WriteSection(3, nullptr, 10);
}

// --- Loading at start ---------------------------------------------------------

TEST_F(SettingsFileTest, StartWithoutSettingsFileGivesDefaults) {
  ASSERT_FALSE(Exists("ZARN.PAR"));
  LoadSettings();

  // The file exists but stays empty until the next save.
  ASSERT_TRUE(Exists("ZARN.PAR"));
  EXPECT_EQ(fs::file_size(Path("ZARN.PAR")), 0u);
  EXPECT_EQ(PendingErrorCode, 0);

  const std::string block = BlockBytes();
  // Texts in the image are stored as a length byte followed by the characters. Here 21 is the
  // length and the text is padded with blanks to fill it; the byte behind the second text is 0.
  EXPECT_EQ(uint8_t(block[8609]), 21);
  EXPECT_EQ(block.substr(8610, 21), "DIN / ISO            ");
  EXPECT_EQ(uint8_t(block[11227]), 21);
  EXPECT_EQ(block.substr(11228, 21), "FANUC ARIX           ");
  EXPECT_EQ(uint8_t(block[11249]), 0);

  // The count is stored low byte first. A default of 32 layers numbered from 0 makes 31 the
  // highest.
  EXPECT_EQ(At(3, 60) | At(3, 61) << 8, 32);
  EXPECT_EQ(HighestLayer, 31);
  EXPECT_EQ(CurveQuality, 10);
  EXPECT_EQ(ArcStepFactor, 26);
  EXPECT_FLOAT_EQ(ArcStepsMin, 3.8197186f);
  EXPECT_FLOAT_EQ(ArcStepsMax, 8.814735f);
  EXPECT_EQ(GetOutputTarget(), 1);
}

// One byte too few, one too many and a single byte all count as damage, since only the exact size
// is accepted. Each round uses another seed, so a kept file that was overwritten by a later one
// would be noticed.
TEST_F(SettingsFileTest, FileOfTheWrongSizeIsReplacedByDefaultsAndKept) {
  LoadSettings();
  const std::string defaults = BlockBytes();
  EXPECT_EQ(Log().find("damaged"), std::string::npos);  // a missing file is no damage
  int n = 0;
  for (size_t size : {size_t(kSettingsSize - 1), size_t(kSettingsSize + 1), size_t(1)}) {
    SCOPED_TRACE(size);
    const std::string damaged = Pattern(size, uint8_t(9 + n));
    WriteFile("ZARN.PAR", damaged);
    // Presets the image with a value the defaults must replace, so bytes that the load forgot to
    // set show up in the comparison.
    std::memset(SettingsBlock.bytes, 0x77, sizeof SettingsBlock.bytes);
    LoadSettings();
    EXPECT_EQ(BlockBytes(), defaults);
    EXPECT_EQ(fs::file_size(Path("ZARN.PAR")), 0u);
    // The damaged content lives on under a name of its own, and the log says so.
    const std::string kept = "ZARN-damaged-" + std::to_string(++n) + ".PAR";
    EXPECT_EQ(ReadFile(kept), damaged);
    EXPECT_NE(Log().find("ZARN.PAR damaged (" + std::to_string(size) + " bytes): kept as " + kept),
              std::string::npos)
        << Log();
  }
}

// Five bytes are the wrong size, so both loads produce defaults, the second under another
// BackgroundColour. The images must be equal, which means the defaults may not read that global.
TEST_F(SettingsFileTest, DefaultsOfADamagedFileDoNotFollowTheColourScheme) {
  WriteFile("ZARN.PAR", "short");
  LoadSettings();
  const std::string white = BlockBytes();
  const int16_t saved = BackgroundColour;
  BackgroundColour = 274;  // the black scheme
  WriteFile("ZARN.PAR", "short");
  LoadSettings();
  // Put back at once because the fixture does not reset this global.
  BackgroundColour = saved;
  EXPECT_TRUE(BlockBytes() == white);
}

// Size is the sole test for a valid file; there is no check of the content. The two bytes set here
// give known results: quality 2 selects the limits 3.8197186 and 80, and 5 layers give 4 as the
// highest.
TEST_F(SettingsFileTest, FileOfTheRightSizeIsTakenAsItIs) {
  // Any content at all, applied as it stands.
  std::string content = Pattern(kSettingsSize, 1);
  const int32_t display = GetSectionOffset(3);
  content[size_t(display + 9)] = 2;    // curve quality
  content[size_t(display + 60)] = 5;   // layer count
  WriteFile("ZARN.PAR", content);
  LoadSettings();
  EXPECT_EQ(BlockBytes(), content);
  EXPECT_EQ(CurveQuality, 2);
  EXPECT_FLOAT_EQ(ArcStepsMin, 3.8197186f);
  EXPECT_FLOAT_EQ(ArcStepsMax, 80.0f);
  // Only the byte at 60 counts. The pattern leaves 72 in the byte at 61, and a two-byte count
  // would have ended at the upper limit of 49.
  EXPECT_EQ(HighestLayer, 4);
  EXPECT_EQ(ReadFile("ZARN.PAR"), content);
}

TEST_F(SettingsFileTest, FlagOneReadsTheFileWithoutLookingAtItsSize) {
  WriteFile("ZARN.PAR", "abc");
  std::memset(SettingsBlock.bytes, 0x77, sizeof SettingsBlock.bytes);
  // Flag 1 skips the size check that LoadSettings makes. The three bytes are read and the
  // remainder of the image becomes 0, not the 0x77 it was filled with.
  LoadOrSaveSettings(1);
  EXPECT_EQ(BlockBytes().substr(0, 4), std::string("abc\0", 4));
  EXPECT_EQ(SettingsBlock.bytes[kSettingsSize - 1], 0);
}

// --- Applying to the globals ----------------------------------------------------

TEST_F(SettingsFileTest, ApplyCopiesEveryFieldIntoItsGlobal) {
  uint8_t display[122] = {};
  StoreFloatLE(display + 0, 2.5f);
  StoreFloatLE(display + 4, 4.0f);
  display[8] = 40;
  display[9] = 12;
  display[10] = 0xFF;
  display[11] = 0xFE;  // -2: the inverted picture
  display[12] = 0xFF;
  display[13] = 3;
  // A corner is 9 bytes: an op byte, then X and Y as floats. The work area's corners start at 14
  // and 23, the margins' at 32 and 41, which puts the Y of the second margin corner at 46.
  display[14] = 1;     // the frame flag in the work area's op byte
  StoreFloatLE(display + 15, -10.0f);
  StoreFloatLE(display + 19, -20.0f);
  display[23] = 5;
  StoreFloatLE(display + 24, 30.0f);
  StoreFloatLE(display + 28, 40.0f);
  display[32] = 6;
  StoreFloatLE(display + 33, 1.5f);
  StoreFloatLE(display + 46, 2.5f);
  StoreFloatLE(display + 53, 0.75f);
  display[57] = 12;
  display[58] = 0xFE;  // -2: the selection
  display[59] = 0xFF;
  display[60] = 17;
  display[63] = 3;
  display[81] = 1;
  display[82] = 1;
  display[83] = 0;
  display[84] = 1;
  display[88] = 7;
  display[102] = 2;
  WriteSection(3, display, sizeof display);
  uint8_t help[443] = {};
  help[440] = 1;
  help[441] = 1;
  WriteSection(1, help, sizeof help);
  uint8_t general[153] = {};
  general[95] = 0x10;  // 0x2710 = 10000
  general[96] = 0x27;
  general[99] = 0xD0;  // 2000
  general[100] = 0x07;
  general[151] = 4;
  WriteSection(0, general, sizeof general);
  uint8_t output[12] = {};
  StoreFloatLE(output + 8, 50.0f);
  WriteSection(14, output, sizeof output);

  // Both are set before the call on purpose: ApplySettings has to switch the grid off, and it uses
  // the current ScaleX to turn the tool radius into pixels.
  GridActive = 1;
  ScaleX = 4.0f;
  ApplySettings();
  EXPECT_EQ(GridX, 2.5f);
  EXPECT_EQ(GridY, 4.0f);
  EXPECT_EQ(GridActive, 0);
  EXPECT_EQ(ArcStepFactor, 40);
  EXPECT_EQ(CurveQuality, 12);
  EXPECT_FLOAT_EQ(ArcStepsMax, 11.459156f);
  // 0xFF without bits 4 and 5 (0x30) leaves 0xCF.
  EXPECT_EQ(BackgroundFlags, 0xCF);  // bits 4 and 5 cleared
  EXPECT_EQ(PictureBrightness, -2);
  EXPECT_EQ(SoundMode, 3);
  EXPECT_EQ(Ask3DPointsOption, 1);
  EXPECT_EQ(AskToolRecordsOption, 0);
  EXPECT_EQ(ShowHandles, 1);
  EXPECT_EQ(int(WorkArea.Min.Op), 1);
  EXPECT_EQ(float(WorkArea.Min.X), -10.0f);
  EXPECT_EQ(float(WorkArea.Min.Y), -20.0f);
  EXPECT_EQ(int(WorkArea.Max.Op), 5);
  EXPECT_EQ(float(WorkArea.Max.X), 30.0f);
  EXPECT_EQ(float(WorkArea.Max.Y), 40.0f);
  EXPECT_EQ(int(WorkMargins.Min.Op), 6);
  EXPECT_EQ(float(WorkMargins.Min.X), 1.5f);
  EXPECT_EQ(float(WorkMargins.Max.Y), 2.5f);
  EXPECT_EQ(HighestLayer, 16);
  EXPECT_EQ(ToolRadius, 0.75f);
  // 0.75 times the scale of 4 gives 3 pixels. The value depends on ScaleX at the time of the call.
  EXPECT_EQ(ToolRadiusPx, 3);
  EXPECT_EQ(ToolBoxHalfSize, 12);
  EXPECT_EQ(SnapLayerSelector, -2);
  EXPECT_EQ(LayoutMode, 3);
  EXPECT_EQ(ZWarning, 1);
  EXPECT_EQ(ReliefDrawingLayer, 7);
  EXPECT_EQ(PointSymbolMode, 2);
  EXPECT_EQ(HelpLineSnapActive, 1);
  EXPECT_EQ(FastPathPixelLimit, 10000);
  EXPECT_EQ(PolylineRunLimit, 2000);
  EXPECT_EQ(LanguageIndex, 4);
  EXPECT_EQ(RotaryDiameter, 50.0f);

  // Help-line snapping needs both flags.
  help[441] = 0;
  WriteSection(1, help, sizeof help);
  ApplySettings();
  EXPECT_EQ(HelpLineSnapActive, 0);
}

// The highest layer is the count less one, held within 0 to 49. A count of 0 therefore gives 0 and
// not -1, and 51 or 255 gives 49, the last index the tables have.
TEST_F(SettingsFileTest, LayerCountGivesTheHighestLayerWithinTheLayerTables) {
  struct Case {
    uint8_t count;
    int16_t highest;
  };
  for (const Case& c : {Case{1, 0}, Case{32, 31}, Case{50, 49}, Case{0, 0}, Case{51, 49},
                        Case{255, 49}}) {
    uint8_t display[122] = {};
    display[60] = c.count;
    WriteSection(3, display, sizeof display);
    ApplySettings();
    EXPECT_EQ(HighestLayer, c.highest) << int(c.count);
  }
}

TEST_F(SettingsFileTest, ArcStepLimitsFollowTheCurveQuality) {
  struct Case {
    uint8_t quality;
    float min;
    float max;
  };
  // The lower limit differs from 3.8197186 only for qualities 3 to 7. The upper limit grows in
  // steps, so from 20 on the rows give both ends of a range with one value, such as 20 and 24.
  // Qualities below 3 and above 80 use 80 as the upper limit.
  const Case cases[] = {
      {0, 3.8197186f, 80.0f},       {2, 3.8197186f, 80.0f},      {3, 1.2732395f, 5.729578f},
      {4, 1.4323945f, 5.729578f},   {5, 1.6370223f, 6.3661976f}, {6, 1.9098593f, 6.3661976f},
      {7, 2.6043537f, 7.1619725f},  {8, 3.8197186f, 7.1619725f}, {9, 3.8197186f, 8.185111f},
      {10, 3.8197186f, 8.814735f},  {11, 3.8197186f, 9.549296f}, {12, 3.8197186f, 11.459156f},
      {13, 3.8197186f, 12.732395f}, {14, 3.8197186f, 12.732395f}, {15, 3.8197186f, 14.323945f},
      {16, 3.8197186f, 16.370222f}, {17, 3.8197186f, 19.098593f}, {18, 3.8197186f, 22.918312f},
      {19, 3.8197186f, 22.918312f}, {20, 3.8197186f, 28.64789f},  {24, 3.8197186f, 28.64789f},
      {25, 3.8197186f, 38.197186f}, {29, 3.8197186f, 38.197186f}, {30, 3.8197186f, 45.836624f},
      {39, 3.8197186f, 45.836624f}, {40, 3.8197186f, 57.29578f},  {49, 3.8197186f, 57.29578f},
      {50, 3.8197186f, 63.661976f}, {59, 3.8197186f, 63.661976f}, {60, 3.8197186f, 71.61973f},
      {69, 3.8197186f, 71.61973f},  {70, 3.8197186f, 81.85111f},  {80, 3.8197186f, 81.85111f},
      {81, 3.8197186f, 80.0f},      {255, 3.8197186f, 80.0f},
  };
  for (const Case& c : cases) {
    SetArcStepLimits(c.quality);
    EXPECT_FLOAT_EQ(ArcStepsMin, c.min) << int(c.quality);
    EXPECT_FLOAT_EQ(ArcStepsMax, c.max) << int(c.quality);
  }
}

TEST_F(SettingsFileTest, OutputTargetAndContrastColour) {
  SetOutputTarget(2);
  EXPECT_EQ(GetOutputTarget(), 2);
  // The target lives in the image itself, as the one byte of section 69, so it is saved with the
  // other settings.
  EXPECT_EQ(At(69, 0), 2);
  const int16_t saved = BackgroundColour;
  BackgroundColour = 274;
  EXPECT_EQ(GetContrastColour(), 15);
  BackgroundColour = 261;
  EXPECT_EQ(GetContrastColour(), 8);
  BackgroundColour = saved;
}

// --- The safe save -------------------------------------------------------------

TEST_F(SettingsFileTest, SaveReplacesTheFileAndKeepsThePreviousOne) {
  const std::string previous = Pattern(kSettingsSize, 5);
  WriteFile("ZARN.PAR", previous);
  LoadSettings();
  // Changes one byte so that the old and the new file differ; otherwise a save that mixed them up
  // would pass.
  SettingsBlock.bytes[1000] ^= 0xFF;
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(ReadFile("ZARN.PAR"), BlockBytes());
  EXPECT_EQ(ReadFile("ZARNAlt.PAR"), previous);
  // Neither working name may remain after a successful save, or the next one would meet leftovers.
  EXPECT_FALSE(Exists("ZARNBak.PAR"));
  EXPECT_FALSE(Exists("ZARNAlt.NEW"));
  EXPECT_EQ(PendingErrorCode, 0);

  // The next save keeps the file this one wrote.
  const std::string first = BlockBytes();
  SettingsBlock.bytes[2000] ^= 0xFF;
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(ReadFile("ZARNAlt.PAR"), first);
  EXPECT_EQ(ReadFile("ZARN.PAR"), BlockBytes());
}

TEST_F(SettingsFileTest, FirstSaveAfterDefaultsWritesTheWholeImage) {
  LoadSettings();  // creates the empty file
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(ReadFile("ZARN.PAR"), BlockBytes());
  // The previous file is kept whatever its size, so the empty file made by the first load becomes
  // an empty ZARNAlt.PAR.
  EXPECT_EQ(ReadFile("ZARNAlt.PAR"), "");

  // Without any file the save still puts the settings in place.
  fs::remove(Path("ZARN.PAR"));
  fs::remove(Path("ZARNAlt.PAR"));
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(ReadFile("ZARN.PAR"), BlockBytes());
  // With no earlier ZARN.PAR there is nothing to keep, and no ZARNAlt.PAR may be made up.
  EXPECT_FALSE(Exists("ZARNAlt.PAR"));

  // And the saved file is taken as it is at the next start.
  const std::string saved = BlockBytes();
  std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
  LoadSettings();
  EXPECT_EQ(BlockBytes(), saved);
}

TEST_F(SettingsFileTest, EndOfSessionSavesAndReleasesTheImage) {
  LoadSettings();
  const std::string image = BlockBytes();
  // Flag 0 writes the image first and clears it afterwards. The expected content has to be
  // captured before the call, and the settings cannot be read from the image after it.
  LoadOrSaveSettings(0);
  EXPECT_EQ(ReadFile("ZARN.PAR"), image);
  EXPECT_EQ(BlockBytes(), std::string(size_t(kSettingsSize), '\0'));
}

TEST_F(SettingsFileTest, ReadBackThatNeverMatchesWarnsAndLeavesTheFilesAlone) {
  UseWindowAndTexts();
  const std::string previous = Pattern(kSettingsSize, 11);
  const std::string older = Pattern(100, 12);
  WriteFile("ZARN.PAR", previous);
  WriteFile("ZARNAlt.PAR", older);
  LoadSettings();
  SettingsBlock.bytes[500] ^= 0xFF;

  int readBacks = 0;
  // The hook receives the copy that was read back and may alter it before the comparison. Flipping
  // one bit each time makes all three tries fail, after which the save gives up with one warning.
  SettingsReadBackHook = [&](std::vector<uint8_t>& copy) {
    ++readBacks;
    copy[12345] ^= 0x01;
  };
  // The counter runs on between tests, so only its increase is compared.
  const uint32_t shown = LastMessageBox().shownCount;
  // Queued beforehand so that the message box finds a key waiting and does not wait for a user.
  PushKey(13);
  EXPECT_FALSE(SaveSettings());
  EXPECT_EQ(readBacks, 3);
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_EQ(LastMessageBox().text, GetText(3129, -39) + "\r\n" + GetText(3130, -39));
  // The check above would also pass if both texts were wrong in the same way; this one pins the
  // shipped wording.
  EXPECT_EQ(LastMessageBox().text,
            "The settings could not be saved safely.\r\nZARN.PAR was left as it was.");
  EXPECT_EQ(ReadFile("ZARN.PAR"), previous);
  // A save that gives up must leave the older copy alone too, not just ZARN.PAR.
  EXPECT_EQ(ReadFile("ZARNAlt.PAR"), older);
  EXPECT_FALSE(Exists("ZARNBak.PAR"));
}

TEST_F(SettingsFileTest, ASecondTryThatMatchesSavesNormally) {
  LoadSettings();
  int readBacks = 0;
  SettingsReadBackHook = [&](std::vector<uint8_t>& copy) {
    // Spoils the first read-back only. The second matches, so the save succeeds with two
    // read-backs and needs no warning, which is why no window is set up.
    if (++readBacks == 1) copy[0] ^= 0x01;
  };
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(readBacks, 2);
  EXPECT_EQ(ReadFile("ZARN.PAR"), BlockBytes());
}

TEST_F(SettingsFileTest, BackupThatCannotBeWrittenLeavesTheSettingsFile) {
  UseWindowAndTexts();
  const std::string previous = Pattern(kSettingsSize, 21);
  WriteFile("ZARN.PAR", previous);
  LoadSettings();
  // The backup has to exist before ZARN.PAR may be touched. If it cannot be created, the save
  // stops with the old settings still in place.
  fs::create_directory(Path("ZARNBak.PAR"));  // no file can be made under this name
  PushKey(13);
  EXPECT_FALSE(SaveSettings());
  EXPECT_EQ(LastMessageBox().text,
            "The settings could not be saved safely.\r\nZARN.PAR was left as it was.");
  EXPECT_EQ(ReadFile("ZARN.PAR"), previous);
  EXPECT_FALSE(Exists("ZARNAlt.PAR"));
  EXPECT_NE(PendingErrorCode, 0);  // the file errors are on record
  EXPECT_NE(Log().find("Rewrite"), std::string::npos);
}

// Keeping the previous version is secondary: when that step fails, the save still returns true
// with the new settings in ZARN.PAR. The rename error remains in PendingErrorCode, and the working
// files are removed all the same.
TEST_F(SettingsFileTest, PreviousCopyThatFailsStillPutsTheNewSettingsInPlace) {
  const std::string previous = Pattern(kSettingsSize, 31);
  WriteFile("ZARN.PAR", previous);
  LoadSettings();
  SettingsBlock.bytes[700] ^= 0xFF;
  fs::create_directory(Path("ZARNAlt.PAR"));  // the copy cannot replace a folder
  ASSERT_TRUE(SaveSettings());
  EXPECT_EQ(ReadFile("ZARN.PAR"), BlockBytes());
  EXPECT_FALSE(Exists("ZARNAlt.NEW"));
  EXPECT_FALSE(Exists("ZARNBak.PAR"));
  EXPECT_EQ(PendingErrorCode, kErrRename);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
