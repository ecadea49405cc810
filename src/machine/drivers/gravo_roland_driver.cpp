/*
 * Turns job operations into text commands for three machine types that share one kind of state
 * block, with rec.Type choosing the wording. GravoOpen creates the block and sends the start-up
 * lines; the other operations do nothing without it, and GravoClose frees it. Speeds are only
 * noted in SpeedWanted and go out with a later move, when they differ from SpeedSent. Command
 * lines pass through Send, which picks port or export file by the ExportMode fixed at opening.
 */
#include "machine/drivers/gravo_roland_driver.h"

#include <algorithm>
#include <cmath>

#include "machine/drivers/driver_transport.h"
#include "machine/serial_link.h"

namespace zarn {

namespace {

constexpr uint8_t kGravograph = 8;
constexpr uint8_t kRoland3D = 9;
constexpr uint8_t kRoland2D = 10;
constexpr float kUnknown = -10000.0f;
constexpr uint8_t kMoveNone = 0, kMoveDraw2D = 10, kMoveRapid = 11, kMoveMachining = 12;

struct TGravoStateRec : TDriverStateBlock {
  explicit TGravoStateRec(uint8_t type) : TDriverStateBlock(type) {}
  float SpeedSent = 0;
  float SpeedWanted = 0;
  uint8_t LastMove = kMoveNone;
  float LastX = kUnknown, LastY = kUnknown, LastZ = kUnknown;
  uint8_t ExportMode = 0;
  uint8_t PausePending = 0;
  uint8_t SpindleOn = 0;
};

// Null when no block exists or it belongs to another machine type, even a sibling type of this
// driver; GravoOpen then builds a new one.
TGravoStateRec* State(const TMachineRec& rec) {
  return DriverStateBlock && DriverStateBlock->Owner == rec.Type
             ? dynamic_cast<TGravoStateRec*>(DriverStateBlock.get())
             : nullptr;
}

const char* ExportFile(const TMachineRec& rec) {
  return rec.Type == kGravograph ? kGravoExportFile : kRolandExportFile;
}

void Send(const TMachineRec& rec, const TGravoStateRec& s, const std::string& line) {
  SendCommandLine(line, s.ExportMode != 0, ExportFile(rec));
}

// A MaxFeed of 6 gives 6 / 0.06 = 100.
float RapidSpeed(const TMachineRec& rec) { return rec.MaxFeed / 0.06f; }

std::string SpeedText(float v) { return RoundedText(v); }

void GravoOpen(TMachineRec& rec, const TToolRec*) {
  if (!State(rec)) DriverStateBlock = std::make_unique<TGravoStateRec>(rec.Type);
  TGravoStateRec& s = *State(rec);
  // Both speeds start equal because the opening lines below send this very value, so no move
  // repeats it until the speed changes.
  s.SpeedSent = RapidSpeed(rec);
  s.SpeedWanted = s.SpeedSent;
  s.LastMove = kMoveNone;
  s.LastX = s.LastY = s.LastZ = kUnknown;
  s.SpindleOn = 0;
  // Decided before the first Send, which reads it; port number 0 means export.
  s.ExportMode = rec.ComPort == 0;
  if (s.ExportMode) StartExport(ExportFile(rec));
  LinkState = kLinkReady;
  if (!s.ExportMode) OpenDriverPort(rec);
  s.PausePending = rec.PauseAtOpen == 'J';
  const std::string v = SpeedText(s.SpeedWanted);
  switch (rec.Type) {
    case kGravograph:
      Send(rec, s, "^DF");
      if (rec.PauseAtOpen == 'J') Send(rec, s, "!NR");
      Send(rec, s, "V " + v);
      break;
    case kRoland3D:
      if (rec.PauseAtOpen == 'J') Send(rec, s, "!NR");
      Send(rec, s, "V " + v);
      Send(rec, s, "F " + v);
      break;
    default:
      Send(rec, s, "^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;");
      Send(rec, s, "!RC20000;!MC1;");
      Send(rec, s, "!PZ0,4250;");
      Send(rec, s, "!PZ-100,200;");
      Send(rec, s, "^VS" + v);
      Send(rec, s, "!VZ" + v);
      break;
  }
}

bool MovedBy(float now, float last, float step) { return std::fabs(now - last) >= step; }

void GravoMove(TMachineRec& rec, uint8_t mode, float x, float y, float z) {
  TGravoStateRec* s = State(rec);
  if (!s) return;
  const float step = rec.MinStep;
  const bool planar = rec.Type == kRoland2D;
  // Steps below MinStep are dropped without updating the last position, so small steps add up:
  // with MinStep 0.1 and steps of 0.04, the third one, 0.12 away, goes out. On the Roland 2D a
  // change in Z alone sends nothing.
  if (s->LastMove != kMoveNone && !MovedBy(x, s->LastX, step) && !MovedBy(y, s->LastY, step) &&
      (planar || !MovedBy(z, s->LastZ, step)))
    return;
  // Coordinates go out as whole multiples of the axis factor: 12.5 with a factor of 0.01 becomes
  // 1250.
  const std::string xs = RoundedText(double(x) / rec.AxisFactor[0]);
  const std::string ys = RoundedText(double(y) / rec.AxisFactor[1]);
  if (planar) {
    std::string start;
    if (mode != 0) {
      s->LastMove = kMoveRapid;
      start = "^PU";
    } else {
      // A new speed waits through pen-up moves and is sent just before the next drawing move.
      if (s->SpeedWanted != s->SpeedSent) {
        Send(rec, *s, "^VS" + SpeedText(s->SpeedWanted));
        Send(rec, *s, "!VZ" + SpeedText(s->SpeedWanted));
        s->SpeedSent = s->SpeedWanted;
      }
      s->LastMove = kMoveDraw2D;
      start = "^PD";
    }
    Send(rec, *s, start + xs + "," + ys + ";");
  } else {
    const std::string zs = RoundedText(-double(z) / rec.AxisFactor[2]);
    if (mode != 0) {
      s->LastMove = kMoveRapid;
      // A rapid move overwrites SpeedWanted, so the feed has to be set again before the next
      // machining move, or that one runs at rapid speed.
      s->SpeedWanted = RapidSpeed(rec);
    } else {
      s->LastMove = kMoveMachining;
    }
    if (s->SpeedWanted != s->SpeedSent) {
      Send(rec, *s, "V " + SpeedText(s->SpeedWanted));
      if (rec.Type == kRoland3D) Send(rec, *s, "F " + SpeedText(s->SpeedWanted));
      s->SpeedSent = s->SpeedWanted;
    }
    Send(rec, *s, "Z " + xs + " " + ys + " " + zs);
  }
  s->LastX = x;
  s->LastY = y;
  s->LastZ = z;
}

void GravoSpeedXY(TMachineRec& rec, float v) {
  TGravoStateRec* s = State(rec);
  if (!s) return;
  if (rec.Type == kRoland2D || v != s->SpeedSent) s->SpeedWanted = v;
}

void GravoSpeedZ(TMachineRec& rec, float v) {
  // Capped at 50 except on the Roland 2D. Z and XY share SpeedWanted, so the capped value holds
  // until another speed replaces it.
  if (rec.Type != kRoland2D) v = std::min(v, 50.0f);
  GravoSpeedXY(rec, v);
}

void GravoSpindleOn(TMachineRec& rec) {
  TGravoStateRec* s = State(rec);
  if (!s) return;
  switch (rec.Type) {
    case kGravograph:
      // The flag keeps "! 1" from going out twice and lets GravoSpindleOff stay silent when the
      // spindle was not switched on from here.
      if (rec.SpindleControl == 'J' && s->SpindleOn == 0) {
        Send(rec, *s, "! 1");
        s->SpindleOn = 1;
      }
      break;
    case kRoland3D: Send(rec, *s, "!MC 1"); break;
    default: Send(rec, *s, "!MC1"); break;
  }
}

void GravoSpindleOff(TMachineRec& rec) {
  TGravoStateRec* s = State(rec);
  if (!s) return;
  switch (rec.Type) {
    case kGravograph:
      if (s->SpindleOn == 1) {
        Send(rec, *s, "! 0");
        s->SpindleOn = 0;
      }
      break;
    case kRoland3D: Send(rec, *s, "!MC 0"); break;
    default: Send(rec, *s, "!MC0"); break;
  }
}

void GravoSpindleSpeed(TMachineRec& rec, float speed) {
  TGravoStateRec* s = State(rec);
  if (!s || rec.Type == kGravograph || rec.SpindleControl != 'J') return;
  if (speed < rec.MinSpindle) speed = rec.MinSpindle;
  else if (speed > rec.MaxSpindle) speed = rec.MaxSpindle;
  Send(rec, *s, (rec.Type == kRoland3D ? "!RC " : "!RC") + RoundedText(speed));
}

void GravoChangeTool(int16_t, TMachineRec& rec) {
  TGravoStateRec* s = State(rec);
  if (!s) return;
  // A pause asked for at opening stands in for the one at the first tool change; PausePending is
  // cleared below so that later changes pause.
  if (rec.PauseAtToolChange == 'J' && s->PausePending == 0) {
    switch (rec.Type) {
      case kGravograph:
        GravoSpindleOff(rec);
        Send(rec, *s, "!NR");
        GravoSpindleOn(rec);
        break;
      case kRoland3D:
        Send(rec, *s, "!MC 0");
        Send(rec, *s, "!NR");
        break;
      default:
        Send(rec, *s, "!MC0");
        Send(rec, *s, "^PU");
        Send(rec, *s, "!NR");
        break;
    }
  }
  s->PausePending = 0;
  // Forgetting the position makes the next move go out even if it returns to the same point.
  s->LastX = s->LastY = s->LastZ = kUnknown;
}

void GravoClose(TMachineRec& rec, bool) {
  TGravoStateRec* s = State(rec);
  if (!s) return;
  switch (rec.Type) {
    case kGravograph: Send(rec, *s, "H"); break;
    case kRoland3D:
      Send(rec, *s, "!ZM 0");
      Send(rec, *s, "!ZM 0");
      break;
    default:
      Send(rec, *s, "^PU;!MC0;");
      Send(rec, *s, "!PZ0,4250;^PU;");
      break;
  }
  if (rec.ComPort != 0 && rec.KeepPortOpen == 'N') CloseComPort();
  if (s->ExportMode) EndExportAsking(ExportFile(rec));
  // Freed last, since Send and the export question above still read ExportMode.
  DriverStateBlock.reset();
}

}  // namespace

TMachineDriverOps GravoRolandDriverOps() {
  TMachineDriverOps ops;
  ops.Open = GravoOpen;
  ops.Move = GravoMove;
  ops.SetSpeedXY = GravoSpeedXY;
  ops.SetSpeedZ = GravoSpeedZ;
  ops.SpindleOn = GravoSpindleOn;
  ops.SpindleOff = GravoSpindleOff;
  ops.SetSpindleSpeed = GravoSpindleSpeed;
  ops.ChangeTool = GravoChangeTool;
  ops.Close = GravoClose;
  return ops;
}

}  // namespace zarn
