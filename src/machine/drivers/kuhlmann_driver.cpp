/*
 * Drives a machine over the serial link with text lines and reads its replies during set-up,
 * probing and position queries. KuhlmannOpen creates the state block, opens the port and runs the
 * set-up dialogue. Moves are fed to an arc run, which sends lines or arcs through the ArcDriver
 * callbacks, or go straight to SendMove when the tolerance is 0. Because the run may still hold
 * points, Flush comes before output that must follow the path. A failure sets MachineErrorWord,
 * which silences the sender and ends the read loops.
 */
#include "machine/drivers/kuhlmann_driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "machine/drivers/arc_runs.h"
#include "machine/drivers/driver_transport.h"
#include "machine/serial_link.h"
#include "ui/info_panel.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

constexpr uint8_t kKuhlmann = 5;
constexpr float kUnknown = -10000.0f;
constexpr int kQueryTries = 1001;
constexpr float kProbeSteps[] = {2.0f, 0.5f, 0.1f, 0.02f, 0.005f};
constexpr int32_t kSetupBusyDelay = 20000;
constexpr int32_t kNormalBusyDelay = 2000;
// Machine error kinds of a failure without a link fault: a probing cycle
// that found no surface, a position the controller never gave.
constexpr uint16_t kErrorNotMeasured = 10;
constexpr uint16_t kErrorPositionUnknown = 8;

struct TKuhlmannStateRec : TDriverStateBlock {
  TKuhlmannStateRec() : TDriverStateBlock(kKuhlmann) {}
  // 0 sent against 1 wanted makes the first move send a V line even if no speed was set.
  float SpeedSent = 0;
  float SpeedWanted = 1;
  TArcRunRec Run;
  float LastX = kUnknown, LastY = kUnknown, LastZ = kUnknown;
};

TKuhlmannStateRec* State() {
  return DriverStateBlock && DriverStateBlock->Owner == kKuhlmann
             ? dynamic_cast<TKuhlmannStateRec*>(DriverStateBlock.get())
             : nullptr;
}

const std::string kCrLf = "\r\n";

std::string Dec(double v) { return TrimmedText(v, 3); }

void Output(int n, bool on) { SendKuhlmannLine("FK" + std::to_string(n) + (on ? "E " : "A ")); }

void WaitLine(float seconds) { SendKuhlmannLine("FT " + FixedText(seconds, 2) + " "); }

enum class ReadKind { Long, Within500, Wait };

// Bytes up to and with LF; every byte read passes TakeLinkError.
std::string ReadReply(ReadKind kind) {
  std::string reply;
  // With an error already pending nothing is read; after a link failure the part read so far is
  // returned, so the text alone does not prove a complete reply.
  while (MachineErrorWord == 0) {
    uint8_t b = 0;
    switch (kind) {
      case ReadKind::Long: b = ReadByteLong(); break;
      case ReadKind::Within500: b = ReadByteWithin(500); break;
      case ReadKind::Wait: b = ReadByteWait(); break;
    }
    if (LinkState != kLinkReady) {
      TakeLinkError();
      break;
    }
    reply.push_back(char(b));
    if (b == 10) break;
  }
  return reply;
}

void SendMove(const TMachineRec& rec, TKuhlmannStateRec& s, bool rapid, float x, float y, float z) {
  const bool moved = std::fabs(double(x) - s.LastX) >= rec.AxisFactor[0] ||
                     std::fabs(double(y) - s.LastY) >= rec.AxisFactor[1] ||
                     std::fabs(double(z) - s.LastZ) >= rec.AxisFactor[2];
  if (!moved) return;
  // This overwrites the feed, so a speed has to be set again before the next machining move.
  if (rapid) s.SpeedWanted = rec.RapidSpeed;
  if (s.SpeedWanted != s.SpeedSent) {
    SendKuhlmannLine("V " + Dec(s.SpeedWanted) + kCrLf);
    s.SpeedSent = s.SpeedWanted;
  }
  SendKuhlmannLine("Z " + Dec(x) + " " + Dec(y) + " " + Dec(-double(z)) + kCrLf);
  s.LastX = x, s.LastY = y, s.LastZ = z;
}

void SendArc(TKuhlmannStateRec& s, const TArcRunRec& run, const TElementRec& end) {
  if (s.SpeedWanted != s.SpeedSent) {
    SendKuhlmannLine("V " + Dec(s.SpeedWanted) + kCrLf);
    s.SpeedSent = s.SpeedWanted;
  }
  constexpr double kDeg = 180.0 / 3.141592653589793;
  // Angles go out in degrees: a sweep of pi/2 becomes 90. LastZ stays as it is, since only X and Y
  // are taken from the end point.
  SendKuhlmannLine("AB " + Dec(run.StartAngle * kDeg) + " " + Dec(run.Sweep * kDeg) + " " +
                   Dec(run.Radius) + kCrLf);
  s.LastX = end.X;
  s.LastY = end.Y;
}

// The callbacks hold references to rec and the state, so the result is built anew for each use and
// must not outlive either.
TArcRunDriver ArcDriver(const TMachineRec& rec, TKuhlmannStateRec& s) {
  TArcRunDriver d;
  d.Line = [&rec, &s](bool rapid, float x, float y, float z) { SendMove(rec, s, rapid, x, y, z); };
  d.Arc = [&s](const TArcRunRec& run, const TElementRec& end) { SendArc(s, run, end); };
  d.RefinedTest = true;
  return d;
}

void Flush(const TMachineRec& rec) {
  if (TKuhlmannStateRec* s = State()) RequestArcFlush(s->Run, ArcDriver(rec, *s));
}

std::string Param(double v, int decimals) { return FixedText(v, decimals); }

bool Failed() { return MachineErrorWord != 0; }

// The first failure ends the dialogue and leaves MachineErrorWord set for KuhlmannOpen to see.
void KuhlmannSetup(const TMachineRec& rec) {
  BusyMessageDelay = kSetupBusyDelay;
  SendKuhlmannLine(std::string(30, '\x04') + " GN ZD ");
  if (Failed()) return;
  std::string factors;
  // Each factor goes out as its reciprocal: 0.01 gives "100.00000". The same text is used again in
  // the KD line.
  for (int i = 0; i < 4; ++i)
    factors += (i ? " " : "") + Param(1.0 / double(rec.AxisFactor[i]), 5);
  SendKuhlmannLine(factors + kCrLf);
  if (Failed()) return;
  SendKuhlmannLine(Param(rec.TravelX, 3) + " " + Param(rec.TravelY, 3) + " " + Param(rec.TravelZ, 3) +
                   " " + Param(rec.TravelX, 3) + kCrLf);
  if (Failed()) return;
  SendKuhlmannLine(std::string(1, '\x03'));
  if (Failed()) return;
  PurgeComPort();
  SendKuhlmannLine(" OS");
  const std::string state = ReadReply(ReadKind::Long);
  ClearStatusLine();
  if (Failed()) return;
  // A complete reply ends with LF; with CR before it, the third character from the end is the last
  // of the text. The size test guards the index.
  const bool ready = state.size() >= 3 && state[state.size() - 3] == 'B';
  if (!ready) {
    SendKuhlmannLine("OX ");
    std::string reply = ReadReply(ReadKind::Within500);
    ClearStatusLine();
    if (Failed()) return;
    const double value = TakeReplyNumber(reply);
    SendKuhlmannLine(FixedText(value / 3, 2) + kCrLf);
    // The first byte is the length of the text that follows; the limit of 15 keeps a larger length
    // byte from reading further.
    const uint8_t* p = rec.KuhlmannParams;
    const std::string params(reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], 15));
    SendKuhlmannLine(params + "  1" + kCrLf);
    if (Failed()) return;
  }
  SendKuhlmannLine("OE");
  ReadReply(ReadKind::Long);
  if (Failed()) return;
  SendKuhlmannLine("KD " + factors + " 3 1000" + kCrLf);
  if (Failed()) return;
  SendKuhlmannLine("KS ");
  if (Failed()) return;
  Output(9, false);
  Output(8, false);
  if (Failed()) return;
  SendKuhlmannLine("KB 0 0 R 0" + kCrLf);
  if (Failed()) return;
  SendKuhlmannLine("VV" + kCrLf);
  if (Failed()) return;
  BusyMessageDelay = kNormalBusyDelay;
}

void KuhlmannOpen(TMachineRec& rec, const TToolRec*) {
  if (!State()) DriverStateBlock = std::make_unique<TKuhlmannStateRec>();
  TKuhlmannStateRec& s = *State();
  if (!s.Run.Allocated()) s.Run.Allocate();
  LinkState = kLinkReady;
  // Cleared before the port is opened, since the sender drops every line while it is set; an error
  // from the set-up itself then stands.
  MachineErrorWord = 0;
  s.SpeedSent = 0;
  s.SpeedWanted = 1;
  s.LastX = s.LastY = s.LastZ = kUnknown;
  OpenDriverPort(rec);
  KuhlmannSetup(rec);
  if (Failed()) return;
  if (rec.Aux2 == 'J') Output(8, true);
  if (rec.Aux1 == 'J') Output(9, true);
}

void KuhlmannMove(TMachineRec& rec, uint8_t mode, float x, float y, float z) {
  TKuhlmannStateRec* s = State();
  if (!s) return;
  // With a tolerance the point may be held back in the run, so nothing that must come after it may
  // be sent without a Flush.
  if (s->Run.Tolerance != 0) {
    const TElementRec p{uint8_t(mode != 0 ? kOpMove : kOpDraw3D), x, y, z};
    FeedArcRun(s->Run, ArcDriver(rec, *s), p);
  } else {
    SendMove(rec, *s, mode != 0, x, y, z);
  }
}

void KuhlmannSpeed(TMachineRec& rec, float v) {
  TKuhlmannStateRec* s = State();
  if (!s) return;
  const float w = v * 0.06f;
  // A v of 50 becomes 50 * 0.06 = 3. The held points belong to the old speed, so they are flushed
  // before SpeedWanted changes.
  if (w != s->SpeedSent) Flush(rec);
  s->SpeedWanted = w;
}

void KuhlmannSpindleSpeed(TMachineRec& rec, float speed) {
  Flush(rec);
  SendKuhlmannLine("FD " + std::to_string(KuhlmannSpindleCode(speed)) + kCrLf);
}

void SpindleOnLine() { SendKuhlmannLine("FKT 11 E 3.00 0.00 FKSE" + kCrLf); }

void KuhlmannWorkOn(TMachineRec& rec) {
  SpindleOnLine();
  Output(7, false);
  if (rec.Aux2 == 'J') Output(8, true);
  if (rec.Aux1 == 'J') Output(9, true);
  WaitLine(std::max(float(rec.SpindleRunUp), 1.0f));
  if (rec.KuhlmannLwLines == 'J') SendKuhlmannLine("LW 2 0 3 ");
}

void KuhlmannWorkOff(TMachineRec& rec) {
  Flush(rec);
  SendKuhlmannLine("FKSA" + kCrLf);
  Output(8, false);
  Output(9, false);
  Output(7, true);
  WaitLine(std::max(float(rec.SpindleRunUp), 1.0f));
  if (rec.KuhlmannLwLines == 'J') SendKuhlmannLine("LW 1 0 3 ");
}

// Feels for the surface from ToolProbeZ in ever finer steps: z grows until the input reports
// contact, goes back by one step and continues with the next size. Starting at 10 with contact
// from 13.332 on, the five sizes meet it at 14, 13.5, 13.4, 13.34 and 13.335. A result of 0 can
// mean a failure and -1 means no surface, so MachineErrorWord has to be checked.
float KuhlmannMeasureZ(TMachineRec& rec) {
  TKuhlmannStateRec* s = State();
  if (!s) return 0.0f;
  Flush(rec);
  const float px = rec.ToolProbeX, py = rec.ToolProbeY;
  SendMove(rec, *s, true, px, py, 0);
  const float remembered = s->SpeedSent;
  s->SpeedWanted = rec.ProbeSpeed;
  SendMove(rec, *s, false, px, py, rec.ToolProbeZ);
  double z = rec.ToolProbeZ, travelled = 0;
  size_t level = 0;
  bool ranOut = false;
  for (;;) {
    bool contact = false;
    for (;;) {
      z += kProbeSteps[level];
      travelled += kProbeSteps[level];
      // Tested before the move, so no probing step beyond ProbeTravel is sent. Steps taken back
      // are subtracted from the sum too.
      if (travelled > rec.ProbeTravel) {
        ranOut = true;
        break;
      }
      SendMove(rec, *s, false, px, py, float(z));
      SendKuhlmannLine("LI 5 ");
      uint8_t b = 0;
      while (MachineErrorWord == 0) {
        b = ReadByteLong();
        if (LinkState != kLinkReady) {
          TakeLinkError();
          break;
        }
        if (b == '0' || b == '1') break;
      }
      contact = MachineErrorWord == 0 && b == '0';
      if (contact || Failed()) break;
    }
    if (ranOut) break;
    z -= kProbeSteps[level];
    travelled -= kProbeSteps[level];
    ++level;
    if (level >= std::size(kProbeSteps) || Failed()) break;
  }
  KuhlmannMove(rec, 1, px, py, 0);
  s = State();
  if (s) s->SpeedWanted = remembered;
  if (Failed()) return 0.0f;
  if (ranOut) {
    // No surface within the travel: a failure, not a height.
    MachineErrorWord = kErrorNotMeasured;
    return -1.0f;
  }
  // The last step was taken back after contact; adding 0.005 restores the contact height, 13.33 to
  // 13.335 in the example.
  return float(z + 0.005);
}

void KuhlmannQueryPosition(TElementRec& position, TMachineRec&) {
  if (MachineErrorWord != 0) return;
  std::string reply;
  bool answered = false, stopped = false;
  for (int tries = 0; tries < kQueryTries; ++tries) {
    SendKuhlmannLine("OT");
    reply = ReadReply(ReadKind::Wait);
    // A reply that does not start with OT is thrown away and the question sent again, up to 1001
    // times in all.
    if (reply.compare(0, 2, "OT") == 0) {
      answered = true;
      break;
    }
    if (Failed()) break;
    if (CheckEscAbort()) {
      stopped = true;
      break;
    }
  }
  if (!answered) {
    // No position rather than the numbers of a wrong reply.
    position.Op = 0;
    // After a stop by Esc no error is set; only Op 0 tells the caller that there is no position.
    if (!Failed() && !stopped) MachineErrorWord = kErrorPositionUnknown;
    return;
  }
  position.Op = kOpDraw;
  // Each call cuts its number off the front of the reply, so the order of these three calls
  // decides which value is X, Y and Z.
  position.X = float(TakeReplyNumber(reply));
  position.Y = float(TakeReplyNumber(reply));
  position.Z = float(TakeReplyNumber(reply));
}

void FreeState() { DriverStateBlock.reset(); }

void KuhlmannClose(TMachineRec& rec, bool) {
  // Has to come first, while the state and the port still exist, or the end of the path would be
  // lost.
  Flush(rec);
  Output(8, false);
  Output(9, false);
  if (rec.KuhlmannStopOnClose == 'J') SendKuhlmannLine("STOP");
  CloseComPort();
  if (State()) FreeState();
}

// Unlike KuhlmannClose, this drops points still held in the run and does not close the port.
void KuhlmannEndRun(TMachineRec&) {
  SendKuhlmannLine("\x1B O*H\n");
  Output(8, false);
  Output(9, false);
  if (State()) FreeState();
  SendKuhlmannLine("\x1B O*A\n");
}

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// Upper bounds of codes 1 to 126; code 122's bound lies between its
// neighbours.
constexpr std::array<int32_t, 126> kSpindleBounds = {
    7250,  7300,  7350,  7400,  7450,  7500,  7550,  7600,  7650,  7700,  7760,  7820,  7880,
    7940,  8000,  8100,  8200,  8300,  8400,  8500,  8560,  8620,  8680,  8740,  8800,  8880,
    8960,  9040,  9120,  9200,  9240,  9280,  9320,  9360,  9400,  9480,  9560,  9640,  9720,
    9800,  9900,  10000, 10120, 10260, 10300, 10460, 10620, 10780, 10940, 11100, 11220, 11340,
    11460, 11580, 11700, 11840, 11980, 12120, 12260, 12400, 12560, 12720, 12880, 13040, 13200,
    13380, 13560, 13740, 13920, 14100, 14320, 14540, 14760, 14980, 15200, 15520, 15840, 16180,
    16500, 16800, 17080, 17360, 17640, 17920, 18200, 18540, 18880, 19220, 19560, 19900, 20320,
    20740, 21160, 21580, 22000, 22200, 22400, 22600, 22800, 23000, 23540, 24080, 24620, 25160,
    25700, 26420, 27140, 27860, 28580, 29300, 30900, 32500, 33550, 34600, 35800, 37000, 38350,
    39700, 41200, 43000, 44700, 46700, 48700, 51300, 53800, 58500};

}  // namespace

// Values up to 127 pass as codes already. 128 to 7200 give 0, above 58500 gives 127, and in
// between the first bound not below the speed decides: 10000 gives 42, 10001 gives 43. The bounds
// must stay in rising order for that.
int32_t KuhlmannSpindleCode(float speed) {
  const int32_t s = RoundToInt32(speed);
  if (s <= 127) return s;
  if (s <= 7200) return 0;
  if (s > 58500) return 127;
  for (size_t k = 0; k < kSpindleBounds.size(); ++k)
    if (kSpindleBounds[k] >= s) return int32_t(k + 1);
  return 127;
}

// Cuts the first number and everything before it off the reply: "OT 12.5 -3" gives 12.5 and leaves
// " -3". Without a number the result is 0 and the reply ends up empty; a malformed one such as
// "1-2" is cut off and gives 0.
double TakeReplyNumber(std::string& reply) {
  size_t start = 0;
  while (start < reply.size() && !IsNumberChar(reply[start])) ++start;
  size_t end = start;
  while (end < reply.size() && IsNumberChar(reply[end])) ++end;
  const std::string number = reply.substr(start, end - start);
  reply.erase(0, end);
  if (number.empty()) return 0;
  char* stop = nullptr;
  const double value = std::strtod(number.c_str(), &stop);
  if (stop != number.c_str() + number.size() || !std::isfinite(value)) return 0;
  return value;
}

TMachineDriverOps KuhlmannDriverOps() {
  TMachineDriverOps ops;
  ops.Open = KuhlmannOpen;
  ops.Move = KuhlmannMove;
  ops.SetSpeedXY = KuhlmannSpeed;
  ops.SetSpeedZ = KuhlmannSpeed;
  ops.SetSpindleSpeed = KuhlmannSpindleSpeed;
  ops.SpindleOn = [](TMachineRec&) { SpindleOnLine(); };
  ops.SpindleOff = [](TMachineRec&) { SendKuhlmannLine("FKSA" + kCrLf); };
  ops.AuxOn = [](TMachineRec& rec) {
    Flush(rec);
    SendKuhlmannLine("FKSA" + kCrLf);
    Output(6, true);
    // Thousandths become seconds: 1500 gives "FT 1.50 ".
    WaitLine(rec.ToolReleaseWait / 1000.0f);
  };
  ops.AuxOff = [](TMachineRec& rec) {
    Output(6, false);
    WaitLine(rec.ToolReleaseWait / 1000.0f);
  };
  ops.ChangeTool = [](int16_t tool, TMachineRec& rec) {
    if (rec.ToolChanger != 'J') SendKuhlmannLine("WZ " + std::to_string(tool) + "\n");
  };
  ops.WorkOn = KuhlmannWorkOn;
  ops.WorkOff = KuhlmannWorkOff;
  // No output is switched here; the call only sends the path still held.
  ops.SetOutput = [](TMachineRec& rec, float, float) { Flush(rec); };
  ops.HandModeOn = [](TMachineRec& rec) { Flush(rec); };
  ops.MeasureZ = KuhlmannMeasureZ;
  ops.QueryPosition = KuhlmannQueryPosition;
  ops.Close = KuhlmannClose;
  ops.EndRun = KuhlmannEndRun;
  return ops;
}

}  // namespace zarn
