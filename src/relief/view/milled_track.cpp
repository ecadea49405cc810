#include "relief/view/milled_track.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "drawing/machining_records.h"
#include "drawing/wide_lines.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "foundation/work_poll.h"
#include "geometry/basic_geometry.h"
#include "machining/header_tools.h"
#include "machining/tool_picture.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_parking.h"
#include "relief/view/light_dialog.h"
#include "relief/view/relief_view_dialogs.h"
#include "relief/view/render_menu.h"
#include "relief/view/volume_view.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/world_view.h"

namespace zarn {

// F x 0.1 / 0.06, written as F x 10 / 6 so that whole feeds give exact lengths.
double FeedToSpeed(double feed) { return feed * 10.0 / 6.0; }

double SimulationPause(double length, double feed) {
  if (!(feed > 0)) return 0.0;
  const double ms = std::min(5000.0, length / feed * 0.06 * 1000.0);
  return ms < 0.5 ? 0.0 : ms;
}

int32_t SimulationPieces(double length, double feed) {
  const double s = FeedToSpeed(feed);
  if (!(s > 0) || !std::isfinite(length)) return 1;
  return int32_t(std::min(1e6, std::trunc(length / s))) + 1;
}

int16_t NextTrackResolution(int16_t resolution) {
  return resolution <= 0 || resolution > 5 ? 5 : int16_t(resolution - 1);
}

namespace {

// The work area's reach: its diagonal, at least a metre.
constexpr double kLeastReach = 1000.0;
// A target farther from the work area than this many reaches is damaged
// data, not a move.
constexpr double kAbsurdReaches = 1000.0;
// No move is cut into more pieces than one this many reaches long.
constexpr double kLongestMoveReaches = 10.0;
constexpr int16_t kDroppedMovesText = 3358;

double WorkAreaReach() {
  const double d = std::hypot(double(WorkArea.Max.X) - WorkArea.Min.X,
                              double(WorkArea.Max.Y) - WorkArea.Min.Y);
  return std::isfinite(d) ? std::max(d, kLeastReach) : kLeastReach;
}

// How far the value lies outside lo..hi (a damaged bound counts as 0).
double Beyond(double v, float lo, float hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) return std::fabs(v);
  return std::max({double(lo) - v, v - double(hi), 0.0});
}

bool TargetUsable(float x, float y, float z) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
  const double limit = kAbsurdReaches * WorkAreaReach();
  return Beyond(x, WorkArea.Min.X, WorkArea.Max.X) <= limit &&
         Beyond(y, WorkArea.Min.Y, WorkArea.Max.Y) <= limit && std::fabs(z) <= limit;
}

// The information window's height, and the tool's side view in it with only
// its four shape values.
constexpr int16_t kInfoHeight = 180;
constexpr uint8_t kToolPictureKind = 3;

void Wait(double ms) {
  if (ms > 0.0) Delay(uint32_t(std::lround(ms)));
}

// Esc confirmed stops the run; "<" asks the speed factor.
void CheckSimulationKeys(TSimulation& s) {
  if (!KeyPressedDuringWork()) return;
  const uint8_t key = ReadKey();
  if (key == 27) {
    bool yes = false;
    AskYesNoText(29, yes);
    if (yes) {
      s.Stop = true;
      if (PendingErrorCode < 1) PendingErrorCode = 1;
    }
  } else if (key == '<') {
    float value = s.SpeedFactor;
    uint8_t exit = 0;
    ReliefViewDialogs().Spinner(GetText(3353, 20), 40, 10, value, 0.1f, 10.0f, 0.1f, 3, exit);
    if (exit == 2) s.SpeedFactor = std::clamp(value, 0.1f, 10.0f);
  }
}

float WidthAt(TSimulation& s, float z) {
  TToolRec tool = s.Tool;
  tool.PlungeDepth = z;
  return ToolWidthAtDepth(tool);
}

}  // namespace

void DrawToolMark(TSimulation& s) {
  if (!s.MarkShown) {
    WorldToScreen32(s.MarkX, s.MarkY, s.X, s.Y);
    s.MarkR = int32_t(std::lround(s.ToolWidth * ScaleX)) + 2;
  }
  s.MarkShown = !s.MarkShown;
  SetColorMode(platform::kRop2XorPen, 14);
  DrawEllipseOutline(s.MarkX - s.MarkR, s.MarkY - s.MarkR, s.MarkX + s.MarkR, s.MarkY + s.MarkR);
  SetWriteMode(platform::kRop2CopyPen);
}

void SimulateSegment(TSimulation& s, uint8_t op, int16_t colour, bool track, float feed,
                     float x, float y, float z) {
  // A damaged target would send the tool off for days, or poison every
  // later move: it is left out and counted for the note.
  if (!TargetUsable(x, y, z)) {
    ++s.Dropped;
    return;
  }
  if (z < 0) z = 0;
  const double dx = double(x) - s.X, dy = double(y) - s.Y, dz = double(z) - s.Z;
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  const double f = double(feed) * s.SpeedFactor;
  // A move longer than any inside the work area takes the pieces of the
  // longest such move, each waiting as its own piece would.
  const int32_t pieces = SimulationPieces(length, f);
  const int32_t n = std::min(pieces, SimulationPieces(kLongestMoveReaches * WorkAreaReach(), f));
  const float x0 = s.X, y0 = s.Y, z0 = s.Z;
  for (int32_t k = 1; k <= n && !s.Stop; ++k) {
    DrawToolMark(s);
    const float lx = s.X, ly = s.Y;
    const double t = double(k) / n;
    s.X = float(x0 + dx * t);
    s.Y = float(y0 + dy * t);
    s.Z = float(z0 + dz * t);
    SetColor(colour);
    if (track) {
      TWideLineContext c;
      InitWideLineContext(c, ScreenBottom);
      WidePrevX = lx;
      WidePrevY = ly;
      c.TargetX = s.X;
      c.TargetY = s.Y;
      c.StartRadius = c.EndRadius = WidthAt(s, s.Z) * ScaleX;
      SetFillStyle(1, colour);
      DrawWideSegment(c);
    } else {
      MoveToWorld(lx, ly);
      LineToWorld(s.X, s.Y);
    }
    DrawToolMark(s);
    CheckSimulationKeys(s);
    Wait(SimulationPause(length / pieces, f));
  }
  s.X = x;
  s.Y = y;
  s.Z = z;
  s.LastOp = op;
}

namespace {

void Jump(TSimulation& s, float x, float y) {
  if (!TargetUsable(x, y, 0)) {
    ++s.Dropped;
    return;
  }
  DrawToolMark(s);
  s.X = x;
  s.Y = y;
  s.Z = 0;
  s.LastOp = 11;
  DrawToolMark(s);
}

std::string FactorText(float f) {
  char b[32];
  std::snprintf(b, sizeof b, "%8.3f", double(f));
  return GetText(10027, -39) + b;
}

}  // namespace

void SimulateToolpathFile(const std::string& fileName, int16_t colour, bool track, bool rapid,
                          bool render, int16_t resolution, bool reliefBackground,
                          float speedFactor) {
  if (fileName.empty() || fileName == ProgramFolder) return;
  TSimulation s;
  s.Track = track;
  s.Rapid = rapid;
  s.SpeedFactor = speedFactor;
  s.Colour = colour;
  bool toolKnown = false;
  if (!HasToolRecords(fileName)) {
    if (!CurrentToolUsable()) {
      ShowError(508);
      return;
    }
    GetToolRec(s.Tool, int16_t(CurrentTool));
    s.ToolWidth = WidthAt(s, s.Tool.PlungeDepth);
    toolKnown = true;
  }
  // The user's relief is held aside while the simulation runs (a close
  // request then gives it back); once the simulation has ended it stays
  // in the one-step backup, as Undo expects.
  TReleaseHoldAtEnd previewHold(CurrentReliefName());
  // Afterwards the milled relief stays the current relief and Undo gives the
  // user's relief back; the session's end gives it back too, as long as
  // neither file has changed since (a view never replaces the model).
  TStandingHoldAtEnd keepUsersRelief(ReliefBackupName(), CurrentReliefName());
  if (reliefBackground) {
    const bool hadRelief = FileExists(CurrentReliefName());
    bool failed = true;
    BuildMilledRelief(fileName, 0, resolution, failed);
    if (!failed) previewHold.Arm();
    if (!failed && hadRelief) keepUsersRelief.Arm();
    // The user's relief waits in the one-step backup (reachable by Undo);
    // the render moves the milled relief under its own name, so the
    // user's relief is never pushed out, and drops it once the picture
    // stands in its place.
    if (!failed && render && MoveReliefToRenderSource()) {
      TLightRec light;
      LightPoint(30, -30, 1000, light);
      RenderShadedRelief(2, 1, 3, 135, light, 0.0, 0.0);
      if (PendingErrorCode == 0 && FileExists(CurrentReliefName())) {
        DeleteFileIfExists(RenderSourceName());
        ReleaseParkedRelief(RenderSourceName());
      } else {
        RestoreRenderSource();
      }
    }
  } else {
    ClearDrawingArea();
  }
  TFileVar f;
  Assign(f, fileName);
  Reset(f, 1, 0);
  if (!f.IsOpen()) {
    PendingErrorCode = 4;
    return;
  }
  // The information window: the tool and its width, its side view (once
  // the tool is known) and the speed factor below it.
  TWindowRec w;
  w.X1 = int16_t(ScreenLeft + 4);
  w.Y1 = int16_t(ScreenTop + 4);
  w.X2 = int16_t(w.X1 + 200);
  w.Y2 = int16_t(w.Y1 + kInfoHeight);
  w.Rows = kInfoHeight / 16 + 1;  // rows of 16 pixels that cover the whole window
  OpenWindow(w);
  auto info = [&] {
    DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(toolKnown ? 1782 : 1257, 24));
    SetColor(274);
    char b[48];
    std::snprintf(b, sizeof b, "%d  %.3f mm", int(CurrentTool), double(s.ToolWidth) * 2);
    OutTextArial(w.X1 + 8, w.Y1 + 27, b);
    if (toolKnown)
      DrawToolPicture(int16_t(w.X1 + 6), int16_t(w.Y1 + 44), int16_t(w.X2 - 6), kToolPictureKind,
                      s.Tool, int16_t(w.Y2 - 24));
    SetColor(274);
    OutTextArial(w.X1 + 8, w.Y2 - 20, FactorText(s.SpeedFactor));
  };
  info();
  SetColor(colour);
  constexpr size_t kBlock = 5000;
  std::vector<TElementRec> block(kBlock);
  DrawToolMark(s);
  for (;;) {
    uint32_t got = 0;
    BlockRdL(f, block.data(), uint32_t(kBlock * sizeof(TElementRec)), got);
    const size_t n = got / sizeof(TElementRec);
    for (size_t i = 0; i < n && !s.Stop; ++i) {
      const TElementRec& r = block[i];
      switch (r.Op) {
        case 9:
          Jump(s, s.X, s.Y);
          s.FirstMove = true;
          break;
        case 10:
          if (s.LastOp == 11) SimulateSegment(s, 10, s.Colour, track, s.Feed, s.X, s.Y, s.Plunge);
          SimulateSegment(s, 10, s.Colour, track, s.Feed, r.X, r.Y, s.Plunge);
          break;
        case 11: case 13: case 27:
          if (s.FirstMove) {
            s.FirstMove = false;
            Jump(s, r.X, r.Y);
          } else if (rapid) {
            SimulateSegment(s, 10, 7, false, 5.0f, r.X, r.Y, 0.0f);
          } else {
            Jump(s, r.X, r.Y);
          }
          break;
        case 12: SimulateSegment(s, 12, s.Colour, track, s.Feed, r.X, r.Y, r.Z); break;
        case 128:
          if (r.X >= 0 && r.X <= 50)
            SetColor(LayerColour(int16_t(std::lround(std::min<double>(r.X, HighestLayer)))));
          break;
        case 150: case 152: case 153: case 154: case 155:
          ReadToolFromHeader(r, s.Tool);
          break;
        case 151:
          ReadToolFromHeader(r, s.Tool);
          s.Colour = ToolRecordColour(r);
          break;
        case 156:
          ReadToolFromHeader(r, s.Tool);
          s.Feed = r.X;
          s.Plunge = r.Y;
          break;
        case 157:
          ReadToolFromHeader(r, s.Tool);
          s.ToolWidth = WidthAt(s, s.Tool.PlungeDepth);
          toolKnown = true;
          info();
          break;
        default: break;
      }
      CheckSimulationKeys(s);
    }
    if (n < kBlock || s.Stop) break;
  }
  DrawToolMark(s);
  CloseWindow(w);
  Close(f);
  if (s.Dropped > 0) ShowWarning(std::to_string(s.Dropped) + " " + GetText(kDroppedMovesText, -39));
  if (s.Stop && PendingErrorCode < 1) PendingErrorCode = 1;
}

void MilledTrackMenu(const std::string& fileName) {
  std::vector<uint8_t> s(122);
  ReadSection(3, s.data(), uint16_t(s.size()));
  auto word = [&](size_t at) {
    int16_t v;
    std::memcpy(&v, s.data() + at, 2);
    return v;
  };
  auto put = [&](size_t at, int16_t v) { std::memcpy(s.data() + at, &v, 2); };
  float speed = 1.0f;
  static const int16_t kResolutionTexts[6] = {1051, 1043, 270, 1052, 1053, 1054};
  auto onOff = [](int16_t v) { return GetText(v ? 100 : 101, -20); };
  for (;;) {
    const int16_t track = word(kTrackOptionByte) ? 1 : 0, rapid = word(kRapidOptionByte) ? 1 : 0;
    const int16_t relief = word(kReliefOptionByte) ? 1 : 0, render = word(kRenderOptionByte) ? 1 : 0;
    int16_t resolution = word(kReliefResolutionByte);
    if (resolution < 0 || resolution > 5) resolution = 2;
    TMenuRec m;
    InitMenu(m);
    m.X = int16_t(ScreenLastColumn - 200);
    m.Y = int16_t(MouseY - 32);
    m.Title = GetText(3360, -49);
    m.Items[1] = GetText(track ? 3355 : 3354, -49);
    m.Icons[1] = "FrSpur";
    m.Items[2] = GetText(rapid ? 3357 : 3356, -49);
    m.Icons[2] = "_FSLEERWEGE";
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", double(speed));
    m.Items[3] = GetText(3353, -40) + ": " + b;
    m.Icons[3] = "_FSVORSCHUB";
    m.Items[4] = GetText(697, -40) + ": " + onOff(relief);
    m.Icons[4] = "Relief";
    m.Items[5] = GetText(1901, -30) + ": " + GetText(kResolutionTexts[resolution], -15);
    m.Icons[5] = "Velmorand";
    m.Colours[5] = relief ? 17 : 19;
    m.Items[6] = GetText(1037, -30) + ": " + onOff(render);
    m.Icons[6] = "RenderLicht";
    m.Colours[6] = relief ? 17 : 19;
    m.Items[7] = GetText(1087, -49);
    m.Icons[7] = "PaletteAusw";
    m.Items[8] = GetText(2040, -49);
    m.Icons[8] = "OK";
    m.Colours[8] = 33;
    for (int i = 1; i <= 4; ++i) m.Colours[size_t(i)] = 1;
    m.Colours[7] = 1;
    ReliefViewDialogs().RunMenu(m);
    switch (m.Selected) {
      case 1: put(kTrackOptionByte, int16_t(1 - track)); break;
      case 2: put(kRapidOptionByte, int16_t(1 - rapid)); break;
      case 3: {
        float value = speed;
        uint8_t exit = 0;
        ReliefViewDialogs().Spinner(GetText(3353, 20), int16_t(ScreenLastColumn / 16),
                                    int16_t(ScreenLastRow / 32), value, 0.1f, 10.0f, 0.1f, 3,
                                    exit);
        if (exit == 2) speed = std::clamp(value, 0.1f, 10.0f);
        break;
      }
      case 4: put(kReliefOptionByte, int16_t(1 - relief)); break;
      case 5: put(kReliefResolutionByte, NextTrackResolution(resolution)); break;
      case 6: put(kRenderOptionByte, int16_t(1 - render)); break;
      case 7: ReliefViewDialogs().PaletteMenu(7); break;
      case 8:
        WriteSection(3, s.data(), uint16_t(s.size()));
        SimulateToolpathFile(fileName, 12, track != 0, rapid != 0, render != 0, resolution,
                             relief != 0, speed);
        return;
      default: return;
    }
  }
}

}  // namespace zarn
