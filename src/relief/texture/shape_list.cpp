/*
 * Drives an interactive command that sets up one shape and stamps it at clicked points, and
 * rebuilds a stamped shape later. ShapeListCommand fills a run from defaults or from the selected
 * object, the menu loop edits it, and acceptance either rewrites that object's record or enters
 * the clicking loop of PlaceShapes. Both building routes copy a named profile into the preview
 * file before calling BuildShapeRelief. The selection file is shared working space: it carries the
 * point outline to and from the layer, so it is dropped after use and restored after a rebuild.
 */
#include "relief/texture/shape_list.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/property_store.h"
#include "machining/texture_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/profiles/profile_curve_dialog.h"
#include "relief/model/raster/merge_journal.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/texture/shape_library.h"
#include "relief/texture/texture_kind_support.h"
#include "shell/screen_layout.h"
#include "ui/element_display.h"
#include "ui/own_windows.h"
#include "ui/picture_files.h"
#include "ui/picture_menus.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/spinners.h"
#include "ui/status_line.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr int16_t kPlacePrompt = 32;
constexpr int16_t kSizeText = 7500;
constexpr int16_t kShapeListTitle = 2141;
constexpr int16_t kOutlineColour = 13;
constexpr uint8_t kReliefViewType = 7;
constexpr uint8_t kActiveColours = 0x11, kInactiveColours = 0x13;

enum class TFamily { kProfile, kOutline, kSymbol };

// Tests the highest range first, so each later test needs only a lower bound: 23 fails the first
// and passes the second. Every number below 6 counts as a profile shape.
TFamily FamilyOf(int32_t number) {
  if (number >= kFirstStrokedShape) return TFamily::kSymbol;
  if (number >= kFirstOutlineShape) return TFamily::kOutline;
  return TFamily::kProfile;
}

// The values of one run: the stored ones, and the two profile names the
// command keeps apart (outline shapes and stroked symbols).
struct TShapeRun {
  TShapePointProps Props;
  std::string OutlineProfile, SymbolProfile;
  TWindowRec Panel;
  // Panel refers to an open window only while this is true, so it is tested before every
  // CloseWindow on Panel.
  bool PanelOpen = false;

  // Points into the run itself, so a name picked by the chooser lands there directly. Null means
  // the shape has a built-in profile, and callers must test for it. The answer follows Props.Shape
  // and has to be fetched again once the number changes.
  std::string* FamilyProfile() {
    switch (FamilyOf(Props.Shape)) {
      case TFamily::kOutline: return &OutlineProfile;
      case TFamily::kSymbol: return &SymbolProfile;
      default: return nullptr;
    }
  }
};

// Brings stored values into the range the menu allows. A shape number out of range falls back to 1
// instead of the nearest valid one: 80 becomes 1, not 57.
void HoldShape(TShapePointProps& p) {
  p.Size = HeldTo(p.Size, kLeastShapeSize, 100);
  if (p.Shape < 1 || p.Shape > kShapeCount) p.Shape = 1;
  p.LowerLimit = HeldTo(p.LowerLimit, -9999, 9999);
}

// Before every round: no panel for the profile shapes; for the others the
// side panel, showing the family's profile or an empty gradient.
void UpdatePreview(TShapeRun& run) {
  std::string* profile = run.FamilyProfile();
  if (profile == nullptr) {
    if (run.PanelOpen) CloseWindow(run.Panel);
    run.PanelOpen = false;
    return;
  }
  // The panel is opened once and reused over the rounds, until a profile shape is chosen or the
  // command ends.
  if (!run.PanelOpen) {
    OpenSidePanel(1, run.Panel);
    run.PanelOpen = true;
  }
  if (!profile->empty() && FileExists(*profile))
    PreviewProfileCurve(*profile, run.Panel);
  else
    DrawGradientPanel(run.Panel.X1, run.Panel.Y1, run.Panel.X2, run.Panel.Y2, " ");
}

// The menu of one round; returns the accept entry.
int32_t BuildShapeMenu(TMenuRec& menu, TShapeRun& run, uint8_t newObject) {
  // The position is carried across InitMenu, so the menu rebuilt for each round stays where the
  // last one stood.
  const int16_t x = menu.X, y = menu.Y;
  InitMenu(menu);
  menu.X = x;
  menu.Y = y;
  menu.Title = GetText(kShapeListTitle, -39);
  menu.Items[1] = GetText(9706, -20) + ": #" + std::to_string(run.Props.Shape);
  menu.Icons[1] = "Parameter";
  menu.Items[2] = GetText(kProfileEntryText, -39);
  menu.Icons[2] = "OEFFNEN";
  // For profile shapes the entry is only recoloured, not removed, so the numbers of the entries
  // after it stay fixed for RunShapeMenu.
  menu.Colours[2] = FamilyOf(run.Props.Shape) == TFamily::kProfile ? kInactiveColours
                                                                   : kActiveColours;
  SetValueEntry(menu, 3, kSizeText, " ", run.Props.Size, "ProjER");
  SetBaseEntry(menu, 4, ":", run.Props.LowerLimit);
  // The mode entries start at 5; RunShapeMenu must pass the same 5 to ApplyCombineModeChoice.
  return ReliefCombineModeMenu(menu, 5, run.Props.Mode, "ZeBohrung", true,
                               newObject != 0 ? 1 : 0);
}

// Shapes 1 to 5 need no file and pass at once. For the others a warning is shown and the false
// result keeps the menu open.
bool ProfileReady(TShapeRun& run) {
  std::string* profile = run.FamilyProfile();
  if (profile == nullptr || ProfileFileUsable(*profile)) return true;
  ShowWarning(GetText(kNoProfileText, -39));
  return false;
}

// True when accepted.
bool RunShapeMenu(TShapeRun& run, uint8_t newObject) {
  TMenuRec menu;
  InitMenu(menu);
  PlaceConstructionMenu(menu);
  for (;;) {
    UpdatePreview(run);
    const int32_t accept = BuildShapeMenu(menu, run, newObject);
    menu.Selected = 1;
    ConstructionFrameRoutines().RunMenu(menu);
    const int32_t choice = menu.Selected;
    if (choice <= 0) return false;
    if (choice >= accept) {
      if (ProfileReady(run)) return true;
      continue;
    }
    // A choice taken as a mode entry ends the round here; what remains are the fixed entries 1 to
    // 4.
    if (ApplyCombineModeChoice(5, true, choice, run.Props.Mode)) continue;
    if (choice == 1) {
      // The catalogue takes a 32-bit reference while the stored field has 16 bits, hence the local
      // copy. It comes back unchanged when the browser is left without taking a picture over.
      int32_t number = run.Props.Shape;
      ShapeCatalogue(number);
      run.Props.Shape = int16_t(number);
    } else if (choice == 2) {
      // Each family edits its own name, so switching from an outline shape to a symbol and back
      // finds the earlier profile again.
      std::string* profile = run.FamilyProfile();
      if (profile != nullptr)
        ProfileCurveChooser(*profile, kTextureProfileNameLength, run.Panel,
                            FamilyOf(run.Props.Shape) == TFamily::kOutline ? 0 : 1);
    } else if (choice == 3) {
      uint8_t exit = 0;
      AskRealSpinner(GetText(kSizeText, -6), 3, run.Props.Size, kLeastShapeSize, 100, 0.1f,
                     exit);
    } else if (choice == 4) {
      AskBaseHeight(run.Props.LowerLimit, choice);
    }
  }
}

}  // namespace

// The clamp keeps the number to three digits, so the name always fits the buffer: 1200 gives
// FUP999.GIF.
std::string ShapePictureName(int32_t number) {
  char name[16];
  std::snprintf(name, sizeof name, "FUP%03d.GIF", int(std::clamp(number, 0, 999)));
  return name;
}

// Browsing works on a clamped copy and stops at both ends instead of wrapping: next at 57 stays at
// 57, and a starting number of 0 opens picture 1.
void ShapeCatalogue(int32_t& number) {
  int32_t browsed = std::clamp(number, 1, kShapeCount);
  TMenuRec menu;
  InitMenu(menu);
  PlaceConstructionMenu(menu);
  TWindowRec window;
  window.X1 = int16_t(std::max<int>(ScreenLeft, SidePanelX));
  // The window is at least 140 wide even when the screen edge is nearer: with X1 at 700 and a
  // screen width of 800, X2 becomes 840, not 796.
  window.X2 = int16_t(std::max<int>(window.X1 + 140, ScreenWidth - 4));
  window.Y1 = int16_t(ScreenTop + 47);
  window.Y2 = int16_t(ScreenTop + 157);
  window.Rows = 7;
  OpenWindow(window);
  auto drawPicture = [&] {
    // The gradient is painted first so that nothing of the previous picture remains around the new
    // one.
    DrawGradientPanel(window.X1, window.Y1, window.X2, window.Y2, "");
    ShowArchivePictureInBox(kPictureArchive, ShapePictureName(browsed), int16_t(window.X1 + 25),
                            int16_t(window.Y1 + 4), int16_t(window.X2 - 25),
                            int16_t(window.Y2 - 4), 0);
  };
  drawPicture();
  for (;;) {
    const int16_t x = menu.X, y = menu.Y;
    InitMenu(menu);
    menu.X = x;
    menu.Y = y;
    menu.Title = GetText(9707, -20);
    menu.Items[1] = GetText(9708, -20);
    menu.Icons[1] = "_PLUSNAECHSTE";
    menu.Items[2] = GetText(9709, -20);
    menu.Icons[2] = "_MINUSLETZTE";
    menu.Items[3] = GetText(9710, -20) + ": #" + std::to_string(browsed);
    menu.Icons[3] = "OK";
    menu.Selected = 1;
    ConstructionFrameRoutines().RunMenu(menu);
    if (menu.Selected == 1) {
      browsed = std::min(browsed + 1, kShapeCount);
      drawPicture();
    } else if (menu.Selected == 2) {
      browsed = std::max(browsed - 1, 1);
      drawPicture();
    } else {
      if (menu.Selected == 3) number = browsed;
      break;
    }
  }
  CloseWindow(window);
}

namespace {

// False when the outline could not reach the layer file: no object is then
// stored.
bool StoreShapeObject(int32_t number, PointXY point, uint8_t mode, float base, float size,
                      const std::string& profile) {
  // The point is stored as a move and a draw to the same place. RecomputeShape reads the position
  // back from the first of these records.
  SaveRecordList(kSelectionFile, {TElementRec{kOpMove, point.X, point.Y, 0},
                                  TElementRec{kOpDraw, point.X, point.Y, 0}});
  TShapePointProps p;
  p.Size = size;
  p.Shape = int16_t(number);
  p.Mode = mode;
  p.File = profile;
  ProfileNameInProject(p.File, kTextureProfileNameLength);
  p.LowerLimit = base;
  // Noted before the properties are written, so that a failed copy can drop what was added from
  // this number on.
  const int32_t firstNew = PropertyStoreEdit().NextNumber();
  WriteShapePointProperties(kSelectionFile, p);
  // A failed append is cut back off the layer file.
  const bool stored =
      CopyComplete(kSelectionFile, ReliefDrawingLayerFile, kCopyDraw, kOutlineColour);
  if (!stored) DropNewObjects(firstNew);
  DropSelection();
  return stored;
}

}  // namespace

void PlaceShape(int32_t number, PointXY point, uint8_t mode, float size, float base,
                const std::string& profile) {
  // The shape's heights stand only with its object.
  TMergeHold merge;
  BuildShapeRelief(number, point, mode, size, base, 1);
  if (StoreShapeObject(number, point, mode, base, size, profile))
    merge.Keep();
  else
    merge.Undo();
}

void PlaceShapes(int32_t number, const std::string& profile, uint8_t mode, float size,
                 float base) {
  // No shapes from a torn profile; the copy showed its write error.
  if (!profile.empty() && !CopyElementFile(profile, kProfilePreviewFile, kCopyOverwrite, 0))
    return;
  for (;;) {
    ClearStatusLine();
    ShowInputPrompt(GetText(kPlacePrompt, -39));
    std::string text;
    // Collects typed text until a mouse button goes down, so typed coordinates also need a left
    // click to take effect.
    do {
      StatusInputStep(text);
    } while (MouseButtonState == kButtonNone);
    const uint8_t button = MouseButtonState;
    if (button == kButtonLeft) {
      PointXY point{MouseWorld.X, MouseWorld.Y};
      TPointTriple typed{};
      uint8_t count = 0;
      ParsePointText(text, typed, 0, count);
      // Typed values replace the mouse position only when exactly two were read; otherwise the
      // click counts.
      if (count == 2) point = PointXY{typed[0].X, typed[0].Y};
      PendingErrorCode = 0;
      PlaceShape(number, point, mode, size, base, profile);
      // Without this wait the next round would find the button still down and could stamp the same
      // click again.
      WaitMouseRelease();
    }
    ClearStatusLine();
    if (button == kButtonRight) break;
  }
}

void ShapeListCommand(uint8_t isNew) {
  TShapeRun run;
  int32_t object = 0;
  if (isNew != 0) {
    if (!ReliefPresent()) return;
    run.Props = TShapePointProps{};
    run.Props.Size = 10;  // the command's default; a record without it reads 2
  } else {
    if (FindContourObject(kSelectionFile, 0, object) != kShapePoint) return;
    if (object > 0) {
      ReadShapePointProperties(object, run.Props);
      // Has to come before FamilyProfile, since the family that receives the stored name follows
      // from the corrected number.
      HoldShape(run.Props);
      std::string* family = run.FamilyProfile();
      if (!run.Props.File.empty() && family != nullptr) {
        *family = run.Props.File;
        ProjectFileResolve(*family, kTextureProfileNameLength);
      }
    } else {
      // An object without a property number starts from the same defaults as a new run.
      run.Props = TShapePointProps{};
      run.Props.Size = 10;
      ClearSelectionHeaderZ();
    }
  }
  const bool accepted = RunShapeMenu(run, isNew);
  if (run.PanelOpen) CloseWindow(run.Panel);
  run.PanelOpen = false;
  if (!accepted) {
    if (isNew == 0) {
      DrawElementFile(kSelectionFile, 0, kOutlineColour, 0);
      DropSelection();
    }
    return;
  }
  // Only the profile of the final shape's family is kept; profile shapes store an empty name.
  std::string* family = run.FamilyProfile();
  run.Props.File = family != nullptr ? *family : std::string();
  if (isNew == 0) {
    ProfileNameInProject(run.Props.File, kTextureProfileNameLength);
    // The next recompute builds the shape anew.
    DeleteFileQuiet(ObjectCopyName());
    WriteShapePointProperties(kSelectionFile, run.Props);
    DrawElementFile(kSelectionFile, 0, kOutlineColour, 0);
    DropSelection();
  } else {
    PlaceShapes(run.Props.Shape, run.Props.File, run.Props.Mode, run.Props.Size,
                run.Props.LowerLimit);
    RedrawDrawing(ReliefDrawingLayerFile, kReliefViewType);
  }
  CheckReliefRange();
}

void RecomputeShape(int32_t n) {
  TShapePointProps p;
  ReadShapePointProperties(n, p);
  HoldShape(p);
  // A mode with bit 128 set, such as 130, is neither merged nor rebuilt. Otherwise a successful
  // MergeReliefObject makes building unnecessary.
  if ((p.Mode & 128) != 0 || MergeReliefObject(n, p.Mode)) return;
  if (!p.File.empty()) {
    ProjectFileResolve(p.File, kTextureProfileNameLength);
    // Left as it is rather than built from a torn profile (the write error
    // shown); the next recompute tries again.
    if (!p.File.empty() && !CopyElementFile(p.File, kProfilePreviewFile, kCopyOverwrite, 0))
      return;
  }
  // The outline shapes build in the selection file; the object's outline
  // is put back for the recompute that walks the objects.
  const std::vector<TElementRec> outline = LoadRecordList(kSelectionFile);
  // Without a record there is no position to build at.
  if (outline.empty()) return;
  const PointXY point{outline[0].X, outline[0].Y};
  BuildShapeRelief(p.Shape, point, p.Mode, p.Size, p.LowerLimit, 0);
  SaveRecordList(kSelectionFile, outline);
  StoreObjectRelief(n);
}

}  // namespace zarn
