/*
 * Mirrors a relief file or turns it by a quarter, and offers both in a menu. In the row stream,
 * kind 1 reverses the cells of a row, kind 2 the order of the rows, kind 3 the heights, and kind 4
 * does 1 and 3 together. The commands first move the relief to a backup name and then write the
 * result under the old name, so a mirror that is not complete can be undone by a rename. The menu
 * takes its Undo copy before either command starts, because both move the relief away.
 */
#include "relief/filter/relief_mirror_menu.h"

#include <algorithm>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "relief/filter/relief_resampling.h"
#include "relief/filter/relief_transforms.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_parking.h"
#include "relief/model/raster/raster_helpers.h"
#include "ui/help_viewer.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"

namespace zarn {

namespace {

constexpr uint8_t kReliefView = 7;
constexpr uint16_t kTextWriteFailed = 8;
constexpr uint16_t kTextNoData = 42;
constexpr int16_t kMirrorFailed = 102;
constexpr int16_t kMenuTitle = 1007, kTurnText = 784;
constexpr int16_t kHelpText = 1154, kHelpEntry = 1738;
constexpr uint8_t kArrowCursorMode = 4;
constexpr uint8_t kHelpColours = 34;

bool IsCurrentRelief(const std::string& name) { return name == CurrentReliefName(); }

// One row mirrored by the kind, in counts.
void MirrorRow(std::vector<int16_t>& row, uint8_t kind, int32_t sum, bool negate) {
  // Heights are reflected within their own range: with a minimum of 10 and a maximum of 50 the sum
  // is 60, so 10 becomes 50 and 45 becomes 15. Cells below the lowest set count are empty and keep
  // their value.
  if (kind == 3 || kind == 4)
    for (int16_t& c : row)
      if (c >= kLowestSetCell) c = int16_t(negate ? -c : sum - c);
  if (kind == 1 || kind == 4) std::reverse(row.begin(), row.end());
}

// The stream behind MirrorReliefFile and ReverseReliefRows; false when the
// mirror failed (not for a source that cannot be opened).
bool StreamMirror(const std::string& sourceName, const std::string& targetName, uint8_t kind,
                  bool withProgress) {
  if (!FileExists(sourceName)) return true;
  TFileVar in, out;
  if (!OpenByteFile(in, sourceName, 0)) return true;
  TReliefHeader h{};
  if (!ReadExactly(in, &h, sizeof h)) {
    Close(in);
    return false;
  }
  // Checked before the header is copied to the target and before its row and column numbers set
  // the loop and the buffer size.
  CheckReliefHeader(h);
  if (!CreateByteFile(out, targetName) || !WriteExactly(out, &h, sizeof h)) {
    Close(in);
    Close(out);
    return false;
  }
  const int32_t rows = h.Rows;
  const int32_t sum = int32_t(h.MaxHeight) + h.MinHeight;
  // For a range of 32768 counts or more the sign is changed instead of reflecting about the sum;
  // -20000 to 20000 spans 40000 and takes this way.
  const bool negate = int32_t(h.MaxHeight) - h.MinHeight >= 32768;
  std::vector<int16_t> row(h.Columns);
  bool failed = false;
  if (withProgress) OpenProgressBar(rows - 1);
  for (int32_t i = 0; i < rows && !failed; ++i) {
    if (withProgress) AdvanceProgressBarTimed(i);
    // Rows are read from the last to the first while the target is written forwards, so each read
    // needs its own seek. With 100 rows of 50 columns the first one starts 9900 bytes behind the
    // header. The 64-bit product keeps the offset of a large relief from overflowing.
    if (kind == 2) Seek64(in, kReliefHeaderBytes + int64_t(rows - 1 - i) * h.Columns * 2);
    if (!ReadExactly(in, row.data(), uint32_t(row.size()) * 2)) continue;
    MirrorRow(row, kind, sum, negate);
    failed = !WriteExactly(out, row.data(), uint32_t(row.size()) * 2);
  }
  if (withProgress) ClearProgressBar();
  Close(in);
  Close(out);
  return !failed;
}

}  // namespace

// A failure shows a message and is left in the pending error code; a partly written target stays,
// and MirrorRelief replaces it.
void MirrorReliefFile(const std::string& sourceName, const std::string& targetName,
                      uint8_t kind) {
  if (!StreamMirror(sourceName, targetName, kind, true)) {
    ShowError(kTextWriteFailed);
    PendingErrorCode = kMirrorFailed;
  }
}

// Runs the same stream with kind 2, but with no progress bar and no message; the result is not
// passed on to the caller.
void ReverseReliefRows(const std::string& sourceName, const std::string& targetName) {
  StreamMirror(sourceName, targetName, 2, false);
}

// Works on any relief file, but only the current one uses the common backup, is released from
// parking and is redrawn; another file gets a backup name made from its own.
void MirrorRelief(const std::string& fileName, uint8_t kind) {
  std::string backup;
  if (IsCurrentRelief(fileName)) {
    MoveReliefToBackup();
    backup = ReliefBackupName();
  } else {
    MakeBakName(fileName, backup);
    RenameWorkFile(fileName, backup);
  }
  // Float reliefs take the raster routine for every kind, because the row stream treats cells as
  // 16-bit counts.
  if (IsFloatReliefFile(backup) || kind == 1 || kind == 2) {
    MirrorReliefRaster(backup, fileName, kind);
  } else if (kind == 3 || kind == 4) {
    MirrorReliefFile(backup, fileName, kind);
    // The mirrored file's own range: it need not be the current relief.
    RecomputeReliefFileRange(fileName);
  }
  // A mirror not written whole (a full disk) never stands for the relief:
  // the relief before comes back by rename.
  if (!ReliefFileComplete(fileName)) RenameWorkFile(backup, fileName);
  if (IsCurrentRelief(fileName)) {
    // Kept or put back: the backup is the Undo copy from here on.
    ReleaseParkedRelief(backup);
    ReliefFileRoutines().RedrawDrawing(fileName, kReliefView);
  }
}

// Direction 1 is the menu's +90 entry and 0 its -90 entry. The turn reads the backup and writes
// the current name.
void TurnReliefCommand(uint8_t direction) {
  MoveReliefToBackup();
  TurnReliefFile(ReliefBackupName(), CurrentReliefName(), direction);
  KeepWrittenReliefResult();
  ReliefFileRoutines().RedrawDrawing(CurrentReliefName(), kReliefView);
}

void ReliefMirrorMenu() {
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(kTextNoData);
    return;
  }
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = int16_t(MouseY - 32);
  menu.Style = 3;
  menu.Title = GetText(kMenuTitle, -16);
  const struct {
    int16_t Text;
    const char* Icon;
  } kinds[4] = {{785, "TeModZe"}, {786, "TeModMi"}, {1210, "SpiegelnZ"}, {2454, "SpiegelnZ"}};
  // Items 1 to 4 carry the mirror kinds in order, and the chosen item number is passed on as the
  // kind, so moving an entry would change which mirror it runs.
  for (size_t i = 0; i < 4; ++i) {
    menu.Items[i + 1] = GetText(kinds[i].Text, -20);
    menu.Icons[i + 1] = kinds[i].Icon;
  }
  // A hex escape takes in all hex digits that follow it, so text added behind \xF8 needs a
  // separate literal.
  menu.Items[5] = GetText(kTurnText, -20) + " +90\xF8";
  menu.Icons[5] = "drehep90";
  menu.Items[6] = GetText(kTurnText, -20) + " -90\xF8";
  menu.Icons[6] = "drehem90";
  menu.Items[7] = GetText(kHelpText, -29);
  menu.Icons[7] = "HILFE_W";
  menu.Colours[7] = kHelpColours;
  menu.Selected = 1;
  RunMenu(menu);
  const int16_t item = menu.Selected;
  if (item >= 1 && item <= 4) {
    SaveReliefUndoCopy();
    MirrorRelief(CurrentReliefName(), uint8_t(item));
  } else if (item == 5 || item == 6) {
    SaveReliefUndoCopy();
    TurnReliefCommand(item == 5 ? 1 : 0);
  } else if (item == 7) {
    HideCursor();
    CursorMode = kArrowCursorMode;
    ShowHelpEntry(kHelpEntry);
  }
  // Reached after every choice, a closed menu included, so no progress bar is left standing.
  ClearProgressBar();
}

}  // namespace zarn
