/*
 * Turns the calls of a job run into semicolon-ended text commands and hands them to the serial
 * link or the export file. Open sets up the shared state block; without it, moves, speeds and tool
 * changes are ignored. When a tolerance is set, moves go through the arc recognition first, which
 * calls back into SendVavMove or SendVavArc. Both work from the last position and speed kept in
 * the state, so that unchanged values are not sent again. The recognition can still hold points
 * when the speed, the tool or the job ends, so those calls flush it before they send anything
 * else.
 */
#include "machine/drivers/vav_driver.h"

#include <cmath>
#include <memory>

#include "foundation/checked_files.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "machine/drivers/arc_runs.h"
#include "machine/drivers/driver_transport.h"
#include "machine/serial_link.h"
#include "platform/files.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {

uint8_t VavInitRequest = 1;

namespace {

// Stands for "position not known". It lies far from normal coordinates, so the next move sees
// every axis as changed and states all three.
constexpr float kUnknown = -10000.0f;
constexpr uint8_t kMoveNone = 0, kMoveRapid = 11, kMoveMachining = 12;
constexpr const char* kInitFile = "VAV.DEV";
// The line an export file holds in place of the initialisation file's
// contents; the export files keep their lines as they were.
constexpr const char* kInitLine = "Steuerungs-Initialisierung";
constexpr int16_t kTextIsMissing = 1809;
constexpr uint16_t kInitBlock = 1000;

struct TVavStateRec {
  int32_t SpeedSent = 0;
  int32_t SpindleSent = 0;
  int32_t SpeedWanted = 0;
  TArcRunRec Run;
  uint8_t LastMove = kMoveNone;
  float LastX = kUnknown, LastY = kUnknown, LastZ = kUnknown;
  uint8_t Linear = 1;
  uint8_t ExportMode = 0;
};

// The vav driver keeps its own pointer beside the shared state block.
std::unique_ptr<TVavStateRec> g_state;
const TMachineRec* g_rec = nullptr;

// The target is taken from the open state. Without one it falls back to the machine record, where
// COM port 0 means export.
void Send(const std::string& line) {
  const bool exportMode = g_state ? g_state->ExportMode != 0 : (g_rec && g_rec->ComPort == 0);
  SendCommandLine(line, exportMode, kVavExportFile);
}

// AxisFactor is the length in mm of one machine unit: with 0.01, a position of 12.5 mm goes out as
// 1250.
std::string Coord(const TMachineRec& rec, int axis, double mm) {
  return RoundedText(mm / rec.AxisFactor[axis]);
}

// Speeds are sent late, just before the move that needs them, so several speed changes without a
// cut between them cost one command at most.
void StateSpeed(TVavStateRec& s) {
  s.LastMove = kMoveMachining;
  if (s.SpeedWanted != s.SpeedSent) {
    Send("VS" + std::to_string(s.SpeedWanted) + ";");
    s.SpeedSent = s.SpeedWanted;
  }
}

// Sends one straight move with the shortest command that covers the axes that changed. A rapid
// move overwrites SpeedWanted, so the caller has to set the cutting speed again before the next
// cut.
void SendVavMove(const TMachineRec& rec, TVavStateRec& s, bool rapid, float x, float y, float z) {
  auto moved = [&](float now, float last, float threshold) {
    return std::fabs(double(now) - last) >= threshold;
  };
  if (s.LastMove != kMoveNone) {
    // After a straight move a step counts from MinStep on; after an arc it has to reach one whole
    // machine unit. A smaller step is dropped and the last position stays as it was, so small
    // steps add up until they pass the threshold. The first move after opening skips this test.
    const float tx = s.Linear ? rec.MinStep : rec.AxisFactor[0];
    const float ty = s.Linear ? rec.MinStep : rec.AxisFactor[1];
    const float tz = s.Linear ? rec.MinStep : rec.AxisFactor[2];
    if (!moved(x, s.LastX, tx) && !moved(y, s.LastY, ty) && !moved(z, s.LastZ, tz)) return;
  }
  if (rapid) {
    s.LastMove = kMoveRapid;
    // MaxFeed is in metres per minute: 1.2 / 0.06 gives 20 mm/s, times 1000 gives 20000
    // micrometres per second.
    s.SpeedWanted = RoundToInt32(double(rec.MaxFeed) / 0.06 * 1000.0);
    if (s.SpeedWanted != s.SpeedSent) {
      Send("VS-" + std::to_string(s.SpeedWanted) + ";");
      s.SpeedSent = s.SpeedWanted;
    }
  } else {
    StateSpeed(s);
  }
  const bool dx = moved(x, s.LastX, rec.AxisFactor[0]);
  const bool dy = moved(y, s.LastY, rec.AxisFactor[1]);
  const bool dz = moved(z, s.LastZ, rec.AxisFactor[2]);
  const std::string xs = Coord(rec, 0, x), ys = Coord(rec, 1, y), zs = Coord(rec, 2, z);
  // Z together with X or Y needs the three-axis form, which states all coordinates even if one of
  // them did not change.
  if (dz && (dx || dy)) Send("A3" + xs + "," + ys + "," + zs + ";");
  else if (dx && dy) Send("PA" + xs + "," + ys + ";");
  else if (dx) Send("XA" + xs + ";");
  else if (dy) Send("YA" + ys + ";");
  else Send("ZA" + zs + ";");
  s.Linear = 1;
  s.LastX = x, s.LastY = y, s.LastZ = z;
}

// The command carries the centre and the angle but no end point, so the end is noted here for the
// next move. LastZ stays, as the arc runs in the XY plane.
void SendVavArc(const TMachineRec& rec, TVavStateRec& s, const TArcRunRec& run,
                const TElementRec& end) {
  StateSpeed(s);
  // Sweep is in radians and the command counts the other way round: a sweep of -1.5708 goes out as
  // 90.
  const double degrees = -double(run.Sweep) * 180.0 / 3.141592653589793;
  Send("AA" + Coord(rec, 0, run.CentreX) + "," + Coord(rec, 1, run.CentreY) + "," +
       VavAngleText(degrees) + ";");
  s.Linear = 0;
  s.LastX = end.X;
  s.LastY = end.Y;
}

// Both callbacks hold references to the record and the state, so the result must not be kept
// beyond the lifetime of either.
TArcRunDriver ArcDriver(const TMachineRec& rec, TVavStateRec& s) {
  TArcRunDriver d;
  d.Line = [&rec, &s](bool rapid, float x, float y, float z) { SendVavMove(rec, s, rapid, x, y, z); };
  d.Arc = [&rec, &s](const TArcRunRec& run, const TElementRec& end) { SendVavArc(rec, s, run, end); };
  return d;
}

void Flush(const TMachineRec& rec) {
  if (g_state) RequestArcFlush(g_state->Run, ArcDriver(rec, *g_state));
}

// Sends the initialisation file byte by byte without blanks, line ends and comments in braces: "VS
// 100; {slow}" goes out as "VS100;". If the file is not found, the request stays set and the next
// opening tries again.
void SendVavInitFile(TVavStateRec& s) {
  if (s.ExportMode) {
    AppendExportLine(kVavExportFile, kInitLine);
    VavInitRequest = 0;
    return;
  }
  const std::string found = platform::FindFileCaseInsensitive(kInitFile);
  if (found.empty()) {
    char buffer[kTextBufferSize] = {};
    int16_t length = 0;
    AppendToTextBuffer(buffer, length, GetText(9805, -39) + " " + kInitFile + " " + GetText(kTextIsMissing, -29));
    ShowWarningBuffer(buffer);
    return;
  }
  ClearStatusLine();
  WriteStatusLine(0, GetText(9804, -39), 261, 274);
  TFileVar f;
  // FileMode is changed for this one Reset and put back to 2 at once, because other file code
  // shares it.
  FileMode = 0;
  Assign(f, found);
  Reset(f, 1, 0);
  FileMode = 2;
  if (f.IsOpen()) {
    PurgeComInput();
    // Kept outside the block loop, so a comment that crosses a block boundary is still skipped to
    // its end.
    bool comment = false;
    uint8_t block[kInitBlock];
    uint16_t got = 0;
    do {
      BlockRead(f, block, kInitBlock, got);
      for (uint16_t i = 0; i < got; ++i) {
        if (LinkState != kLinkReady) {
          SetLinkErrorWord();
          break;
        }
        const uint8_t b = block[i];
        if (b == ' ') continue;
        // A line end also closes a comment, so a missing closing brace costs no more than the rest
        // of its line.
        if (b == 13 || b == 10 || b == '{') {
          comment = b == '{';
          continue;
        }
        if (b == '}') {
          comment = false;
          continue;
        }
        if (!comment) SendByte(b);
      }
    } while (got == kInitBlock && LinkState == kLinkReady);
    Close(f);
  }
  ClearStatusLine();
  VavInitRequest = 0;
}

void SetOutput(int output, int state) {
  Send("!O" + std::to_string(output) + "," + std::to_string(state) + ";");
}

void VavOpen(TMachineRec& rec, const TToolRec*) {
  g_rec = &rec;
  if (!g_state) g_state = std::make_unique<TVavStateRec>();
  TVavStateRec& s = *g_state;
  if (!s.Run.Allocated()) s.Run.Allocate();
  s.LastMove = kMoveNone;
  s.LastX = s.LastY = s.LastZ = kUnknown;
  s.Linear = 1;
  s.SpindleSent = 0;
  LinkState = kLinkReady;
  // The two speeds differ on purpose: a first cut made before any speed was set still sends
  // "VS16666;".
  s.SpeedSent = 16667;
  s.SpeedWanted = 16666;
  // Has to be set before the first Send below, which reads it to choose between port and file.
  s.ExportMode = rec.ComPort == 0;
  if (s.ExportMode) StartExport(kVavExportFile);
  else OpenDriverPort(rec);
  if (rec.ReferenceAtOpen == 'J' || VavInitRequest) SendVavInitFile(s);
  if (rec.Aux2 == 'J') SetOutput(3, 1);
  if (rec.Aux1 == 'J') SetOutput(1, 1);
}

void VavMove(TMachineRec& rec, uint8_t mode, float x, float y, float z) {
  if (!g_state) return;
  TVavStateRec& s = *g_state;
  if (s.Run.Tolerance != 0) {
    const TElementRec p{uint8_t(mode != 0 ? kOpMove : kOpDraw3D), x, y, z};
    FeedArcRun(s.Run, ArcDriver(rec, s), p);
  } else {
    SendVavMove(rec, s, mode != 0, x, y, z);
  }
}

// The feed arrives in mm/s: 20 becomes 20000. The flush comes before SpeedWanted changes, since
// the held points are sent with whatever speed is wanted at that moment.
void VavSpeed(TMachineRec& rec, float v) {
  if (!g_state) return;
  const int32_t w = RoundToInt32(double(v) * 1000.0);
  if (w != g_state->SpeedSent) Flush(rec);
  g_state->SpeedWanted = w;
}

void VavSpindleSpeed(TMachineRec&, float speed) {
  if (!g_state) return;
  const int32_t r = RoundToInt32(speed);
  if (r == g_state->SpindleSent) return;
  g_state->SpindleSent = r;
  Send("RV" + std::to_string(r) + ";");
}

void VavChangeTool(int16_t tool, TMachineRec& rec) {
  if (!g_state) return;
  TVavStateRec& s = *g_state;
  // The points still held belong to the old tool.
  Flush(rec);
  Send("RM0;");
  // The controller counts its tools from 0, so tool 1 gives "SP0,1;". Numbers below 1 send the
  // bare "SP;".
  Send(tool >= 1 ? "SP" + std::to_string(tool - 1) + ",1;" : "SP;");
  Send("!H0;");
  Send("!H0;");
  s.LastX = s.LastY = s.LastZ = kUnknown;
  // The spindle was stopped above, and VavSpindleSpeed would suppress an unchanged speed, so both
  // start and speed are repeated here.
  if (s.SpindleSent >= 1) {
    Send("RM1;");
    Send("RV" + std::to_string(s.SpindleSent) + ";");
  }
}

// The state goes last, because the flush and the output commands still use it. The port is closed
// only when KeepPortOpen is 'N'.
void VavClose(TMachineRec& rec, bool) {
  g_rec = &rec;
  // A job that does not end with a rapid move still gets its last points.
  Flush(rec);
  if (rec.Aux2 == 'J') SetOutput(3, 0);
  if (rec.Aux1 == 'J') SetOutput(1, 0);
  if (rec.ComPort != 0 && rec.KeepPortOpen == 'N') CloseComPort();
  if (g_state) {
    if (g_state->ExportMode) {
      SignalAttention();
      Delay(500);
      ClearStatusLine();
    }
    g_state.reset();
  }
}

}  // namespace

void RequestVavInit() { VavInitRequest = 1; }

void ShowVavNotice() {
  char buffer[kTextBufferSize] = {};
  int16_t length = 0;
  auto text = [&](int16_t n) { AppendToTextBuffer(buffer, length, GetText(n, -39)); };
  auto add = [&](const char* s) { AppendToTextBuffer(buffer, length, s); };
  // Adds the texts from first to last, both included, each followed by a blank. The last text of a
  // paragraph is added on its own to avoid a trailing blank.
  auto pairs = [&](int16_t first, int16_t last) {
    for (int16_t n = first; n <= last; ++n) {
      text(n);
      add(" ");
    }
  };
  pairs(3159, 3166);
  text(3167);
  add(" ");
  text(3168);
  add("\r\n\r\n");
  text(3169);
  add("\r\n");
  pairs(3170, 3175);
  text(3176);
  ShowWarningBuffer(buffer);
}

std::string VavAngleText(double degrees) { return TrimmedText(degrees, 4); }

TMachineDriverOps VavDriverOps() {
  TMachineDriverOps ops;
  ops.Open = VavOpen;
  ops.Move = VavMove;
  ops.SetSpeedXY = VavSpeed;
  // The controller takes one speed for all axes, so both feed slots share a function and the later
  // call wins.
  ops.SetSpeedZ = VavSpeed;
  ops.SetSpindleSpeed = VavSpindleSpeed;
  ops.SpindleOn = [](TMachineRec&) {
    if (g_state) Send("RM1;");
  };
  ops.SpindleOff = [](TMachineRec&) {
    if (g_state) Send("RM0;");
  };
  ops.ChangeTool = VavChangeTool;
  ops.Close = VavClose;
  return ops;
}

}  // namespace zarn
