#include "drawing/edit_commands.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "construct/help_lines.h"
#include "construct/layer_rotation.h"
#include "construct/layer_transforms.h"
#include "drawing/drag_transform.h"
#include "drawing/edit_dispatch.h"
#include "drawing/machining_records.h"
#include "drawing/orientation.h"
#include "drawing/selection.h"
#include "drawing/selection_mark.h"
#include "drawing/selection_transform.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/field_dialogs.h"
#include "ui/file_selection.h"
#include "ui/layer_chooser.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int32_t kCopy = platform::kRop2CopyPen;
constexpr uint8_t kPlainColours = kIgnoreLayerColours | kIgnoreToolColours;
constexpr int16_t kSelectedColour = 12;
constexpr double kHalfPi = 1.57079632679489661923;
// Settings section 12: the folder of the last inserted file.
constexpr int16_t kInsertFolderSection = 12;
// A preview shows the records themselves up to this many, else the box.
constexpr int32_t kMirrorPreviewLimit = 5000;
// "Leave the old place? (Y/N)"
constexpr int16_t kTextLeaveOldPlace = 732;
constexpr uint16_t kTextLengthZero = 4984;
constexpr uint16_t kTextShortWrite = 8;
// The longest contour the in-memory reversal takes.
constexpr size_t kLongestReversed = 200000;

void DrawSelection(int16_t colour) {
  HideCursor();
  DrawElementFile(SelectionFilePath(), kCopy, colour, kPlainColours);
}

std::string LayerFile(int16_t n) {
  std::string name;
  LayerFileName(n, name);
  return name;
}

// Prompt 732 and a yes or no key; yes: the old image disappears; no: a copy
// of the selection stays in the current layer, drawn in its colour. True
// for yes.
bool LeaveOldPlace() {
  ShowInputPrompt(GetText(kTextLeaveOldPlace, -39));
  WaitMouseRelease();
  ClearKeyQueue();
  const bool yes = AskYesNoKey();
  ClearStatusLine();
  return yes;
}

// A copy of the selection at the end of the current layer; false (text 8
// shown, the layer as it was) when it could not be written whole.
bool KeepCopyInLayer(bool draw) {
  std::string layer;
  CurrentLayerFileName(layer);
  const bool whole =
      CopyComplete(SelectionFilePath(), layer, draw ? kCopyDraw : 0, CurrentLayerColour());
  UpdateCurrentLayerCount();
  return whole;
}

TProfilePointRec Centre(const TBoxRec& box) {
  return MakeProfilePointRec(0, (box.Min.X + box.Max.X) / 2, (box.Min.Y + box.Max.Y) / 2);
}

// The mirror image of (x, y) about the line through a and b: 2F - P with F
// the foot of the perpendicular.
void MirrorAbout(const TProfilePointRec& a, const TProfilePointRec& b, double& x, double& y) {
  const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0) return;
  const double t = ((x - a.X) * dx + (y - a.Y) * dy) / len2;
  const double fx = a.X + t * dx, fy = a.Y + t * dy;
  x = 2 * fx - x, y = 2 * fy - y;
}

bool SameXY(const TProfilePointRec& a, const TProfilePointRec& b) {
  return std::fabs(a.X - b.X) < 0.001f && std::fabs(a.Y - b.Y) < 0.001f;
}

// The XOR preview of MirrorAboutLine: the line a-cursor and the mirrored
// records (or the mirrored box when there are too many).
void DrawMirrorPreview(const TElementArray& records, const TBoxRec& box,
                       const TProfilePointRec& a, const TProfilePointRec& cursor) {
  HideCursor();
  SetColorMode(platform::kRop2XorPen, RubberBandColour);
  MoveToWorld(a.X, a.Y);
  LineToWorld(cursor.X, cursor.Y);
  if (!SameXY(a, cursor)) {
    if (records.Count > 0) {
      for (int32_t i = 0; i < records.Count; ++i) {
        const TElementRec& r = records.Records[size_t(i)];
        if (!IsTransformedOp(r.Op)) continue;
        double x = r.X, y = r.Y;
        MirrorAbout(a, cursor, x, y);
        if (r.Op == kOpMove || r.Op == kOpMove3D) MoveToWorld(float(x), float(y));
        else LineToWorld(float(x), float(y));
      }
    } else {
      const float xs[5] = {box.Min.X, box.Max.X, box.Max.X, box.Min.X, box.Min.X};
      const float ys[5] = {box.Min.Y, box.Min.Y, box.Max.Y, box.Max.Y, box.Min.Y};
      for (int k = 0; k < 5; ++k) {
        double x = xs[k], y = ys[k];
        MirrorAbout(a, cursor, x, y);
        if (k == 0) MoveToWorld(float(x), float(y));
        else LineToWorld(float(x), float(y));
      }
    }
  }
  SetWriteMode(kCopy);
}

// Reverses each contour of the records, drawing it in the colour; records
// of other ops (a selected toolpath block's header, tool and layer records)
// keep their places, so that a mirror does not corrupt the block.
void ReverseContoursOf(TElementRec* records, size_t count, int16_t colour) {
  HideCursor();
  size_t k = 0;
  while (k < count) {
    if (records[k].Op != kOpMove) {
      ++k;
      continue;
    }
    size_t end = k + 1;
    while (end < count && (records[end].Op == kOpDraw || records[end].Op == kOpDraw3D))
      ++end;
    if (end - k <= kLongestReversed) ReverseContourArray(&records[k], int32_t(end - k), colour);
    k = end;
  }
}

void SaveInsertFolder(const std::string& fileName) {
  uint8_t folder[256] = {};
  const std::string dir = fileName.substr(0, fileName.find_last_of('/') + 1);
  folder[0] = uint8_t(std::min<size_t>(dir.size(), 255));
  std::memcpy(folder + 1, dir.data(), folder[0]);
  WriteSection(kInsertFolderSection, folder, sizeof folder);
}

std::string InsertFolder() {
  uint8_t folder[256] = {};
  ReadSection(kInsertFolderSection, folder, sizeof folder);
  return std::string(reinterpret_cast<const char*>(folder + 1), folder[0]);
}

}  // namespace

// --- Move and copy by dialog ----------------------------------------------------------------

uint8_t MoveCopyDragMode(int item, uint8_t inputMode) {
  uint8_t mode = 0;
  switch (item) {
    case 2: mode = kDragMove; break;
    case 3: mode = kDragMoveX; break;
    case 4: mode = kDragMoveY; break;
    default: return 0;
  }
  return inputMode == kMoveInputAbsolute ? uint8_t(mode | kDragAbsolute) : mode;
}

void MoveCopyMenu(bool copy) {
  uint8_t input = kMoveInputRelative;
  int choice = 0;
  for (;;) {
    const bool relative = input == kMoveInputRelative;
    choice = RunMenuAtPointer(copy ? 1307 : 777, {{int16_t(relative ? 337 : 336),
                                                   relative ? "RELATIV" : "ABSOLUT"},
                                                  {727, "SCHIEBEXY"},
                                                  {728, "SCHIEBEN"},
                                                  {729, "SCHIEBEY"}});
    if (choice != 1) break;
    input = relative ? kMoveInputAbsolute : kMoveInputRelative;
  }
  const uint8_t mode = MoveCopyDragMode(choice, input);
  if (mode != 0) EditRoutines().DragTransform(mode, copy ? kPlaceCopy : kPlaceMove);
}

// --- Rotation -------------------------------------------------------------------------------

void RotateMenu() {
  TMenuRec menu;
  InitMenuAtPointer(menu, 1310);
  // "+90°" and "-90°" in the program's code page.
  menu.Items[1] = "+90\xF8";
  menu.Icons[1] = "drehep90";
  menu.Items[2] = "-90\xF8";
  menu.Icons[2] = "drehem90";
  menu.Items[3] = GetText(784, -40);
  menu.Icons[3] = "DREHEN";
  menu.Items[4] = GetText(2003, -40);
  menu.Icons[4] = "DreheWagger";
  menu.Items[5] = GetText(2004, -40);
  menu.Icons[5] = "DreheSenkr";
  RunMenu(menu);
  switch (menu.Selected) {
    case 1: RotateQuarter(1); break;
    case 2: RotateQuarter(0); break;
    case 3: EditRoutines().DragTransform(kDragRotate, kPlaceMove); break;
    // The selection turned about its box centre so that a picked line
    // becomes horizontal (38) or vertical (39).
    case 4: RotateInteractive(38); break;
    case 5: RotateInteractive(39); break;
    default: break;
  }
}

void RotateQuarter(uint8_t direction) {
  SaveUndo(kUndoCurrentLayer | kUndoSelection);
  DrawSelection(BackgroundColour);
  const float angle = float(direction == 1 ? kHalfPi : -kHalfPi);
  TProfilePointRec centre{};
  if (!SelectionReferencePoint(centre)) {
    TBoxRec box;
    SelectionBox(box);
    centre = Centre(box);
  }
  // Not turned (text 8 shown): the selection is drawn where it stands.
  (void)RotateElementFile(SelectionFilePath(), centre, angle);
  DrawSelection(kSelectedColour);
}

// --- Mirror ---------------------------------------------------------------------------------

void MirrorMenu() {
  const int choice = RunMenuAtPointer(
      1308, {{653, "TeModLi"}, {654, "TeModZe"}, {655, "TeModRe"}, {362, "TeModUn"},
             {361, "TeModMi"}, {360, "TeModOb"}, {1309, "SpiegelDreh"}});
  if (choice >= 1 && choice <= 6) MirrorAboutBox(choice);
  else if (choice == 7) MirrorAboutLine();
}

void MirrorAboutBox(int item) {
  SaveUndo(kUndoCurrentLayer | kUndoSelection);
  TBoxRec box;
  SelectionBox(box);
  if (box.Max.X - box.Min.X <= 0.01f && box.Max.Y - box.Min.Y <= 0.01f) return;
  HideCursor();
  const bool leave = LeaveOldPlace();
  // Without its copy the mirror would not be what was asked for.
  if (!leave && !KeepCopyInLayer(false)) return;
  float at = 0;
  bool inX = true;
  switch (item) {
    case 1: at = box.Min.X; break;
    case 2: at = (box.Min.X + box.Max.X) / 2; break;
    case 3: at = box.Max.X; break;
    case 4: at = box.Min.Y, inX = false; break;
    case 5: at = (box.Min.Y + box.Max.Y) / 2, inX = false; break;
    default: at = box.Max.Y, inX = false; break;
  }
  const std::string name = SelectionFilePath();
  TElementArray records;
  LoadElementArray(name, records);
  if (records.Count <= 0) return;
  // Reversed, so that the direction of travel stays as it was, and
  // mirrored in one replacement: the selection is never left reversed but
  // unmirrored. The reversal draws the old place over.
  ReverseContoursOf(records.Records.get(), size_t(records.Count),
                    leave ? BackgroundColour : CurrentLayerColour());
  const float twice = 2 * at;
  MapPointRecords(records, [&](double& x, double& y) { (inX ? x : y) = twice - (inX ? x : y); });
  // Not replaced (text 8 shown): the selection stands unmirrored.
  (void)ReplaceElementArray(name, records);
  DrawSelection(kSelectedColour);
}

void MirrorSelectionAboutLine(const TProfilePointRec& a, const TProfilePointRec& b) {
  if (SameXY(a, b)) return;
  const std::string name = SelectionFilePath();
  TElementArray records;
  LoadElementArray(name, records);
  if (records.Count <= 0) return;
  // Mirrored and reversed in one replacement: the selection is never left
  // mirrored but running the other way.
  MapPointRecords(records, [&](double& x, double& y) { MirrorAbout(a, b, x, y); });
  ReverseContoursOf(records.Records.get(), size_t(records.Count), kSelectedColour);
  // Not replaced (text 8 shown): the selection stands unmirrored.
  if (!ReplaceElementArray(name, records)) DrawSelection(kSelectedColour);
}

void MirrorAboutLine() {
  SaveUndo(kUndoCurrentLayer | kUndoSelection);
  TBoxRec box;
  SelectionBox(box);
  TProfilePointRec first{};
  if (!AskPointWithSnap(730, SnapLayerSelector, first) || MouseButtonState != kButtonLeft) {
    DrawSelection(kSelectedColour);
    return;
  }
  ShowInputPrompt(GetText(731, -39));
  TElementArray records;
  if (CountElementRecords(SelectionFilePath()) <= kMirrorPreviewLimit)
    LoadElementArray(SelectionFilePath(), records);
  WaitMouseRelease();
  ClearKeyQueue();
  std::string typed;
  TProfilePointRec cursor = MouseWorld;
  DrawMirrorPreview(records, box, first, cursor);
  for (;;) {
    StatusInputStep(typed);
    if (MouseButtonState != kButtonNone) break;
    if (MouseWorld.X != cursor.X || MouseWorld.Y != cursor.Y) {
      DrawMirrorPreview(records, box, first, cursor);
      cursor = MouseWorld;
      DrawMirrorPreview(records, box, first, cursor);
    }
  }
  DrawMirrorPreview(records, box, first, cursor);
  const uint8_t buttons = MouseButtonState;
  TProfilePointRec second{};
  TPointTriple values{};
  uint8_t count = 0;
  if (!typed.empty()) ParsePointText(typed, values, 2, count);
  if (count >= 2) {
    second = MakeProfilePointRec(kPointGiven, values[0].X, values[0].Y);
  } else {
    SnapMousePoint(second);
  }
  ClearStatusLine();
  if (buttons != kButtonLeft || SameXY(first, second)) {
    DrawSelection(kSelectedColour);
    return;
  }
  if (LeaveOldPlace()) {
    DrawSelection(BackgroundColour);
  } else if (!KeepCopyInLayer(true)) {
    DrawSelection(kSelectedColour);
    return;
  }
  MirrorSelectionAboutLine(first, second);
}

// --- Scale ----------------------------------------------------------------------------------

void ScaleMenu() {
  const int choice = RunMenuAtPointer(781, {{105, "MASS"},
                                            {1317, "MASS"},
                                            {1318, "MASS"},
                                            {2723, "MASS"},
                                            {2724, "MASS"},
                                            {1020, "VERZERRX"},
                                            {1021, "VERZERRY"}});
  TEditRoutines& r = EditRoutines();
  switch (choice) {
    case 1: r.DragTransform(kDragScale, kPlaceMove); break;
    case 2: case 3: case 4: case 5: ScaleToLength(uint8_t(choice - 1)); break;
    case 6: r.DragTransform(kDragStretchX, kPlaceMove); break;
    case 7: r.DragTransform(kDragStretchY, kPlaceMove); break;
    default: break;
  }
}

void ScaleToLength(uint8_t kind) {
  TProfilePointRec a{}, b{};
  if (kind == 1 || kind == 2) {
    uint8_t exit = 0;
    PickTwoPoints(a, b, 2, exit);
    if (exit != 2) return;
  } else {
    TBoxRec box;
    SelectionBox(box);
    a = box.Min, b = box.Max;
  }
  const bool width = kind == 1 || kind == 3;
  const float measured = width ? std::fabs(b.X - a.X) : std::fabs(b.Y - a.Y);
  if (measured < 0.001f) {
    ShowError(kTextLengthZero);
    return;
  }
  std::string shown;
  RealToText(8, 3, shown, measured);
  TFieldDescArray fields;
  TFieldDescRec& f = fields[0];
  f.Label = GetText(width ? 13 : 14, -39) + " " + shown;
  f.Kind = 'R';
  f.Width = 8;
  f.Decimals = 3;
  f.Min = 0.001f;
  f.Max = 99999.0f;
  f.Value = measured;
  RunFieldDialogPlain(GetText(104, -39), fields, 1);
  // A cancelled dialog keeps the measured length: the factor is then 1.
  const float factor = fields[0].Value / measured;
  TProfilePointRec centre = a;
  SelectionReferencePoint(centre);
  SaveUndo(kUndoCurrentLayer | kUndoSelection);
  DrawSelection(BackgroundColour);
  HideCursor();
  SetColorMode(kCopy, kSelectedColour);
  DrawMarker(2, a.X, a.Y);
  DrawMarker(2, b.X, b.Y);
  ResetWriteMode();
  // Not scaled (text 8 shown): the selection is drawn where it stands.
  (void)TransformElementFile(SelectionFilePath(), centre, MakeProfilePointRec(0, factor, factor), 4);
  DrawSelection(kSelectedColour);
}

// --- Layers ---------------------------------------------------------------------------------

void SelectionToLayer(bool copy) {
  const int16_t remembered = CurrentLayer;
  if (!RunLayerPanelPlain(kLayerPanelChooseAny, LayerVisible)) {
    CurrentLayer = remembered;
    return;
  }
  const int16_t chosen = CurrentLayer;
  SaveUndo(kUndoSelection | kUndoAllLayers);
  HideCursor();
  // The selection is dropped only once every copy the command makes is
  // whole; a failed copy (text 8 shown) leaves the layers as they were.
  const std::string target = LayerFile(chosen);
  const int64_t before = GetFileSize(target);
  const auto copyInto = [&] {
    return CopyComplete(SelectionFilePath(), target, kCopyDraw, CurrentLayerColour());
  };
  bool whole = false;
  if (copy) {
    // Each append is a step recorded in the selection's mark before it
    // starts: the copy into the chosen layer, which a start after an end
    // cuts off again, then the selection given back home, which drops it.
    // An end at any instant leaves the selection once in its layer and the
    // chosen layer with no copy or a whole one.
    whole = AppendSelectionCopy(target, copyInto);
    if (whole) {
      CurrentLayer = remembered;
      whole = GiveSelectionBack(LayerFile(remembered), kCopyDraw);
      if (!whole) TruncateBytes(target, before);
    }
  } else {
    // A move is the selection replaced by its own bytes in the chosen
    // layer: one step on disk, so an end at any instant leaves it in one
    // layer, whole.
    TBytesStamp moved;
    const bool move = StampLeadingBytes(SelectionFilePath(), -1, moved) && moved.Size > 0;
    whole = move ? ReplaceSelectionBy(target, moved, copyInto) : copyInto();
    if (whole) DropSelection();
  }
  CurrentLayer = remembered;
  UpdateLayerCount(chosen);
  UpdateCurrentLayerCount();
  if (!whole) RequestRedraw(kViewDrawing);
}

void CopyFromLayer() {
  if (!Deselect()) return;  // it could not go back; the picks must not join it
  const int16_t remembered = CurrentLayer;
  if (!RunLayerPanelPlain(kLayerPanelChoose3, LayerVisible)) {
    CurrentLayer = remembered;
    return;
  }
  const int16_t chosen = CurrentLayer;
  const std::string chosenFile = LayerFile(chosen);
  if (AskRemoveMachiningData(chosenFile, CurrentLayerColour(), kAskToolRecords | kAskDepthPoints)) {
    ShowInputPrompt(GetText(384, -39));
    SelectUntilRightButton(chosenFile, 0);
    ClearStatusLine();
  }
  CurrentLayer = remembered;
  if (SelectionActive && CountElementRecords(SelectionFilePath()) > 0) {
    // The chosen layer keeps its elements: they go back before anything
    // else, and stay selected when they cannot (text 8 shown).
    if (!CopyComplete(SelectionFilePath(), chosenFile, 0, 0)) {
      UpdateLayerCount(chosen);
      return;
    }
    UpdateLayerCount(chosen);
    SaveUndo(kUndoCurrentLayer);
    std::string layer;
    CurrentLayerFileName(layer);
    HideCursor();
    // A copy that cannot be written whole is taken back (text 8 shown);
    // the originals are in the chosen layer either way.
    (void)CopyComplete(SelectionFilePath(), layer, kCopyDraw, CurrentLayerColour());
    UpdateCurrentLayerCount();
  }
  // The picks stand in the chosen layer.
  DropSelection();
}

// --- Insert a file --------------------------------------------------------------------------

void InsertFileIntoSelection() {
  if (!Deselect()) return;  // it could not go back; the insert must not overwrite it
  std::string name;
  SelectFileName(InsertFolder(), "", 1, 0, name);
  if (name.empty()) return;
  SaveInsertFolder(name);
  if (CountElementRecords(name) <= 1) return;
  std::string ext;
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) ext = name.substr(dot);
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (ext == ".LG1" && HasToolRecords(name)) {
    bool answer = false;
    AskYesNoTwoLines(GetText(1632, -39), GetText(1083, -39), answer);
    if (!answer) return;
  }
  SaveUndo(kUndoCurrentLayer);
  TElementArray marker;
  AllocElementArrayN(marker, 1);
  marker.Records[0] = MakeElementRec(kOpMove, 0, 0, -3);
  uint32_t written = 0;
  SaveElementArray(SelectionFilePath(), marker, written);
  // A file that arrives torn is not placed (text 8 shown).
  if (written != 1) ShowError(kTextShortWrite);
  if (written != 1 || !CopyComplete(name, SelectionFilePath(), kCopyDropLayers, kSelectedColour)) {
    DropSelection();
    return;
  }
  SelectionActive = 1;
  WaitMouseRelease();
  EditRoutines().DragTransform(kDragMove | kDragAbsolute, kPlaceInsert);
}

bool SelectionReferencePoint(TProfilePointRec& point) {
  TElementRec first{};
  if (!ReadFileHead(SelectionFilePath(), &first, sizeof first)) return false;
  if (!IsReferenceMarker(first)) return false;
  point = MakeProfilePointRec(first.Op, first.X, first.Y);
  return true;
}

}  // namespace zarn
