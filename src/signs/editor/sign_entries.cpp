// The sign editor's entry commands (see sign_entries.h).
#include "signs/editor/sign_entries.h"

#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machining/tool_list.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "shell/dispatcher.h"
#include "shell/side_menu.h"
#include "signs/editor/layout_panel.h"
#include "signs/editor/line_picking.h"
#include "signs/editor/line_properties.h"
#include "signs/editor/line_submode.h"
#include "signs/editor/sign_fitting.h"
#include "signs/editor/text_blocks.h"
#include "signs/editor/sign_editor.h"
#include "signs/layout/serial_signs.h"
#include "signs/editor/text_list_menu.h"
#include "signs/layout/scale_list.h"
#include "signs/scale/scale_generator.h"
#include "ui/field_dialogs.h"
#include "ui/drawing_frame.h"
#include "ui/element_drawing.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/window_title.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

TDispatchRoutines& R() { return DispatchRoutines(); }

constexpr uint16_t kTextNoData = 42;
constexpr uint16_t kTextNoSelection = 82;
constexpr uint16_t kTextToolListTitle = 540;
constexpr uint16_t kTextDeleteFrame = 484;
constexpr int16_t kToolSection = 15;
constexpr int32_t kOutputFlags = 7;

// The text-line file's slots hold at least one line.
bool SignHasLines() {
  // Goes by the file size alone: a file that holds just the header counts as empty, and the
  // header's line count is not looked at.
  return GetFileSize(WorkFolder + kTextLineFileName) >= int64_t(kSignHeaderSize + kTextSlotSize);
}

// The closing steps every sub-module shares.
void BackToMainMenu() {
  SignSidePanelLayout(false);
  R().SetMenuFlags(7);
  R().ShowMenuPage(9);
  ModuleMode = 0;
  DrawIdleStatusLine();
  R().ReportPendingError();
}

}  // namespace

void SignTextJob(uint8_t outputTarget) {
  const int16_t answer = R().ExitCheck(0, 0);
  // Answers 0 and 3 end the command here, before the work area command or the editor has changed
  // anything.
  if (answer == 0 || answer == 3) return;
  R().WorkAreaCommand();
  RunSignEditorAsModule();
  // The list works on a copy: a cancel leaves the tool table as it was.
  std::vector<TToolRec> table(kToolCount);
  ReadSection(kToolSection, table.data(), sizeof(TToolRec) * table.size());
  int16_t current = CurrentLayer;
  if (ShowToolList(GetText(kTextToolListTitle, -39), table.data(), current, 0, kToolCount - 1)) {
    // The table is stored before the output starts, because OutputMachiningJob is handed the flags
    // and not this edited copy.
    WriteSection(kToolSection, table.data(), sizeof(TToolRec) * table.size());
    R().UpdateWindowTitle(kProgramVersion);
    R().SetOutputTarget(outputTarget);
    R().OutputMachiningJob(kOutputFlags);
  }
}

void SerialSignJob() {
  const int16_t answer = R().ExitCheck(0, 1);
  if (answer == 0 || answer == 3) return;
  R().WorkAreaCommand();
  SerialSignDialog();
  int16_t tool = CurrentLayer;
  // The hook may be unset; the job then goes straight on to the output with the tool table as it
  // stands.
  if (ToolTableEditorHook) ToolTableEditorHook(tool, 0);
  R().OutputMachiningJob(kOutputFlags);
}

void TextIntoSelectionBox() {
  if (!EnsureSelectionClean()) {
    ShowError(kTextNoSelection);
    return;
  }
  // Remembered here because the menu pages change while the editor runs; this page is shown again
  // afterwards.
  const int16_t page = SideMenuPage;
  // One undo step covers both the text line written below and the deletion of the selection that
  // the user may choose at the end.
  SaveUndo(kUndoCurrentLayer | kUndoSelection | kUndoTextLines);
  TBoxRec box;
  {
    // The box calculation needs a record buffer. One is allocated only when none exists, and only
    // that one is released, so a buffer that was already in use stays in place.
    const bool own = ElementBuffer == nullptr;
    if (own) AllocRecordBuffer(1, 1);
    GetFileBoxInBuffer(SelectionFilePath(), true, box);
    if (own) AllocRecordBuffer(1, 0);
  }
  SetColorMode(platform::kRop2CopyPen, 13);
  DrawBox(box);

  // The current line is loaded first because DefaultTextLine overwrites the record; the font is
  // saved from it and set again afterwards.
  LoadCurrentLine();
  const std::string font = TextLineFont(CurrentTextLine);
  // Chooses the slot. If the current line has text, a new slot is appended: with 3 lines the count
  // and the number both become 4. If it is empty, its own slot is reused, and in a sign without
  // lines slot 1 is taken.
  if (CurrentTextLine.Text[0] != 0) {
    ++SignHeader.LineCount;
    CurrentTextLineNumber = SignHeader.LineCount;
  } else if (SignHeader.LineCount < 1) {
    CurrentTextLineNumber = 1;
  }
  DefaultTextLine(CurrentTextLine);
  SetTextLineFont(CurrentTextLine, font);
  // The line starts at the lower left corner of the box and takes over its size: a box from (10,
  // 20) to (110, 50) gives X 10, Y 20, Height 30 and FrameWidth 100.
  CurrentTextLine.X = box.Min.X;
  CurrentTextLine.Y = box.Min.Y;
  CurrentTextLine.Height = box.Max.Y - box.Min.Y;
  CurrentTextLine.FrameType = 'B';
  CurrentTextLine.FrameWidth = box.Max.X - box.Min.X;
  CurrentTextLine.Alignment = 76;
  CurrentTextLine.Angle = 0;
  SetTextLineText(CurrentTextLine, "");
  CurrentTextLine.Layer = CurrentLayer;
  ClearTextLineExtra(CurrentTextFrame);
  SanitizeTextLine(CurrentTextLine);
  // The record goes to the file before the editor loop starts, and the header after it, so that
  // the loop finds the new line stored under its number.
  WriteTextLineRecord(CurrentTextLineNumber, CurrentTextLine, CurrentTextFrame);
  WriteDrawingHeader(SignHeader, CurrentTextLineNumber);

  CommandCode = 0;
  SignSidePanelLayout(true);
  CursorModeForView = 4;
  DrawCursor(MouseX, MouseY);
  // Waits until the button is up, so that a click still held down is not taken by the editor loop
  // as a new one.
  WaitMouseRelease();
  R().SetMenuFlags(2);
  SignEditorLoop(kEditorEntryPrepared);
  R().SetMenuFlags(7);
  SignSidePanelLayout(false);
  R().ShowMenuPage(page);

  bool erase = false;
  AskYesNoText(kTextDeleteFrame, erase);
  // Deleting the frame is the user's answer, its undo step taken above; a
  // kept frame that cannot go back stays selected (text 8 shown) and is
  // drawn again as such.
  if (erase) {
    DropSelection();
    R().RequestRedraw(kViewDrawing);
  } else if (!Deselect()) {
    R().RequestRedraw(kViewDrawing);
  }
  // A line left without text has nothing to draw. The drawing calls work on copies, so the current
  // line and frame keep the values the editor left in them.
  if (CurrentTextLine.Text[0] != 0) {
    TTextLineRec line = CurrentTextLine;
    TTextFrameRec frame = CurrentTextFrame;
    TextLineFrame(SignHeader, line, frame, true, platform::kRop2CopyPen, 3);
    SetColorMode(platform::kRop2CopyPen, LayerColour(line.Layer));
    TextLineToElements(SignHeader, line, frame, 0);
  }
}

bool EditTextLineAtPick(uint8_t layer) {
  if (SelectionActive != 0) return false;
  const int16_t searched = IsCtrlUp() ? CurrentLayer : int16_t(-1);
  const int16_t found =
      FindTextLineAt(WorkFolder + kTextLineFileName, searched, MouseWorld);
  // The header is read before the range test, so a found number is checked against the line count
  // stored in the file.
  LoadSignHeader();
  if (found <= 0 || found > SignHeader.LineCount) {
    // The message appears only when the layer file is shorter than one element and the sign has no
    // line either; with something to pick from, a miss stays silent.
    std::string layerFile;
    CurrentLayerFileName(layerFile);
    if (GetFileSize(layerFile) < int64_t(sizeof(TElementRec)) && !SignHasLines())
      ShowError(kTextNoData);
    return false;
  }
  // Set before the editor is started, which takes the line to edit from this number.
  CurrentTextLineNumber = found;
  if (!Deselect()) return false;
  SignSidePanelLayout(true);
  ModuleMode = kSignEditorModuleMode;
  DrawIdleStatusLine();
  const int16_t page = SideMenuPage;
  RunSignEditor();
  // Assigned after the editor has returned, so a layer change made inside it does not last.
  CurrentLayer = layer;
  R().ShowMenuPage(page);
  ModuleMode = 0;
  DrawIdleStatusLine();
  R().ReportPendingError();
  SignSidePanelLayout(false);
  return true;
}

void SelectThenEditTextLine(uint8_t mode) {
  std::string layerFile;
  CurrentLayerFileName(layerFile);
  R().SelectCommand(layerFile, mode);
  // The layer is read after the select command has finished, so a layer switched during the
  // selection is the one that is kept.
  EditTextLineAtPick(uint8_t(CurrentLayer));
}

bool SignModuleCommand() {
  // A selection that cannot go back whole keeps the editor out (text 8
  // shown); the command counts as handled.
  if (!Deselect()) return true;
  SignSidePanelLayout(true);
  ModuleMode = kSignEditorModuleMode;
  DrawIdleStatusLine();
  const int16_t page = SideMenuPage;
  bool known = true;
  switch (uint16_t(CommandCode)) {
    case 1319:
      AutoSignLayout();
      break;
    case 1381:
      SerialSignDialog();
      break;
    case 1382:
      TextListMenu();
      break;
    case 1384:
      ImportScaleList();
      break;
    case 9912:
      R().SetMenuFlags(0);
      R().ShowMenuPageWithPicture(kStraightScalePage, kScalePicture);
      ScaleGenerator(1);
      R().SetMenuFlags(7);
      R().ShowMenuPage(page);
      break;
    case 9920:
      RunSignEditor();
      R().ShowMenuPage(page);
      break;
    default:
      // An unknown code still runs through the closing steps below; only the result tells the
      // caller that nothing was started.
      known = false;
      break;
  }
  BackToMainMenu();
  // Leaving the program from inside the editor stays for the main loop.
  if (uint16_t(CommandCode) < 9998) CommandCode = 0;
  return known;
}

}  // namespace zarn
