// The main loop.
#include "shell/main_loop.h"

#include <vector>

#include "drawing/drawing_layers.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "shell/dispatcher.h"
#include "shell/input_loop.h"
#include "shell/command_note.h"
#include "shell/side_menu.h"
#include "ui/drawing_frame.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/window_title.h"

namespace zarn {

namespace {

constexpr uint16_t kEndProgram = 9999;
constexpr uint16_t kTextDiskFull = 59;

// The cast makes negative codes large, so -1 reads as 65535 and ends the loop just as 9999 does.
bool LoopRunning() { return uint16_t(CommandCode) < kEndProgram; }

}  // namespace

bool IsDepthOrToolOp(uint8_t op) {
  return op == 12 || op == 150 || op == 151 || op == 155 || op == 156 || op == 157;
}

// A missing layer file leaves both the count and the indicator as they were. A file that exists
// but does not open still updates the count and clears the indicator.
void RefreshLayerState() {
  std::string name;
  CurrentLayerFileName(name);
  if (!FileExists(name)) return;
  const int64_t size = GetFileSize(name);
  // Whole records only: with 13 bytes a record, 2600 bytes give 200 and a cut-off last record is
  // not counted.
  const int64_t records = size / int64_t(sizeof(TElementRec));
  if (CurrentLayer >= 0 && CurrentLayer < kLayerTableSize) {
    LayerRecordCounts[CurrentLayer] = records > INT32_MAX ? INT32_MAX : int32_t(records);
  }

  bool depthOrTool = false;
  // At most 1000, which keeps the value within the 16-bit count of BlockRead and bounds the work
  // done on every turn of the main loop.
  const uint16_t toRead = uint16_t(records < kLayerScanRecords ? records : kLayerScanRecords);
  if (toRead > 0) {
    std::vector<TElementRec> head(toRead);
    TFileVar file;
    Assign(file, name);
    Reset(file, sizeof(TElementRec), 0);
    if (file.IsOpen()) {
      uint16_t read = 0;
      BlockRead(file, head.data(), toRead, read);
      Close(file);
      // Looks only at the records that really arrived and stops at the first match.
      for (uint16_t i = 0; i < read && !depthOrTool; ++i) depthOrTool = IsDepthOrToolOp(head[i].Op);
    }
  }
  if (depthOrTool) {
    IndicatorFlags |= kIndicatorLayer3D;
  } else {
    IndicatorFlags &= uint8_t(~kIndicatorLayer3D);
  }
  if (IndicatorFlags & kIndicatorLayerShown) DispatchRoutines().ShowLayer3DIndicator();
}

// Equality counts as short: 10 records need 130 bytes, so 130 free bytes give true and 131 give
// false. A negative count is taken as 0.
bool DiskSpaceShort(int64_t freeBytes, int32_t recordCount) {
  if (freeBytes < 0) return false;
  const int64_t needed = int64_t(recordCount < 0 ? 0 : recordCount) * int64_t(sizeof(TElementRec));
  return freeBytes <= needed;
}

// Uses the count that RefreshLayerState stored, so it must run after it. A layer number outside
// the table counts as 0 records, and then only a completely full drive gives the error.
void CheckDiskSpace() {
  const int32_t records =
      CurrentLayer >= 0 && CurrentLayer < kLayerTableSize ? LayerRecordCounts[CurrentLayer] : 0;
  if (DiskSpaceShort(DiskFreeBytes(0), records)) ShowError(kTextDiskFull);
}

// The start-up steps run once, then the loop tests the command code before each turn; a code of
// 9999 or more set during start-up therefore skips the loop entirely.
void MainLoop() {
  TDispatchRoutines& r = DispatchRoutines();

  r.RelayoutScreen();
  r.UpdateWindowTitle(kProgramVersion);
  ModuleMode = 0;
  DrawIdleStatusLine();
  PumpMessages();

  CurrentTextLineNumber = 1;
  r.PrepareCurrentTextLine(CurrentTextLineNumber);

  UpdateAllLayerCounts();
  HideCursor();

  uint8_t drawingCursorMode = 0;
  CursorModeForView = 0;
  LastCursorMode = 0;
  ViewType = kViewMainLoop;
  r.ShowNormalView(WorkArea, kViewDrawing);
  // Keeps the cursor mode in force after the drawing view was first shown; the loop goes back to
  // it on every turn.
  drawingCursorMode = CursorModeForView;

  RedrawRequest = 0;
  PendingErrorCode = 0;
  UpdateReliefDrawingLayerFile();

  r.ShowMenuPage(2);
  r.ShowStartWindow();
  r.ClearClipboardFile();
  r.CheckInstallation();

  while (LoopRunning()) {
    // A reported error is cleared, so its box does not come back after the
    // next command.
    r.ReportPendingError();

    RefreshLayerState();
    CheckDiskSpace();

    HideCursor();
    // A command may have left another cursor mode behind, so both the current and the wanted mode
    // are reset before waiting for input.
    CursorMode = drawingCursorMode;
    WantedCursorMode = drawingCursorMode;
    r.ReleaseOutsideDrawing();
    // A status line already written is left standing, and nothing is redrawn while a hand pan is
    // under way.
    if (!(StatusState & kStatusLineWritten) && !(DragFlags & kHandPanDrag)) RefreshStatusLine();

    r.MainInputLoop();
    RefreshStatusLine();
    DispatchCommand(drawingCursorMode);
  }
}

}  // namespace zarn
