/*
 * Lights the relief and lets a menu change the angles, light, resolution, smoothing and contrast.
 * Opening the menu moves the relief into the render source; a render loads that source, projects
 * it or reduces it if needed, smooths, shades and saves the result as the current relief file,
 * which the displays and exports then use. The steps pass failure on through PendingErrorCode, and
 * later steps run while it is 0. Leaving the menu puts back the overlays, the relief and the view
 * mode, and keeps the choices in settings section 5.
 */
#include "relief/view/render_menu.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "relief/filter/relief_resampling.h"
#include "relief/filter/relief_smoothing.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_views.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/view/projection_view.h"
#include "relief/view/relief_view_dialogs.h"
#include "relief/view/rotated_raster.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"
#include "ui/view_commands.h"
#include "ui/view_direction_panel.h"

namespace zarn {

// The longer side decides: 1499 gives class 1, 1500 and 2100 give class 2, 2101 gives class 3 and
// 2801 gives class 4.
int32_t ReliefSizeClass(int32_t rows, int32_t columns) {
  const int32_t m = std::max(rows, columns);
  if (m < 1500) return 1;
  if (m <= 2100) return 2;
  if (m <= 2800) return 3;
  return 4;
}

float SizeClassFactor(int32_t sizeClass) {
  switch (sizeClass) {
    case 2: return 0.5f;
    case 3: return 1.0f / 3.0f;
    case 4: return 0.25f;
    default: return 1.0f;
  }
}

float ContrastFactor(uint8_t choice) {
  switch (choice) {
    case 1: return 0.5f;
    case 3: return 2.0f;
    case 4: return 4.0f;
    default: return 1.0f;
  }
}

// The reduced copy uses the file of the milling backup, so a render that reduces the relief
// replaces whatever stood under that name.
std::string ReducedReliefName() { return MillingReliefBackupName(); }

void RenderShadedRelief(uint8_t contrastChoice, uint8_t q, uint8_t smoothing, int16_t viewType,
                        const TLightRec& light, double turn, double tilt) {
  // A code or relief state left by earlier work would stop this render, so both are cleared before
  // the first step tests them.
  PendingErrorCode = 0;
  ClearReliefState();
  const float contrast = ContrastFactor(contrastChoice);
  TReliefRaster raster;
  // Any angle sends the unreduced source through the projection, which takes q and contrast
  // itself. The flat branch makes no use of the contrast, and q decides there whether a large
  // relief is reduced first.
  if (turn != 0.0 || tilt != 0.0) {
    LoadRasterFile(RenderSourceName(), raster);
    if (PendingErrorCode == 0) ProjectReliefRaster(raster, q, contrast, tilt, turn);
  } else {
    std::string source = RenderSourceName();
    TReliefHeader h{};
    ReadReliefFileHeader(source, h);
    const int32_t sizeClass = ReliefSizeClass(h.Rows, h.Columns);
    // A relief of 1800 rows and 2400 columns is class 3, so with q 1 it is resampled by 1/3 before
    // loading; with q 2 it is loaded whole.
    if (q == 1 && sizeClass >= 2) {
      // Without the reduced copy no older one may be rendered in its place.
      const TResampleResult reduced =
          ResampleReliefFile(source, ReducedReliefName(), SizeClassFactor(sizeClass));
      if (reduced == TResampleResult::WriteFailed) ShowError(8);
      if (reduced != TResampleResult::Written) PendingErrorCode = 1;
      source = ReducedReliefName();
    }
    if (PendingErrorCode == 0) LoadRasterFile(source, raster);
  }
  if (PendingErrorCode == 0 && !raster.HasRows()) PendingErrorCode = 1;
  // Choice 1 passes 7 and choice 2 passes 5; choice 3 leaves the raster as it is. The outcome is
  // read from the relief state and has to be turned into the pending code, which the next steps
  // test.
  if (PendingErrorCode == 0 && (smoothing == 1 || smoothing == 2)) {
    SmoothReliefRaster(raster, smoothing == 1 ? 7 : 5);
    if (GetReliefState() != 0) PendingErrorCode = 1;
  }
  if (PendingErrorCode == 0) {
    TElementRec point{0, light.X, light.Y, light.Z};
    ShadeRelief(raster, point);
    if (GetReliefState() != 0) PendingErrorCode = 1;
  }
  // A picture the disk cannot hold is said and ends the render: the relief
  // there is no rendered picture.
  if (PendingErrorCode == 0 && !SaveRasterFile(raster, CurrentReliefName(), false)) {
    ShowError(8);
    PendingErrorCode = 1;
  }
  if (PendingErrorCode == 0) {
    if (viewType >= 0) {
      std::string layer;
      CurrentLayerFileName(layer);
      ZoomToExtents(layer, uint8_t(viewType));
    }
  }
  // Reached after failures too: there is no early return above, so the raster, the relief state
  // and the scratch files are cleared on each path.
  FreeRaster(raster);
  ClearReliefState();
  // The bars of the projection, the smoothing and the shading go with them.
  ClearProgressBar();
  DeleteFileIfExists(WorkFolder + "RELAR2.TMR");
  DeleteFileIfExists(WorkFolder + "RELAR2.BAK");
}

namespace {

// A stored NaN or infinity becomes 0, as it would otherwise spread into the angles and the light
// position. The four bytes from the offset must lie inside the section; copying them avoids an
// unaligned float read.
float FloatAt(const std::vector<uint8_t>& s, size_t at) {
  float v;
  std::memcpy(&v, s.data() + at, 4);
  return std::isfinite(v) ? v : 0.0f;
}

std::string Joined(int16_t a, int16_t b) { return GetText(a, -49) + " " + GetText(b, -49); }

}  // namespace

void RenderMenu() {
  if (!CurrentReliefHasData()) {
    ShowError(42);
    return;
  }
  // The relief waits under the render's own name: the one-step backup may
  // hold the user's relief for a command this menu was opened from.
  if (!MoveReliefToRenderSource()) return;
  // From here on the relief and the settings are changed, so a way out must pass the restoring
  // code after the loop.
  TReliefSettings view = ReliefSettings();
  const uint8_t oldMode = view[6];
  view[6] = 1;
  WriteReliefSettings(view);

  std::vector<uint8_t> s(kSectionSizes[5]);
  ReadSection(5, s.data(), uint16_t(s.size()));
  const double rad = M_PI / 180.0;
  double turn = FloatAt(s, kRenderTurnByte) * rad;
  double tilt = FloatAt(s, kRenderTiltByte) * rad;
  TLightRec light;
  LightPoint(FloatAt(s, kLightAngleXByte), FloatAt(s, kLightAngleYByte),
             FloatAt(s, kLightDistanceByte), light);
  uint8_t q = s[kRenderResolutionByte] == 2 ? 2 : 1;
  // Stored bytes outside the range fall back to 3 here and to 2 for the contrast. The menu indexes
  // its text tables with these values minus 1, so they must stay within 1..3 and 1..4.
  uint8_t smoothing = s[kRenderSmoothingByte] >= 1 && s[kRenderSmoothingByte] <= 3
                          ? s[kRenderSmoothingByte] : 3;
  uint8_t contrast = s[kRenderContrastByte] >= 1 && s[kRenderContrastByte] <= 4
                         ? s[kRenderContrastByte] : 2;

  const uint8_t overlays[2] = {ReliefOverlayFlags[0], ReliefOverlayFlags[1]};
  ReliefOverlayFlags[0] = ReliefOverlayFlags[1] = 0;
  // Starts true so that the first display or export renders. Changed choices set it again, and a
  // render clears it.
  bool needed = true;
  PendingErrorCode = 0;

  const int16_t menuX = MouseX, menuY = int16_t(MouseY - 32);
  // Follows the angles as they are at the time of the call, because they are captured by
  // reference.
  auto viewType = [&] { return int16_t(turn != 0.0 || tilt != 0.0 ? 145 : 135); };
  // Renders when a choice changed since the last render; false when it
  // failed (the menu then closes).
  auto renderIfNeeded = [&] {
    if (!needed) return true;
    RenderShadedRelief(contrast, q, smoothing, viewType(), light, turn, tilt);
    needed = false;
    return PendingErrorCode == 0;
  };
  for (;;) {
    TMenuRec menu;
    InitMenu(menu);
    menu.X = menuX;
    menu.Y = menuY;
    menu.Title = GetText(1037, -49);
    const int16_t qText = q == 1 ? 270 : 1043;
    const int16_t smoothText[3] = {1044, 1052, 1045};
    const int16_t contrastText[4] = {1046, 270, 1047, 1048};
    menu.Items[1] = GetText(1028, -49);
    menu.Icons[1] = "ProjNormZoom";
    menu.Items[2] = GetText(1039, -49);
    menu.Icons[2] = "RenderLicht";
    menu.Items[3] = Joined(298, qText);
    menu.Icons[3] = "Velmorand";
    menu.Items[4] = Joined(1040, smoothText[smoothing - 1]);
    menu.Icons[4] = "Zeichnung";
    menu.Items[5] = Joined(1041, contrastText[contrast - 1]);
    menu.Icons[5] = "Kontrast";
    // Contrast reaches the picture through the projection, so the colour of this item depends on
    // whether an angle is set.
    menu.Colours[5] = turn != 0.0 || tilt != 0.0 ? 17 : 19;
    menu.Items[6] = GetText(738, -49);
    menu.Icons[6] = "GrafikZoomP";
    menu.Items[7] = GetText(2233, -49);
    menu.Icons[7] = "EXPGRAFI";
    menu.Items[8] = GetText(4163, -49);
    menu.Icons[8] = "EXPGRAFI";
    ReliefViewDialogs().RunMenu(menu);
    const int item = menu.Selected;
    if (item <= 0) break;
    bool close = false;
    switch (item) {
      case 1: {
        ReadSection(5, s.data(), uint16_t(s.size()));
        float t = FloatAt(s, kRenderTurnByte), u = FloatAt(s, kRenderTiltByte);
        int16_t projection = 0;
        uint8_t choice = s[kRenderChoiceByte], exit = 0;
        ReliefViewDialogs().AnglePanel(t, u, projection, choice, exit);
        if (exit != kViewPanelOk) {
          turn = tilt = 0.0;
          break;
        }
        // The section keeps the accepted angles in degrees as the panel returned them. The menu's
        // own variables hold radians, with the tilt first passed through UsableTilt.
        std::memcpy(&s[kRenderTurnByte], &t, 4);
        std::memcpy(&s[kRenderTiltByte], &u, 4);
        s[kRenderChoiceByte] = choice;
        WriteSection(5, s.data(), uint16_t(s.size()));
        turn = double(t) * rad;
        tilt = double(UsableTilt(u)) * rad;
        needed = true;
        break;
      }
      case 2: {
        TLightRec chosen = light;
        RunLightDialog(chosen);
        if (chosen.Result == kLightAccepted) {
          light = chosen;
          needed = true;
        }
        break;
      }
      case 3: q = q == 1 ? 2 : 1; needed = true; break;
      // Steps 3, 1, 2, 3: from 3 the remainder is 0, which gives 1. The contrast below steps
      // through 1 to 4 in the same way.
      case 4: smoothing = uint8_t(smoothing % 3 + 1); needed = true; break;
      case 5: contrast = uint8_t(contrast % 4 + 1); needed = true; break;
      case 6:
        // A render already zooms to the new picture, so the navigator opens when the picture is up
        // to date.
        if (needed) {
          close = !renderIfNeeded();
        } else {
          std::string layer;
          CurrentLayerFileName(layer);
          ReliefViewDialogs().Navigator(layer, uint8_t(viewType()));
        }
        break;
      // The exports work on the current relief, so pending changes are rendered first; if that
      // fails, nothing is exported and the menu closes.
      case 7: close = !renderIfNeeded(); if (!close) ReliefViewDialogs().SaveBmp(); break;
      case 8: close = !renderIfNeeded(); if (!close) ReliefViewDialogs().SaveJpeg(); break;
      default: break;
    }
    if (close) break;
  }

  ReliefOverlayFlags[0] = overlays[0];
  ReliefOverlayFlags[1] = overlays[1];
  RestoreRenderSource();
  // Read afresh so that bytes written to the section while the menu was open, such as the angles,
  // are not overwritten with older ones.
  ReadSection(5, s.data(), uint16_t(s.size()));
  s[kRenderResolutionByte] = q;
  s[kRenderSmoothingByte] = smoothing;
  s[kRenderContrastByte] = contrast;
  WriteSection(5, s.data(), uint16_t(s.size()));
  view = ReliefSettings();
  view[6] = oldMode;
  WriteReliefSettings(view);
  std::string layer;
  CurrentLayerFileName(layer);
  ZoomToExtents(layer, 7);
}

void DrawRenderedPreview() {
  TReliefSettings view = ReliefSettings();
  const uint8_t oldMode = view[6];
  view[6] = 3;
  WriteReliefSettings(view);
  DrawCurrentRelief();
  // The settings are read again so that byte 6 alone goes back to its old value and other changes
  // made during the drawing stay.
  view = ReliefSettings();
  view[6] = oldMode;
  WriteReliefSettings(view);
}

}  // namespace zarn
