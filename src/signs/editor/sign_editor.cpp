// The sign editor's loop and command table (see sign_editor.h).
#include "signs/editor/sign_editor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "construct/help_lines.h"
#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "fonts/text_lists.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/error_report.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machining/tool_list.h"
#include "platform/canvas.h"
#include "shell/input_loop.h"
#include "shell/module_view.h"
#include "shell/dispatcher.h"
#include "shell/command_note.h"
#include "shell/settings_panel.h"
#include "shell/side_menu.h"
#include "signs/editor/line_picking.h"
#include "signs/editor/line_properties.h"
#include "signs/editor/line_submode.h"
#include "signs/editor/sign_fitting.h"
#include "signs/editor/text_blocks.h"
#include "signs/editor/sign_typing.h"
#include "ui/drawing_frame.h"
#include "ui/element_drawing.h"
#include "ui/layer_chooser.h"
#include "ui/layer_panel.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// The shell routines go through the dispatcher's table, so a test can record them.
TDispatchRoutines& R() { return DispatchRoutines(); }

// The loop compares the command code as uint16_t, so a negative code ends the editor too: -1
// counts as 65535.
constexpr uint16_t kLeaveCode = 9900;
constexpr uint16_t kTextNoText = 78;
constexpr int16_t kLayerProperty = 5;

std::string SignFile() { return WorkFolder + kTextLineFileName; }

int16_t HeldLineNumber(int16_t n) { return std::clamp<int16_t>(n, 1, kMaxTextLines); }

// The header in the file, created when the file holds none.
void EnsureHeader() {
  if (GetFileSize(SignFile()) < kSignHeaderSize) {
    TDrawingHeaderRec header;
    ReadSignHeader(header);
  }
}

}  // namespace

// Line and frame go out as one slot, the frame directly behind the line. The header's line count
// is not touched, so a caller that adds a line must write the header itself. When the file does
// not open, nothing is written and nothing is reported.
void WriteTextLineRecord(int16_t n, const TTextLineRec& line, const TTextFrameRec& frame) {
  n = HeldLineNumber(n);
  EnsureHeader();
  uint8_t slot[kTextSlotSize];
  std::memcpy(slot, &line, kTextLineSize);
  std::memcpy(slot + kTextLineSize, &frame, sizeof frame);
  TFileVar f;
  Assign(f, SignFile());
  Reset(f, 1, 2);
  if (!f.IsOpen()) return;
  Seek(f, kSignHeaderSize + kTextSlotSize * (int32_t(n) - 1));
  uint32_t put = 0;
  BlockWrL(f, slot, sizeof slot, put);
  Close(f);
}

// The number is held to its range in the caller's variable too, so the caller goes on with the
// line that was really loaded.
void PrepareCurrentTextLine(int16_t& lineNumber) {
  lineNumber = HeldLineNumber(lineNumber);
  LoadSignHeader();
  EnsureHeader();
  const int64_t needed = int64_t(kSignHeaderSize) + int64_t(kTextSlotSize) * lineNumber;
  if (GetFileSize(SignFile()) >= needed && lineNumber <= SignHeader.LineCount) {
    TFileVar f;
    Assign(f, SignFile());
    Reset(f, 1, 0);
    if (f.IsOpen()) {
      uint8_t slot[kTextSlotSize];
      uint32_t got = 0;
      Seek(f, kSignHeaderSize + kTextSlotSize * (int32_t(lineNumber) - 1));
      BlockRdL(f, slot, sizeof slot, got);
      Close(f);
      if (got == sizeof slot) {
        std::memcpy(&CurrentTextLine, slot, kTextLineSize);
        std::memcpy(&CurrentTextFrame, slot + kTextLineSize, sizeof CurrentTextFrame);
        SanitizeTextLine(CurrentTextLine);
        return;
      }
    }
  }
  // Every failed test above ends here, a short read included, so after this routine the current
  // line and frame are always set.
  DefaultTextLine(CurrentTextLine);
  ClearTextLineExtra(CurrentTextFrame);
  WriteTextLineRecord(lineNumber, CurrentTextLine, CurrentTextFrame);
}

void LoadCurrentLine() {
  LoadSignHeader();
  // A number above the count falls back to the last line. With a count of 0 the number stays, and
  // PrepareCurrentTextLine sets up a default line for it.
  if (SignHeader.LineCount > 0 && CurrentTextLineNumber > SignHeader.LineCount)
    CurrentTextLineNumber = SignHeader.LineCount;
  PrepareCurrentTextLine(CurrentTextLineNumber);
}

void WriteCurrentLineAndHeader() {
  WriteCurrentLine(CurrentTextLineNumber, CurrentTextLine);
  WriteDrawingHeader(SignHeader, CurrentTextLineNumber);
}

void SignSidePanelLayout(bool module) { DrawingMenuActive = module ? 0 : 1; }

void SetBlockMode(uint8_t flag) {
  BlockMode = flag;
  DrawBlockFrame(CurrentTextLineNumber);
  // Needed for code 9920, which toggles block mode but lies above the leaving limit of 9900; left
  // in place it would end the editor loop.
  CommandCode = 0;
}

namespace {

void EraseMarks() { EraseAllPreviewMarks(); }

void DrawFrameAndMarker() {
  DrawBlockFrame(CurrentTextLineNumber);
  ShowPositionMarker();
}

// The view was drawn anew: the XOR marks are gone with it.
void MarksAfterRedraw() {
  HidePreviewMarks();
  DrawFrameAndMarker();
}

// Zoom to the current line: a window around its rendered box.
void ZoomToCurrentLine() {
  if (CurrentTextLine.Text[0] == 0) {
    ShowError(kTextNoText);
    return;
  }
  // The box is measured from the line's elements, so the line is first written as elements to this
  // work file, which must be closed before GetFileBoxInBuffer reads it.
  const std::string name = WorkFolder + "VekAR2.TMP";
  int16_t h = 0;
  OpenElementFile(name, 2, h, 0);
  if (h == 0) return;
  // Rendering works on copies, so the current line and its frame stay as the user left them.
  TTextLineRec line = CurrentTextLine;
  TTextFrameRec frame = CurrentTextFrame;
  TextLineFrame(SignHeader, line, frame, false, platform::kRop2CopyPen, 0);
  SetColorMode(platform::kRop2CopyPen, LayerColour(line.Layer));
  TextLineToElements(SignHeader, line, frame, h);
  CloseFile(h);
  TBoxRec box;
  // The record buffer is shared: it is released below only if it was allocated here, otherwise its
  // present user would lose it.
  const bool own = ElementBuffer == nullptr;
  if (own) AllocRecordBuffer(1, 1);
  GetFileBoxInBuffer(name, true, box);
  if (own) AllocRecordBuffer(1, 0);
  // A box with a maximum below its minimum has no extent to zoom to, so the view stays.
  if (box.Max.X < box.Min.X || box.Max.Y < box.Min.Y) return;
  const float cx = (box.Min.X + box.Max.X) / 2, cy = (box.Min.Y + box.Max.Y) / 2;
  const float halfWidth = std::max(box.Max.X - box.Min.X, 3.0f * line.Height);
  const float halfHeight = std::max(box.Max.Y - box.Min.Y, 0.75f * halfWidth);
  TBoxRec view;
  view.Min.X = cx - halfWidth;
  view.Max.X = cx + halfWidth;
  view.Min.Y = cy - halfHeight;
  view.Max.Y = cy + halfHeight;
  R().ShowNormalView(view, kViewDrawing);
}

// The view commands write the line first and draw the marks again after.
void ViewCommand(int16_t code) {
  // Done before the switch so that the file holds what was typed last; undo in particular reloads
  // the line from the file.
  WriteCurrentLine(CurrentTextLineNumber, CurrentTextLine);
  switch (code) {
    case 632:
      if (R().UndoRedo(0)) {
        LoadCurrentLine();
        R().RequestRedraw(kViewDrawing);
      }
      break;
    case 1102: R().RequestRedraw(kViewDrawing); break;
    case 1105: R().ShowNormalView(WorkArea, kViewDrawing); break;
    case 1106: R().ZoomOutCommand(kViewDrawing); break;
    case 1107: R().ZoomInCommand(kViewDrawing); break;
    case 1111: R().ZoomAllCommand(kViewDrawing); break;
    case 1349: ZoomToCurrentLine(); break;
    default: break;
  }
  MarksAfterRedraw();
}

// The chosen layer becomes the line's layer; the current layer stays.
void LayerOfLine(bool fromList) {
  // The layer choosers work on CurrentLayer, so the line's layer is lent to it for the choice and
  // the user's own layer is put back afterwards, whatever was chosen.
  const int16_t keep = CurrentLayer;
  CurrentLayer = CurrentTextLine.Layer;
  if (fromList) {
    R().LayerListClick();
  } else {
    uint8_t flags[kLayerTableSize] = {};
    R().RunLayerPanelPlain(5, flags);
  }
  const int16_t chosen = CurrentLayer;
  CurrentLayer = keep;
  // An unchanged choice or one outside the layer table leaves the line alone and writes nothing.
  if (chosen == CurrentTextLine.Layer || chosen < 0 || chosen >= kLayerTableSize) return;
  TTextLineRec tmpl = CurrentTextLine;
  tmpl.Layer = chosen;
  ApplyLineProperty(CurrentTextLineNumber, tmpl, kLayerProperty);
}

// Code 9921: the text-line sub-mode on the file as it stands.
void LineSubModeCommand() {
  EraseBlockFrame();
  // The sub-mode works on the file, so the line being edited must be in it first. The undo
  // snapshot follows, so that it includes this text.
  WriteCurrentLineAndHeader();
  SaveUndo(kUndoTextLines);
  const int16_t page = SideMenuPage;
  R().ShowMenuPageWithPicture(kLineSubModePage, kSignEditorPicture);
  TextLineSubMode(CurrentTextLineNumber);
  // The sub-mode may have changed or emptied this very line in the file; the copy in memory would
  // otherwise overwrite that at the next write.
  LoadCurrentLine();
  // With 9900 the editor closes as well, so its menu page, drawing and properties are not brought
  // back.
  if (CommandCode != int16_t(kLeaveCode)) {
    R().ShowMenuPageWithPicture(page, kSignEditorPicture);
    R().RequestRedraw(kViewDrawing);
    ShowLineProperties();
  }
  HidePreviewMarks();
  DrawFrameAndMarker();
  // The sub-mode leaves 9921 set when it found no line: the editor ends too.
  if (CommandCode == 9921) CommandCode = int16_t(kLeaveCode);
}

}  // namespace

// Runs one command without ending the loop itself: SignEditorLoop looks at CommandCode afterwards,
// so a routine called from here can end the editor by leaving 9900 or more there, or keep it open
// by clearing the code.
void RunSignEditorCommand(int16_t code) {
  switch (code) {
    case 40: {
      std::string name;
      CurrentLayerFileName(name);
      R().ShowPathDirections(name, false);
      break;
    }
    case 41: ClickInSignEditor(); break;
    case 632:
    case 1101:
    case 1102:
    case 1105:
    case 1106:
    case 1107:
    case 1111:
    case 1349:
      ViewCommand(code);
      break;
    case 944: R().EditTools(CurrentLayer, 2); break;
    case 1092:
      EraseMarks();
      R().CadParameterMenu();
      MarksAfterRedraw();
      break;
    case 1301: FitTextsCommand(); break;
    case 1302:
      PlaceTextAtContour();
      // The placed line is written before the redraw is requested, and the marks come last because
      // they belong on top of the new picture.
      WriteCurrentLine(CurrentTextLineNumber, CurrentTextLine);
      R().RequestRedraw(kViewDrawing);
      MarksAfterRedraw();
      break;
    case 1306: R().ComputeLayerToolpaths(); break;
    case 1320: ChooseLineFont(); break;
    case 1321: ChooseLineCase(); break;
    case 1322: PropertySpinner(15); break;
    case 1324:
      if (CurrentTextLine.FrameType == 'T') {
        FrameTypeMenu(CurrentTextLine.FrameType);
        WriteCurrentLine(CurrentTextLineNumber, CurrentTextLine);
      }
      // The type is tested again after the menu: a line still of type 'T' gets spinner 18, one
      // changed to another type gets 10.
      PropertySpinner(CurrentTextLine.FrameType == 'T' ? 18 : 10);
      break;
    case 1325:
      if (CurrentTextLine.FrameType == 'T') {
        FrameTypeMenu(CurrentTextLine.FrameType);
        WriteCurrentLine(CurrentTextLineNumber, CurrentTextLine);
        PropertySpinner(19);
      } else if (CurrentTextLine.ArcRadius != 0) {
        ArcWidthMenu();
      } else {
        PropertySpinner(11);
      }
      break;
    case 1326: PropertySpinner(16); break;
    case 1327: PropertySpinner(12); break;
    case 1328: ChooseLineAlignment(); break;
    case 1329:
      // Block mode is ended before the spinner opens, and only if it is on, because SetBlockMode
      // also redraws the block frame and clears the command code.
      if (BlockMode != 0) SetBlockMode(0);
      PropertySpinner(14);
      break;
    case 1330: PropertySpinner(17); break;
    case 1331: ChooseLineDirection(); break;
    case 1332: ChooseLineSpacing(); break;
    case 1334: PositionCommand(0); break;
    case 1335:
    case 9920:
      SetBlockMode(BlockMode != 0 ? 0 : 1);
      break;
    case 1695: R().HelpLineMenu(3); break;
    case 1696: R().HelpLineMenu(1); break;
    case 1697: R().HelpLineMenu(2); break;
    case 1698: R().HelpLineMenu(0); break;
    case 7926: LayerOfLine(false); break;
    case 7927: LayerOfLine(true); break;
    case 9921: LineSubModeCommand(); break;
    default: break;
  }
}

namespace {

bool LeftButtonInDrawing() {
  if (MouseButtonState != 2) return false;
  const TScreenAreaRec a = DrawingArea();
  // The edges of the drawing area count as inside.
  return MouseX >= a.Left && MouseX <= a.Right && MouseY >= a.Top && MouseY <= a.Bottom;
}

void SetUp(int16_t entryKind) {
  HideCursor();
  CursorModeForView = 4;
  WantedCursorMode = 4;
  R().ShowMenuPageWithPicture(kSignEditorPage, kSignEditorPicture);
  ViewType = kViewDrawing;
  TextFrameDisplay = 0;
  R().RequestRedraw(kViewDrawing);
  HidePreviewMarks();
  // Only a starting value; the frame type of the loaded line decides at the end of this routine.
  BlockMode = 1;
  MultiLineFlag = 1;
  InitBox(BlockBox);
  // With kEditorEntryPrepared the caller's current line is kept and nothing is loaded over it.
  if (entryKind == kEditorEntryNormal) {
    LoadCurrentLine();
    if (CurrentTextLineNumber == 1 && CurrentTextLine.Text[0] == 0) {
      // An empty first line is set up as the sign's first line. The count must be in the file
      // before PrepareCurrentTextLine, which reads the header again and takes a line above the
      // count for missing. The record is then written once more because it gets the current layer
      // only afterwards.
      SignHeader.LineCount = 1;
      WriteDrawingHeader(SignHeader, 1);
      ClearStatusLine();
      PrepareCurrentTextLine(CurrentTextLineNumber);
      CurrentTextLine.Layer = CurrentLayer;
      WriteTextLineRecord(1, CurrentTextLine, CurrentTextFrame);
    }
    RefreshStatusLine();
  }
  BlockMode = CurrentTextLine.FrameType != 'T' ? 1 : 0;
  DrawBlockFrame(CurrentTextLineNumber);
  PumpMessages();
}

void Leave() {
  EraseMarks();
  // Written before CompactTextLines, so that the compacting finds the last edits in the file.
  WriteCurrentLineAndHeader();
  CompactTextLines();
  HideCursor();
  CursorModeForView = 0;
  WantedCursorMode = 0;
  TextFrameDisplay = 1;
  ViewType = kViewFile;
  R().RequestRedraw(kViewDrawing);
  StoreDefaultTextLine();
}

}  // namespace

// Each round shows the line's properties, lets the user type, fetches one command and runs it.
// Typing comes before MainInputLoop, so text goes into the line without passing through the
// command table.
void SignEditorLoop(int16_t entryKind) {
  SetUp(entryKind);
  do {
    R().ReportPendingError();
    ShowLineProperties();
    ResetTopButtons();
    TypeIntoLine();
    // A press in the drawing that ended the typing is turned into code 41 directly; waiting in
    // MainInputLoop would need a second click.
    if (LeftButtonInDrawing()) {
      CommandCode = 41;
    } else {
      R().MainInputLoop();
    }
    // The repaint removed the preview marks, so they are forgotten and drawn again rather than
    // erased. The cleared code 0 has no row in the table, and the loop simply goes round again.
    if (RedrawRequest == 1) {
      HidePreviewMarks();
      DrawFrameAndMarker();
      // A repaint between the click and now leaves no command to run.
      CommandCode = 0;
      RedrawRequest = 0;
    }
    RunSignEditorCommand(CommandCode);
    CheckIOResult();
  } while (uint16_t(CommandCode) < kLeaveCode);
  Leave();
}

void RunSignEditor() {
  // Taken before the loop, because SetUp can already write the header and the first line.
  SaveUndo(kUndoTextLines);
  R().SetMenuFlags(2);
  SignEditorLoop(kEditorEntryNormal);
  R().SetMenuFlags(7);
  SignSidePanelLayout(false);
}

void RunSignEditorAsModule() {
  // A selection that cannot go back whole keeps the editor out (text 8
  // shown).
  if (!Deselect()) return;
  SignSidePanelLayout(true);
  ModuleMode = kSignEditorModuleMode;
  DrawIdleStatusLine();
  // Remembered before RunSignEditor, which shows the editor's own page, so that the page found at
  // the start can be shown again at the end.
  const int16_t page = SideMenuPage;
  RunSignEditor();
  ModuleMode = 0;
  DrawIdleStatusLine();
  R().ReportPendingError();
  R().ShowMenuPage(page);
}

}  // namespace zarn
