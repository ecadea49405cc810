// HP-GL output per machine dialect: a machining file becomes the plot
// program of one of nineteen HP-GL-like dialects (-1 to 17) and goes in one
// pass to the plotter's serial port, to a plot file or to the printer queue.
// The run (this unit) walks the records and keeps the pen, plunge and tool
// state; the dialect command sets (hpgl_dialects) decide every command's text.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"
#include "machine/plot/plot_channel.h"
#include "machine/plot/plotter_settings.h"

namespace zarn {

enum class THpglMode : uint8_t { Serial, File, Printer };

// The state of one run.
struct THpglRun {
  int16_t Dialect = -1;
  THpglMode Mode = THpglMode::File;
  TPlotterSettingsRec S{};
  TPlotChannel Out;
  TElementRec P{kOpMove, 0, 0, 0};
  float LastFeed = 0, LastSpindle = 0;
  float FeedXY = 1.0f, PlungeFeed = 1.0f, Spindle = 1000.0f;
  float PlungeDepth = 0, Clearance = 0.5f, PlungePlusClearance = 0.5f;
  TToolRec Tool{};
  std::string ToolName;
  int16_t CurrentTool = 0, WantedTool = 0;
  bool Aborted = false, PenUp = true, FirstMove = true, ToolSequence = false;
  bool VisionTool = false, SpeedChanged = false;
  TElementRec PendingArc{};
  float LastRotation = -10000.0f;
  bool SurfaceZ = false;

  void Text(const std::string& t) { Out.Text(t); }
  void Line(const std::string& t) { Out.Line(t); }
  // Raw for dialect 5, a line for all others.
  void Command(const std::string& t) {
    if (Dialect == 5) Text(t);
    else Line(t);
  }
  double Step() const { return double(S.Step); }
  std::string Sep() const { return std::string(1, S.Separator); }
  std::string U(double mm) const;
  float Safety() const { return S.SafetyHeight; }
};

// --- Number formats ---
// f / 0.06 held to 1..1000.
double FeedToMmPerSecond(double f);
// Four decimals, trailing zeros dropped as the machines expect (1.5, 1).
std::string FourDecimalsText(double x);

// --- The dialect command sets (hpgl_dialects.cpp) ---
std::string HpglDialectName(int16_t dialect);
bool HpglSurfaceZ(int16_t dialect);
void WriteHpglInit(THpglRun& r);
void WriteHpglSpeed(THpglRun& r, float feed);
void WriteHpglMove(THpglRun& r, uint8_t op, float x, float y, float z);
void WriteHpglArc(THpglRun& r);
void WriteHpglRotation(THpglRun& r, float angle);
void WriteHpglToolChange(THpglRun& r, int16_t n);
void WriteToolComment(THpglRun& r, const std::string& prefix, const std::string& suffix);
void ParkHpglHead(THpglRun& r);
void WriteHpglEnd(THpglRun& r);

// --- The run ---
// An empty outputFile asks for a name in file mode. Stores the dialect in
// settings section 2 when it differs from the stored one.
void OutputHpglJob(const std::string& machiningFile, const std::string& outputFile, int16_t dialect);

// The scratch copy of the job turned by half a turn (dialect 17): X and Y of
// every op 10, 11, 12 and 27 record negated. The source is not changed.
bool RotateJobHalfTurn(const std::string& source, const std::string& target);

inline constexpr const char* kHalfTurnFile = "HpglTurn.TMP";
inline constexpr const char* kPrinterPlotFile = "PlthDat.prn";

}  // namespace zarn
