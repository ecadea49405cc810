/*
 * Runs the relief commands in a scratch work folder and compares the files they leave behind byte
 * for byte. Hooks put in by the test class take the place of the file dialog, the redraws and the
 * window title, so a command runs without a screen. A test writes RELAR0.TMR and its companions,
 * sets `chosen` as the dialog's answer, runs a command, then checks files, message boxes and the
 * recorded calls. Settings section 58 steers the save commands, and the undo tests follow the
 * RelSichU and RelSichR copies as they move through their stores.
 */
#include "relief/model/files/relief_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/settings_file.h"
#include "foundation/drawing_device.h"
#include "relief/model/files/packed_relief.h"
#include "relief/model/relief_fixture.h"
#include "support/file_size_limit.h"
#include "support/folder_listing.h"
#include "support/message_boxes.h"
#include "ui/line_editor.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Records add up over all commands of one test, so a check on `redraws` or `titles` covers
// everything run so far. Each test gets a fresh object and starts with empty records.
class ReliefCommandsTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    // Comes before the assignments below, so that they replace single routines in a set that
    // starts from its defaults.
    ResetReliefFileRoutines();
    // Plays the file dialog: notes kind and mode as text, "13/0" for instance, and hands back
    // `chosen`. An empty `chosen` is a cancelled dialog.
    ReliefFileRoutines().SelectFileName = [this](const std::string&, const std::string&,
                                                 uint8_t kind, uint8_t mode,
                                                 std::string& name) {
      dialogs.push_back(std::to_string(kind) + "/" + std::to_string(mode));
      name = chosen;
    };
    // Both redraw hooks write to the same list, so a test sees the types and their order, not
    // which of the two routines was called.
    ReliefFileRoutines().SetViewAndRedraw = [this](const std::string&, const TBoxRec&,
                                                   uint8_t type) {
      redraws.push_back(type);
    };
    ReliefFileRoutines().RedrawDrawing = [this](const std::string&, uint8_t type) {
      redraws.push_back(type);
    };
    ReliefFileRoutines().UpdateWindowTitle = [this] { ++titles; };
  }
  void TearDown() override {
    // The hooks hold a pointer to this test object and must be gone before it is destroyed.
    ResetReliefFileRoutines();
    ReliefFixture::TearDown();
  }
  // Reads the whole section, changes one byte and writes everything back, so the other settings
  // keep their values. `byte` must be below 116.
  void SetReliefSetting(size_t byte, uint8_t value) {
    uint8_t s[116] = {};
    ReadSection(58, s, sizeof s);
    s[byte] = value;
    WriteSection(58, s, sizeof s);
  }
  uint8_t ReliefSetting(size_t byte) {
    uint8_t s[116] = {};
    ReadSection(58, s, sizeof s);
    return s[byte];
  }
  // The work files an open must leave alone when it refuses a file.
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> files;
    // A missing file is entered as "(none)", so creating or deleting a file shows up as a
    // difference, and a missing file differs from an empty one.
    for (const char* name : {"RELAR0.TMR", "RELAR0.BAK", "RELAR1.TMR", "RO1.TMR"})
      files.push_back(Exists(name) ? ReadFile(name) : "(none)");
    return files;
  }

  // Searching by prefix finds leftover files whose full names a test cannot know.
  std::vector<std::string> FilesBeginning(const std::string& prefix) const {
    return testing::FilesBeginning(Path(""), prefix);
  }

  std::string chosen;
  std::vector<std::string> dialogs;
  std::vector<int> redraws;
  int titles = 0;
};

TEST_F(ReliefCommandsTest, OpeningAPackedReliefKeepsTheOldOneAsBackup) {
  WriteMark("RELAR0.TMR", 7);
  WriteMark("RELAR1.TMR", 8);
  WriteFile("RO1.TMR", "object");
  WriteFile("RO2.TMR", "object");
  WritePlate("plate.tmr");
  PackRelief(Path("plate.tmr"), Path("PLATE.ZRP"));
  const std::string old = ReadFile("RELAR0.TMR");
  chosen = Path("PLATE.ZRP");
  OpenReliefCommand();
  // The second number is the mode: 0 here for opening, 1 in the save tests.
  EXPECT_EQ(dialogs, (std::vector<std::string>{"13/0"}));
  EXPECT_EQ(ReadFile("RELAR0.BAK"), old);
  EXPECT_FALSE(Exists("RO1.TMR"));
  EXPECT_FALSE(Exists("RO2.TMR"));
  EXPECT_EQ(ReadFile("RELAR1.TMR"), "");
  std::string plate = ReadFile("plate.tmr");
  // Bytes 34 to 41 are min Z and max Z, two floats that packing drops. They come back as 0, so the
  // expected bytes are zeroed in the same place.
  std::memset(plate.data() + 34, 0, 8);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), plate);
  EXPECT_EQ(redraws, (std::vector<int>{7}));
  EXPECT_EQ(titles, 1);
  EXPECT_EQ(LastReliefFolder(), Path(""));
  // A plain relief file is copied in as it is.
  chosen = Path("plate.tmr");
  OpenReliefCommand();
  EXPECT_EQ(ReadFile("RELAR0.TMR"), ReadFile("plate.tmr"));
  // `plate` is the zeroed copy, which was the relief after the first open. The second open moved
  // it to the backup, in place of `old`.
  EXPECT_EQ(ReadFile("RELAR0.BAK"), plate);
}

TEST_F(ReliefCommandsTest, AFileThatIsNoReliefIsRefusedAndNothingChanges) {
  WriteMark("RELAR0.TMR", 7);
  WriteMark("RELAR0.BAK", 6);
  WriteMark("RELAR1.TMR", 8);
  WriteFile("RO1.TMR", "object");
  WritePlate("plate.tmr");
  PackRelief(Path("plate.tmr"), Path("plate.zrp"));  // packed under a lower-case name
  WriteFile("X.ZRL", "just a text, no relief at all\r\n");
  // Keeps 150 of the plate's 158 bytes: the 128-byte header is whole and promises 30 bytes of
  // cells, but 22 are there.
  WriteFile("short.ZRL", ReadFile("plate.tmr").substr(0, 150));
  const std::vector<std::string> before = WorkFiles();
  // plate.zrp holds good packed data. The extension is matched exactly, so in lower case the file
  // is read as a plain relief and refused.
  for (const char* name : {"X.ZRL", "plate.zrp", "short.ZRL"}) {
    chosen = Path(name);
    const uint32_t boxes = testing::CountMessageBoxes([] { OpenReliefCommand(); });
    EXPECT_EQ(boxes, 1u) << name;
    EXPECT_EQ(LastMessageBox().text, "The file cannot be read!") << name;
    EXPECT_EQ(WorkFiles(), before) << name;
  }
  // A packed header declaring 32768 x 32768 cells: refused for its size
  // alone, before anything is unpacked.
  std::string huge = "\x03" + std::string("\x00\x80\x04\x00\x80\x3c\x00\x00\x00", 9);
  // The length 9 given above keeps the zero bytes, at which a plain literal would end. Unpacked,
  // 32768 x 32768 cells of two bytes would take 2 GiB, while this file has 1010 bytes.
  WriteFile("huge.ZRP", huge + std::string(1000, '\x0b'));
  chosen = Path("huge.ZRP");
  EXPECT_EQ(testing::CountMessageBoxes([] { OpenReliefCommand(); }), 1u);
  EXPECT_EQ(LastMessageBox().text, GetText(4105, -39));
  EXPECT_EQ(WorkFiles(), before);
  // Looks back over all four refusals: none of them got as far as a redraw.
  EXPECT_TRUE(redraws.empty());
  // Cancelled: nothing at all.
  chosen.clear();
  OpenReliefCommand();
  EXPECT_EQ(WorkFiles(), before);
}

// Byte 5 of the settings steers the save. With 2 it answers false and shows no dialog, with 0 the
// dialog is of kind 6, with 1 of kind 13. The extension of the chosen name then decides between
// packing and copying.
TEST_F(ReliefCommandsTest, SavingPacksOrCopiesByTheExactExtension) {
  WritePlate("RELAR0.TMR");
  SetReliefSetting(5, 2);
  chosen = Path("A.ZRP");
  EXPECT_FALSE(SaveReliefCommand());
  EXPECT_TRUE(dialogs.empty());
  SetReliefSetting(5, 0);
  chosen.clear();
  EXPECT_FALSE(SaveReliefCommand());
  EXPECT_EQ(dialogs, (std::vector<std::string>{"6/1"}));

  SetReliefSetting(5, 1);
  PackRelief(Path("RELAR0.TMR"), Path("expected.zrp"));
  // At 67 bytes against 158 for the plain file, a copy cannot pass for a packed save below. The
  // check also stops the test if packing gave nothing, since two empty files would compare equal.
  ASSERT_EQ(ReadFile("expected.zrp").size(), 67u);
  chosen = Path("A.ZRP");
  EXPECT_TRUE(SaveReliefCommand());
  EXPECT_EQ(dialogs.back(), "13/1");
  EXPECT_EQ(ReadFile("A.ZRP"), ReadFile("expected.zrp"));
  for (const char* name : {"A.ZRL", "b.zrp"}) {  // lower case: copied
    chosen = Path(name);
    EXPECT_TRUE(SaveReliefCommand()) << name;
    EXPECT_EQ(ReadFile(name), ReadFile("RELAR0.TMR")) << name;
  }
  // No temporary file is left beside the saved ones.
  EXPECT_EQ(FilesBeginning("A.ZRL"), (std::vector<std::string>{"A.ZRL"}));
}

// Every relief the program makes opens again after a save, packed or not,
// however wide: 32768 columns is the widest picture a reader takes, not the
// widest relief.
TEST_F(ReliefCommandsTest, WideReliefsOpenAgainAfterASave) {
  SetReliefSetting(5, 1);
  // The picture limit itself, the first count above it, and one well above it that still fits 16
  // unsigned bits.
  for (const uint16_t columns : {uint16_t(32768), uint16_t(32769), uint16_t(40000)}) {
    TReliefHeader h = Header16(2, columns, 0, 300, 0.01f);
    h.CellX = h.CellY = 0.01f;  // 400 mm at the most
    std::vector<int16_t> ramp(columns), flat(columns, 7);
    // Counts run from 0 to 299 and start over, which keeps them inside the 0 to 300 the header
    // states.
    for (uint16_t c = 0; c < columns; ++c) ramp[c] = int16_t(c % 300);
    for (const char* name : {"WIDE.ZRP", "WIDE.ZRL"}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(columns));
      // Written anew for each name, because the mark below has replaced the relief of the round
      // before.
      WriteRelief("RELAR0.TMR", h, {ramp, flat});
      std::string saved = ReadFile("RELAR0.TMR");
      chosen = Path(name);
      ASSERT_TRUE(SaveReliefCommand());
      // Puts other content into the relief, so that the final comparison passes only if the open
      // brought the saved one back.
      WriteMark("RELAR0.TMR", 5);
      const uint32_t boxes = testing::CountMessageBoxes([] { OpenReliefCommand(); });
      EXPECT_EQ(boxes, 0u);
      // A packed file keeps no min Z and max Z.
      if (std::string(name) == "WIDE.ZRP") std::memset(saved.data() + 34, 0, 8);
      // Compared inside EXPECT_TRUE, so a failure does not print both strings, which reach 160128
      // bytes at 40000 columns.
      EXPECT_TRUE(ReadFile("RELAR0.TMR") == saved);
    }
  }
}

TEST_F(ReliefCommandsTest, AFailedSaveKeepsTheOldFileAndAnswersFalse) {
  WritePlate("RELAR0.TMR");
  WriteFile("A.ZRL", "the old file");
  chosen = Path("A.ZRL");
  // Starts as true, so the check for false also fails if the command never sets it.
  bool saved = true;
  uint32_t boxes = 0;
  {
    // The plate takes 158 bytes, so a limit of 100 stops the write partway. The limit ends with
    // the block, before the files are checked.
    testing::FileSizeLimit limit(100);
    boxes = testing::CountMessageBoxes([&] { saved = SaveReliefCommand(); });
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Error writing the file!");
  EXPECT_EQ(ReadFile("A.ZRL"), "the old file");
  EXPECT_EQ(FilesBeginning("A.ZRL"), (std::vector<std::string>{"A.ZRL"}));
}

// A temporary file must not take the plain name "A.ZRL.part", which may belong to the user. Both a
// save that succeeds and one that fails have to leave that file as it was.
TEST_F(ReliefCommandsTest, SavesLeaveAUsersFileBesideTheTargetAlone) {
  WritePlate("RELAR0.TMR");
  WriteFile("A.ZRL.part", "the user's own file");
  chosen = Path("A.ZRL");
  EXPECT_TRUE(SaveReliefCommand());
  EXPECT_EQ(ReadFile("A.ZRL"), ReadFile("RELAR0.TMR"));
  {
    testing::FileSizeLimit limit(100);
    testing::CountMessageBoxes([&] { EXPECT_FALSE(SaveReliefCommand()); });
  }
  EXPECT_EQ(ReadFile("A.ZRL"), ReadFile("RELAR0.TMR"));
  EXPECT_EQ(ReadFile("A.ZRL.part"), "the user's own file");
  EXPECT_EQ(FilesBeginning("A.ZRL"), (std::vector<std::string>{"A.ZRL", "A.ZRL.part"}));
}

TEST_F(ReliefCommandsTest, UndoCopiesStackUpNewestFirst) {
  WriteMark("RELAR0.TMR", 1);
  // A forward copy from earlier. The next change makes it stale, so taking an undo copy has to
  // delete it.
  WriteFile("RelSichR0.TMP", "redo");
  // Copies are taken of marks 1, 2 and 3. After the loop the relief holds 4, of which there is no
  // copy yet.
  for (int16_t v : {2, 3, 4}) {
    SaveReliefUndoCopy();  // before the change to v
    WriteMark("RELAR0.TMR", v);
  }
  EXPECT_FALSE(Exists("RelSichR0.TMP"));
  // Reference files with the same marks, since the copies are compared as whole files.
  WriteMark("one.tmr", 1);
  WriteMark("two.tmr", 2);
  WriteMark("three.tmr", 3);
  EXPECT_EQ(ReadFile("RelSichU0.TMP"), ReadFile("three.tmr"));
  EXPECT_EQ(ReadFile("RelSichU1.TMP"), ReadFile("two.tmr"));
  EXPECT_EQ(ReadFile("RelSichU2.TMP"), ReadFile("one.tmr"));
  EXPECT_FALSE(Exists("RelSichU3.TMP"));

  // The forward step: the R store's newest becomes the relief, the relief
  // goes onto the U store, the R store moves down.
  WriteMark("RelSichR0.TMP", 9);
  WriteFile("RelSichR1.TMP", "older");
  const std::string r0 = ReadFile("RelSichR0.TMP"), current = ReadFile("RELAR0.TMR");
  StepReliefForward();
  EXPECT_EQ(ReadFile("RELAR0.TMR"), r0);
  EXPECT_EQ(ReadFile("RelSichU0.TMP"), current);
  // Mark 3 was in U0 and has moved up one place to make room for the relief that was current
  // before the step.
  EXPECT_EQ(ReadFile("RelSichU1.TMP"), ReadFile("three.tmr"));
  EXPECT_EQ(ReadFile("RelSichR0.TMP"), "older");
  EXPECT_FALSE(Exists("RelSichR1.TMP"));

  ClearReliefUndoStore();
  for (const char* name : {"RelSichU0.TMP", "RelSichU3.TMP", "RelSichR0.TMP"})
    EXPECT_FALSE(Exists(name)) << name;
  const uint32_t boxes = testing::CountMessageBoxes([] { StepReliefForward(); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "No data!");
}

// The store holds 17 copies, U0 to U16. After 18 saves the copy of mark v lies in slot 17 - v:
// mark 17 in U0, mark 1 in U16, and mark 0 has dropped out.
TEST_F(ReliefCommandsTest, TheEighteenthUndoCopyDropsTheOldest) {
  for (int16_t v = 0; v < 18; ++v) {
    WriteMark("RELAR0.TMR", v);
    SaveReliefUndoCopy();
  }
  WriteMark("first.tmr", 1);
  WriteMark("last.tmr", 17);
  EXPECT_EQ(ReadFile("RelSichU16.TMP"), ReadFile("first.tmr"));
  EXPECT_EQ(ReadFile("RelSichU0.TMP"), ReadFile("last.tmr"));
  EXPECT_FALSE(Exists("RelSichU17.TMP"));
}

// The one message that tells a user on a full disk that the change about to
// come cannot be undone: in the program's language, the store left as it was.
TEST_F(ReliefCommandsTest, AFullDiskWarnsInEnglishThatNoUndoCopyWasKept) {
  testing::OpenShippedTexts();
  WriteMark("RELAR0.TMR", 1);
  // This copy succeeds and gives the store something to lose when the next one fails.
  SaveReliefUndoCopy();
  WritePlate("RELAR0.TMR");
  const std::string relief = ReadFile("RELAR0.TMR"), older = ReadFile("RelSichU0.TMP");
  uint32_t boxes = 0;
  {
    testing::FileSizeLimit limit(100);
    boxes = testing::CountMessageBoxes([] { SaveReliefUndoCopy(); });
  }
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "Disk full: no undo copy was kept!");
  EXPECT_EQ(ReadFile("RELAR0.TMR"), relief);
  EXPECT_EQ(ReadFile("RelSichU0.TMP"), older);
  // A U1 would mean that the older copy had been moved up before the new one was written whole.
  EXPECT_FALSE(Exists("RelSichU1.TMP"));
  EXPECT_FALSE(Exists("RelSichN.TMP"));
}

TEST_F(ReliefCommandsTest, UndoAsksAndHasOneStep) {
  WriteMark("RELAR0.TMR", 1);
  // Moves the relief rather than copying it, so RELAR0.TMR is gone until the next write.
  SaveReliefBackup();
  EXPECT_FALSE(Exists("RELAR0.TMR"));
  WriteMark("RELAR0.TMR", 2);
  const std::string backup = ReadFile("RELAR0.BAK");
  ClearKeyQueue();
  // The answer is queued before the command, which then finds it when it asks. An N leaves the
  // backup where it is.
  PushKey('N');
  UndoReliefCommand();
  EXPECT_EQ(LastMessageBox().text, "Undo the last relief change?");
  EXPECT_EQ(ReadFile("RELAR0.BAK"), backup);
  PushKey('Y');
  UndoReliefCommand();
  EXPECT_EQ(ReadFile("RELAR0.TMR"), backup);
  // The undo moves the backup back into place and so uses it up, which is why a second undo has no
  // data.
  EXPECT_FALSE(Exists("RELAR0.BAK"));
  // One redraw and one title update for two commands: the refused question caused neither.
  EXPECT_EQ(redraws, (std::vector<int>{7}));
  EXPECT_EQ(titles, 1);
  const uint32_t boxes = testing::CountMessageBoxes([] { UndoReliefCommand(); });
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(LastMessageBox().text, "No data!");

  // The spare slot and the milling relief's backup.
  SaveReliefSpare();
  EXPECT_FALSE(Exists("RELAR0.TMR"));
  RestoreReliefSpare();
  EXPECT_EQ(ReadFile("RELAR0.TMR"), backup);
  WriteMark("RELAR1.TMR", 5);
  WriteFile("RELAR1.BAK", "old");
  const std::string milling = ReadFile("RELAR1.TMR");
  SaveRelief1Backup();
  EXPECT_EQ(ReadFile("RELAR1.BAK"), milling);
  // Restoring a backup takes it only when it holds data.
  WriteFile("RELAR0.BAK", "");
  RestoreReliefBackup();
  EXPECT_EQ(ReadFile("RELAR0.TMR"), backup);
  SaveBackgroundRelief();
  EXPECT_EQ(ReadFile("Hintergr.TMH"), backup);
}

// A backup that is not the whole relief its header describes is refused
// with a message of its own and no question; relief and backup stay.
TEST_F(ReliefCommandsTest, UndoRefusesABackupThatIsNotWhole) {
  WritePlate("RELAR0.TMR");
  const std::string whole = ReadFile("RELAR0.TMR");  // 128 + 3 x 5 x 2 = 158 bytes
  WriteMark("RELAR0.TMR", 2);
  const std::string relief = ReadFile("RELAR0.TMR");
  // The plate has rows of 10 bytes after a header of 128. So 135 bytes end 7 bytes into the first
  // row, 157 lack one byte, and 159 have one too many.
  const struct {
    const char* what;
    std::string backup;
  } cases[] = {
      {"cut inside the first row", whole.substr(0, 135)},
      {"the last byte missing", whole.substr(0, 157)},
      {"a byte more than the header says", whole + "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("RELAR0.BAK", c.backup);
    // A yes waits, should a question come.
    const uint32_t boxes = testing::CountMessageBoxes([] {
      PushKey('Y');
      UndoReliefCommand();
    });
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(LastMessageBox().text, "The undo copy is incomplete: not taken!");
    EXPECT_EQ(ReadFile("RELAR0.TMR"), relief);
    EXPECT_EQ(ReadFile("RELAR0.BAK"), c.backup);
  }
  EXPECT_TRUE(redraws.empty());
  // The whole backup is taken.
  WriteFile("RELAR0.BAK", whole);
  testing::CountMessageBoxes([] {
    // The refusals asked no question, so their Y keys may still be waiting. They are cleared to
    // leave exactly one answer.
    ClearKeyQueue();
    PushKey('Y');
    UndoReliefCommand();
  });
  EXPECT_EQ(ReadFile("RELAR0.TMR"), whole);
  EXPECT_FALSE(Exists("RELAR0.BAK"));
}

TEST_F(ReliefCommandsTest, ANewReliefFitsTheBoxOnTheDrawingArea) {
  const int16_t saved[4] = {ScreenLeft, ScreenTop, ScreenRight, ScreenBottom};
  ScreenLeft = 0;
  ScreenTop = 0;
  ScreenRight = 512;
  ScreenBottom = 384;
  const TElementRec box[2] = {{0, 10.0f, 20.0f, 0.0f}, {0, 42.0f, 44.0f, 6.0f}};
  NewReliefFromBox(box, 2.0f);
  // The screen bounds are globals, so they are put back as soon as the call returns.
  ScreenLeft = saved[0];
  ScreenTop = saved[1];
  ScreenRight = saved[2];
  ScreenBottom = saved[3];
  const std::string bytes = ReadFile("RELAR0.TMR");
  EXPECT_EQ(bytes.size(), 99330u);
  const TReliefHeader h = HeaderOf("RELAR0.TMR");
  EXPECT_EQ(h.Columns, 257);
  EXPECT_EQ(h.Rows, 193);
  // The unary plus passes a copy of the value. CellX lies at byte 10 of the header, which is not
  // aligned for a float, so no reference to it should be handed on.
  EXPECT_EQ(+h.CellX, 0.125f);
  EXPECT_EQ(+h.CellY, 0.125f);
  EXPECT_FLOAT_EQ(+h.HeightStep, 0.0004f);
  EXPECT_EQ(h.MinHeight, 0);
  EXPECT_EQ(h.MaxHeight, 15000);
  EXPECT_EQ(+h.OriginX, 10.0f);
  EXPECT_EQ(+h.OriginY, 20.0f);
  EXPECT_EQ(ReliefHeaderName(h), "DEFREL");
  EXPECT_EQ(bytes.substr(128), std::string(99330 - 128, '\0'));
}

TEST_F(ReliefCommandsTest, SettingsDialogShowsTheOptionInverted) {
  SetReliefSetting(4, 1);
  SetReliefSetting(5, 1);
  SetReliefSetting(7, 3);
  std::vector<float> shown;
  uint8_t exit = 2;
  // The hook holds references to locals of this test. It may stay installed until TearDown resets
  // the routines, as nothing calls it in between.
  ReliefFileRoutines().RunFieldDialogPlain = [&](const std::string& title,
                                                 TFieldDescArray& fields, uint16_t count) {
    EXPECT_EQ(title, "Relief files");
    EXPECT_EQ(count, 3);
    // Settings bytes 4, 5 and 7 hold 1, 1 and 3, and the dialog shows 1, 0 and 3: the middle field
    // is the inverted one.
    shown = {fields[0].Value, fields[1].Value, fields[2].Value};
    EXPECT_EQ(fields[0].Kind, 'B');
    EXPECT_EQ(fields[2].Kind, 'I');
    fields[0].Value = 0;
    fields[1].Value = 1;
    fields[2].Value = 4.6f;
    // The last record of the array carries the way the dialog was left. `exit` is captured by
    // reference, so each call below can end differently.
    fields[kFieldRecordCount - 1].Decimals = exit;
  };
  exit = kExitCancel;
  ReliefSettingsDialog();
  EXPECT_EQ(shown, (std::vector<float>{1, 0, 3}));
  // The hook changed the fields here too, but a cancelled dialog must not store them.
  EXPECT_EQ(ReliefSetting(4), 1);
  EXPECT_EQ(ReliefSetting(5), 1);
  exit = 2;
  ReliefSettingsDialog();
  EXPECT_EQ(ReliefSetting(4), 0);
  // Field 1 came back as 1 and is stored inverted as 0. In field 2, 4.6 is rounded to 5.
  EXPECT_EQ(ReliefSetting(5), 0);
  EXPECT_EQ(ReliefSetting(7), 5);
  EXPECT_EQ(ReliefSaveFormat(), 0);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
