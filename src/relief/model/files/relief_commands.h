// Keeping and bringing back reliefs: the one-step backup RELAR0.BAK, the
// spare slot RELAR00.BAK, the backup of the milling work relief, the undo
// store of numbered copies (RelSichU0..16, RelSichR0..15), the open and
// save commands, the background copy, a new empty relief sized to a box and
// the small settings dialog of the relief files.
//
// The routines these commands call for dialogs and the screen are reached
// through one table (ReliefFileRoutines) whose defaults are the real ones,
// so that a test can answer a file dialog and see what was redrawn.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/element_records.h"
#include "platform/file_primitives.h"
#include "ui/field_dialogs.h"

namespace zarn {

struct TReliefFileRoutines {
  std::function<void(const std::string& folder, const std::string& ext, uint8_t kind,
                     uint8_t mode, std::string& fileName)>
      SelectFileName;
  std::function<void(const std::string& name, const TBoxRec& box, uint8_t type)>
      SetViewAndRedraw;
  std::function<void(const std::string& name, uint8_t type)> RedrawDrawing;
  std::function<void()> UpdateWindowTitle;
  std::function<void()> ClearDrawingArea;
  std::function<void(const std::string& title, TFieldDescArray& fields, uint16_t count)>
      RunFieldDialogPlain;
};
TReliefFileRoutines& ReliefFileRoutines();
// Puts the real routines back (tests).
void ResetReliefFileRoutines();

// The work files of this unit, in the working folder.
std::string ReliefSpareName();           // RELAR00.BAK
std::string MillingReliefName();         // RELAR1.TMR
std::string MillingReliefBackupName();   // RELAR1.BAK
std::string BackgroundReliefName();      // Hintergr.TMH
std::string ReliefUndoName(int32_t n);   // RelSichU<n>.TMP, n held to 0..16
std::string ReliefRedoName(int32_t n);   // RelSichR<n>.TMP, n held to 0..15

// Settings section 58, the relief settings (116 bytes): byte 4 an option of
// other relief commands, 5 the save format, 6 the relief view mode, 7 the
// slope view factor.
using TReliefSettings = std::array<uint8_t, 116>;
TReliefSettings ReliefSettings();
void WriteReliefSettings(const TReliefSettings& settings);

// The folder of the last relief file opened or saved (settings section 13)
// and its update from a chosen file.
std::string LastReliefFolder();
void StoreLastReliefFolder(const std::string& chosen);
// The same for any folder section of 256 bytes (a short string).
std::string ReadFolderSection(int16_t section);
void StoreFolderSection(int16_t section, const std::string& chosen);

// Backups. SaveReliefBackup moves the current relief to RELAR0.BAK; with
// no current relief it deletes RELAR0.BAK (a relief made from none has no
// older one to go back to), except while a TReliefHeldAside lives.
void SaveReliefBackup();
// A command that keeps the user's relief aside under another name and makes
// a relief of its own in its place holds one while it works: the relief
// there is not the user's, so RELAR0.BAK stays the user's undo copy.
class TReliefHeldAside {
 public:
  TReliefHeldAside();
  ~TReliefHeldAside();
  TReliefHeldAside(const TReliefHeldAside&) = delete;
  TReliefHeldAside& operator=(const TReliefHeldAside&) = delete;
};
void RestoreReliefBackup();
// After a pass that read RELAR0.BAK and wrote the current relief: true when
// the pass succeeded and wrote the relief whole. Otherwise the relief from
// before comes back from RELAR0.BAK by rename (a copy back could fail again
// on the same full disk) and text 8 is shown.
bool KeepReliefPassResult(bool passed);
// The same after a pass that may write nothing on purpose (too little to
// work on, stopped, refused with a message of its own): true when the
// current relief is there whole. Otherwise the relief from before comes
// back from RELAR0.BAK by rename, and text 8 is shown when a result was
// written but came out short (a full disk).
bool KeepWrittenReliefResult();
void SaveReliefSpare();
void RestoreReliefSpare();
void SaveRelief1Backup();

// The relief the shaded render reads (RELAR02.BAK) while the rendered
// picture stands in its place. It has a name of its own: a render opened
// inside another command (the volume view, the milled-track simulation)
// must never take the one-step backup that command puts back.
std::string RenderSourceName();
// The current relief renamed to the render source; false (nothing moved)
// when there is no current relief or the rename failed.
bool MoveReliefToRenderSource();
// The render source renamed back over the current relief (no new room
// needed); false when there was none to put back.
bool RestoreRenderSource();

// Copies a file in blocks of 200000 bytes; true when the copy failed. A
// target that cannot be made or is written short shows error text 8; a
// missing source fails without a message and leaves the target alone.
bool CopyFileBlocks(const std::string& source, const std::string& target);

// The settings of the relief files (section 58): save format byte 5.
uint8_t ReliefSaveFormat();

// The commands of the relief module.
void UndoReliefCommand();       // 1702
void OpenReliefCommand();       // 1751
// True only when the chosen file was written completely; the file is
// written under a temporary name beside it and renamed over it at the end,
// so a failed save leaves an existing file as it was.
bool SaveReliefCommand();       // 1752
void SaveBackgroundRelief();    // 1771
void StepReliefForward();       // 1701
void ReliefSettingsDialog();    // 1782

// Takes a chosen file into the current relief (the open command after its
// dialog): unpacked (".ZRP", exactly) or copied into a scratch file first,
// which replaces the current relief only when it is a plausible 16-bit
// relief file of exactly its header's size; otherwise error text 28 and
// every relief work file stays as it was. An unpack stopped with Esc is
// not opened either, and nothing more is said. True when it was taken.
bool OpenReliefFile(const std::string& name);
// The open check: a plausible 16-bit relief file of exactly its header's size.
bool AcceptableOpenedRelief(const std::string& name);
// The scratch file a relief is read into before it may replace the current
// relief (RELNEU.TMP).
std::string ReliefScratchName();
// The relief read into the scratch file takes the place of the current
// relief when it passes the open check: the current relief becomes the
// backup, the relief object files go, the scratch file is renamed. Otherwise
// error text 28, the scratch file goes and every relief work file stays as
// it was. True when it was taken.
bool TakeScratchRelief();
// Writes the current relief to a chosen name (packed for ".ZRP", exactly,
// else a byte copy) through a temporary file; true when complete.
bool SaveReliefFile(const std::string& name);

// A new current relief of zeros whose cells fit the box (two element
// records: lower left with low Z, upper right with high Z) on the drawing
// area at the factor. Written through a temporary file: when it cannot be
// written whole, error text 8 shows and no new relief is there.
void NewReliefFromBox(const TElementRec (&box)[2], float factor);

// A copy of the current relief into the undo store (taken before mirror,
// turn and filter commands); warns and takes none when the disk is full.
void SaveReliefUndoCopy();
// Deletes both stores (at program start).
void ClearReliefUndoStore();

// The routines above that rename, copy or erase a file (and the block copy
// of relief_commands.cpp behind them), for the source check that finds
// every move of the current relief.
inline constexpr platform::TFileRoutine kReliefCommandFileRoutines[] = {
    {"", "CopyFileBlocks", platform::TFileDeed::Copy, 0},
    {"", "CopyBlocks", platform::TFileDeed::Copy, 0},
};

}  // namespace zarn
