/*
 * Carries out the relief commands that take an outline picked in the drawing: re-edit, transform,
 * delete and copy to the free contours, with the display and texture menus and the height read-out
 * beside them. A pick lands in the selection file, and FindContourObject and the property line
 * lead from it to the row of its kind. Steps that ask the user run through ObjectCommandRoutines,
 * so another set can stand in. The layer file, the selection file and SelectionActive are the
 * state the steps share. Delete holds a whole backup of the layer file until the picked outlines
 * are dealt with.
 */
#include "relief/construct/relief_object_commands.h"

#include <cmath>
#include <vector>

#include "drawing/contour_picking.h"
#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "drawing/selection_handles.h"
#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machining/property_store.h"
#include "machining/vector_optimisation.h"
#include "platform/window.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/relief_kinds.h"
#include "relief/construct/relief_recompute.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_views.h"
#include "relief/model/files/restore_copies.h"
#include "relief/model/raster/relief_command_support.h"
#include "ui/element_display.h"
#include "ui/info_panel.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr int32_t kMinLayerBytes = 26;
constexpr uint16_t kNothingText = 42;
constexpr int16_t kPickPrompt = 82;
constexpr int16_t kTransformRefusedText = 2123;
constexpr int16_t kHighlightColour = 12;
constexpr int16_t kOutlineColour = 13;
constexpr int16_t kFreeContourColour = 11;
constexpr uint8_t kReliefView = 7;
constexpr uint8_t kPickKeep = 20;  // copy, no undo step
constexpr uint8_t kPickMove = 16;   // the picked contours leave the file
constexpr uint16_t kWriteErrorText = 8;
constexpr int32_t kCandidateRecords = 500;
constexpr float kPenUpZ = -10000.0f;
constexpr int16_t kSilentColour = 256;
constexpr uint8_t kEscKey = 27;

// True means the command must stop, the error having been shown. A layer file of 25 bytes is
// refused, one of 26 passes.
bool LayerTooSmall() {
  if (GetFileSizeQuiet(ReliefDrawingLayerFile) >= kMinLayerBytes) return false;
  ShowError(kNothingText);
  return true;
}

bool SelectionPicked() {
  return SelectionActive != 0 && GetFileSizeQuiet(kSelectionFile) >= int32_t(sizeof(TElementRec));
}

bool DeviceDrawing() { return DrawingState == 2; }

// Draws records in a colour: pen-up links and move-tos as pen moves.
void DrawRecords(const std::vector<TElementRec>& records, size_t from, size_t to, int16_t colour) {
  if (!DeviceDrawing()) return;
  SetColorMode(platform::kRop2CopyPen, colour);
  for (size_t k = from; k < to && k < records.size(); ++k) {
    TElementRec r = records[k];
    const int32_t z = int32_t(std::nearbyint(r.Z));
    if (r.Op == kOpDraw && (z == -10000 || z == -10001)) r.Op = kOpMove;
    DrawElementRecord(r);
  }
  FlushPolylineBuffer();
}

// Polls at least once before looking at the buttons. Esc returns 0 and leaves point as it was; a
// left, right or middle press returns 1, or 2 when Ctrl is down at that moment.
int WaitPressDefault(TProfilePointRec& point) {
  InputKey = 255;
  do {
    PollInput();
    if (InputKey == kEscKey) return 0;
  } while ((MouseButtons() & (kButtonLeft | kButtonRight | kButtonMiddle)) == 0);
  point = MouseWorld;
  return IsCtrlUp() ? 1 : 2;
}

// Hands left presses to HandleClick until it answers false or the user ends with the right button
// or Esc. If left and right are down together, the left one counts.
void MoveWithHandlesDefault() {
  TSelectionHandles handles{};
  TBoxRec box{};
  ShowSelectionHandles(handles, box);
  for (;;) {
    WaitMouseRelease();
    PollInput();
    InputKey = 255;
    while ((MouseButtons() & (kButtonLeft | kButtonRight)) == 0 && InputKey != kEscKey)
      PollInput();
    if ((MouseButtons() & kButtonLeft) == 0) break;
    if (!HandleClick(handles, box, false)) break;
  }
  HideSelectionHandles(handles, box);
  WaitMouseRelease();
}

TObjectCommandRoutines DefaultRoutines() {
  TObjectCommandRoutines r;
  r.Select = [](const std::string& file, uint8_t flags) { SelectInteractive(file, flags); };
  r.WaitPress = WaitPressDefault;
  r.AskButtons = [](const std::string& title, const std::string& text, const std::string& c1,
                    const std::string& i1, const std::string& c2, const std::string& i2,
                    const std::string& c3, const std::string& i3) {
    // Zero remains when the box sets no button, which the delete commands treat as keep.
    int16_t answer = 0;
    ButtonMessageBox(title, text, c1, i1, c2, i2, c3, i3, 1, 2, answer);
    return answer;
  };
  r.RunMenu = [](TMenuRec& menu) { RunMenu(menu); };
  r.MoveWithHandles = MoveWithHandlesDefault;
  return r;
}

// Works in place on the selection file, after ClearSelectionMarks has cleared tags and pen-up
// marks; both callers see to that order. The area limit is a length squared: 25.4 / 12000 is about
// 0.0021167, so the area is about 0.00000448.
void ReduceSelectionPoints() {
  const float area = 25.4f / 12000.0f;
  OptimizeVectorFile(kSelectionFile, 2, 0, 0.0001f, 0.01f, area * area, 0.0f, 0.0022225f,
                     kSilentColour);
}

}  // namespace

// Counts from 0. ReliefObjectList clamps it to the objects present, so an index left over from a
// longer list still opens on an existing row.
int32_t ReliefObjectListPosition = 0;

TObjectCommandRoutines& ObjectCommandRoutines() {
  static TObjectCommandRoutines routines = DefaultRoutines();
  return routines;
}

void ResetObjectCommandRoutines() { ObjectCommandRoutines() = DefaultRoutines(); }

// --- Re-edit and the pick ---------------------------------------------------------------

void ReEditReliefObject() {
  int32_t n = 0;
  const uint8_t shape = FindContourObject(kSelectionFile, 1, n);
  const TReliefKindRow* row = n > 0 ? ReliefKindOfObject(n) : nullptr;
  // The one-argument call goes to the dispatcher in relief_kinds.h, not back into this method. A
  // kind with routines leaves the selection to its command; the redraw and drop below serve
  // unknown kinds and rows without routines.
  if (row != nullptr && row->Built()) {
    // A shape the kind does not re-edit is passed over without a word.
    if (ReEditShapeFits(*row, shape)) ReEditReliefObject(*row);
    return;
  }
  DrawElementFile(kSelectionFile, 0, kOutlineColour, 0);
  DropSelection();
}

void ReEditPickedObject() {
  if (LayerTooSmall()) return;
  TOutlineCopyHold outline;
  PickReliefObject(outline);
  ReEditReliefObject();
}

// Cuts the selection before its second contour. With move-tos at records 0 and 5 of 9, records 0
// to 4 stay and are highlighted, and 5 to 8 go back to the outline colour.
void KeepFirstObjectOfSelection() {
  std::vector<TElementRec> records = ReadWholeElementFile(kSelectionFile);
  size_t cut = records.size();
  // The search begins at 2: record 0 is the first contour's own start, and a move-to at record 1
  // does not end it.
  for (size_t k = 2; k < records.size(); ++k)
    if (records[k].Op == kOpMove) {
      cut = k;
      break;
    }
  DrawRecords(records, 0, cut, kHighlightColour);
  DrawRecords(records, cut, records.size(), kOutlineColour);
  if (cut == records.size()) return;
  records.resize(cut);
  WriteWholeElementFile(kSelectionFile, records);
}

bool LayerHoldsReliefObjects(int16_t layer) {
  std::string name;
  LayerFileName(layer, name);
  const std::vector<TElementRec> records = ReadWholeElementFile(name);
  // Looks at records 0 to 499; a layer whose first object starts at 500 or later is reported as
  // holding none.
  const size_t n = std::min(records.size(), size_t(kCandidateRecords));
  for (size_t k = 0; k < n; ++k)
    if (IsTaggedMove(records[k])) return true;
  return false;
}

void SwitchReliefLayer(int16_t layer) {
  // The relief is emptied first: when that cannot be written, the layer and
  // the relief stay as they were and nothing is computed.
  TReliefHeader h{};
  // Read before the layer changes, so the emptied relief is made from the header in force until
  // now.
  ReadCurrentReliefHeader(h);
  if (ReliefLayerHooks().FillNewRelief && !ReliefLayerHooks().FillNewRelief(h, 0)) return;
  if (ReliefLayerHooks().SetCurrentLayer) ReliefLayerHooks().SetCurrentLayer(layer, 0);
  RecomputeLayerObjects();
  SetViewAndRedraw(ReliefDrawingLayerFile, WorkArea, kReliefView);
  ReliefObjectListPosition = 0;
}

// Compares the nearest segment of the current layer with those of other layers that hold objects.
// When another layer is nearest, this switches to it and selects nothing, so the user has to pick
// again there.
void PickObjectAcrossLayers(const TProfilePointRec& point) {
  float best = 10000.0f;
  int16_t bestLayer = -1;
  auto tryLayer = [&](int16_t n) {
    std::string name;
    LayerFileName(n, name);
    int32_t index = 0;
    float distance = 10000.0f;
    NearestSegmentDistance(name, point, index, distance);
    // Index 0 counts as no hit. The strict comparison keeps the earlier layer on a tie, and as the
    // current layer is tried first it wins over an equally near one.
    if (index > 0 && distance < best) {
      best = distance;
      bestLayer = n;
    }
  };
  tryLayer(CurrentLayer);
  for (int16_t n = 0; n <= HighestLayer && n < kLayerTableSize; ++n)
    if (n != CurrentLayer && LayerRecordCounts[n] > 0 && LayerHoldsReliefObjects(n)) tryLayer(n);
  if (bestLayer < 0) return;
  if (bestLayer == CurrentLayer) {
    ObjectCommandRoutines().Select(ReliefDrawingLayerFile, kPickKeep);
    return;
  }
  HideCursor();
  SwitchReliefLayer(bestLayer);
}

void PickReliefObject(TOutlineCopyHold& held) {
  // A selection left from before is not written over (text 8 shown).
  if (!DiscardSelection()) return;
  // Held from before the pick: a close while it waits drops what it took.
  held.Take();
  WriteStatusLine(1, GetText(kPickPrompt, -39), 274, 261);
  Beep();
  // Waits out the click that started the command, which would otherwise be taken for the pick.
  WaitMouseRelease();
  TProfilePointRec point{};
  // The point matters for the Ctrl press alone; a plain press opens Select, which makes the pick
  // itself, and Esc selects nothing.
  const int press = ObjectCommandRoutines().WaitPress(point);
  if (press == 1)
    ObjectCommandRoutines().Select(ReliefDrawingLayerFile, kPickKeep);
  else if (press == 2)
    PickObjectAcrossLayers(point);
  if (SelectionPicked()) {
    HideCursor();
    KeepFirstObjectOfSelection();
  }
  RefreshStatusLine();
}

// --- The outline transform ------------------------------------------------------------------

float FirstSelectionZ() {
  // An empty selection gives 0, which TransformObjectOutline passes over, along with untagged
  // outlines, by its test for a negative Z.
  const std::vector<TElementRec> records = ReadWholeElementFile(kSelectionFile);
  return records.empty() ? 0.0f : records.front().Z;
}

bool OutlineShapeFits(int32_t& n) {
  n = 0;
  const uint8_t shape = FindContourObject(kSelectionFile, 1, n);
  const TReliefKindRow* row = n > 0 ? ReliefKindOfObject(n) : nullptr;
  return row != nullptr && TransformShapeFits(*row, shape);
}

void TransformObjectOutline() {
  if (LayerTooSmall()) return;
  TOutlineCopyHold outline;
  PickReliefObject(outline);
  if (!SelectionPicked()) {
    DropSelection();
    return;
  }
  int32_t n = 0;
  if (OutlineShapeFits(n)) {
    ReliefUndoCopy(false);
    // Remembered before the handles run: it is the object's tag, by which the old run is found in
    // the layer file and replaced.
    const float z = FirstSelectionZ();
    if (z < 0.0f) {
      ObjectCommandRoutines().MoveWithHandles();
      // The whole run of the object is replaced, whatever its record count.
      StoreSelectionInIntermediate(ReliefDrawingLayerFile, z);
      DrawSelectionInColour(kOutlineColour);
      // The cached raster belongs to the old outline; with it gone the next recompute has to build
      // a new one.
      DeleteFileQuiet(ObjectReliefFileName(n));
    }
  } else {
    ShowErrorText(GetText(kTransformRefusedText, -39));
    DrawSelectionInColour(kOutlineColour);
  }
  DropSelection();
}

// --- Delete ----------------------------------------------------------------------------------

void DrawSelectionInColour(int16_t colour) { DrawElementFile(kSelectionFile, 0, colour, 0); }

bool ClearSelectionMarks() {
  std::vector<TElementRec> records = ReadWholeElementFile(kSelectionFile);
  for (TElementRec& r : records) {
    // Pen-up links must be handled before the clamp below: a draw at -10001 becomes a move-to at
    // 0, whereas clamped first it would end up as a drawn line. A tag such as -1003 is then
    // cleared by the clamp, and a height of 2.5 stays.
    if (r.Op == kOpDraw && r.Z <= kPenUpZ) {
      r.Op = kOpMove;
      r.Z = 0.0f;
    }
    if (r.Z < 0.0f) r.Z = 0.0f;
  }
  if (WriteWholeElementFile(kSelectionFile, records)) return true;
  ShowError(kWriteErrorText);
  return false;
}

std::vector<int32_t> SelectionObjects() {
  std::vector<int32_t> objects;
  int32_t last = 0;
  for (const TElementRec& r : ReadWholeElementFile(kSelectionFile)) {
    if (!IsTaggedMove(r)) continue;
    const int32_t tag = int32_t(std::nearbyint(r.Z));
    // Repeated tags in a row are looked up once: -1003, -1003, -1004 makes two lookups, not three.
    // The same tag after a different one is looked up again.
    if (tag == last) continue;
    last = tag;
    const int32_t n = ObjectNumberFromZ(r.Z);
    if (n > 0) objects.push_back(n);
  }
  return objects;
}

bool ReleaseSelectionToFreeContours(const std::string& layerCopy) {
  // Collected now, because ClearSelectionMarks wipes the tags the numbers come from.
  const std::vector<int32_t> objects = SelectionObjects();
  // The objects go only once their outline, its tags cleared, is among the
  // free contours. When that fails (a failed append is cut back off them)
  // the layer comes back from its copy with the objects whole.
  const bool untagged = ClearSelectionMarks();
  if (untagged) ReduceSelectionPoints();
  if (!untagged ||
      !CopyComplete(kSelectionFile, kIntermediateFile, kCopyDraw, kFreeContourColour)) {
    RestoreLayerFromBackup(layerCopy);
    RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
    return false;
  }
  for (const int32_t n : objects) DeletePropertyRecord(n);
  DeleteFileQuiet(layerCopy);
  DropSelection();
  return true;
}

void RestoreLayerFromBackup(const std::string& backup) {
  // The rename uses up the backup, so it can serve once. The selection is still on file here, and
  // its outlines are redrawn before it is dropped.
  RenameWorkFile(backup, ReliefDrawingLayerFile);
  DrawSelectionInColour(kHighlightColour);
  DropSelection();
}

int16_t AskDeleteObjects() {
  return ObjectCommandRoutines().AskButtons(GetText(2014, -39), GetText(1019, -39),
                                            GetText(609, -16), "Abbruch", GetText(2368, -16),
                                            "OK", GetText(2369, -16), "LOESCHEN");
}

void DeleteReliefObjects() {
  if (LayerTooSmall()) return;
  // Cancelling renames the backup back over the layer file: without a whole
  // backup nothing may change.
  std::string backup;
  MakeBakName(ReliefDrawingLayerFile, backup);
  if (!KeepRestoreCopy(ReliefDrawingLayerFile, backup)) return;
  ReliefUndoCopy(true);
  // A selection left from before is not written over (text 8 shown).
  if (!DiscardSelection()) return;
  ObjectCommandRoutines().Select(ReliefDrawingLayerFile, kPickMove);
  // The pick moves records from the layer file into the selection: any that
  // went missing mean the layer file was written short.
  const int32_t picked = SelectionActive != 0 ? GetFileSizeQuiet(kSelectionFile) : 0;
  if (GetFileSizeQuiet(ReliefDrawingLayerFile) + picked != GetFileSizeQuiet(backup)) {
    RestoreLayerFromBackup(backup);
    ShowError(kWriteErrorText);
    RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
    return;
  }
  DrawSelectionInColour(kHighlightColour);
  const int16_t answer = SelectionPicked() ? AskDeleteObjects() : 0;
  if (answer == 2) {
    ReleaseSelectionToFreeContours(backup);
  } else if (answer == 3) {
    // The property records and cached rasters stay behind unreferenced.
    DrawSelectionInColour(BackgroundColour);
    DeleteFileQuiet(backup);
    DropSelection();
    RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
  } else {
    // Keep, a closed box or an empty pick ends here. The pick may already have taken outlines out
    // of the layer file, and the backup puts them back.
    RestoreLayerFromBackup(backup);
  }
}

// --- Copy, display switches, textures, read-out ------------------------------------------------

void CopyOutlinesToFreeContours() {
  if (LayerTooSmall()) return;
  // The free contours are the file this command changes, so they are what undo must hold.
  SaveUndo(kUndoIntermediate);
  // A selection left from before is not written over (text 8 shown).
  if (!DiscardSelection()) return;
  TOutlineCopyHold outlines;
  outlines.Take();
  ObjectCommandRoutines().Select(ReliefDrawingLayerFile, kPickKeep);
  if (!SelectionPicked()) {
    DropSelection();
    return;
  }
  // Copies with their object tags never become free contours.
  if (ClearSelectionMarks()) {
    ClearSelectionHeaderZ();
    ReduceSelectionPoints();
    // A copy: the outlines stay in the layer, and a failed append is cut
    // back off the free contours, its write error shown.
    (void)CopyComplete(kSelectionFile, kIntermediateFile, kCopyDraw, kFreeContourColour);
  }
  DropSelection();
}

void ReliefDisplayOptionsMenu() {
  // A layer number outside the flag table shows as off, and choosing entry 1 then changes no flag.
  const bool inTable = CurrentLayer >= 0 && CurrentLayer < int16_t(kReliefOutlineFlagCount);
  const bool outlines = inTable && ReliefOutlineFlags[CurrentLayer] != 0;
  const bool free = ReliefOverlayFlags[1] != 0;
  TMenuRec menu;
  InitMenuAtPointer(menu, 2274);
  menu.Items[1] = GetText(2360, -39);
  menu.Icons[1] = outlines ? "Eingabe" : "Abbruch";
  menu.Colours[1] = outlines ? 5 : 3;
  menu.Items[2] = GetText(7000, -39);
  menu.Icons[2] = free ? "Eingabe" : "Abbruch";
  menu.Colours[2] = free ? 6 : 3;
  menu.Items[3] = GetText(1087, -39);
  menu.Icons[3] = "PaletteAusw";
  menu.Selected = 1;
  ObjectCommandRoutines().RunMenu(menu);
  switch (menu.Selected) {
    case 1:
      if (inTable) ReliefOutlineFlags[CurrentLayer] = outlines ? 0 : 1;
      MirrorReliefOutlineFlag();
      break;
    case 2: ReliefOverlayFlags[1] = free ? 0 : 1; break;
    case 3: PaletteMenu(nullptr); break;
    default: return;
  }
  RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
}

void ReliefTextureMenu() {
  // Position is what counts: entry k, from 1, is looked up as texture entry k in the kind table,
  // so a line moved here needs its TextureEntry moved too.
  static constexpr struct {
    int16_t text;
    const char* picture;
  } kEntries[] = {{710, "RelGitter"},     {137, "RelMauerWerk"}, {3446, "_RELMUSTERFL"},
                  {3401, "_RELHAMMER"},   {2125, "RelSand"},     {3465, "_RMUSTERLINE"},
                  {2573, "RelKordel"},    {3321, "_RELKETTE"},   {7004, "ZeBohrung"},
                  {3368, "AbrSpirale"}};
  TMenuRec menu;
  InitMenuAtPointer(menu, 2124);
  int16_t item = 0;
  for (const auto& e : kEntries) {
    ++item;
    menu.Items[size_t(item)] = GetText(e.text, -39);
    menu.Icons[size_t(item)] = e.picture;
  }
  menu.Selected = 1;
  ObjectCommandRoutines().RunMenu(menu);
  if (menu.Selected < 1) return;
  const TReliefKindRow* row = ReliefKindOfTextureEntry(menu.Selected);
  if (row != nullptr) StartNewReliefObject(*row);
}

void ShowReliefHeightAtPoint() {
  if (GetFileSize(CurrentReliefName()) <= kReliefHeaderBytes) {
    ShowError(kNothingText);
    return;
  }
  int32_t height = 0, colour = 0;
  if (ReliefPickers().PickReliefPoint) ReliefPickers().PickReliefPoint(height, colour, 1, 0);
  ResetStatusLine();
}

}  // namespace zarn
