#include "relief/construct/construction_frame.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/property_store.h"
#include "relief/construct/free_contours_copy.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/profiles/profile_curve_dialog.h"
#include "relief/model/raster/merge_journal.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "ui/element_display.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/spinners.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr int16_t kNewObjectEntryText = 1;  // ReliefCombineModeMenu: text 1950
constexpr int16_t kFreeContourColour = 11;
constexpr int16_t kOutlineColour = 13;
constexpr uint8_t kReliefViewType = 7;
constexpr int32_t kProfileNameLength = 255;
constexpr uint8_t kInactiveBit = 128;
constexpr uint8_t kProfileCurveKind = 1;
constexpr uint8_t kAcceptColours = 33;

TConstructionFrameRoutines DefaultRoutines() {
  TConstructionFrameRoutines r;
  r.PickContours = [] { PickFromIntermediate(1); };
  r.RunMenu = [](TMenuRec& menu) { RunWideMenu(menu); };
  r.ChooseProfile = [](std::string& name, const TWindowRec& panel) {
    ProfileCurveChooser(name, kProfileNameLength, panel, kProfileCurveKind);
  };
  r.ChooseCurveOfKind = [](std::string& name, const TWindowRec& panel, uint8_t kind) {
    ProfileCurveChooser(name, kProfileNameLength, panel, kind);
  };
  return r;
}

TReliefPickerHooks TypedOnlyPickers() {
  TReliefPickerHooks h;
  h.InputHeightOrPick = [](const std::string& caption, float& value, int16_t row, uint8_t) {
    uint8_t exit = 0;
    AskRealSpinner(caption, row, value, -9999.0f, 9999.0f, 0.1f, exit);
  };
  h.PickHeight = [](uint8_t, uint8_t, float&) {};
  h.HeightAtPoint = [](float&, float, float) {};
  h.PickReliefPoint = [](int32_t&, int32_t&, uint8_t, uint8_t) { return false; };
  h.ReliefPickLoop = [](const std::string&, float&, float&, uint8_t, uint8_t, uint8_t, int32_t&,
                        int32_t&, int32_t&, int32_t&) { return false; };
  return h;
}

bool SelectionHoldsRecords() {
  return GetFileSizeQuiet(kSelectionFile) >= int32_t(kElementRecSize);
}

// The menu of one round: the kind's entries, the combine modes, the
// inactive toggle and the accept entry; returns the accept entry's number.
int32_t BuildMenu(TMenuRec& menu, const TConstructionKind& kind, const TConstructionRun& run,
                  int32_t& options) {
  const int16_t x = menu.X, y = menu.Y;
  InitMenu(menu);
  menu.X = x;
  menu.Y = y;
  menu.Title = kind.Title;
  const int32_t own = kind.Entries ? kind.Entries(menu, run) : 0;
  options = kind.CombineOptions;
  if ((options & 63) == 0) options |= own + 1;
  if (!kind.CombineEntries) {
    const size_t accept = size_t(own + 1);
    menu.Items[accept] = GetText(run.NewObject != 0 ? 1950 : 787, -20);
    menu.Icons[accept] = kind.Row->Picture;
    menu.Colours[accept] = kAcceptColours;
    return own + 1;
  }
  return ReliefCombineModeMenu(menu, options, *kind.Mode, kind.Row->Picture, true,
                               run.NewObject != 0 ? kNewObjectEntryText : 0);
}

// Step 7: true when accepted, false when closed without a choice.
bool RunMenuLoop(const TConstructionKind& kind, TConstructionRun& run) {
  TMenuRec menu;
  InitMenu(menu);
  PlaceConstructionMenu(menu);
  if (kind.MenuDrop > 0) menu.Y = int16_t(ScreenTop + kind.MenuDrop);
  for (;;) {
    int32_t options = 0;
    const int32_t accept = BuildMenu(menu, kind, run, options);
    menu.Selected = 1;
    ConstructionFrameRoutines().RunMenu(menu);
    const int32_t choice = menu.Selected;
    if (choice <= 0) {
      if (kind.ConfirmClose && !kind.ConfirmClose()) continue;
      return false;
    }
    if (choice >= accept) {
      if (!kind.Accept || kind.Accept(run)) return true;
      if (run.Cancelled) return false;
      continue;
    }
    if (ApplyCombineModeChoice(options, true, choice, *kind.Mode)) continue;
    if (kind.Choose) kind.Choose(choice, run);
  }
}

void DeleteObjectCopy() { DeleteFileQuiet(ObjectCopyName()); }

}  // namespace

// Older numbers than `firstNew` belong to other objects. The heights stay
// in the relief, as after deleting an object; a recompute leaves them out.
void DropNewObjects(int32_t firstNew) {
  const int32_t pending = PendingErrorCode;
  for (const TElementRec& r : LoadRecordList(kSelectionFile)) {
    const int32_t n = r.Op == kOpMove ? ObjectNumberFromZ(r.Z) : -1;
    if (n < firstNew) continue;
    DeletePropertyRecord(n);
    DeleteFileQuiet(ObjectReliefFileName(n));
  }
  PendingErrorCode = pending;
}

namespace {

void ResolveKindProfile(const TConstructionKind& kind) {
  if (kind.ResolveProfile)
    kind.ResolveProfile(*kind.ProfileName);
  else
    ResolveStoredProfileName(*kind.ProfileName);
}

}  // namespace

TReliefPickerHooks& ReliefPickers() {
  static TReliefPickerHooks hooks = TypedOnlyPickers();
  return hooks;
}

void ResetReliefPickers() { ReliefPickers() = TypedOnlyPickers(); }

TConstructionFrameRoutines& ConstructionFrameRoutines() {
  static TConstructionFrameRoutines routines = DefaultRoutines();
  return routines;
}

void ResetConstructionFrameRoutines() { ConstructionFrameRoutines() = DefaultRoutines(); }

void PlaceConstructionMenu(TMenuRec& menu) {
  menu.X = int16_t(ScreenLeft + 4);
  menu.Y = int16_t(ScreenTop + 4);
}

void ResolveStoredProfileName(std::string& name) {
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return char(std::toupper(c)); });
  if (upper.empty() || upper == ".PLI") {
    name.clear();
    return;
  }
  ProjectFileResolve(name, kProfileNameLength);
}

std::string ConstructionValueText(float value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f", double(value));
  return text;
}

bool ComputeConstructionRaster(const TConstructionKind& kind, TConstructionRun& run) {
  // A raster left by an earlier computation must never become this
  // object's cached raster.
  DeleteObjectCopy();
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0 && kind.Kernel) kind.Kernel(raster, run);
  const uint8_t mode = *kind.Mode;
  if ((mode & kInactiveBit) == 0) return ReliefRasterFinish(raster, keep, mode);
  // An inactive object keeps its raster but changes nothing in the relief.
  if (PendingErrorCode == 0) SaveObjectCopy(raster);
  FreeRaster(raster);
  return true;
}

void RunConstructionCommand(const TConstructionKind& kind, uint8_t newObject) {
  TConstructionRun run;
  run.NewObject = newObject;
  run.Show = newObject != 0;
  // A new object takes its contours out of the free contours. Unless its
  // outline reaches the layer file they come back from a whole copy kept
  // before the pick, by rename, which needs no room, exactly as they were:
  // giving them back by appending could fail on a full disk and lose them.
  // Without the copy nothing starts.
  TFreeContoursCopy freeCopy;
  if (newObject != 0) {
    if (!ReliefPresent()) return;
    // The pick goes into the selection: a selection of the user's there is
    // kept (text 8 shown) and never taken for the picked contours.
    if (!DiscardSelection()) return;
    if (!freeCopy.Keep()) return;
    ConstructionFrameRoutines().PickContours();
    if (!SelectionHoldsRecords()) {
      freeCopy.PutBack();
      return;
    }
  }
  run.ShapeSet = FindContourObject(kSelectionFile, kind.Op12Mode, run.ObjectNumber);
  bool accepted = false, stored = false;
  int32_t firstNew = 0;
  // A new object's merge can still be taken back until its outline is in
  // the layer file: an object that is not stored leaves no heights behind.
  TMergeHold merge;
  const bool fits = kind.Shape == kNotEmptyShape ? run.ShapeSet != 0
                    : kind.Shape == kAnyShape     ? true
                                                  : run.ShapeSet == kind.Shape;
  if (!fits || (kind.SelectionFits && !kind.SelectionFits())) {
    ShowErrorText(GetText(kWrongShapeText, -39));
  } else {
    if (newObject == 0 && run.ObjectNumber > 0) {
      kind.Read(run.ObjectNumber);
      if (kind.ProfileName != nullptr) ResolveKindProfile(kind);
    } else {
      kind.Read(0);
      // The outline loses any old tag and is numbered anew by the store.
      ClearSelectionHeaderZ();
    }
    if (kind.ProfileName != nullptr) {
      OpenPreviewPanel(run.Panel);
      run.PanelOpen = true;
      if (!kind.ProfileName->empty()) PreviewProfileCurve(*kind.ProfileName, run.Panel);
    }
    accepted = RunMenuLoop(kind, run);
    if (run.PanelOpen) CloseWindow(run.Panel);
    run.PanelOpen = false;
    if (accepted) {
      stored = true;
      if (newObject != 0) {
        if (kind.Join == TPenUpJoin::kBeforeRaster) ConvertPenUpMarks(kSelectionFile, 1);
        // A merge that failed or was stopped has been taken back: no
        // object is stored for it. (A kernel stopped by Esc merged nothing;
        // its object is stored and computed again by the next recompute.)
        stored = ComputeConstructionRaster(kind, run);
        RedrawDrawing(ReliefDrawingLayerFile, kReliefViewType);
        if (stored && kind.Join == TPenUpJoin::kAfterRaster) ConvertPenUpMarks(kSelectionFile, 1);
      } else {
        DeleteObjectCopy();
      }
      if (stored) {
        if (kind.ProfileName != nullptr)
          ProfileNameInProject(*kind.ProfileName, kProfileNameLength);
        firstNew = PropertyStoreEdit().NextNumber();
        if (kind.Write) kind.Write();
      }
    }
  }
  if (newObject != 0) {
    // A failed append (its write error shown by the copy) is cut back off
    // the layer file; the object and its merge are then taken back.
    if (stored &&
        CopyComplete(kSelectionFile, ReliefDrawingLayerFile, kCopyDraw, kOutlineColour)) {
      merge.Keep();
      freeCopy.Drop();
      DropSelection();
    } else {
      if (stored) DropNewObjects(firstNew);
      merge.Undo();
      DrawElementFile(kSelectionFile, 0, kFreeContourColour, 0);
      // The picked contours stand in the free contours again; only they
      // leave the selection.
      freeCopy.PutBack();
    }
    CheckReliefRange();
  } else {
    DrawElementFile(kSelectionFile, 0, kOutlineColour, 0);
    DropSelection();
  }
}

void RunRecomputeFrame(const TConstructionKind& kind, int32_t n) {
  kind.Read(n);
  if ((*kind.Mode & kInactiveBit) != 0) return;
  if (kind.ProfileName != nullptr) ResolveKindProfile(kind);
  if (MergeReliefObject(n, *kind.Mode)) return;
  if (kind.MissingInput) {
    const std::string missing = kind.MissingInput();
    if (!missing.empty()) {
      FileNotFoundMessage(missing);
      return;
    }
  }
  if (kind.Split) kind.Split();
  ConvertPenUpMarks(kSelectionFile, 0);
  TConstructionRun run;
  run.NewObject = 0;
  run.ObjectNumber = n;
  run.Show = false;
  ComputeConstructionRaster(kind, run);
  StoreObjectRelief(n);
}

}  // namespace zarn
