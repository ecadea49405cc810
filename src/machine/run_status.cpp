/*
 * Draws run progress, value bars, a job summary, a work area picture and machine error messages
 * from records and globals. A run is carried by the caller's TRunStatusRec: beside the live values
 * it holds those last drawn, the row positions and the start tick. OpenRunStatusWindow has to come
 * first, since it sets the rows, baseline and clock that UpdateRunStatusWindow works from;
 * CloseRunStatusWindow comes last. The update only records a wish to stop in StopAnswer, so the
 * caller has to act on it. The summary and picture leave their records unchanged, while the error
 * report consumes the global MachineErrorWord.
 */
#include "machine/run_status.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machine/serial_link.h"
#include "platform/backends.h"
#include "ui/info_panel.h"
#include "ui/number_fields.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kWindowWidth = 175;
constexpr int16_t kWindowRows = 28;
constexpr int16_t kRowHeight = 16;
constexpr uint32_t kUpdateTickMs = 2000;
constexpr float kCorrectionLimit = 0.55f;

constexpr int16_t kColourBlack = 274;
constexpr int16_t kColourPanel = 260;
constexpr int16_t kColourWhite = 15;
constexpr int16_t kColourGreen = 10;
constexpr int16_t kColourRed = 12;

std::string Real(uint8_t width, uint8_t decimals, float v) {
  std::string t;
  RealToText(width, decimals, t, v);
  return t;
}

std::string Long(int32_t v, int16_t width) {
  std::string t;
  LongToText(v, width, t);
  return t;
}

// A text of blanks alone becomes empty.
std::string TrimLeft(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

// A value right-aligned at the window's value column, its row cleared first.
void ShowValue(const TRunStatusRec& status, int16_t y, const std::string& text) {
  // The cleared strip is 80 pixels wide and may not start left of X1 + 28, which spares the icon
  // side of the row. In the 175 pixel window ValueRight is X1 + 164, so the strip starts at X1 +
  // 84; a wider text would leave old pixels behind.
  const int16_t left = int16_t(std::max<int>(status.Window.X1 + 28, status.ValueRight - 80));
  SetFillStyle(1, kColourWhite);
  DrawFilledRect(left, y, status.ValueRight, y + kRowHeight - 2);
  SetColor(kColourBlack);
  SetTextJustify(2, 0);
  OutTextXY(status.ValueRight, y, text);
  SetTextJustify(0, 0);
}

// Negative times show as zero, which the remaining time needs once a run has gone past its
// expected length.
std::string TimeText(float seconds) {
  std::string t;
  SecondsToText(int32_t(std::max(0.0f, seconds)), t);
  return t;
}

}  // namespace

float JogStepSize(uint8_t index) {
  static constexpr float kSteps[] = {0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1.0f, 2.0f,
                                     5.0f,  10.0f, 20.0f, 50.0f, 100.0f, 200.0f, 500.0f};
  return index < 15 ? kSteps[index] : 1000.0f;
}

void DrawValueBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float value, float maximum) {
  // Inner width between the two side edges. With x1 = 0 and x2 = 102 it is 100, so a value of 25
  // against a maximum of 50 fills 50 pixels.
  const int32_t w = x2 - x1 - 2;
  int32_t f = 0;
  if (maximum > 0 && std::isfinite(value)) {
    const double share = double(w) / double(maximum) * double(value);
    // Values below zero leave the bar empty and values above the maximum fill it. The inner max
    // keeps the upper limit from falling below the lower one on a very narrow bar, which
    // std::clamp does not allow.
    f = int32_t(std::clamp(std::nearbyint(share), 0.0, double(std::max(w, 0))));
  }
  SetFillStyle(1, kColourWhite);
  if (f > 0) DrawFilledRect(x1 + 1, y1 + 2, x1 + 1 + f, y2 - 2);
  SetFillStyle(1, kColourPanel);
  // The rest starts where the filled part ends, so old contents are painted over without clearing
  // first. A full bar has x1 + 1 + f equal to x2 - 1 and skips this.
  if (x1 + 1 + f < x2 - 1) DrawFilledRect(x1 + 1 + f, y1 + 2, x2 - 1, y2 - 2);
  SetColor(kColourBlack);
  // Top-aligned, so that the value stands inside the bar it describes.
  SetTextJustify(1, 2);
  OutTextXY((x1 + x2) / 2, (y1 + y2) / 2 - 4, Real(5, 2, value));
  SetTextJustify(0, 2);
}

// Divides the elapsed time by the corrected share. At a share of 0.275, g is 0.5 and the share
// becomes 0.275 * 1.25 = 0.34375, so 60000 ms elapsed give 174545 ms instead of 218182. The
// correction shrinks to nothing at 0.55, so the estimate does not jump there.
bool RunTimeEstimate(float done, float total, uint32_t elapsedMs, int32_t& totalMs) {
  // Written as a negated comparison so that NaN is refused too; totalMs stays untouched whenever
  // the result is false.
  if (!(total > 0)) return false;
  // The share is a single-precision value, as the run keeps it.
  const float share = done / total;
  if (!(share > 0.001f)) return false;
  double r = share;
  if (r < kCorrectionLimit) {
    const double g = (kCorrectionLimit - r) / kCorrectionLimit;
    r = r * (1.0 + g * g);
  }
  const double t = std::nearbyint(double(elapsedMs) / r);
  // Held at the largest int32_t before the cast: a share of 0.002 after three hours already gives
  // about 2.7 thousand million ms.
  totalMs = int32_t(std::min(t, 2147483647.0));
  return true;
}

// Fill in the live values before the call, as they are drawn here and become the baseline for
// later updates. The layout runs from top to bottom, and each value row is noted on the way so
// that ShowValue can find it again.
void OpenRunStatusWindow(TRunStatusRec& status) {
  HideCursor();
  TWindowRec& w = status.Window;
  w.X1 = int16_t(ScreenLastColumn + 1 - kWindowWidth);
  w.X2 = ScreenLastColumn;
  // The window is 28 * 16 = 448 pixels high. Starting at 52 it would end at row 499, below the
  // edge of a 480 row screen; starting at 4 it ends at 451.
  w.Y1 = ScreenLastRow + 1 <= 550 ? 4 : 52;
  w.Rows = kWindowRows;
  w.Y2 = int16_t(w.Y1 + kWindowRows * kRowHeight - 1);
  OpenWindow(w);
  DrawWindowFrame(w, GetText(827, 15));
  status.ValueRight = int16_t(w.X2 - 10);

  // The running position shared by the three helpers below; their call order is the layout.
  int16_t y = w.TextY;
  auto label = [&](int16_t text) {
    SetColor(kColourBlack);
    OutTextXY(w.TextX, y, GetText(text, -39));
    y = int16_t(y + kRowHeight);
  };
  // Hands back the row before moving on, so the value lands beside its own icon.
  auto icon = [&](const char* name, int16_t& row) {
    DrawBitmapResource(w.TextX, y, 16, 16, name, 0x00CC0020);
    row = y;
    y = int16_t(y + kRowHeight);
  };
  // Closes the group begun at top, so it must follow the group's last row. Two rows from y = 100
  // move y to 132, get a frame from 98 to 130, and the next group starts at 136.
  auto frame = [&](int16_t top) {
    SetColor(kColourBlack);
    DrawRectOutline(w.X1 + 6, top - 2, w.X2 - 6, y - 2);
    y = int16_t(y + 4);
  };
  int16_t top = y;
  status.RowCopy = y;
  label(828);
  status.RowContours = y;
  label(830);
  frame(top);
  top = y;
  label(829);
  icon("Prozent", status.RowPercent);
  icon("Millimeter", status.RowDone);
  icon("Summe", status.RowPath);
  frame(top);
  top = y;
  label(2471);
  icon("ZeitVerstrichen", status.RowElapsed);
  icon("ZeitBenoetigt", status.RowRemaining);
  icon("Summe", status.RowTotal);
  frame(top);
  top = y;
  label(2472);
  icon("xy", status.RowSpeedXY);
  icon("z", status.RowSpeedZ);
  frame(top);
  top = y;
  label(834);
  icon("Werkzeug", status.RowSpindle);
  frame(top);
  SetColor(kColourRed);
  OutTextXY(w.TextX, w.Y2 - 22, GetText(371, -39));

  ShowValue(status, status.RowCopy, Long(status.CopyNumber, 0));
  ShowValue(status, status.RowContours, Long(status.ContourCount, 0));
  ShowValue(status, status.RowPercent, "0");
  ShowValue(status, status.RowDone, Real(10, 3, status.Done));
  ShowValue(status, status.RowPath, Real(10, 3, status.PathLength));
  // The time rows stay at 0 until RunTimeEstimate first succeeds.
  for (int16_t row : {status.RowElapsed, status.RowRemaining, status.RowTotal})
    ShowValue(status, row, "0");
  ShowValue(status, status.RowSpeedXY, Real(8, 3, status.SpeedXY));
  ShowValue(status, status.RowSpeedZ, Real(8, 3, status.SpeedZ));
  ShowValue(status, status.RowSpindle, Long(status.Spindle, 8));

  // The shown copies must match what was just drawn, otherwise an update would miss a change or
  // redraw an unchanged row.
  status.ShownCopyNumber = status.CopyNumber;
  status.ShownContourCount = status.ContourCount;
  status.ShownDone = status.Done;
  status.ShownPathLength = status.PathLength;
  status.ShownSpeedXY = status.SpeedXY;
  status.ShownSpeedZ = status.SpeedZ;
  status.ShownSpindle = status.Spindle;
  status.ShownPercent = 0;
  status.ShownElapsed = status.ShownRemaining = status.ShownTotal = 0;
  status.StartTick = GetTicks();
  status.LastUpdateTick = status.StartTick;
  status.UpdateCount = 0;
  status.StopAnswer = 0;
}

void UpdateRunStatusWindow(TRunStatusRec& status, bool forced) {
  // Guards the percentage division below. It also comes before the mouse poll, so a stop can only
  // be asked for while a path length is set.
  if (!(status.PathLength > 0)) return;
  uint8_t buttons = 0;
  {
    // A look at the mouse between the job's steps: it never rests.
    const platform::WorkPoll work;
    TrackMouse();
    buttons = MouseButtons();
  }
  const TWindowRec& w = status.Window;
  // The left button counts only inside the window, the right button anywhere on the screen.
  const bool insideLeft = (buttons & kButtonLeft) && MouseX >= w.X1 && MouseX <= w.X2 &&
                          MouseY >= w.Y1 && MouseY <= w.Y2;
  if (insideLeft || (buttons & kButtonRight)) {
    bool yes = false;
    AskYesNoText(29, yes);
    // The latest answer replaces an earlier one; without a button press the field keeps its value.
    status.StopAnswer = yes ? 1 : 0;
  }
  // Read after the question, so the time spent answering it counts as elapsed.
  const uint32_t now = GetTicks();
  // Compares 2-second slots, not the distance between updates: ticks 3999 and 4000 lie in
  // different slots and redraw, 4000 and 5999 share one and do not. The stop request above is
  // polled on every call regardless.
  if (!forced && now / kUpdateTickMs == status.LastUpdateTick / kUpdateTickMs) return;
  status.LastUpdateTick = now;
  ++status.UpdateCount;

  HideCursor();
  if (status.CopyNumber != status.ShownCopyNumber) {
    status.ShownCopyNumber = status.CopyNumber;
    ShowValue(status, status.RowCopy, Long(status.CopyNumber, 0));
  }
  if (status.ContourCount != status.ShownContourCount) {
    status.ShownContourCount = status.ContourCount;
    ShowValue(status, status.RowContours, Long(status.ContourCount, 0));
  }
  // Percentage and total path are looked at only when Done has moved, so a new PathLength appears
  // together with the next change of Done.
  if (status.Done != status.ShownDone) {
    // The clamp keeps the rounded percentage within int16_t.
    const int16_t percent =
        int16_t(std::clamp(std::nearbyint(double(status.Done) / double(status.PathLength) * 100.0),
                           -9999.0, 9999.0));
    if (percent != status.ShownPercent) {
      status.ShownPercent = percent;
      ShowValue(status, status.RowPercent, Long(percent, 3));
    }
    status.ShownDone = status.Done;
    ShowValue(status, status.RowDone, Real(10, 3, status.Done));
    if (status.PathLength != status.ShownPathLength) {
      status.ShownPathLength = status.PathLength;
      ShowValue(status, status.RowPath, Real(10, 3, status.PathLength));
    }
  }
  if (status.SpeedXY != status.ShownSpeedXY) {
    status.ShownSpeedXY = status.SpeedXY;
    ShowValue(status, status.RowSpeedXY, Real(8, 3, status.SpeedXY));
  }
  if (status.SpeedZ != status.ShownSpeedZ) {
    status.ShownSpeedZ = status.SpeedZ;
    ShowValue(status, status.RowSpeedZ, Real(8, 3, status.SpeedZ));
  }
  if (status.Spindle != status.ShownSpindle) {
    status.ShownSpindle = status.Spindle;
    ShowValue(status, status.RowSpindle, Long(status.Spindle, 8));
  }

  int32_t totalMs = 0;
  // Unsigned subtraction stays right when the tick counter wraps around once during the run.
  const uint32_t elapsed = now - status.StartTick;
  if (!RunTimeEstimate(status.Done, status.PathLength, elapsed, totalMs)) return;
  status.ShownElapsed = float(elapsed) / 1000.0f;
  // Taken in double because the total can be less than the elapsed time: with Done at 110 of 100
  // after 60000 ms the total is 54545 ms and the difference negative, which TimeText shows as
  // zero.
  status.ShownRemaining = float(double(totalMs) - double(elapsed)) / 1000.0f;
  status.ShownTotal = float(totalMs) / 1000.0f;
  ShowValue(status, status.RowElapsed, TimeText(status.ShownElapsed));
  ShowValue(status, status.RowRemaining, TimeText(status.ShownRemaining));
  ShowValue(status, status.RowTotal, TimeText(status.ShownTotal));
}

void CloseRunStatusWindow(TRunStatusRec& status) {
  // Leaves the last values on screen for half a second.
  Delay(500);
  HideCursor();
  CloseWindow(status.Window);
}

void ShowJobSummary(const TMachineRec& rec, const TMachineJobRec& job) {
  if (rec.Type == 4 || rec.Type == 8 || rec.Type == 9) return;
  std::string mode;
  switch (rec.ToolLengthMode) {
    case 1: mode = TrimLeft(GetText(1579, 8)); break;
    case 2: mode = TrimLeft(GetText(1580, 8)); break;
    case 3: mode = TrimLeft(GetText(1581, 8)); break;
    default: break;
  }
  // The count is limited to the table capacity, and the loop checks each list's own size as well,
  // since either may be shorter. The box still shows ToolCount as stored.
  const int count = std::clamp<int>(job.ToolCount, 0, kJobToolCapacity);
  float pathSum = 0, deepest = 0;
  for (int i = 0; i < count; ++i) {
    if (size_t(i) < job.Tools.size()) pathSum += job.Tools[size_t(i)].PathUsed;
    if (size_t(i) < job.ToolRuns.size()) deepest = std::max(deepest, job.ToolRuns[size_t(i)].MaxDepth);
  }
  // The count of special stations has no row while it is 0.
  const bool special = job.SpecialStationCount != 0;
  ShowInfoPairs(GetText(2468, -39), Long(rec.StationInSpindle, 0), GetText(2466, -39),
                Long(job.ToolCount, 0), GetText(2469, -39),
                TrimLeft(GetText(rec.ToolChanger == 'J' ? 100 : 101, 5)), GetText(2470, -39), mode,
                special ? GetText(2467, -39) : std::string(),
                special ? Long(job.SpecialStationCount, 0) : std::string(), GetText(2721, -39),
                Real(0, 3, pathSum), GetText(2722, -39), Real(0, 3, deepest));
}

void ShowWorkAreaPicture(const TMachineJobRec& job, const TMachineRec& rec) {
  const float minX = job.Extents.Min.X, minY = job.Extents.Min.Y;
  const float maxX = job.Extents.Max.X, maxY = job.Extents.Max.Y;
  float offsetX = 0, offsetY = 0;
  // Without a clamping position the offsets stay 0 and the job is drawn at its own coordinates.
  if (const TClampPosRec* clamp = MachineClamp(rec, rec.ClampIndex)) {
    // With 'J' the middle of the job is put on the clamp position: a job from 10 to 50 and a clamp
    // at 100 give an offset of 70, hence 80 to 120. Otherwise the clamp value is itself the
    // offset. Y works the same way on its own flag.
    offsetX = clamp->CentreX == 'J' ? clamp->X - (minX + maxX) / 2 : clamp->X;
    offsetY = clamp->CentreY == 'J' ? clamp->Y - (minY + maxY) / 2 : clamp->Y;
  }
  const float jobMinX = minX + offsetX, jobMinY = minY + offsetY;
  const float jobMaxX = maxX + offsetX, jobMaxY = maxY + offsetY;
  TBoxRec view{};
  // The view spans the origin, the travel and the shifted job, so both boxes fit whichever is
  // larger.
  view.Min.X = std::min(0.0f, jobMinX);
  view.Min.Y = std::min(0.0f, jobMinY);
  view.Max.X = std::max(float(rec.TravelX), jobMaxX);
  view.Max.Y = std::max(float(rec.TravelY), jobMaxY);
  FitViewToBox(view);

  auto inside = [](float x1, float y1, float x2, float y2) {
    return x1 >= ViewLeft && x2 <= ViewRight && y1 >= std::min(ViewBottom, ViewTop) &&
           y2 <= std::max(ViewBottom, ViewTop);
  };
  // A box filled with horizontal lines, one a pixel apart.
  auto fill = [&](float x1, float y1, float x2, float y2, int16_t colour) {
    // A box that is not wholly in view, or has no height, is left out rather than cut.
    if (!inside(x1, y1, x2, y2) || !(y2 > y1)) return;
    // One pixel row in world units, but at least a 4000th of the box height, which bounds the
    // number of lines and keeps the step above zero even if the view had no height.
    const float step = std::max(std::abs(ViewTop - ViewBottom) / float(std::max<int>(ScreenLastRow, 1)),
                                (y2 - y1) / 4000.0f);
    SetColor(colour);
    for (float y = y1; y <= y2; y += step) {
      MoveToWorld(x1, y);
      LineToWorld(x2, y);
    }
  };
  // Red goes first so that the green travel covers the part of the job the machine can reach.
  fill(jobMinX, jobMinY, jobMaxX, jobMaxY, kColourRed);
  fill(0, 0, rec.TravelX, rec.TravelY, kColourGreen);

  // The job's lines over both boxes, read in blocks of 5000 records.
  std::ifstream in(job.JobFile, std::ios::binary);
  if (in) {
    SetColor(kColourBlack);
    std::vector<TElementRec> block(5000);
    for (;;) {
      in.read(reinterpret_cast<char*>(block.data()), std::streamsize(block.size() * sizeof(TElementRec)));
      // A trailing piece shorter than a record is dropped by the division. The bytes go straight
      // into TElementRec, so the file must have that struct's memory layout.
      const size_t n = size_t(in.gcount()) / sizeof(TElementRec);
      for (size_t i = 0; i < n; ++i) {
        const TElementRec& r = block[i];
        // A skipped point does not move the pen, so the next line starts from the last usable
        // point.
        if (!std::isfinite(r.X) || !std::isfinite(r.Y)) continue;
        if (r.Op == kOpMove) MoveToWorld(r.X + offsetX, r.Y + offsetY);
        else if (r.Op == kOpDraw || r.Op == kOpDraw3D) LineToWorld(r.X + offsetX, r.Y + offsetY);
      }
      // A short block is the end of the file; a file of exactly 5000 records takes one more read
      // that yields none.
      if (n < block.size()) break;
    }
  }

  ClearStatusLine();
  // The colour key of the picture: green inside the travel, red outside.
  WriteTextCell(1, 2, "   " + GetText(192, 5), false, kColourBlack, kColourGreen);
  WriteTextCell(10, 2, " " + GetText(9770, 7), false, kColourBlack, kColourRed);
  // Two opposite corners are labelled, in machine coordinates with the offset included.
  for (const auto& [x, y] : {std::pair{jobMinX, jobMinY}, std::pair{jobMaxX, jobMaxY}}) {
    SetColor(kColourBlack);
    DrawMarker(2, x, y);
    DrawWorldLabelBelow(Real(0, 3, x) + " / " + Real(0, 3, y), kColourBlack, x, y);
  }
}

void ReportMachineError() {
  const uint16_t word = MachineErrorWord;
  if (word == 0) return;
  // The low byte is the kind and the high byte the detail: 0x0304 is kind 4 with detail 3,
  // reported as "ZMin < 0!". For kind 3 the limit 2304 is 9 * 256, so detail 8 (word 2051) is
  // still shown and detail 9 (word 2307) is not.
  const uint8_t detail = uint8_t(word >> 8);
  auto error = [](uint16_t n) { ShowErrorText(GetTextRaw(n)); };
  switch (word & 0xFF) {
    case 1: error(28); break;
    case 2: error(42); break;
    case 3:
      // A link stopped with Escape (detail 9 and above) is not an error to show.
      if (word < 2304) ShowErrorText(GetText(835, -39) + std::to_string(detail));
      break;
    case 4: {
      const std::string over = GetText(877, -39);
      std::string line;
      switch (detail) {
        case 1: line = "XMin < 0!"; break;
        case 2: line = "YMin < 0!"; break;
        case 3: line = "ZMin < 0!"; break;
        case 4: line = "XMax > " + over + "!"; break;
        case 5: line = "YMax > " + over + "!"; break;
        case 6: line = "ZMax > " + over + "!"; break;
        default: break;
      }
      // A detail outside 1 to 6 gives the general warning without an axis line.
      if (line.empty()) ShowWarning(GetTextRaw(836));
      else ShowWarning(GetTextRaw(836) + "\r\n" + line.substr(0, 20));
      break;
    }
    // These kinds show nothing but are still cleared below.
    case 5:
    case 11: break;
    case 6: error(837); break;
    case 7: error(838); break;
    case 8: error(839); break;
    case 9: error(157); break;
    case 10: ShowErrorText(GetText(1102, -39)); break;
    default: error(58); break;
  }
  // Reached by every kind, shown or silent, so the same error is not reported again on the next
  // call.
  MachineErrorWord = 0;
}

}  // namespace zarn
