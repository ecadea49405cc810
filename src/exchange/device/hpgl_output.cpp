/*
 * Carries a machining file through one HP-GL run. OutputHpglJob loads the settings, lets Prepare
 * ask for options and swap the job for a scratch copy, opens the output, and then walks the
 * records through TakeRecord between WriteHpglInit and WriteHpglEnd. THpglRun holds the state
 * between records, such as the last position, pen, feeds and wanted tool, and is passed to the
 * dialect writers. LinkState and PendingErrorCode are shared with other units, so they are reset
 * before the run and checked during it.
 */
#include "exchange/device/hpgl_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "drawing/element_ops.h"
#include "exchange/device/hpgl_machine_menu.h"
#include "exchange/exchange_files.h"
#include "exchange/print/bitmap_export.h"
#include "foundation/error_report.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/arc_fitting.h"
#include "geometry/basic_geometry.h"
#include "machine/serial_link.h"
#include "machining/header_tools.h"
#include "foundation/drawing_device.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint16_t kTextStepCorrected = 1611;
constexpr uint16_t kTextLinkFailed = 1612;
constexpr float kPortatecStep = 0.0025f;
constexpr const char* kFittedFile = "VekAR2.TMP";
constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kDrainLimitMs = 60000;
constexpr int16_t kPreviewColour = 13;

// Arc fitting for the dialects that write arcs, when settings section 0
// asks for it. Returns the file the run then reads.
std::string FitArcsForHpgl(const std::string& file) {
  float tolerance = 0;
  uint8_t s0[31] = {};
  ReadSection(0, s0, sizeof s0);
  // The tolerance is a float in bytes 27 to 30 of the section; memcpy is used because that offset
  // is not aligned for a float.
  std::memcpy(&tolerance, s0 + 27, sizeof tolerance);
  // Written as a negated comparison so that a NaN, like zero or a negative value, leaves the job
  // unfitted.
  if (!(tolerance > 0)) return file;
  NormaliseAndFitArcs(file, kFittedFile, kFitFormCentres, float(2 * kPi), tolerance, 10000);
  return kFittedFile;
}

// A file that cannot be opened sends nothing and raises no error, so the snippets are optional.
// Lines are cut to 255 characters.
void SendSnippetFile(THpglRun& r, const std::string& name) {
  std::ifstream in(ProgramFolder + name, std::ios::binary);
  std::string line;
  while (in && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 255) line.resize(255);
    r.Line(line);
  }
}

// X 0 with Y 1 or 2 sends a snippet; otherwise X picks the tool, counted from 0, so X 4 asks for
// tool 5. The change itself waits for the next move. The limit of 32000 keeps the cast within
// int16_t.
void HandleSnippetMarker(THpglRun& r, const TElementRec& rec) {
  const double x = std::nearbyint(double(rec.X)), y = std::nearbyint(double(rec.Y));
  if (x == 0 && y == 1) SendSnippetFile(r, "ErgaenzStart.plt");
  else if (x == 0 && y == 2) SendSnippetFile(r, "ErgaenzEnde.plt");
  else if (std::isfinite(x) && std::fabs(x) < 32000) r.WantedTool = int16_t(x + 1);
}

// Takes the preview position to the arc's end, so the line drawn next does not cut across the arc
// as a chord.
void PreviewMark(float x, float y) {
  MoveToWorld(x, y);
}

void TakeRecord(THpglRun& r, const TElementRec& rec) {
  // Z grows downwards, and its zero is either the surface or the clearance height above it. With
  // depth 3 and clearance 0.5, SurfaceZ gives 3 down and -0.5 up; otherwise it is 3.5 down and 0
  // up.
  const float zd = r.SurfaceZ ? r.PlungeDepth : r.PlungePlusClearance;
  const float zu = r.SurfaceZ ? -r.Clearance : 0.0f;
  switch (rec.Op) {
    case kOpDraw:
      // The first draw after a move plunges at the old position r.P with the plunge feed; only
      // then does the cutting feed apply. Dialect 12 gets no separate plunge.
      if (r.PenUp) {
        r.PenUp = false;
        if (r.Dialect != 12) {
          WriteHpglSpeed(r, r.PlungeFeed);
          WriteHpglMove(r, kOpDraw, r.P.X, r.P.Y, zd);
        }
      }
      WriteHpglSpeed(r, r.FeedXY);
      // An arc centre record was stored earlier; this draw record supplies the arc's end.
      if (r.PendingArc.Op != 0) {
        WriteHpglArc(r);
        PreviewMark(rec.X, rec.Y);
      }
      LineToWorldOrDot(rec.X, rec.Y);
      WriteHpglMove(r, kOpDraw, rec.X, rec.Y, zd);
      break;
    case kOpMove:
      // Lift at the old position before the travel, and change the tool in between, so neither
      // happens with the pen down.
      if (!r.PenUp && r.Dialect != 14) WriteHpglMove(r, kOpMove, r.P.X, r.P.Y, zu);
      MoveToWorld(rec.X, rec.Y);
      WriteHpglToolChange(r, r.WantedTool);
      if (r.FirstMove) {
        // For dialect 9, WriteHpglMove must see ToolSequence as false during the approach at
        // safety height; the flag is put back for the normal move that follows.
        const bool hold = r.Dialect == 9 && r.ToolSequence;
        if (hold) r.ToolSequence = false;
        WriteHpglMove(r, kOpMove, rec.X, rec.Y, -r.Safety());
        if (hold) r.ToolSequence = true;
        r.FirstMove = false;
      }
      WriteHpglMove(r, kOpMove, rec.X, rec.Y, zu);
      // Dialect -1 keeps its pen state, so a move does not by itself call for a new plunge.
      if (r.Dialect != -1) r.PenUp = true;
      break;
    case kOpDraw3D: {
      float z = rec.Z;
      // 3D depths count from the surface, so dialects with zero at clearance height need the same
      // shift as zd.
      if (!r.SurfaceZ) z += r.Clearance;
      if (r.PendingArc.Op != 0) {
        if (r.PenUp) {
          WriteHpglSpeed(r, r.PlungeFeed);
          WriteHpglMove(r, kOpDraw3D, r.P.X, r.P.Y, z);
        }
        WriteHpglSpeed(r, r.FeedXY);
        WriteHpglArc(r);
        PreviewMark(rec.X, rec.Y);
      }
      r.PenUp = false;
      LineToWorldOrDot(rec.X, rec.Y);
      TElementRec to = rec;
      to.Z = z;
      // The slope is judged with the shifted Z, the same value that is written; a steep descent
      // gets the plunge feed.
      WriteHpglSpeed(r, IsSteepPlunge(r.P, to) ? r.PlungeFeed : r.FeedXY);
      WriteHpglMove(r, kOpDraw, rec.X, rec.Y, z);
      break;
    }
    case kOpArcCentre: r.PendingArc = rec; break;
    case kOpMove3D:
      MoveToWorld(rec.X, rec.Y);
      WriteHpglToolChange(r, r.WantedTool);
      WriteHpglMove(r, kOpMove3D, rec.X, rec.Y, rec.Z);
      break;
    case kOpLayer:
      // A negative X marks a rotation, with the angle in Y, rather than a layer.
      if (rec.X < 0) WriteHpglRotation(r, rec.Y);
      else HandleSnippetMarker(r, rec);
      break;
    case 150:
    case 151:
    case 152:
    case 153:
    case 155:
    case 156:
    case 157:
      ReadToolFromHeader(rec, r.Tool);
      if (rec.Op == 152 || rec.Op == 153) {
        // The two name records build the tool's name; the run keeps a copy.
        r.ToolName.assign(reinterpret_cast<const char*>(r.Tool.Name + 1), std::min<size_t>(r.Tool.Name[0], 40));
      } else if (rec.Op == 155) {
        r.PlungeFeed = rec.Z;
      } else if (rec.Op == 156) {
        r.FeedXY = rec.X;
        r.PlungeDepth = rec.Y;
        r.Clearance = rec.Z;
        r.PlungePlusClearance = rec.Y + rec.Z;
      } else if (rec.Op == 157) {
        r.Spindle = rec.X;
        if (std::isfinite(rec.Z) && std::fabs(rec.Z) < 32000) r.WantedTool = int16_t(std::nearbyint(rec.Z));
      }
      break;
    default: break;
  }
}

// Runs before any output is opened, so a cancelled dialog ends the job without leaving a file or
// an open port. It may point job at another file.
bool Prepare(THpglRun& r, std::string& job) {
  switch (r.Dialect) {
    case 4:
      // Only a clear deviation is corrected: 0.0028 passes and is kept, 0.01 is replaced. The
      // stored record is read anew so that just its step changes.
      if (std::fabs(r.S.Step - kPortatecStep) > 0.0005f) {
        ShowWarning(GetText(kTextStepCorrected, -39));
        r.S.Step = kPortatecStep;
        TPlotterSettingsRec stored;
        ReadPlotterSettings(stored);
        stored.Step = kPortatecStep;
        WritePlotterSettings(stored);
      }
      if (!EditPortatecOptions(r.S)) return false;
      job = FitArcsForHpgl(job);
      // Overrides the kOpMove that OutputHpglJob puts into r.P, which is why that assignment has
      // to come before Prepare.
      r.P.Op = 0;
      break;
    case 6:
      if (!EditZuendMLineOptions(r.S)) return false;
      break;
    case 9:
      if (!EditMultiCamOptions(r.S)) return false;
      job = FitArcsForHpgl(job);
      break;
    case 10:
      if (!EditVavOptions(r.S)) return false;
      break;
    case 14: job = FitArcsForHpgl(job); break;
    case 15:
      if (!EditZuend2DOptions(r.S)) return false;
      break;
    case 17:
      // The machining file (often a layer file the dispatcher passed) stays as
      // it is: the half turn goes into a scratch copy.
      if (!RotateJobHalfTurn(job, kHalfTurnFile)) return false;
      job = kHalfTurnFile;
      break;
    default: break;
  }
  return true;
}

std::string ChooseHpglFileName(const THpglRun& r) {
  if (r.Mode == THpglMode::Printer) return ProgramFolder + kPrinterPlotFile;
  if (r.Mode == THpglMode::Serial) return "";
  // The file dialog gets the dot and at most three characters, so an extension "PLOT" becomes
  // ".PLO".
  return ChooseExchangeFile(kLastExportFolderSection, ("." + PlotterExtension(r.S)).substr(0, 4),
                            kFileModeSave);
}

}  // namespace

// Negating both coordinates turns the point around the origin: (10, -4) becomes (-10, 4). The
// source is read completely before the target is written.
bool RotateJobHalfTurn(const std::string& source, const std::string& target) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return false;
  std::vector<TElementRec> records;
  TElementRec rec;
  while (in.read(reinterpret_cast<char*>(&rec), sizeof rec)) {
    if (rec.Op == kOpDraw || rec.Op == kOpMove || rec.Op == kOpDraw3D || rec.Op == kOpMove3D) {
      rec.X = -rec.X;
      rec.Y = -rec.Y;
    }
    records.push_back(rec);
  }
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(records.data()),
            std::streamsize(records.size() * sizeof(TElementRec)));
  return bool(out);
}

void OutputHpglJob(const std::string& machiningFile, const std::string& outputFile, int16_t dialect) {
  THpglRun r;
  r.Dialect = dialect;
  LinkState = kLinkReady;
  PendingErrorCode = 0;
  ReadPlotterSettings(r.S);
  // The dialect goes into r.S too, because the option dialogs write that whole record back and
  // would otherwise restore the old number.
  if (r.S.LastDialect != dialect) {
    r.S.LastDialect = dialect;
    TPlotterSettingsRec stored;
    ReadPlotterSettings(stored);
    stored.LastDialect = dialect;
    WritePlotterSettings(stored);
  }
  r.P = TElementRec{kOpMove, 0, 0, 0};
  r.SurfaceZ = HpglSurfaceZ(dialect);
  std::string job = machiningFile;
  if (!Prepare(r, job)) return;
  // Raised only after Prepare, whose dialogs store r.S, so the minimum of 0.5 stays out of what
  // they save.
  if (r.S.SafetyHeight < 0.5f) r.S.SafetyHeight = 0.5f;
  r.Mode = r.S.OutputMode == 'D' ? THpglMode::Printer
           : r.S.OutputMode == 'J' ? THpglMode::File
                                   : THpglMode::Serial;
  InitToolRec(r.Tool, 0);
  std::string name = outputFile;
  if (name.empty() && r.Mode != THpglMode::Serial) {
    name = ChooseHpglFileName(r);
    if (name.empty()) return;
  }
  if (r.Mode == THpglMode::Serial) {
    OpenPlotterPort(r.S);
    r.Out.UseSerial();
    Delay(80);
    if (LinkReady()) Delay(200);
    else r.Aborted = true;
  } else if (!r.Out.OpenFile(name)) {
    ShowEngineError();
    return;
  }
  WriteHpglInit(r);
  SetColor(kPreviewColour);
  WalkElementFile(
      job, 1,
      [&](const TElementRec& rec) {
        if (r.Aborted) return true;
        TakeRecord(r, rec);
        if (CheckEscAbort() || LinkState > 0) {
          r.Aborted = true;
          return true;
        }
        // A code of -1 does not end the job: the preview returns to the last position and the walk
        // goes on.
        if (PendingErrorCode == -1) {
          MoveToWorld(r.P.X, r.P.Y);
          PendingErrorCode = 0;
        }
        return false;
      },
      nullptr);
  // A job of 0 or 1 records gets the start commands only.
  std::ifstream probe(job, std::ios::binary | std::ios::ate);
  // Opened at its end, so tellg gives the file size. This is also reached after an abort, with
  // r.Aborted set.
  if (probe && probe.tellg() > std::streamoff(sizeof(TElementRec))) WriteHpglEnd(r);
  if (r.Mode == THpglMode::Serial) {
    // The end of the job must leave the port before the close purges it.
    DrainComPort(kDrainLimitMs);
    ReapplyComState();
    CloseComPort();
  } else {
    // An error noted earlier in the run is kept; a failed close only fills an empty code.
    if (!r.Out.Close() && PendingErrorCode == 0) PendingErrorCode = 102;
    if (r.Mode == THpglMode::Printer) {
      // The queue always gets the program folder's plot file, also when the
      // caller named another output.
      const std::string queued = ProgramFolder + kPrinterPlotFile;
      SendPlotFileToPrinter(queued);
      std::remove(queued.c_str());
    }
    ShowEngineError();
  }
  if (LinkState > 0) ShowWarning(GetText(kTextLinkFailed, -39));
}

}  // namespace zarn
