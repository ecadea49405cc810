#include "relief/construct/layer_insert.h"

#include <algorithm>
#include <cstring>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "drawing/selection.h"
#include "drawing/selection_parking.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/platform_helpers.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/property_store.h"
#include "machining/surface_properties.h"
#include "machining/tool_table.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/relief_object_commands.h"
#include "relief/construct/relief_recompute.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_parking.h"
#include "relief/model/files/restore_copies.h"
#include "relief/model/raster/merge_journal.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "ui/element_display.h"
#include "ui/layer_chooser.h"
#include "ui/picture_menus.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr int16_t kTitleText = 2279;
constexpr int16_t kLayerText = 1511;
constexpr int16_t kCopyText = 4020;
constexpr int16_t kCurrentLayerTexts[] = {2275, 2276};
constexpr int16_t kNoObjectsTexts[] = {2277, 2278};
constexpr int16_t kMergeFailedText = 58;
constexpr int16_t kOutlineColour = 13;
constexpr uint8_t kReliefView = 7;
constexpr uint8_t kDefaultMode = 4;
constexpr int32_t kAcceptEntry = 13;
constexpr int32_t kModeOptions = 3 | kCombineInvert | kCombineScale | kCombineAndClear;
constexpr int16_t kNestingText = 9693;
constexpr int16_t kNoToolText = 9694;
// A copy from a layer without relief objects, two lines.
constexpr int16_t kNothingToCopyText = 8961;

void WarnTwo(const int16_t (&texts)[2]) {
  ShowWarning(GetText(texts[0], -39) + "\r\n" + GetText(texts[1], -39));
}

void SetLayer(int16_t layer, uint8_t redraw) {
  if (ReliefLayerHooks().SetCurrentLayer) ReliefLayerHooks().SetCurrentLayer(layer, redraw);
}

namespace {

// A session ended while another layer's relief computes: the kept layer
// and its relief come back first (at the next start only the relief).
bool PutBackLayerRelief(const THeldFiles& held, bool atStart) {
  if (!atStart) SetLayer(int16_t(held.Value), 0);
  DeleteFileQuiet(held.Home);
  RenameWorkFile(held.Aside, held.Home);
  return !FileExists(held.Aside);
}

[[maybe_unused]] const bool kLayerReliefPutBack =
    (SetPutBackRoutine(TPutBack::LayerRelief, PutBackLayerRelief), true);

}  // namespace

// False when the backup or the emptied relief could not be written (the
// error shown, the relief as it was).
bool EmptyRelief(const TReliefHeader& h) {
  return !ReliefLayerHooks().FillNewRelief || ReliefLayerHooks().FillNewRelief(h, 0);
}

void RecomputeOtherLayer() {
  if (ReliefRecomputeHook)
    ReliefRecomputeHook();
  else
    RecomputeLayerObjects();
}

bool SameHeader(const TReliefHeader& a, const TReliefHeader& b) {
  return a.Format == b.Format && a.Flag == b.Flag && a.Rows == b.Rows && a.Columns == b.Columns &&
         a.CellX == b.CellX && a.CellY == b.CellY && a.HeightStep == b.HeightStep &&
         a.OriginX == b.OriginX && a.OriginY == b.OriginY && a.ZOffset == b.ZOffset;
}

// The rectangle around the work area as the new object's outline.
bool WriteWorkAreaRectangle() {
  const float x0 = WorkArea.Min.X, y0 = WorkArea.Min.Y, x1 = WorkArea.Max.X, y1 = WorkArea.Max.Y;
  const std::vector<TElementRec> r = {{kOpMove, x0, y0, 0}, {kOpDraw, x1, y0, 0},
                                      {kOpDraw, x1, y1, 0}, {kOpDraw, x0, y1, 0},
                                      {kOpDraw, x0, y0, 0}};
  WriteWholeElementFile(kSelectionFile, r);
  if (GetFileSizeQuiet(kSelectionFile) != int32_t(r.size() * sizeof(TElementRec))) return false;
  SelectionActive = 1;
  return true;
}

// The user's selection waits aside while the new object's work-area
// rectangle stands in its place: a close drops the rectangle and gives the
// selection back, as every way out of the command does.
class TUserSelectionAside {
 public:
  TUserSelectionAside() = default;
  ~TUserSelectionAside() {
    // A close has given it back already.
    if (!parked_ || !FileExists(Aside())) return;
    ReturnParkedSelection(Aside());
    SelectionActive = active_;
  }
  TUserSelectionAside(const TUserSelectionAside&) = delete;
  TUserSelectionAside& operator=(const TUserSelectionAside&) = delete;
  // False when the selection could not be moved aside (it stays in place).
  [[nodiscard]] bool Park() {
    active_ = SelectionActive;
    // An inactive selection's records are no one's: nothing of them may
    // reach the layer at a close.
    if (active_ == 0) DropSelection();
    EnsureFileExists(SelectionFilePath());
    parked_ = ParkSelection(Aside(), false);
    return parked_;
  }

 private:
  static std::string Aside() { return WorkFolder + "VekAR1.EIN"; }
  bool parked_ = false;
  uint8_t active_ = 0;
};

std::string ToolNameOfLayer(int16_t layer) {
  TToolRec tool{};
  GetToolRec(tool, std::clamp<int16_t>(layer, 0, HighestLayer));
  const size_t length = std::min<size_t>(tool.Name[0], sizeof tool.Name - 1);
  std::string name(reinterpret_cast<const char*>(tool.Name + 1), length);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

void FillMenu(TMenuRec& menu, bool isNew, const TLayerInsertProps& p) {
  PlaceConstructionMenu(menu);
  const int16_t x = menu.X, y = menu.Y;
  InitMenu(menu);
  menu.X = x;
  menu.Y = y;
  menu.Title = GetText(kTitleText, -25);
  menu.Items[1] = GetText(kLayerText, -10) + ":" + std::to_string(p.Layer);
  menu.Icons[1] = "LayerNummer";
  if (isNew) {
    menu.Items[2] = GetText(kCopyText, -29);
    menu.Icons[2] = "KopAusLayer";
  } else {
    const std::string name = ToolNameOfLayer(p.Layer);
    menu.Items[2] = name.empty() ? GetText(kNoToolText, -29) : name;
    menu.Colours[2] = name.empty() ? 3 : 1;
    menu.Icons[2] = "Parameter";
  }
  ReliefCombineModeMenu(menu, kModeOptions, p.Mode, "RelLayerEinf", true, isNew ? 1 : 0);
  menu.Selected = 1;
}

}  // namespace

uint8_t LayerInsertNesting = 0;

bool LayerUsable(int16_t layer) {
  if (layer == CurrentLayer) {
    WarnTwo(kCurrentLayerTexts);
    return false;
  }
  if (!LayerHoldsReliefObjects(layer)) {
    WarnTwo(kNoObjectsTexts);
    return false;
  }
  return true;
}

void ChooseInsertLayer(int16_t& layer) {
  int16_t chosen = layer;
  if (!ChooseLayerNumber(chosen)) return;
  if (!LayerUsable(chosen)) return;
  layer = chosen;
}

bool LayerFileHoldsReliefObjects(int16_t layer) {
  std::string name;
  LayerFileName(layer, name);
  const std::vector<TElementRec> records = ReadWholeElementFile(name);
  return std::any_of(records.begin(), records.end(), IsTaggedMove);
}

void CopyFromLayer(int16_t layer) {
  // A layer without objects has no relief to copy: an emptied relief would
  // be all the copy made of the user's.
  if (!LayerFileHoldsReliefObjects(layer)) {
    ShowWarning(GetText(kLayerText, -10) + " " + std::to_string(layer) + " " +
                GetText(kNothingToCopyText, -39) + "\r\n" + GetText(kNothingToCopyText + 1, -39));
    return;
  }
  // Emptied before the switch, the relief as it was kept as the backup
  // first (Undo relief): when either cannot be written, the layer and the
  // relief stay as they were.
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  if (!EmptyRelief(h)) return;
  SetLayer(layer, 0);
  RecomputeReliefObjects(0);
  SetViewAndRedraw(ReliefDrawingLayerFile, WorkArea, kReliefView);
}

bool ObjectRasterMatchesRelief(int32_t n) {
  const std::string name = ObjectReliefFileName(n);
  if (n <= 0 || GetFileSizeQuiet(name) < kReliefHeaderBytes) return false;
  TReliefHeader object{}, current{};
  ReadReliefFileHeader(name, object);
  ReadCurrentReliefHeader(current);
  return SameHeader(object, current);
}

namespace {

// The other layer's relief computed as object n's raster RO<n>.TMR, the
// kept layer and its relief back afterwards. False when that relief could
// not even be started; `complete` when the raster stands for the merge.
bool ComputeLayerRaster(int16_t layer, uint8_t redraw, int32_t n, bool& complete) {
  complete = false;
  if (layer == CurrentLayer || n == 0) return true;
  if (LayerInsertNesting != 0) {
    ShowWarning(GetText(kLayerText, -10) + " " + std::to_string(layer) + " > " +
                GetText(kLayerText, -10) + " " + std::to_string(CurrentLayer) + "\r\n" +
                GetText(kNestingText, -39));
    return true;
  }
  const std::string current = CurrentReliefName();
  if (!FileExists(current)) return true;
  LayerInsertNesting = 1;
  const int16_t kept = CurrentLayer;
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  std::string aside;
  ReliefLayerFileName(kept, aside);
  // A session ended while the other layer computes gives the kept layer
  // and its relief back first.
  const bool parked = ParkCurrentRelief(aside, RenameWorkFile, TPutBack::LayerRelief, kept);
  if (!parked || !FileExists(aside)) {
    // The rename failed: the relief stays where it was, nothing is inserted.
    ReleaseParkedRelief(aside);
    LayerInsertNesting = 0;
    return true;
  }
  CreateEmptyFile(current);
  if (!EmptyRelief(h)) {
    // The other layer's relief cannot even be started: the kept relief
    // comes back by rename before any layer changes.
    DeleteFileQuiet(current);
    ReturnParkedRelief(aside);
    LayerInsertNesting = 0;
    return false;
  }
  SetLayer(layer, redraw);
  RecomputeOtherLayer();
  // A confirmed Esc leaves the other layer's relief half built: it is not
  // kept as the object's raster.
  complete = PendingErrorCode == 0;
  const std::string raster = ObjectReliefFileName(n);
  DeleteFileQuiet(raster);
  if (complete && FileExists(current) && ReliefLayerHooks().CopyReliefFlipped)
    ReliefLayerHooks().CopyReliefFlipped(current, raster);
  // Whatever happened, the kept layer and its relief come back.
  SetLayer(kept, redraw);
  DeleteFileQuiet(current);
  ReturnParkedRelief(aside);
  LayerInsertNesting = 0;
  return true;
}

void MergeLayerRaster(int32_t n, uint8_t mode, bool complete) {
  if (complete && !MergeReliefObject(n, mode)) ShowWarning(GetText(kMergeFailedText, -39));
}

// The new insert's merge stands only once its outline is in the layer
// file; when the outline cannot reach it (a failed append is cut back off,
// its write error shown) the object goes whole: its heights, its property
// record and its raster.
void StoreNewInsert(const TLayerInsertProps& p, int32_t n, bool complete) {
  // Held only now: the other layer's merges went into a relief of the same
  // name that is gone again.
  TMergeHold merge;
  MergeLayerRaster(n, p.Mode, complete);
  // Stored without touching RO<n>.TMR, which the computation wrote.
  TagContoursWithProperty(kSelectionFile, PropertyKeyword(kKindLayerInsert), LayerInsertValues(p),
                          false);
  if (CopyComplete(kSelectionFile, ReliefDrawingLayerFile, kCopyDraw, kOutlineColour)) {
    merge.Keep();
  } else {
    DropNewObjects(n);
    merge.Undo();
  }
  RedrawDrawing(ReliefDrawingLayerFile, kReliefView);
}

}  // namespace

bool ComputeLayerInsert(int16_t layer, uint8_t mode, uint8_t redraw, int32_t n) {
  bool complete = false;
  if (!ComputeLayerRaster(layer, redraw, n, complete)) return false;
  MergeLayerRaster(n, mode, complete);
  return true;
}

void RecomputeLayerInsert(int32_t n) {
  TLayerInsertProps p;
  ReadLayerInsertProperties(n, ReliefDrawingLayer, p);
  if ((p.Mode & 128) != 0) return;
  if (!ObjectRasterMatchesRelief(n) || !MergeReliefObject(n, p.Mode))
    ComputeLayerInsert(p.Layer, p.Mode, 0, n);
  CheckReliefRange();
}

void LayerInsertCommand(uint8_t isNew) {
  TUserSelectionAside userSelection;
  if (isNew != 0) {
    if (!ReliefPresent() || !userSelection.Park()) return;
    if (!WriteWorkAreaRectangle()) {
      DropSelection();
      return;
    }
  }
  int32_t n = 0;
  FindContourObject(kSelectionFile, 1, n);
  TLayerInsertProps p;
  ReadLayerInsertProperties(isNew == 0 && n > 0 ? n : 0, ReliefDrawingLayer, p);
  if (isNew != 0 || n <= 0) p.Mode = kDefaultMode;
  bool accepted = false;
  for (;;) {
    TMenuRec menu;
    FillMenu(menu, isNew != 0, p);
    ObjectCommandRoutines().RunMenu(menu);
    const int32_t choice = menu.Selected;
    if (choice <= 0) break;
    if (choice == 1 || (choice == 2 && isNew == 0)) {
      ChooseInsertLayer(p.Layer);
    } else if (choice == 2) {
      // The copy entry: the chosen layer's relief, no object.
      CopyFromLayer(p.Layer);
      DropSelection();
      return;
    } else if (choice < kAcceptEntry) {
      ApplyCombineModeChoice(kModeOptions, true, choice, p.Mode);
    }
    if (LayerUsable(p.Layer) && choice >= kAcceptEntry) {
      accepted = true;
      break;
    }
  }
  if (accepted) {
    if (isNew != 0) {
      // The other layer's computation uses the selection file: the outline
      // waits in a whole copy and comes back by rename, or nothing starts.
      const std::string keep = ScratchFileName(2);
      if (!KeepRestoreCopy(kSelectionFile, keep)) {
        DropSelection();
        return;
      }
      n = NextPropertyNumber();
      bool complete = false;
      const bool started = ComputeLayerRaster(p.Layer, 1, n, complete);
      RenameWorkFile(keep, kSelectionFile);
      // Not started: nothing computed, no object is stored and the layer
      // file stays.
      if (started) StoreNewInsert(p, n, complete);
      DropSelection();
      return;
    }
    if (n > 0) {
      // The object is computed anew by the next recompute.
      DeleteFileQuiet(ObjectReliefFileName(n));
    }
    TagContoursWithProperty(kSelectionFile, PropertyKeyword(kKindLayerInsert),
                            LayerInsertValues(p), false);
  }
  if (isNew == 0) DrawElementFile(kSelectionFile, 0, kOutlineColour, 0);
  DropSelection();
}

}  // namespace zarn
