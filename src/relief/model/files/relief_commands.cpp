/*
 * Moves the current relief between its work files, the undo store and the files the user chooses.
 * A relief coming in is built in a scratch file, checked there and only then renamed into place,
 * after the current one has become the backup; a relief going out to a chosen file is written
 * under a temporary name first. Parking a relief under a backup name is paired with a later
 * release or return on that same name. CopyBlocks and CopyFileBlocks return true for a failure,
 * against the habit of the other functions here, so their callers negate or branch accordingly.
 * Dialogs and redraws go through one shared table of routines.
 */
#include "relief/model/files/relief_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "relief/model/files/float_relief.h"
#include "relief/model/files/packed_relief.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_parking.h"
#include "ui/drawing_frame.h"
#include "ui/file_selection.h"
#include "ui/line_editor.h"
#include "ui/view_content.h"
#include "ui/window_title.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint16_t kTextWriteError = 8;
constexpr uint16_t kTextUnreadable = 28;
constexpr uint16_t kTextDamaged = 8945;
constexpr int16_t kTextUndoQuestion = 38;
constexpr uint16_t kTextNoData = 42;
constexpr uint16_t kTextUndoCopyIncomplete = 8935;
constexpr int16_t kTextSettingsTitle = 1282;
constexpr int16_t kTextSaveFormat = 1283;
constexpr int16_t kTextInvertedOption = 2611;
constexpr int16_t kTextSlopeFactor = 2914;
constexpr int16_t kTextNoUndoCopy = 8910;

constexpr int16_t kReliefSettings = 58;
constexpr int16_t kReliefFolderSection = 13;
constexpr uint32_t kCopyBlock = 200000;
// Both counts serve as loop bounds and as the clamp of the file names, so a change here moves the
// loops and the names together.
constexpr int32_t kUndoCopies = 17;  // RelSichU0..16
constexpr int32_t kRedoCopies = 16;  // RelSichR0..15

// File kinds of the file dialog.
constexpr uint8_t kKindPlainRelief = 6;
constexpr uint8_t kKindPackedRelief = 13;
constexpr uint8_t kKindFloatReliefs = 18;
constexpr uint8_t kModeOpen = 0;
constexpr uint8_t kModeSave = 1;

// The scratch file an open unpacks or copies into. Its name holds no "RO",
// which the deletion of relief object files would take for one of them.

TReliefFileRoutines DefaultRoutines() {
  TReliefFileRoutines r;
  r.SelectFileName = [](const std::string& folder, const std::string& ext, uint8_t kind,
                        uint8_t mode, std::string& fileName) {
    SelectFileName(folder, ext, kind, mode, fileName);
  };
  r.SetViewAndRedraw = [](const std::string& name, const TBoxRec& box, uint8_t type) {
    SetViewAndRedraw(name, box, type);
  };
  r.RedrawDrawing = [](const std::string& name, uint8_t type) { RedrawDrawing(name, type); };
  // The version is bound in here, so the table entry takes no argument and the commands need not
  // know it.
  r.UpdateWindowTitle = [] { UpdateWindowTitle(kProgramVersion); };
  r.ClearDrawingArea = [] { ClearDrawingArea(); };
  r.RunFieldDialogPlain = [](const std::string& title, TFieldDescArray& fields,
                             uint16_t count) { RunFieldDialogPlain(title, fields, count); };
  return r;
}

TReliefFileRoutines& Routines() {
  // Built on the first call, so it does not hang on the order in which static objects are set up.
  // A reset assigns into this same object, and references handed out earlier stay good.
  static TReliefFileRoutines routines = DefaultRoutines();
  return routines;
}

void RedrawReliefView() {
  Routines().SetViewAndRedraw(ReliefDrawingLayerFile, WorkArea, kViewRelief);
}

// Byte copy of a file through checked files; the target is created.
bool CopyBlocks(const std::string& source, const std::string& target, bool reportShortWrite) {
  // The result is true for a failure, a missing source included. Callers that must tell a missing
  // source from a full disk check FileExists(source) themselves.
  TFileVar in, out;
  Assign(in, source);
  Reset(in, 1, 0);
  // A missing source leaves the target as it was (it may be the only copy).
  if (!in.IsOpen()) return true;
  // Created only after the source is open: creating it empties an existing target.
  Assign(out, target);
  Rewrite(out, 1);
  bool failed = !out.IsOpen();
  if (failed && reportShortWrite) ShowError(kTextWriteError);
  if (!failed) {
    std::vector<uint8_t> block(kCopyBlock);
    for (;;) {
      uint32_t got = 0, put = 0;
      BlockRdL(in, block.data(), kCopyBlock, got);
      if (got == 0) break;
      BlockWrL(out, block.data(), got, put);
      if (put != got) {
        if (reportShortWrite) ShowError(kTextWriteError);
        failed = true;
        break;
      }
      // A short block is the last one, so 500000 bytes take three reads (200000, 200000, 100000).
      // A file of exactly 400000 bytes ends at the test for 0 above, on its third read.
      if (got < kCopyBlock) break;
    }
  }
  if (out.IsOpen()) Close(out);
  if (in.IsOpen()) Close(in);
  return failed;
}

// Shifts the U store up by one (RelSichU16 is replaced by U15).
void ShiftUndoStoreUp() {
  // Runs downwards so that each slot is vacated before its neighbour moves in: U15 goes to U16,
  // then U14 to U15, down to U0 to U1. Upwards, the copy from U0 would be carried through every
  // slot over the others. A missing number is skipped.
  for (int32_t n = kUndoCopies - 2; n >= 0; --n)
    if (FileExists(ReliefUndoName(n))) ReNameFile(ReliefUndoName(n), ReliefUndoName(n + 1));
}

// The current relief as the newest undo copy: copied under a name of its
// own first, so a copy that fails leaves the store as it was (and no short
// copy in it); false then.
bool CopyReliefIntoUndoStore(bool reportShortWrite) {
  const std::string fresh = WorkFolder + "RelSichN.TMP";
  if (CopyBlocks(CurrentReliefName(), fresh, reportShortWrite)) {
    DeleteFileIfExists(fresh);
    return false;
  }
  // The store is touched only now that the fresh copy is whole; the shift frees U0 for it.
  ShiftUndoStoreUp();
  ReNameFile(fresh, ReliefUndoName(0));
  return true;
}

bool HasExtension(const std::string& name, const char* extension) {
  // Compared exactly, point and capitals included, with the extension as GetPathPart hands it
  // back.
  std::string ext;
  GetPathPart(name, 'E', ext);
  return ext == extension;
}

void StoreFolder(const std::string& chosen) { StoreFolderSection(kReliefFolderSection, chosen); }

}  // namespace

bool AcceptableOpenedRelief(const std::string& name) {
  // The size is compared in 64 bits: 65535 rows of 65534 columns take more than 8 thousand million
  // bytes. A relief of 100 rows and 200 columns must hold the header and exactly 40000 bytes, so
  // both a short file and one with bytes left over are refused. Float reliefs are refused by their
  // flag, since their cells are not 16-bit counts.
  const int64_t size = GetFileSize(name);
  if (size < int64_t(sizeof(TReliefHeader))) return false;
  TReliefHeader h{};
  if (!ReadFileHead(name, &h, sizeof h)) return false;
  return ReliefHeaderPlausible(h) && h.Rows >= 1 && h.Columns >= 1 && h.Flag != kFloatReliefFlag &&
         size == int64_t(sizeof h) + 2 * int64_t(h.Rows) * int64_t(h.Columns);
}

void StoreFolderSection(int16_t sectionNumber, const std::string& chosen) {
  std::string folder;
  GetPathPart(chosen, 'D', folder);
  // Laid out as a short string: byte 0 holds the length, the characters follow and the rest stays
  // 0. A folder longer than 255 characters is cut, because the length byte cannot say more.
  uint8_t section[256] = {};
  section[0] = uint8_t(std::min<size_t>(folder.size(), 255));
  std::memcpy(section + 1, folder.data(), section[0]);
  WriteSection(sectionNumber, section, sizeof section);
}

std::string ReadFolderSection(int16_t sectionNumber) {
  // Zeroed first, so a section that the read does not fill gives an empty folder.
  uint8_t section[256] = {};
  ReadSection(sectionNumber, section, sizeof section);
  return std::string(reinterpret_cast<const char*>(section + 1),
                     std::min<size_t>(section[0], sizeof section - 1));
}

TReliefSettings ReliefSettings() {
  // Starts from zeros, so bytes the read does not fill count as 0, which for byte 5 is the plain
  // save format.
  TReliefSettings s{};
  ReadSection(kReliefSettings, s.data(), uint16_t(s.size()));
  return s;
}

void WriteReliefSettings(const TReliefSettings& s) {
  WriteSection(kReliefSettings, s.data(), uint16_t(s.size()));
}

std::string LastReliefFolder() { return ReadFolderSection(kReliefFolderSection); }

void StoreLastReliefFolder(const std::string& chosen) { StoreFolder(chosen); }

TReliefFileRoutines& ReliefFileRoutines() { return Routines(); }
void ResetReliefFileRoutines() { Routines() = DefaultRoutines(); }

std::string ReliefSpareName() { return WorkFolder + "RELAR00.BAK"; }
std::string MillingReliefName() { return WorkFolder + "RELAR1.TMR"; }
std::string MillingReliefBackupName() { return WorkFolder + "RELAR1.BAK"; }
std::string BackgroundReliefName() { return WorkFolder + "Hintergr.TMH"; }
std::string ReliefUndoName(int32_t n) {
  // A number outside the store lands on its nearest end: -1 names U0 and 40 names U16. A loop
  // running too far would therefore meet the same file again instead of a missing one.
  return WorkFolder + "RelSichU" + std::to_string(std::clamp(n, 0, kUndoCopies - 1)) + ".TMP";
}
std::string ReliefRedoName(int32_t n) {
  return WorkFolder + "RelSichR" + std::to_string(std::clamp(n, 0, kRedoCopies - 1)) + ".TMP";
}

// --- Backups --------------------------------------------------------------------------

namespace {

// Deletes the backup, then renames the file to it when the file is there.
void RenameToFreshBackup(const std::string& name, const std::string& backup) {
  // Goes even when there is nothing to rename, so a backup left from earlier cannot pass for one
  // of the present file.
  DeleteFileIfExists(backup);
  if (FileExists(name)) {
    TFileVar f;
    Assign(f, name);
    ReName(f, backup);
  }
}

}  // namespace

namespace {

// A count and not a flag, because holders may be nested: the protection ends when the last of them
// is destroyed.
int32_t ReliefsHeldAside = 0;

}  // namespace

TReliefHeldAside::TReliefHeldAside() { ++ReliefsHeldAside; }
TReliefHeldAside::~TReliefHeldAside() { --ReliefsHeldAside; }

void SaveReliefBackup() {
  // A living holder matters only while no current relief exists: it then prevents the deletion of
  // the backup below. A relief that is there is parked as the backup in either case.
  if (ReliefsHeldAside > 0 && !FileExists(CurrentReliefName())) return;
  if (!FileExists(CurrentReliefName())) {
    ForgetHeldFrom(ReliefBackupName());
    DeleteFileIfExists(ReliefBackupName());
    return;
  }
  ParkCurrentRelief(ReliefBackupName(), [](const std::string& from, const std::string& to) {
    RenameToFreshBackup(from, to);
  });
}

void RestoreReliefBackup() {
  // Without data in the backup nothing happens, so the current relief is not deleted for an empty
  // file.
  if (!ReliefFileHasData(ReliefBackupName())) return;
  // Deleted first so that the name is free for the rename.
  DeleteFileIfExists(CurrentReliefName());
  TFileVar f;
  Assign(f, ReliefBackupName());
  ReName(f, CurrentReliefName());
  ReleaseParkedRelief(ReliefBackupName());
}

// Makes a copy and leaves the relief in place, unlike the parking routines, which move it. True
// also when there is no relief to copy; false only when the copy failed, and then the short copy
// is removed again.
bool HoldReliefCopy(const std::string& copy) {
  const std::string home = CurrentReliefName();
  if (!FileExists(home)) return true;
  ForgetHeldFrom(copy);
  if (CopyBlocks(home, copy, true)) {
    DeleteFileIfExists(copy);
    return false;
  }
  // Registered only once the copy is whole, so a broken copy is never the one that would be put
  // back.
  HoldAside(copy, home);
  return true;
}

// Ends what HoldReliefCopy began. Put back, the copy returns as the current relief; otherwise it
// is renamed to the backup and so becomes the Undo copy, while the changed relief stays.
void EndReliefCopy(const std::string& copy, bool putBack) {
  if (putBack) {
    ReturnParkedRelief(copy);
    return;
  }
  ForgetHeldFrom(ReliefBackupName());
  RenameWorkFile(copy, ReliefBackupName());
  ReleaseParkedRelief(copy);
}

// Kept or put back, the result ends the hold on the backup: RELAR0.BAK is
// from here on the Undo copy, and a close leaves the relief as it stands.
bool KeepReliefPassResult(bool passed) {
  // Both tests are needed: the pass may report success although the disk filled up, and a file of
  // full size may come from a pass that failed.
  if (passed && ReliefFileComplete(CurrentReliefName())) {
    ReleaseParkedRelief(ReliefBackupName());
    return true;
  }
  RestoreReliefBackup();
  ShowError(kTextWriteError);
  return false;
}

bool KeepWrittenReliefResult() {
  if (ReliefFileComplete(CurrentReliefName())) {
    ReleaseParkedRelief(ReliefBackupName());
    return true;
  }
  // Must be read before the rename below, after which a current relief is there again whatever the
  // pass wrote. It separates a result that came out short from a pass that wrote none.
  const bool writtenShort = FileExists(CurrentReliefName());
  RenameWorkFile(ReliefBackupName(), CurrentReliefName());
  ReleaseParkedRelief(ReliefBackupName());
  if (writtenShort) ShowError(kTextWriteError);
  return false;
}

void SaveReliefSpare() { ParkCurrentRelief(ReliefSpareName(), RenameWorkFile); }
void RestoreReliefSpare() { ReturnParkedRelief(ReliefSpareName()); }

void SaveRelief1Backup() { RenameToFreshBackup(MillingReliefName(), MillingReliefBackupName()); }

std::string RenderSourceName() { return WorkFolder + "RELAR02.BAK"; }

bool MoveReliefToRenderSource() {
  // Checked first, so that a render source left from earlier is not taken for a relief just moved.
  if (!FileExists(CurrentReliefName())) return false;
  return ParkCurrentRelief(RenderSourceName(), RenameWorkFile) && FileExists(RenderSourceName());
}

bool RestoreRenderSource() {
  if (!FileExists(RenderSourceName())) return false;
  ReturnParkedRelief(RenderSourceName());
  return true;
}

bool CopyFileBlocks(const std::string& source, const std::string& target) {
  return CopyBlocks(source, target, true);
}

uint8_t ReliefSaveFormat() { return ReliefSettings()[5]; }

// --- Commands -------------------------------------------------------------------------

void UndoReliefCommand() {
  if (!ReliefFileHasData(ReliefBackupName())) {
    ShowError(kTextNoData);
    return;
  }
  // A backup cut short (an older copy, a disk that filled up) would become
  // a relief shorter than its header: the relief stays.
  if (!ReliefFileComplete(ReliefBackupName())) {
    // Both refusals come before the question, so the user is not asked to confirm an undo that
    // cannot be done.
    ShowError(kTextUndoCopyIncomplete);
    return;
  }
  bool yes = false;
  if (!AskYesNoText(kTextUndoQuestion, yes)) return;
  // The backup is moved, not copied: the undo goes back one step, and the relief it replaces is
  // not kept.
  RenameWorkFile(ReliefBackupName(), CurrentReliefName());
  Routines().RedrawDrawing(ReliefDrawingLayerFile, kViewRelief);
  Routines().UpdateWindowTitle();
}

std::string ReliefScratchName() { return WorkFolder + "RELNEU.TMP"; }

bool TakeScratchRelief() {
  const std::string scratch = ReliefScratchName();
  if (!AcceptableOpenedRelief(scratch)) {
    DeleteFileIfExists(scratch);
    ShowError(kTextUnreadable);
    return false;
  }
  // The order counts: this moves the current relief out to the backup, and only then may the
  // scratch file take its name. Renaming first would destroy the only copy of the relief before.
  SaveReliefBackup();
  DeleteReliefTempFiles();
  RenameWorkFile(scratch, CurrentReliefName());
  // The opened relief stands: the one before is the Undo copy.
  ReleaseParkedRelief(ReliefBackupName());
  return true;
}

bool OpenReliefFile(const std::string& name) {
  const std::string scratch = ReliefScratchName();
  // A scratch file left from an earlier open must go: a missing source leaves the target
  // untouched, and the old file would then pass the check and be opened in place of the chosen
  // one.
  DeleteFileIfExists(scratch);
  bool cutShort = false;
  if (FloatReliefMode) {
    // The conversion reports through this shared variable, so a 1 left from earlier would silence
    // the error message below.
    ReliefState = 0;
    ConvertToFloatRelief(name, scratch);
    TReliefHeader h{};
    // As in 16-bit mode, a file cut short is not opened.
    const bool usable = ReliefState == 0 && ReadFileHead(scratch, &h, sizeof h) &&
                        h.Flag == kFloatReliefFlag && ReliefFileComplete(scratch);
    if (!usable) {
      DeleteFileIfExists(scratch);
      // State 1: stopped with Esc, or refused with its own message.
      if (ReliefState != 1) ShowError(kTextUnreadable);
      return false;
    }
    // The same steps as TakeScratchRelief, written out because its check refuses the float flag.
    SaveReliefBackup();
    DeleteReliefTempFiles();
    RenameWorkFile(scratch, CurrentReliefName());
    ReleaseParkedRelief(ReliefBackupName());
  } else {
    if (HasExtension(name, ".ZRP")) {
      switch (UnpackPackedRelief(name, scratch)) {
        case TUnpacked::TooLarge:  // refused with its own message
        case TUnpacked::Stopped:   // the user confirmed the abort
          DeleteFileIfExists(scratch);
          return false;
        case TUnpacked::WriteFailed:
          // A full disk, not a damaged file: the relief stays.
          DeleteFileIfExists(scratch);
          ShowError(kTextWriteError);
          return false;
        case TUnpacked::CutShort:
          cutShort = true;
          break;
        // Whole goes on to the check. Unreadable does too: no scratch file was written, so the
        // check refuses it and shows text 28.
        default:
          break;
      }
    } else if (CopyBlocks(name, scratch, false) && FileExists(name)) {
      // A copy that could not be written (a full disk) is a write error,
      // not a damaged file.
      DeleteFileIfExists(scratch);
      ShowError(kTextWriteError);
      return false;
    }
    // A chosen file that does not exist also ends here, since the copy branch above reports only a
    // source that is there.
    if (!TakeScratchRelief()) return false;
  }
  RedrawReliefView();
  CreateEmptyFile(MillingReliefName());
  Routines().UpdateWindowTitle();
  // The missing cells are 0: the relief is there to be looked at or mended,
  // but the user must know it is not what was saved.
  if (cutShort) ShowError(kTextDamaged);
  return true;
}

void OpenReliefCommand() {
  std::string name;
  Routines().SelectFileName(LastReliefFolder(), "",
FloatReliefMode ? kKindFloatReliefs : kKindPackedRelief, kModeOpen, name);
  if (name.empty()) return;
  // Stored before the open, so the folder is remembered even when the file turns out to be
  // unusable.
  StoreFolder(name);
  OpenReliefFile(name);
}

bool SaveReliefFile(const std::string& name) {
  const std::string source = CurrentReliefName();
  return platform::WriteThroughTemporary(name, [&](const std::string& temporary) {
    if (FloatReliefMode) return SaveFloatRelief(temporary);
    // Judged by the chosen name, because the temporary name need not carry its extension.
    if (HasExtension(name, ".ZRP")) return PackReliefComplete(source, temporary);
    return !CopyFileBlocks(source, temporary);
  });
}

bool SaveReliefCommand() {
  // The format only selects the file kind offered in the dialog; whether the relief is packed is
  // decided by the extension of the chosen name. Float mode overrides the setting, and a format
  // byte other than 0 or 1 ends without a dialog.
  const uint8_t format = ReliefSaveFormat();
  uint8_t kind = 0;
  if (FloatReliefMode)
    kind = kKindFloatReliefs;
  else if (format == 0)
    kind = kKindPlainRelief;
  else if (format == 1)
    kind = kKindPackedRelief;
  else
    return false;
  std::string name;
  Routines().SelectFileName(LastReliefFolder(), "", kind, kModeSave, name);
  if (name.empty()) return false;
  StoreFolder(name);
  return SaveReliefFile(name);
}

// The background copy replaces the one before only when complete.
void SaveBackgroundRelief() {
  const std::string source = CurrentReliefName();
  platform::WriteThroughTemporary(BackgroundReliefName(), [&](const std::string& temporary) {
    return !CopyFileBlocks(source, temporary);
  });
}

void StepReliefForward() {
  if (!FileExists(ReliefRedoName(0))) {
    ShowError(kTextNoData);
    return;
  }
  // The relief is replaced only once its undo copy is whole.
  if (!CopyReliefIntoUndoStore(true)) return;
  // The newest redo copy becomes the relief by rename, which leaves R0 free for the shift.
  ReNameFile(ReliefRedoName(0), CurrentReliefName());
  // Runs upwards, against the direction of the undo shift: with R0 just used, R1 moves to R0, then
  // R2 to R1, each into a slot already free.
  for (int32_t n = 1; n < kRedoCopies; ++n)
    if (FileExists(ReliefRedoName(n))) ReNameFile(ReliefRedoName(n), ReliefRedoName(n - 1));
}

void ReliefSettingsDialog() {
  TReliefSettings s = ReliefSettings();
  TFieldDescArray fields;
  auto field = [&](int i, int16_t text, char kind, float value, float min, float max) {
    TFieldDescRec& f = fields[size_t(i)];
    f.Label = GetText(text, -39);
    f.Kind = kind;
    f.Value = value;
    f.Min = min;
    f.Max = max;
    f.Width = 5;
    f.Decimals = 0;
  };
  field(0, kTextSaveFormat, 'B', float(s[5]), 0, 1);
  // Byte 4 is stored the other way round from what the dialog shows: a stored 0 appears as 1, and
  // the answer is turned back in the same way.
  field(1, kTextInvertedOption, 'B', float(1 - int(s[4])), 0, 1);
  field(2, kTextSlopeFactor, 'I', float(s[7]), 1, 5);
  Routines().RunFieldDialogPlain(GetText(kTextSettingsTitle, -39), fields, 3);
  // The dialog leaves its exit code in the Decimals of the last record of the array, beyond the
  // three fields used. On cancel nothing is written.
  if (fields[kFieldRecordCount - 1].Decimals == kExitCancel) return;
  auto rounded = [&](int i) { return int32_t(std::nearbyint(fields[size_t(i)].Value)); };
  s[5] = uint8_t(rounded(0));
  s[4] = uint8_t(1 - rounded(1));
  s[7] = uint8_t(rounded(2));
  // The whole section is written back, with the bytes not asked for as they were read.
  WriteReliefSettings(s);
}

// --- New relief and the undo store ---------------------------------------------------

void NewReliefFromBox(const TElementRec (&box)[2], float factor) {
  // The cell sizes come from the box spread over the drawing area, rounded so that a whole number
  // of cells fits; the coarser one serves both directions. A box of 100 by 50 on an area of 800 by
  // 800 at factor 2 gives 0.25 and 0.125, so 0.25 is taken, with 400 + 1 columns and 200 + 1 rows.
  const float dx = box[1].X - box[0].X, dy = box[1].Y - box[0].Y, dz = box[1].Z - box[0].Z;
  const float width = float(int32_t(ScreenRight) - ScreenLeft);
  const float height = float(int32_t(ScreenBottom) - ScreenTop);
  float cellX = dx / width * factor, cellY = dy / height * factor;
  cellX = dx / std::nearbyint(dx / cellX);
  cellY = dy / std::nearbyint(dy / cellY);
  cellX = cellY = std::max(cellX, cellY);
  // A box without width makes 0 / 0 above, and a factor so large that the cell count rounds to 0
  // makes an infinite size; both end here without a new relief.
  if (!std::isfinite(cellX) || cellX <= 0.0f) return;
  // Taken for twice the height of the box, which leaves room above its top.
  const float step = HeightStepForRange(2.0f * dz);
  const double columns = std::trunc(double(dx / cellX)) + 1.0;
  const double rows = std::trunc(double(dy / cellY)) + 1.0;
  // Compared as doubles before the narrowing casts, which could not hold larger counts. Written as
  // a negation so that a value that is not a number fails as well.
  if (!(columns >= 1.0 && columns <= 65534.0 && rows >= 1.0 && rows <= 65535.0)) return;
  TReliefHeader h{};
  FillReliefHeader(h, uint16_t(rows), int32_t(columns), 0,
                   HeightToCount(std::trunc(double(dz / step)), 0, 32767), cellX, cellY, step,
                   box[0].X, box[0].Y, 0.0f, "DEFREL");
  if (!WriteFilledRelief(CurrentReliefName(), h, 0)) ShowError(kTextWriteError);
}

void SaveReliefUndoCopy() {
  // The redo copies belong to the line of changes that the coming command leaves, so they go
  // first, even when no undo copy can be made afterwards.
  for (int32_t n = 0; n < kRedoCopies; ++n) DeleteFileIfExists(ReliefRedoName(n));
  // 64-bit sizes: reliefs reach 8 GiB, far past a 32-bit cap.
  int64_t free = std::numeric_limits<int64_t>::max();
  if (!ProgramFolder.empty()) free = DiskFreeOnDrive(uint8_t(ProgramFolder[0]));
  if (GetFileSize(CurrentReliefName()) >= free) {
    ShowWarning(GetText(kTextNoUndoCopy, -39));
    return;
  }
  // A missing relief also counts as a failed copy; the second test keeps the warning for a relief
  // that is there but could not be copied.
  if (!CopyReliefIntoUndoStore(false) && FileExists(CurrentReliefName()))
    ShowWarning(GetText(kTextNoUndoCopy, -39));
}

void ClearReliefUndoStore() {
  for (int32_t n = 0; n < kUndoCopies; ++n)
    if (FileExists(ReliefUndoName(n))) DeleteFileIfExists(ReliefUndoName(n));
  for (int32_t n = 0; n < kRedoCopies; ++n)
    if (FileExists(ReliefRedoName(n))) DeleteFileIfExists(ReliefRedoName(n));
}

}  // namespace zarn
