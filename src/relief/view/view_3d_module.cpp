/*
 * Runs the 3D view as a module with its own command loop. The two entry functions fill the stored
 * view state, set View3DMode and hand over to CommonPart, which swaps the redraw hooks, runs
 * FacetViewLoop and gives the caller's screen state back. The loop passes codes below 9999 to
 * FacetViewCommand, whose drawing commands end in a redraw. The view is shared through
 * ReadFacetViewState and WriteFacetViewState rather than a common object, so a change made in a
 * local copy must be written before the next redraw reads its own.
 */
#include "relief/view/view_3d_module.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/error_report.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/view/facet_files.h"
#include "relief/view/view_3d_drawing.h"
#include "shell/input_loop.h"
#include "shell/module_view.h"
#include "shell/side_menu.h"
#include "ui/buttons.h"
#include "ui/choice_lists.h"
#include "ui/drawing_frame.h"
#include "ui/layer_panel.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

int16_t View3DMode = 0;
bool FacetRebuild = false;
std::function<void()> FacetInputLoop = [] { MainInputLoop(); };
std::function<void(const std::string&, TFieldDescArray&, uint16_t)> FacetParameterFields =
    [](const std::string& title, TFieldDescArray& fields, uint16_t count) {
      RunFieldDialogEx(title, fields, count, "", 0, 0, 1);
    };

namespace {

constexpr int16_t kFacetMenuPage = 25;
constexpr int16_t kRotationCode = 1115;
constexpr int16_t kLeaveCode = 9999;
// The side buttons that show the view's state: turning with the mouse, and
// the parameter dialog while it runs (pressed in its own light blue).
constexpr int16_t kTurnButtonCode = 1837;
constexpr int16_t kParameterButtonCode = 1838;

void ShowTurnButton(bool pressed) { SetSideButtonPressed(kTurnButtonCode, pressed); }

void FitToCube(const TFacetViewState& s) {
  FitViewToBox(TBoxRec{{1, s.Cube.Min.X, s.Cube.Min.Y}, {5, s.Cube.Max.X, s.Cube.Max.Y}});
}

// The code and the repeat flag belong together: the rotation command clears both when the turn
// ends. Arm after the parameter dialog, not before it, because the dialog leaves CommandCode at 0.
void ArmRotation() {
  CommandCode = kRotationCode;
  DragFlags |= kDragRepeat;
}

// Entry fields common to both views (the relief's save format and shaded
// view mode among them, which stay after leaving).
void SetEntryFields(TFacetViewState& s, int16_t style, int16_t source) {
  s.Setting0 = 20.0f;
  s.Bytes4[0] = 1;
  s.Bytes4[1] = 1;
  s.Bytes4[2] = 3;
  s.Bytes4[3] = 3;
  s.Factor = 1.0f;
  if (s.Resolution < 400 || s.Resolution > 1600) s.Resolution = 1000;
  s.Style = style;
  // A kind left from an earlier visit no longer describes loaded data. ShowDrawing3DView sets its
  // own kind, so it must do that after this call.
  s.Kind = kFacetKindNone;
  s.Cleared = 0;
  s.Source = source;
}

// Expects View3DMode and the stored state to be set already. What it replaces is kept in locals
// first and put back once the loop has ended.
void CommonPart() {
  std::function<void()> keptRedraw = RedrawHook;
  std::function<void()> keptRepaint = RepaintHook;
  RedrawHook = RedrawFacetView;
  RepaintHook = [] {
    RedrawFacetView();
    QueueSelectLayer();
  };
  const TBoxRec keptView = StoredView;
  // Opened from the relief module, the view must give that module its own
  // command bar back; and the input loop brings the cursor to the mode it
  // wants, which is the view's own while it runs.
  const int16_t keptBar = CommandBarPage;
  const int16_t keptPage = ModuleViewPage();
  const uint8_t keptWanted = WantedCursorMode;
  // The hooks already point at this view, so a refused entry has to undo them and the mode.
  if (!EnterModuleView()) {
    RedrawHook = keptRedraw;
    RepaintHook = keptRepaint;
    View3DMode = 0;
    return;
  }
  PendingErrorCode = 0;
  ResetStatusLine();
  ShowMenuPage(kFacetMenuPage);
  HideCursor();
  CursorMode = 4;
  WantedCursorMode = View3DMode == 1 ? 0 : 4;
  if (View3DMode == 3) ApplyStoredPalette();
  // The fit command makes the first picture, and for the relief it first takes the extents from
  // the relief file. Arming comes after it, so the rotation is the command in force when the input
  // loop starts.
  FacetViewCommand(1105);
  ArmRotation();
  ShowTurnButton(true);
  FacetViewLoop();
  View3DMode = 0;
  FreeSavedSurface();
  ClearFacetFile();
  // The hooks go back before LeaveModuleView, so that a redraw on the way out reaches the caller's
  // code and not a view whose surface and facets have just been dropped.
  RedrawHook = keptRedraw;
  RepaintHook = keptRepaint;
  WaitMouseRelease();
  ResetStatusLine();
  HideCursor();
  WantedCursorMode = keptWanted;
  LeaveModuleView(1);
  SetModuleViewPage(keptPage);
  if (keptBar != 0) {
    LoadCommandBar(keptBar);
    DrawPaletteLegend();
  }
  StoredView = keptView;
  FitViewToBox(keptView);
  // Leaving redrew the drawing through the 3D view's transform: again, now.
  RequestRedraw(2);
}

}  // namespace

// The limits lie halfway between two sizes, so a resolution gets its nearest entry and an exact
// half goes to the lower one: 500 gives 1, 501 gives 2. Anything outside 400..1600 still lands on
// entry 1 or 7.
int FacetResolutionEntry(int32_t n) {
  if (n <= 500) return 1;
  if (n <= 700) return 2;
  if (n <= 900) return 3;
  if (n <= 1100) return 4;
  if (n <= 1300) return 5;
  if (n <= 1500) return 6;
  return 7;
}

// Builds at most once per request, since the flag drops even when the source is not the relief.
void NeedFacets() {
  if (FacetRebuild && ReadFacetViewState().Source == 1) BuildReliefFacets();
  FacetRebuild = false;
}

void RedrawFacetView() {
  // The wire frame needs no facets, and it skips CentreView, which would replace the cube worked
  // out in ShowDrawing3DView.
  if (View3DMode == 1) {
    CursorMode = 0;
    TFacetViewState s = ReadFacetViewState();
    FitToCube(s);
    RedrawWireView(s);
    return;
  }
  CursorMode = 4;
  NeedFacets();
  // Read only after NeedFacets, so that whatever the build stored is seen. With a negative kind
  // there is nothing to draw, and the stored centre and cube stay as they are.
  TFacetViewState s = ReadFacetViewState();
  if (s.Kind < 0) return;
  CentreView(s);
  WriteFacetViewState(s);
  RedrawSurfaceView(s);
}

// Fills five fields from the stored state and stores the answers only if the dialog was accepted.
// It does not redraw; its callers do that.
void FacetParameterDialog() {
  const int16_t keptCode = CommandCode;
  CommandCode = 1838;
  SetSideButtonPressed(kParameterButtonCode, true, platform::MakeRgb(180, 180, 255));
  TFacetViewState s = ReadFacetViewState();
  TFieldDescArray f;
  f[0].Label = GetText(4159, -29);
  f[0].Kind = 'A';
  f[0].Width = 8;
  f[0].Min = 1;
  f[0].Max = 7;
  f[0].Value = float(FacetResolutionEntry(s.Resolution));
  f[0].List = std::make_unique<TChoiceListRec>();
  f[0].List->Width = 8;
  // Resolution 1000 is the standard one; the entries read right-aligned in 8.
  auto rightAligned = [](std::string t) {
    return t.size() < 8 ? std::string(8 - t.size(), ' ') + t : t.substr(0, 8);
  };
  for (int i = 0; i < 7; ++i) {
    const int size = 200 * i + 400;
    std::string entry = std::to_string(size);
    if (size == 1000) entry = GetText(10039, -3) + " " + entry;
    f[0].List->Entries[size_t(i + 1)] = rightAligned(entry);
  }
  const uint8_t guides[3] = {s.Cross, s.Box, s.Axes};
  for (int i = 0; i < 3; ++i) {
    f[size_t(i + 1)].Label = GetText(int16_t(4160 + i), -29);
    f[size_t(i + 1)].Kind = 'B';
    f[size_t(i + 1)].Value = guides[i] == 1 ? 1.0f : 0.0f;
  }
  f[4].Label = GetText(9672, -20) + ":";
  f[4].Kind = 'A';
  f[4].Width = 8;
  f[4].Min = 1;
  f[4].Max = 9;
  f[4].Value = float(std::clamp<int16_t>(s.Background, 1, 9));
  f[4].List = std::make_unique<TChoiceListRec>();
  f[4].List->Width = 8;
  // The drawing window's own background first, then the colours.
  for (int i = 0; i < 9; ++i)
    f[4].List->Entries[size_t(i + 1)] = rightAligned(GetText(int16_t(10030 + i), -8));
  FacetParameterFields(GetText(10029, -39), f, 5);
  // The last field record carries the dialog's outcome: 3 in its Decimals means the answers are
  // not to be used.
  const bool accepted = f[kFieldRecordCount - 1].Decimals != 3;
  if (accepted) {
    // Read afresh, so that anything stored while the dialog was open survives and just these five
    // settings change.
    s = ReadFacetViewState();
    // The answer is a float, so it is rounded and held to the list first: 4 gives 200 * 4 + 200 =
    // 1000.
    const int k = std::clamp(int(std::lround(f[0].Value)), 1, 7);
    s.Resolution = int16_t(200 * k + 200);
    s.Cross = f[1].Value >= 0.5f ? 1 : 0;
    s.Box = f[2].Value >= 0.5f ? 1 : 0;
    s.Axes = f[3].Value >= 0.5f ? 1 : 0;
    s.Background = int16_t(std::clamp(int(std::lround(f[4].Value)), 1, 9));
    WriteFacetViewState(s);
    if (s.Source == 1) BuildReliefFacets();
  }
  (void)keptCode;
  SetSideButtonPressed(kParameterButtonCode, false);
  CommandCode = 0;
}

void FacetViewCommand(int16_t code) {
  TFacetViewState s = ReadFacetViewState();
  switch (code) {
    case 20: case 41: case 1116: case 1839: break;
    case 1092:
      ShowTurnButton(false);
      FacetParameterDialog();
      ArmRotation();
      ShowTurnButton(true);
      RedrawFacetView();
      break;
    case 1102:
      RedrawFacetView();
      QueueSelectLayer();
      break;
    case 1105:
      if (View3DMode == 3) {
        TElementRec frame[2];
        ReliefFileFrame(CurrentReliefName(), frame, true);
        s.Extents = {frame[0], frame[1]};
        CentreView(s);
        WriteFacetViewState(s);
      }
      FitToCube(s);
      RedrawFacetView();
      QueueSelectLayer();
      break;
    case 1106: {
      const float cx = (ViewLeft + ViewRight) / 2, cy = (ViewBottom + ViewTop) / 2;
      const float w = ViewRight - ViewLeft, h = ViewTop - ViewBottom;
      // Zooms out threefold about the centre: a window from 0 to 100 has centre 50 and becomes 50
      // -+ 150, that is -100 to 200.
      FitViewToBox(TBoxRec{{1, cx - 1.5f * w, cy - 1.5f * h}, {5, cx + 1.5f * w, cy + 1.5f * h}});
      RedrawFacetView();
      QueueSelectLayer();
      break;
    }
    case 1107: {
      TBoxRec box{};
      uint8_t ok = 0;
      InputWindowRect(box, ok);
      if (ok) {
        FitViewToBox(box);
        RedrawFacetView();
      } else {
        DrawIdleStatusLine();
      }
      QueueSelectLayer();
      break;
    }
    case 1111: {
      TBoxRec box{{1, s.Cube.Min.X, s.Cube.Min.Y}, {5, s.Cube.Max.X, s.Cube.Max.Y}};
      if (View3DMode == 3) {
        TBoxRec layers{};
        LayersBoundingBox(0, layers);
        // A layer box without width adds nothing to the cube's box.
        if (layers.Max.X > layers.Min.X) {
          box.Min.X = std::min(+box.Min.X, +layers.Min.X);
          box.Min.Y = std::min(+box.Min.Y, +layers.Min.Y);
          box.Max.X = std::max(+box.Max.X, +layers.Max.X);
          box.Max.Y = std::max(+box.Max.Y, +layers.Max.Y);
        }
      }
      FitViewToBox(box);
      RedrawFacetView();
      QueueSelectLayer();
      break;
    }
    case kRotationCode:
      if (s.Kind >= 0) {
        RotateByMouse(s);
        WriteFacetViewState(s);
        ResetStatusLine();
      }
      CommandCode = 0;
      DragFlags = uint8_t(DragFlags & ~kDragRepeat);
      break;
    case 1830: case 1831: case 1832: case 1833: case 1834: case 1835: case 1836: {
      // The rows hold XY, YZ, XZ, while SetViewAngles takes XZ, YZ, XY, hence the reversed indices
      // below: code 1836 gives XZ 0, YZ -90, XY 180.
      static const double presets[7][3] = {{0, 0, 0},     {0, -90, -90}, {0, -45, -45},
                                           {0, -90, 0},   {0, -45, 45},  {0, -90, 90},
                                           {180, -90, 0}};
      ShowTurnButton(false);
      const double* p = presets[code - 1830];
      // The facets must exist before SetViewAngles, which redraws by itself. It also stores the
      // angles, so s is out of date afterwards and must not be written.
      NeedFacets();
      SetViewAngles(p[2], p[1], p[0]);
      break;
    }
    case 1837:
      ArmRotation();
      ShowTurnButton(true);
      break;
    case 1838:
      FacetParameterDialog();
      RedrawFacetView();
      break;
    default: ShowWarning("#" + std::to_string(code)); break;
  }
}

// The code is compared unsigned, so a negative one counts as large and leaves the view too: -1 is
// 65535. The test is repeated after the command because the command may have changed CommandCode.
void FacetViewLoop() {
  do {
    const uint8_t keptCursor = CursorMode;
    FacetInputLoop();
    if (uint16_t(CommandCode) < uint16_t(kLeaveCode)) {
      ReleaseOutsideDrawing();
      FacetViewCommand(CommandCode);
    }
    CursorMode = keptCursor;
    ViewInterrupt = 0;
    ShowEngineError();
    PendingErrorCode = 0;
  } while (uint16_t(CommandCode) < uint16_t(kLeaveCode));
}

void ShowReliefFacetView() {
  if (!ReliefPresent()) return;
  // The view only reads the relief (its facets are resampled in memory), so
  // no copy of it is kept to put back: a copy cut short on a full disk
  // would replace the relief on leaving.
  TFacetViewState s = ReadFacetViewState();
  SetEntryFields(s, 1, 1);
  WriteFacetViewState(s);
  View3DMode = 3;
  FacetRebuild = true;
  CommonPart();
}

void ShowDrawing3DView() {
  TFacetViewState s = ReadFacetViewState();
  SetEntryFields(s, 2, 0);
  std::string layer;
  CurrentLayerFileName(layer);
  LoadElementArray(layer, View3DElements);
  ArrayBox3D(View3DElements, s.Extents);
  s.Centre = {0, (s.Extents.Min.X + s.Extents.Max.X) / 2, (s.Extents.Min.Y + s.Extents.Max.Y) / 2,
              (s.Extents.Min.Z + s.Extents.Max.Z) / 2};
  // Half the diagonal of the XY extents, so that a turn in that plane stays inside the cube:
  // extents of 30 x 40 give 50 / 2 = 25 on either side of the centre.
  const float half = std::hypot(s.Extents.Max.X - s.Extents.Min.X,
                                s.Extents.Max.Y - s.Extents.Min.Y) / 2;
  s.Cube.Min = {1, s.Centre.X - half, s.Centre.Y - half, s.Extents.Min.Z};
  s.Cube.Max = {5, s.Centre.X + half, s.Centre.Y + half, s.Extents.Max.Z};
  s.Factor = 1.0f;
  s.Kind = kFacetKindArray;
  s.AngleXY = s.AngleYZ = s.AngleXZ = 0.0f;
  WriteFacetViewState(s);
  View3DMode = 1;
  FacetRebuild = true;
  CommonPart();
  // The array serves the view for as long as the loop runs, so it is freed only after CommonPart.
  FreeElementArray(View3DElements);
}

}  // namespace zarn
