/*
 * Writes a job as a DIN/ISO program text in one of 15 dialects, chosen by Variant. DinOpen creates
 * the state block and writes the program start; the routines for speed, spindle, tool and step
 * just store values there, and the moves compare these with what was last written and put out the
 * differences. Lines gather in a buffer and go to a temporary file, which DinClose renames to the
 * program's name if the writing succeeded. Without a block from DinOpen, or after DinClose, the
 * other routines do nothing.
 */
#include "machine/drivers/din_iso_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "foundation/checked_files.h"
#include "foundation/platform_helpers.h"
#include "machine/drivers/driver_transport.h"
#include "machine/serial_link.h"
#include "ui/number_fields.h"

namespace zarn {

namespace {

constexpr uint8_t kDinType = 3;
constexpr size_t kBufferSize = 5120;
constexpr int kMaxHeaderTools = 199;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Values wanted next stand beside the values last written, and a word goes out where they differ.
// FeedWord records at least 0.01, so setting LastFeedWritten to 0 makes the next feed move state a
// nonzero feed again. CoolantPending does the same by a flag and starts set.
struct TDinMachineStateRec : TDriverStateBlock {
  TDinMachineStateRec() : TDriverStateBlock(kDinType) {}
  ~TDinMachineStateRec() override {
    // A program that was never closed properly does not replace the file.
    if (OutputFile.IsOpen()) {
      unchecked::Close(OutputFile);
      unchecked::Erase(OutputFile);
      LastIOResult = 0;
    }
  }

  int32_t BlockNumber = 0;
  int32_t SpindleSpeed = 0;
  float RotaryFactor = 1.0f;
  uint8_t RotaryOn = 0;
  float Feed = 0.0f;
  uint16_t Tool = 0;
  int16_t Variant = 0;
  uint8_t CoolantOn = 0;
  uint8_t CoolantPending = 1;
  uint8_t M06 = 1;
  float LastX = 0, LastY = 0, LastZ = 0;
  float SafeZ = 0;
  TFileVar OutputFile;
  std::string TargetName;  // the program file; OutputFile is its temporary twin
  bool WriteFailed = false;
  int32_t LastBlockWritten = 0;
  int32_t LastSpindleWritten = 0;
  float LastFeedWritten = 0.0f;
  uint16_t LastToolWritten = 0;
  std::string Buffer;
  float StartX = 0, StartY = 0;
  uint8_t FirstChange = 1;
  std::string ProgramName;
};

// The owner is checked before the cast, so a block left by another driver gives null.
TDinMachineStateRec* State() {
  return DriverStateBlock && DriverStateBlock->Owner == kDinType
             ? static_cast<TDinMachineStateRec*>(DriverStateBlock.get())
             : nullptr;
}

// Rounds to thousandths, the resolution of the printed numbers. Positions are compared after this,
// so a step from 12.3 to 12.3004 gives no word.
float RoundMicro(float v) { return float(std::nearbyint(double(v) * 1000.0) / 1000.0); }

std::string Num(const TDinMachineStateRec& s, double v) { return DinNumberText(v, s.Variant); }
std::string Int(int64_t v) { return std::to_string(v); }

// --- Output ------------------------------------------------------------------

void FlushBuffer(TDinMachineStateRec& s) {
  // Without an open file the text is dropped. A short write is remembered in WriteFailed, and
  // DinClose then discards the whole program.
  if (s.Buffer.empty() || !s.OutputFile.IsOpen()) {
    s.Buffer.clear();
    return;
  }
  uint32_t written = 0;
  BlockWrL(s.OutputFile, s.Buffer.data(), uint32_t(s.Buffer.size()), written);
  if (written != s.Buffer.size()) s.WriteFailed = true;
  s.Buffer.clear();
}

// Puts the N number on the first line after BlockNumber has changed; the lines that follow go
// without one until DinCountStep raises it. Variant 9 raises the number itself, so its lines are
// all numbered. Empty text gives no line, which callers use for a coolant word that may be empty.
void WriteDinLine(TDinMachineStateRec& s, const std::string& text) {
  if (text.empty()) return;
  if (s.Variant == 9 && s.BlockNumber == s.LastBlockWritten) ++s.BlockNumber;
  std::string line;
  if (s.BlockNumber != s.LastBlockWritten) {
    line = "N" + Int(s.BlockNumber) + " " + text;
    s.LastBlockWritten = s.BlockNumber;
  } else {
    line = text;
  }
  line += s.Variant == 1 ? " *\r\n" : "\r\n";
  if (s.Buffer.size() + line.size() >= kBufferSize) FlushBuffer(s);
  s.Buffer += line;
}

// --- Words ---------------------------------------------------------------------

std::string ToolWord(TDinMachineStateRec& s) {
  // Building the word also marks the tool as written, so call this only for text that goes out;
  // otherwise RapidMove would miss the tool change. In variant 6, tool 1005 becomes TT5.
  s.LastToolWritten = s.Tool;
  const int32_t n = s.Tool;
  if (s.Variant == 6 && n >= 1000) return "TT" + Int(n - 1000);
  if (s.Variant == 9) return "GETTOOL " + Int(n);
  return "T" + Int(n);
}

// Like ToolWord, this marks its value as written. Variant 4 takes the speed as a percentage of
// 54000, so 27000 gives S50 and anything higher than 54000 gives S100.
std::string SpindleWord(TDinMachineStateRec& s) {
  int32_t speed = s.SpindleSpeed;
  switch (s.Variant) {
    case 4:
      speed = std::min(speed, int32_t(54000));
      s.LastSpindleWritten = speed;
      return "S" + Int(RoundToInt32(double(speed) * 100.0 / 54000.0));
    case 7: s.LastSpindleWritten = speed; return "G11 S" + Int(speed);
    case 9: s.LastSpindleWritten = speed; return "SPINDLE CW RPM" + Int(speed) + " TIME2000";
    default: s.LastSpindleWritten = speed; return "S" + Int(speed);
  }
}

// The feed is at least 0.01 and is scaled for the dialect. A speed of 20 is stored by DinSetSpeed
// as 20 * 60 / 1000 = 1.2; variant 3 writes F1.2, variant 7 G11 F1200, variant 9 VEL 20000,
// variant 13 F20, and most others F1200.
std::string FeedWord(TDinMachineStateRec& s, float feed) {
  const float f = std::max(feed, 0.01f);
  s.LastFeedWritten = f;
  switch (s.Variant) {
    case 3: return "F" + Num(s, f);
    case 7: return "G11 F" + Num(s, double(f) * 1000.0);
    case 9: return "VEL " + Int(RoundToInt32(double(f) * 1000000.0 / 60.0));
    case 13: return "F" + Num(s, double(f) / 0.06);
    default: return "F" + Num(s, double(f) * 1000.0);
  }
}

// Gives the word once and clears the flag, even when the dialect has nothing to write. In variants
// 1, 6, 8 and 10 the word also starts the spindle, so it comes with the coolant off too.
std::string CoolantWord(TDinMachineStateRec& s) {
  if (!s.CoolantPending) return std::string();
  s.CoolantPending = 0;
  const bool on = s.CoolantOn != 0;
  switch (s.Variant) {
    case 1: return on ? "M13" : "M3";
    case 6:
    case 8:
    case 10: return on ? "M3 M8" : "M3";
    case 7: return on ? "G13 M8" : "G13 M9";
    case 9: return on ? "COOLANT ON" : "COOLANT OFF";
    case 11:
    case 14: return on ? "M8" : "M9";
    case 12: return on ? "M36" : std::string();
    default: return on ? "M8" : std::string();  // 0, 2, 3, 4, 5, 13
  }
}

// The rotary word of a Y value ("" for variant 7, which has none).
std::string RotaryWord(const TDinMachineStateRec& s, float y) {
  const double v = double(y) * double(s.RotaryFactor);
  switch (s.Variant) {
    case 1:
    case 5: return " B" + Num(s, v);
    case 7: return std::string();
    case 8: return " C" + Num(s, v);
    default: return " A" + Num(s, v);
  }
}

// The coordinates of a target that differ from the last position; the last
// position takes them. Never cut, however long.
std::string MoveText(TDinMachineStateRec& s, float x, float y, float z) {
  const float rx = RoundMicro(x), ry = RoundMicro(y), rz = RoundMicro(z);
  std::string c;
  if (rx != s.LastX) {
    c += " X" + Num(s, rx);
    s.LastX = rx;
  }
  if (ry != s.LastY) {
    if (s.RotaryOn) c += RotaryWord(s, ry);
    else c += (s.Variant == 11 ? " Z" : " Y") + Num(s, ry);
    s.LastY = ry;
  }
  if (rz != s.LastZ) {
    // The job counts Z downwards and the program upwards, so the sign turns: z = 2 is written as
    // Z-2. Variant 11 works in the G18 plane and therefore has Y and Z exchanged.
    c += (s.Variant == 11 ? " Y" : " Z") + Num(s, -double(rz));
    s.LastZ = rz;
  }
  return c;
}

// Without spindle control by the machine the speed stays 0, whatever the tool or job asks for.
void SetSpindle(TDinMachineStateRec& s, const TMachineRec& rec, float speed) {
  s.SpindleSpeed = rec.SpindleControl == 'J' ? RoundToInt32(speed) : 0;
}

// --- Program start -----------------------------------------------------------------

void HeaderComments(TDinMachineStateRec& s, const TToolRec* tools) {
  std::string prefix, suffix;
  switch (s.Variant) {
    case 3:
    case 9:
      WriteDinLine(s, "IMF_PBL");
      prefix = ";";
      break;
    case 12: prefix = ";"; break;
    case 6:
    case 11:
    case 14: return;
    default:
      prefix = "(";
      suffix = ")";
  }
  std::string when;
  GetDateTimeText(when);
  WriteDinLine(s, prefix + " " + when + " " + suffix);
  if (!tools) return;
  auto r = [](uint8_t width, uint8_t decimals, float v) {
    std::string t;
    RealToText(width, decimals, t, v);
    return t;
  };
  // The list ends at the first record with station 0, or after 199 tools. The name is stored with
  // its length in byte 0, which is limited to 40 here.
  for (int i = 0; i < kMaxHeaderTools && tools[i].Station != 0; ++i) {
    const TToolRec& t = tools[i];
    const std::string name(reinterpret_cast<const char*>(t.Name + 1), std::min<size_t>(t.Name[0], 40));
    WriteDinLine(s, prefix + " WSt=" + r(6, 0, float(t.Station)) + "  Weg=" + r(6, 0, t.PathUsed) +
                        "  FrText=" + name + "  ---" + suffix);
    WriteDinLine(s, prefix + " FEt=" + r(6, 3, t.PlungeDepth) + "  Off=" + r(6, 3, t.ClearanceHeight) +
                        "  FrS=" + r(6, 3, t.TipRadius) + "  FWi=" + r(6, 3, t.FlankAngle) + suffix);
    WriteDinLine(s, prefix + " FrK=" + r(6, 3, t.BallRadius) + "  VXY=" + r(6, 3, t.FeedXY) +
                        "  EVZ=" + r(6, 3, t.PlungeFeed) + "  Spd=" + r(6, 0, t.SpindleSpeed) + suffix);
    WriteDinLine(s, prefix + " Zu1=" + r(6, 3, t.Infeed[0]) + "  Zu2=" + r(6, 3, t.Infeed[1]) +
                        "  Zu3=" + r(6, 3, t.Infeed[2]) + "  Zu4=" + r(6, 3, t.Infeed[3]) +
                        "  Zu5=" + r(6, 3, t.Infeed[4]) + suffix);
  }
}

// Writes the opening lines of the dialect. Raising BlockNumber first gives the first line its
// number. Most variants state the first tool here, so the first rapid move needs no change;
// variants 8, 9 and 10 do not, and for them that move writes the tool through ToolChange.
void ProgramStart(TDinMachineStateRec& s, const TMachineRec& rec, float startX, float startY) {
  ++s.BlockNumber;
  const std::string x = Num(s, startX), y = Num(s, startY);
  const std::string startMove = "G0 G40 G90 X" + x + " Y" + y;
  const std::string tx = Num(s, rec.TravelX), ty = Num(s, rec.TravelY), tz = Num(s, rec.TravelZ);
  auto line = [&s](const std::string& text) { WriteDinLine(s, text); };
  auto pending = [&s] { s.CoolantPending = 1; };
  switch (s.Variant) {
    case 1:
      line("%" + s.ProgramName + " G71");
      line("G30 G17 X" + Num(s, 0) + " Y" + Num(s, 0) + " Z" + Num(s, 0));
      line("G31 G90 X" + tx + " Y" + ty + " Z" + tz);
      // Variant 1 has its own program header and then shares the tool line and start move with
      // variants 0 and 13.
      [[fallthrough]];
    case 0:
    case 13:
      line(ToolWord(s) + " G17 " + SpindleWord(s) + " M6");
      pending();
      line(startMove);
      break;
    case 2:
      line("G90");
      line("G52");
      line(ToolWord(s));
      line(SpindleWord(s));
      pending();
      line("G0 X" + x + " Y" + y);
      line("G1 Z0 " + FeedWord(s, 0.8f));
      break;
    case 3:
      line("%");
      line(ToolWord(s) + " " + SpindleWord(s));
      pending();
      line("G0 G90 X" + x + " Y" + y);
      s.LastFeedWritten = 0;
      break;
    case 4:
      line("G90");
      line("R X" + x + " Y" + y);
      line("R Z10.");
      line("M05");
      line("G49 R");
      line("M1201");
      line(ToolWord(s) + " M06");
      line("G48 R");
      line("M03 " + SpindleWord(s) + " R Z0.0");
      break;
    case 5:
      line("G98 X" + Num(s, 0) + " Y" + Num(s, 0) + " Z" + Num(s, 0) + " I" + tx + " J" + ty + " K" + tz);
      line(ToolWord(s) + " G17" + (s.M06 ? " M06" : " M66"));
      line(SpindleWord(s) + " M3");
      pending();
      line(startMove);
      break;
    case 6: {
      line(s.ProgramName + "*%");
      const std::string speed = SpindleWord(s);
      line("G64 G17 G90 " + speed + " M3 " + ToolWord(s));
      pending();
      line("G0 X" + x + " Y" + y);
      break;
    }
    case 7:
      line("H<R7>=");
      line("P1000");
      line("G13 M5");
      line(ToolWord(s) + " G17 " + SpindleWord(s) + " M6");
      pending();
      line("M3");
      line(startMove);
      break;
    case 8:
    case 10:
      line("%1");
      line("G0 G90 X" + x + " Y" + y);
      break;
    case 9:
      line("FASTVEL 16700");
      line("FASTABS X" + x + " Y" + y);
      break;
    case 11:
      line("%PM9000");
      line("N9000");
      line("G18 " + ToolWord(s) + " M6");
      line("G40 " + SpindleWord(s) + " M3");
      pending();
      line("G0 X" + x + " Y" + y);
      break;
    case 12:
      line("G00");
      line("(UOT,1,X0,Y0,Z-200)");
      line("G17");
      line("M05 S0");
      line("G79 Z0");
      line(ToolWord(s) + " M6");
      line("h1");
      line("M3 " + SpindleWord(s));
      line("G00 G90");
      pending();
      line("G0 X" + x + " Y" + y);
      break;
    case 14:
      line(ToolWord(s) + " L31");
      line("M3 " + SpindleWord(s));
      line("M41");
      pending();
      line("G0 X" + x + " Y" + y);
      break;
  }
}

// --- Moves ---------------------------------------------------------------------------

void ToolChange(TDinMachineStateRec& s, const std::string& c, float x, float y) {
  // Retracts, changes the tool and then writes the pending move. MoveText has already taken the
  // coordinates in c as reached, so each dialect must write c or the move would be lost. SafeZ
  // counts upwards like the program and goes out without a change of sign; elsewhere -SafeZ is
  // passed to RapidMove, which turns it back.
  const std::string z = Num(s, s.SafeZ);
  auto line = [&s](const std::string& text) { WriteDinLine(s, text); };
  auto move = [&](const std::string& code) {
    if (!c.empty()) line(code + c);
  };
  switch (s.Variant) {
    case 0:
    case 3:
    case 13:
      line("G0 Z" + z);
      line(ToolWord(s) + " " + SpindleWord(s));
      move("G0");
      break;
    case 1:
      line("G0 Z" + z);
      line(ToolWord(s) + " G17 " + SpindleWord(s) + " M6");
      line("G0 G40 G90" + c);
      // Makes the next feed move state its feed again after the change.
      s.LastFeedWritten = 0;
      break;
    case 2:
      line("G0 Z" + z);
      line(ToolWord(s));
      line(SpindleWord(s));
      if (s.RotaryOn) {
        line("G0 X" + Num(s, s.StartX) + " Y" + Num(s, s.StartY));
        // LastY already holds the target's Y, because MoveText ran before the tool change.
        line("G0 X" + Num(s, s.StartX) + RotaryWord(s, s.LastY));
      } else {
        line("G0 X" + Num(s, x) + " Y" + Num(s, y));
      }
      // The approach of variant 2 is a feed move at 0.8, written as F800. FeedWord records it, so
      // a following feed move with another feed states its own.
      line("G1" + c + " " + FeedWord(s, 0.8f));
      break;
    case 4:
      // The retract line joins "R Z1." and the safe Z as the driver always did.
      line("R Z1." + z);
      line("M05");
      line("G49 R");
      line("M1201");
      line(ToolWord(s) + " M06");
      line("G48 R");
      line("M03 " + SpindleWord(s) + " R" + c);
      break;
    case 5:
      line("G0 Z" + z);
      line("S0 M0");
      line(ToolWord(s) + (s.M06 ? " M06" : " M66"));
      line(SpindleWord(s) + " M3");
      move("G0");
      break;
    case 6:
      line("G0 Z" + z);
      line(ToolWord(s) + " " + SpindleWord(s) + " M6");
      move("G0");
      break;
    case 7:
      line("G0 Z" + z);
      line("G13 M5");
      line(ToolWord(s) + " " + SpindleWord(s) + " M6");
      line("M3");
      move("G0");
      break;
    case 8:
      line("G0 Z" + z);
      line(ToolWord(s) + " " + SpindleWord(s) + " M3");
      move("G0");
      break;
    case 9:
      line("FASTABS Z" + z);
      line(ToolWord(s));
      line(SpindleWord(s));
      move("FASTABS");
      s.LastFeedWritten = 0;
      break;
    case 10:
      // The start of variant 10 names no tool, so the first rapid move lands here; this first
      // change needs neither the retract nor M6.
      if (s.FirstChange) {
        s.FirstChange = 0;
      } else {
        line("G0 Z" + z);
        line("M6");
      }
      line(ToolWord(s) + " " + SpindleWord(s) + " M3");
      move("G0");
      break;
    case 11:
      line("G0 Y" + z);
      line(ToolWord(s) + " " + SpindleWord(s) + " M6");
      move("G0");
      break;
    case 12:
      line("G0 Z" + z);
      if (s.CoolantOn) line("M37");
      line("M5 S0");
      line("h0");
      line("G79 Z0");
      line(ToolWord(s) + " M6");
      line("h" + Int(s.Tool));
      line("M3 " + SpindleWord(s));
      move("G0");
      break;
    case 14:
      line("G0 Z" + z);
      line(ToolWord(s) + " L31");
      line("M3 " + SpindleWord(s));
      move("G0");
      break;
  }
  // The next feed move states the coolant word again, with the spindle start where the dialect has
  // it there.
  s.CoolantPending = 1;
}

// A tool set by DinChangeTool takes effect here and not in a feed move. The tool is compared
// before the test for an empty move, so a change goes out even when the position stays the same.
void RapidMove(TDinMachineStateRec& s, float x, float y, float z) {
  const std::string c = MoveText(s, x, y, z);
  if (s.Tool != s.LastToolWritten) {
    ToolChange(s, c, RoundMicro(x), RoundMicro(y));
    return;
  }
  if (c.empty()) return;
  if (s.Variant == 4) WriteDinLine(s, "R" + c);
  else if (s.Variant == 9) WriteDinLine(s, "FASTABS" + c);
  else WriteDinLine(s, "G0" + c);
}

// Changed spindle, feed and coolant values wait for a move that has coordinates. They join its
// line, as in G1 X10 F1200 M8 for variant 0, while variant 9 writes them on lines of their own
// before MOVEABS.
void FeedMove(TDinMachineStateRec& s, float x, float y, float z) {
  std::string c = MoveText(s, x, y, z);
  if (c.empty()) return;
  const bool own = s.Variant == 9;
  if (s.SpindleSpeed != s.LastSpindleWritten) {
    if (own) WriteDinLine(s, SpindleWord(s));
    else c += " " + SpindleWord(s);
  }
  if (s.Feed != s.LastFeedWritten) {
    if (own) WriteDinLine(s, FeedWord(s, s.Feed));
    else c += " " + FeedWord(s, s.Feed);
  }
  if (s.CoolantPending) {
    const std::string coolant = CoolantWord(s);
    // Variants 2 and 9 need the coolant on a line before the move. Variant 12 does too, under G0,
    // and then writes the move itself; clearing c keeps it from going out twice.
    if (s.Variant == 2 || s.Variant == 9) {
      WriteDinLine(s, coolant);
    } else if (s.Variant == 12) {
      if (!coolant.empty()) WriteDinLine(s, "G0 " + coolant);
      WriteDinLine(s, "G1" + c);
      c.clear();
    } else if (!coolant.empty()) {
      c += " " + coolant;
    }
  }
  if (c.empty()) return;
  WriteDinLine(s, (own ? "MOVEABS" : "G1") + c);
}

// --- The driver's routines -------------------------------------------------------------

void DinOpen(TMachineRec& rec, const TToolRec* tools) {
  auto owned = std::make_unique<TDinMachineStateRec>();
  TDinMachineStateRec& s = *owned;
  // The block is put in place before the file is opened, because releasing an unclosed one may
  // erase a temporary file of the same name. The reference s stays valid, as the object itself
  // does not move.
  DriverStateBlock = std::move(owned);
  s.Buffer.reserve(kBufferSize);
  s.Variant = rec.DinVariant >= 0 && rec.DinVariant <= 14 ? rec.DinVariant : 0;
  s.TargetName = MachineFileName(rec);
  // An existing program keeps its contents until DinClose renames the temporary file.
  Assign(s.OutputFile, s.TargetName.empty() ? std::string() : s.TargetName + ".part");
  if (s.OutputFile.IsAssigned()) Rewrite(s.OutputFile, 1);

  HeaderComments(s, tools);

  // ProgramStart writes the first tool and its speed, so they must be set before it. Without a
  // tool list both are 0.
  SetSpindle(s, rec, tools ? tools[0].SpindleSpeed : 0.0f);
  s.Tool = tools ? tools[0].Station : 0;
  s.CoolantOn = rec.Aux2 == 'J';
  s.M06 = rec.ToolChanger == 'J';
  s.ProgramName = NameWithoutExt(s.TargetName).substr(0, 8);
  s.SafeZ = rec.ParkZ;

  float startX = 0, startY = 0;
  if (const TClampPosRec* clamp = MachineClamp(rec, rec.ClampIndex)) {
    startX = RoundMicro(clamp->X);
    startY = RoundMicro(clamp->Y);
  }
  ProgramStart(s, rec, startX, startY);
  // The start move has brought the machine here, so the first moves write just what differs from
  // it. LastZ remains 0.
  s.StartX = s.LastX = startX;
  s.StartY = s.LastY = startY;

  if (rec.RotaryScale > 0) {
    // RotaryScale acts as the radius: the Y length divided by it is an angle in radians, turned
    // into degrees. With a scale of 10, Y = 5 becomes 28.648 degrees.
    s.RotaryFactor = float(kDegreesPerRadian / double(rec.RotaryScale));
    s.RotaryOn = 1;
  } else {
    s.RotaryFactor = 1.0f;
    s.RotaryOn = 0;
  }
}

void DinMove(TMachineRec&, uint8_t mode, float x, float y, float z) {
  TDinMachineStateRec* s = State();
  if (!s) return;
  if (mode != 0) RapidMove(*s, x, y, z);
  else FeedMove(*s, x, y, z);
}

void DinSetSpeed(TMachineRec&, float v) {
  if (TDinMachineStateRec* s = State()) s->Feed = v * 60.0f / 1000.0f;
}

void DinSetSpindleSpeed(TMachineRec& rec, float v) {
  if (TDinMachineStateRec* s = State()) SetSpindle(*s, rec, v);
}

// Just notes the tool; the next rapid move writes the change.
void DinChangeTool(int16_t tool, TMachineRec&) {
  if (TDinMachineStateRec* s = State()) s->Tool = uint16_t(tool);
}

void DinCountStep(TMachineRec&) {
  if (TDinMachineStateRec* s = State()) ++s->BlockNumber;
}

void DinOptionalStop(TMachineRec&) {
  TDinMachineStateRec* s = State();
  if (!s) return;
  WriteDinLine(*s, "M05");
  WriteDinLine(*s, "M09");
  // X and Y are the last position, so with no tool change waiting this writes at most the retract
  // in Z.
  RapidMove(*s, s->LastX, s->LastY, -s->SafeZ);
  WriteDinLine(*s, "M01");
  if (s->CoolantPending) WriteDinLine(*s, CoolantWord(*s));
  if (s->SpindleSpeed > 0) WriteDinLine(*s, "M03");
}

void DinClose(TMachineRec& rec, bool) {
  TDinMachineStateRec* sp = State();
  if (!sp) return;
  TDinMachineStateRec& s = *sp;
  auto line = [&s](const std::string& text) { WriteDinLine(s, text); };
  s.RotaryFactor = 1.0f;
  switch (s.Variant) {
    case 0:
    case 3:
    case 13:
    case 14: line("M9"); line("S0"); break;
    case 4:
    case 8:
    case 10: line("M9"); line("M5"); break;
    case 12:
      line("G0 M05 S0");
      if (s.CoolantOn) line("M37");
      line("h0");
      line("G79 Z0");
      break;
    default: break;
  }
  // First straight up at the present place, then across to the park position, so that the tool
  // does not travel sideways at working depth.
  RapidMove(s, s.LastX, s.LastY, -s.SafeZ);
  RapidMove(s, rec.ParkX, rec.ParkY, -s.SafeZ);
  switch (s.Variant) {
    case 1: line("M30"); line("N9999 %" + s.ProgramName + " G71"); break;
    case 2: line("M9"); line("M30"); break;
    case 3: line("#"); break;
    case 4: line("M2"); break;
    case 6: line("M30"); line("?"); line("0000"); break;
    case 7: line("G13 M9"); line("M5"); line("%"); break;
    case 9: line("PROGEND"); break;
    case 11: line("M30"); line(std::string(1, '\x04')); break;
    case 14: line("M02"); line("!"); break;
    default: line("M30"); break;  // 0, 5, 8, 10, 12, 13
  }
  FlushBuffer(s);
  if (s.OutputFile.IsOpen()) {
    // The earlier error code is set aside so that the test sees errors of the closing and renaming
    // alone. If either fails, or a write did before, the temporary file is erased and the old
    // program stays. The earlier code comes back only when no new one has arisen.
    const int32_t before = PendingErrorCode;
    PendingErrorCode = 0;
    Close(s.OutputFile);
    const bool complete = !s.WriteFailed && PendingErrorCode == 0;
    if (complete) ReNameFile(s.OutputFile.name, s.TargetName);
    if (!complete || PendingErrorCode != 0) {
      unchecked::Erase(s.OutputFile);
      LastIOResult = 0;
    }
    if (PendingErrorCode == 0) PendingErrorCode = before;
  }
  DriverStateBlock.reset();
}

}  // namespace

// Variant 9 takes whole thousandths, so 12.5 becomes 12500. The others get up to three decimals
// without trailing zeros: 12.500 becomes 12.5 and 10.000 becomes 10, or 10. with its point in
// variant 4. A value that is not finite counts as 0.
std::string DinNumberText(double value, int16_t variant) {
  if (!std::isfinite(value)) value = 0.0;
  if (variant == 9) return std::to_string(RoundToInt32(value * 1000.0));
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string t = buffer;
  const size_t point = t.find('.');
  if (point != std::string::npos) {
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
  }
  // A small negative such as -0.0004, or a negated zero from MoveText, prints as -0. This must
  // come before variant 4 adds its point, or the comparison would miss it.
  if (t == "-0") t = "0";
  if (variant == 4 && t.find('.') == std::string::npos) t += ".";
  return t;
}

TMachineDriverOps DinIsoDriverOps() {
  TMachineDriverOps ops;
  ops.Open = DinOpen;
  ops.OptionalStop = DinOptionalStop;
  ops.Move = DinMove;
  ops.SetSpindleSpeed = DinSetSpindleSpeed;
  ops.ChangeTool = DinChangeTool;
  ops.CountStep = DinCountStep;
  // Both speeds share one stored feed, so the one set last counts for the next feed move, whatever
  // its direction.
  ops.SetSpeedXY = DinSetSpeed;
  ops.SetSpeedZ = DinSetSpeed;
  ops.Close = DinClose;
  return ops;
}

}  // namespace zarn
