// The command sets of the HP-GL dialects. The fixed texts (names, start and
// end blocks) are tables by dialect; the operations that compute their text
// from the run state keep one row per dialect in one switch each.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "exchange/device/hpgl_output.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "ui/number_fields.h"

namespace zarn {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int16_t kTextUnknownDialect = 9883;

// One dialect's fixed texts and starting state. Commands that depend on settings or on the run are
// added in the switches of WriteHpglInit and WriteHpglEnd.
struct TDialectRow {
  int16_t Dialect;
  const char* Name;  // empty: the name is built from a text
  bool SurfaceZ;
  std::vector<const char*> Init;  // fixed start lines
  int16_t InitPrevOp;             // -1 leaves the previous point
  int16_t InitTool;               // -99 leaves the current tool
  // Only kHead is tested, in WriteHpglEnd, and leads to ParkHpglHead. The closing moves and
  // commands of the kOwn dialects are picked there by dialect number.
  enum Park { kNone, kHead, kOwn } ParkKind;
  std::vector<const char*> End;  // fixed end lines
};

// The rows must stay in dialect order without gaps, because Row finds them by position and does
// not look at the Dialect field.
const std::array<TDialectRow, 19>& Rows() {
  static const std::array<TDialectRow, 19> rows = {{
      {-1, "HPGL (2D)", false, {"IN;PA;"}, -1, -99, TDialectRow::kHead, {"SP0;"}},
      {0, "PERITEC (3D)", false, {";IN;MC1;"}, -1, -99, TDialectRow::kHead, {"MC0"}},
      {1, "", false, {"PA;"}, -1, -99, TDialectRow::kHead, {"SP;"}},
      {2, "PERITEC (2,5D)", false, {"IN;PU;MC1;"}, 11, -99, TDialectRow::kHead, {"MC0"}},
      {3, "", false, {"PA;"}, -1, -99, TDialectRow::kHead, {"SP;"}},
      {4, "PORTATEC", false, {}, -1, -99, TDialectRow::kNone, {}},
      {5, "TEETZ 3D", true, {}, 11, -99, TDialectRow::kNone, {}},
      {6, "Z\x81nd M-Line 3D", true, {"PA;SP1;ZT1;VF16.6;"}, -1, 1, TDialectRow::kHead, {"ZT0;"}},
      {7, "Mimaki 3D", false, {"DF;IN;ZP0;IP;SC;IW;RO;VS;!MC1;"}, -1, -99, TDialectRow::kHead, {"!MC0;"}},
      {8, "Roland 3D", true, {"!MC 1", "!RC 20000"}, -1, 1, TDialectRow::kNone, {}},
      {9, "MultiCam", true, {";IN;ZZ1;PA;"}, -1, -99, TDialectRow::kHead, {"SP0;"}},
      {10, "vav CNC 950", true, {}, -1, -1, TDialectRow::kOwn, {}},
      {11, "TEETZ Mimaki", true, {"IN;", "PU;", "!MC1;", "!PZ0,100;", "!VZ5;"}, 11, -99,
       TDialectRow::kOwn, {"SP;"}},
      {12, "Gravograph 2D", false, {"IN;PA;", "!MC1;", "!DR 0;", "PU 0,0;", "VS0;"}, -1, -99,
       TDialectRow::kHead, {"SP0;"}},
      {13, "Gravograph 3D", true, {"^DF"}, -1, -1, TDialectRow::kHead, {"! 0", "H"}},
      {14, "VISION", true, {"IN;", "ZD0;", "PA;"}, -1, -1, TDialectRow::kHead, {"XP;"}},
      {15, "Z\x81nd 2D", false, {}, -1, -99, TDialectRow::kHead, {"ZT0;", "PB2,0;PB4,0;", "SD0;"}},
      {16, "Roland 2D", true,
       {"^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;", "!RC20000;!MC1;", "!PZ0,4250;"}, -1, 1,
       TDialectRow::kHead, {"^PU;!MC0;", "!PZ0,4250;^PU;"}},
      {17, "", true, {}, -1, -1, TDialectRow::kOwn, {}},
  }};
  return rows;
}

// Dialect -1 is at index 0 and dialect 17 at index 18. Other numbers give null, which callers have
// to test.
const TDialectRow* Row(int16_t d) {
  if (d < -1 || d > 17) return nullptr;
  return &Rows()[size_t(d + 1)];
}

std::string N(double v) { return RoundedIntText(v); }
std::string T(double v, uint8_t decimals) {
  std::string t;
  RealToText(0, decimals, t, float(v));
  return t;
}
// Option characters count as set only when they hold a capital J.
bool Yes(char c) { return c == 'J'; }
bool Draw(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }
bool Move(uint8_t op) { return op == kOpMove || op == kOpMove3D; }

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Dialect 17's two comment texts: the blank number and the plot file's name.
std::string BlankCommentText(int n) {
  std::vector<uint8_t> s(kSectionSizes[75]);
  ReadSection(75, s.data(), uint16_t(s.size()));
  if (n == 1) {
    // The blank number is a signed 16-bit value stored low byte first.
    const int16_t blank = int16_t(s[1310] | (s[1311] << 8));
    return "Blank# " + std::to_string(blank);
  }
  // The path is stored with its length in byte 1024 and its characters from byte 1025 on.
  const size_t len = std::min<size_t>(s[1024], 255);
  const std::string path(reinterpret_cast<const char*>(&s[1025]), len);
  std::string name;
  GetPathPart(path, 'N', name);
  return name;
}

}  // namespace

// Lengths go out as whole device steps: with a step of 0.025 mm, 10 mm becomes 400.
std::string THpglRun::U(double mm) const { return RoundedIntText(mm / Step()); }

// Dividing by 0.06 turns metres per minute into millimetres per second, so 6 gives 100. The limits
// make 0.03 come out as 1 instead of 0.5.
double FeedToMmPerSecond(double f) { return std::clamp(f / 0.06, 1.0, 1000.0); }

// Removes trailing zeros by fixed position, which relies on the nine-character field with the
// point at index 4. "  12.5000" loses its last three zeros and gives 12.5; "  90.0000" is cut
// before the point and gives 90. A value that is not finite is written as 0.
std::string FourDecimalsText(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%9.4f", std::isfinite(x) ? x : 0.0);
  std::string s(buf);
  if (s.size() > 10) s.resize(10);
  if (s.size() > 8 && s[8] == '0') {
    s.erase(8, 1);
    if (s.size() > 7 && s[7] == '0') {
      s.erase(7, 1);
      if (s.size() > 6 && s[6] == '0') {
        s.erase(6, 1);
        if (s.size() > 5 && s[5] == '0') s.resize(4);
      }
    }
  }
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

std::string HpglDialectName(int16_t dialect) {
  if (dialect == 1) return "SEI " + GetText(2352, -39);
  if (dialect == 3) return "SEI " + GetText(2353, -39);
  const TDialectRow* row = Row(dialect);
  if (row && row->Name[0] != '\0') return row->Name;
  // Dialect 17 and numbers without a row: the machine is not known.
  return GetText(kTextUnknownDialect, -39);
}

bool HpglSurfaceZ(int16_t dialect) {
  const TDialectRow* row = Row(dialect);
  return row && row->SurfaceZ;
}

// The fixed lines go out first, then the previous op and tool are seeded to match them, then the
// lines built from settings. Call it before the first move or tool change, since both compare
// against this state.
void WriteHpglInit(THpglRun& r) {
  const TDialectRow* row = Row(r.Dialect);
  if (!row) return;
  for (const char* line : row->Init) r.Line(line);
  // Seeding a move op tells WriteHpglMove that the pen is already up, so dialect 2 starts its
  // first move with PR and does not repeat PU.
  if (row->InitPrevOp >= 0) r.P.Op = uint8_t(row->InitPrevOp);
  // With 1, a first request for tool 1 counts as no change. With -1, the first real tool is a
  // change, yet the commands that stop a previous tool are skipped.
  if (row->InitTool != -99) r.CurrentTool = row->InitTool;
  const TPlotterSettingsRec& s = r.S;
  switch (r.Dialect) {
    case 4: {
      static const char* const kNs[] = {"NS-1;", "NS0;", "NS1;", "NS2;", "NS3;", "NS4;",
                                        "NS5;",  "NS6;", "NS7;", "NS8;", "NS100;"};
      // The setting counts from 1: 1 selects NS-1, 2 selects NS0 and 11 selects NS100. Outside 1
      // to 11 the command is left out.
      const std::string ns = s.PortatecNS >= 1 && s.PortatecNS <= 11 ? kNs[s.PortatecNS - 1] : "";
      std::string b;
      // Option A is bit 0 and option B bit 1, so both together pass 3 to the binary text.
      NibbleToBinaryText((Yes(s.OptionA) ? 1 : 0) | (Yes(s.OptionB) ? 2 : 0), b);
      r.Line("IN5000;KO2;" + ns + "@E;I3;SM0010;SS" + b + ";");
      break;
    }
    case 5:
      // Feeds are sent in hundredths of a millimetre per second here: a feed of 6 becomes 10000.
      r.Text(":P" + r.U(r.Clearance) + "," + r.U(r.PlungeDepth) + "," +
             N(FeedToMmPerSecond(r.PlungeFeed) * 100) + ",0," + N(FeedToMmPerSecond(r.FeedXY) * 100) +
             ",");
      break;
    case 15:
      r.Line("DS1;");
      r.Line("PA;PU;");
      r.Line(Yes(s.Zuend2DPB2) ? "PB2,1;" : "PB2,0;");
      r.Line(Yes(s.OptionA) ? "PB4,1;" : "PB4,0;");
      // The setting is in tenths and is sent as two numbers, so 25 gives AS2,5.
      r.Line("AS" + std::to_string(s.Zuend2DAS / 10) + "," + std::to_string(s.Zuend2DAS % 10) + ";");
      break;
    case 17:
      r.Line("/" + BlankCommentText(1) + "\\;");
      r.Line("/" + BlankCommentText(2) + "\\;");
      r.Line("T10;");
      r.Line("OS4,1;");
      break;
    default: break;
  }
}

// Writes a speed only when the feed differs from the last one. LastFeed is updated for dialects
// without a speed command too, and the tool changes of several dialects set it to 0 so that the
// next non-zero feed is written again.
void WriteHpglSpeed(THpglRun& r, float feed) {
  if (feed == r.LastFeed) return;
  r.LastFeed = feed;
  const double f = FeedToMmPerSecond(feed);
  // The same feed in centimetres per second, limited to 0.2 to 5: a feed of 0.6 gives 1.0, a feed
  // of 6 would give 10 and is held at 5.
  const double w = std::clamp(double(feed) / 0.06 / 10, 0.2, 5.0);
  switch (r.Dialect) {
    case -1: r.Line("VS" + T(feed, 0) + ";"); break;
    case 1:
    // These two dialects scale the feed by 100 directly, so 2.5 gives 250.
    case 3: r.Line("VS" + T(std::clamp(double(feed) * 100, 1.0, 1000.0), 0) + ";"); break;
    case 4:
      r.Line("VS" + T(f, 0) + ";");
      // The next move or arc has to state the pen command again after a speed change; it reads
      // this flag and clears it.
      r.SpeedChanged = true;
      break;
    case 5:
      r.Text("P" + r.U(r.Clearance) + "," + r.U(r.PlungeDepth) + "," + N(f * 100) + ",0," + N(f * 100) + ",");
      break;
    case 6: r.Line("VW" + T(w, 1) + ";"); break;
    case 7:
      r.Line("VS" + T(f, 3) + ";");
      r.Line("!VZ" + T(f, 3) + ";");
      break;
    case 8:
      r.Line("V " + N(f));
      r.Line("F " + N(f));
      break;
    case 9: r.Line("SF" + N(f) + ";"); break;
    case 10:
    // Speed in thousandths of a millimetre per second: a feed of 6 gives 100000.
    case 17: r.Line("VS" + N(f * 1000) + ";"); break;
    case 11: r.Line("VS" + T(f, 0)); break;
    case 12: r.Line("VS" + T(f, 0) + ";"); break;
    case 13: r.Line("V " + T(f, 0)); break;
    case 14: {
      // A feed of 1 gives 15.24 and is sent as 15; from about 2 upward the value stays at the
      // limit of 30.
      const double k = std::clamp(std::nearbyint(double(feed) * 1.524 * 10), 1.0, 30.0);
      r.Line("VS" + T(k, 0));
      r.Line("VZ" + T(k, 0));
      break;
    }
    case 15: r.Line("VS" + T(w, 1) + ";"); break;
    case 16:
      r.Line("^VS" + N(f));
      r.Line("!VZ" + N(f));
      break;
    default: break;
  }
}

// Takes a target in millimetres and writes it in the dialect's form, measured against r.P, the
// last position the run holds. Ops that neither draw nor move are ignored. Depth grows downward in
// z, so heights above the surface are negative, and dialects 1, 3, 8 and 13 flip the sign when
// they write it.
void WriteHpglMove(THpglRun& r, uint8_t op, float x, float y, float z) {
  const double step = r.Step();
  TElementRec& p = r.P;
  const bool draw = Draw(op), move = Move(op);
  if (!draw && !move) return;
  // True when the op is unchanged and no tested axis is more than one step away. Where a case
  // returns on it, P keeps the last written point, so short moves add up: with a step of 0.025,
  // points at 0.01 and 0.02 are dropped and the one at 0.03 is written.
  auto within = [&](bool withZ) {
    return op == p.Op && std::fabs(x - p.X) <= step && std::fabs(y - p.Y) <= step &&
           (!withZ || std::fabs(z - p.Z) <= step);
  };
  // Leaves P.Z alone, for commands that carry no depth.
  auto newXY = [&] {
    p.Op = op;
    p.X = x;
    p.Y = y;
  };
  auto newP = [&] {
    newXY();
    p.Z = z;
  };
  const std::string s = r.Sep();
  auto xy = [&] { return r.U(x) + s + r.U(y); };
  auto xyz = [&] { return xy() + s + r.U(z); };
  auto d = [&](float a, float b) { return std::nearbyint((double(a) - double(b)) / step); };
  switch (r.Dialect) {
    case -1:
    case 12:
      if (within(false)) return;
      r.Line((draw ? "PD" : "PU") + xy() + ";");
      newXY();
      break;
    case 0: {
      const double dx = d(x, p.X), dy = d(y, p.Y), dz = d(z, p.Z);
      r.Line("MR" + N(dx) + s + N(dy) + s + N(dz) + ";");
      p.Op = op;
      // P advances by the rounded distance, not to the target, so rounding errors do not add up
      // over relative moves. With a step of 0.025, going to 0.06 sends 2 steps and sets P to 0.05;
      // going on to 0.12 then sends 3 steps and ends at 0.125.
      p.X = float(p.X + dx * step);
      p.Y = float(p.Y + dy * step);
      p.Z = float(p.Z + dz * step);
      break;
    }
    case 1:
    case 3:
      if (op == kOpMove) {
        r.Line("PU" + xy() + ";");
        newXY();
      } else {
        r.Line("Z" + xy() + s + r.U(-z) + ";");
        newP();
      }
      break;
    case 2: {
      const double dx = d(x, p.X), dy = d(y, p.Y);
      // A move shorter than half a step rounds to zero and is dropped with P unchanged, so its
      // distance is included in the next one.
      if (op == p.Op && dx == 0 && dy == 0) return;
      const std::string prefix = op == p.Op ? "PR " : draw ? "PD; PR " : "PU; PR ";
      r.Line(prefix + N(dx) + s + N(dy) + ";");
      p.Op = op;
      p.X = float(p.X + dx * step);
      p.Y = float(p.Y + dy * step);
      break;
    }
    case 4: {
      // Uses a fixed tolerance of 0.001 mm in place of the device step.
      if (op == p.Op && std::fabs(x - p.X) <= 0.001 && std::fabs(y - p.Y) <= 0.001 &&
          std::fabs(z - p.Z) <= 0.001)
        return;
      std::string prefix;
      // The short PA form is allowed only while both op and speed stay the same. After a speed
      // change a draw repeats PD, and a move goes through PD and PU.
      if (op == p.Op && !r.SpeedChanged) prefix = "PA";
      else if (draw) prefix = "PD;PA";
      else prefix = r.SpeedChanged ? "PD;PU;PA" : "PU;PA";
      r.SpeedChanged = false;
      r.Line(prefix + xyz() + ";");
      newP();
      break;
    }
    case 5:
      // Draws are sent as distances from P, moves as an absolute XY point.
      if (draw) {
        if (!within(true)) r.Text("V" + N(d(x, p.X)) + "," + N(d(y, p.Y)) + "," + N(d(z, p.Z)) + ",");
      } else if (!within(false)) {
        r.Text("W0,");
        r.Text("R" + r.U(x) + "," + r.U(y) + ",");
      }
      newP();
      break;
    case 6:
      r.Line((op == kOpMove ? "MF" : "MW") + xyz() + ";");
      newP();
      break;
    case 7:
      r.Line("ZM" + xyz() + ";");
      newP();
      break;
    case 8:
      if (op == kOpMove) {
        // Moves run at feed 6, that is 100 mm per second. This also changes LastFeed, so the next
        // draw's own feed is written again when the caller sets it.
        WriteHpglSpeed(r, 6.0f);
        // The first approach ignores the depth asked for and travels at safety height; P.Z takes
        // that height too.
        if (r.FirstMove) z = -r.Safety();
      }
      r.Line("Z " + xy() + s + r.U(-z));
      newP();
      break;
    case 9: {
      if (op == p.Op && x == p.X && y == p.Y && z == p.Z) return;
      std::string prefix = draw ? "PD" : "PU";
      // The first move after a tool change goes out as PD at a speed of 100. LastFeed becomes 6
      // because that feed converts to 100, which keeps the record in line with what was sent.
      if (move && r.ToolSequence) {
        r.Line("SF100;");
        prefix = "PD";
        r.ToolSequence = false;
        r.LastFeed = 6.0f;
      }
      r.Line(prefix + xyz() + ";");
      newP();
      break;
    }
    case 10: {
      const std::string prefix = draw ? "PA" : "GA";
      // After a tool change the head first goes to XY alone, then the spindle speed is sent, and
      // only then the full point with Z, so the tool does not go to depth before the spindle
      // command. Y is negated in every line of this dialect.
      if (r.ToolSequence) {
        r.Line(prefix + r.U(x) + s + r.U(-y) + ";");
        r.Line("RVS" + N(r.Spindle) + ";");
        r.LastSpindle = r.Spindle;
        r.Line(prefix + r.U(x) + s + r.U(-y) + s + r.U(z) + ";");
        if (Yes(r.S.OptionB)) r.Line("OS2,1;");
        if (Yes(r.S.OptionA)) r.Line("OS3,1;");
        r.ToolSequence = false;
      } else if (x != p.X || y != p.Y || z != p.Z) {
        r.Line(prefix + r.U(x) + s + r.U(-y) + s + r.U(z) + ";");
      }
      newP();
      break;
    }
    case 11:
      if (op == kOpMove && op == p.Op && x == p.X && y == p.Y) return;
      if (draw) {
        // PD and PU are sent only when drawing and moving alternate; repeated draws or moves carry
        // just the coordinates.
        if (p.Op == kOpMove) r.Line("PD;");
        r.Line("ZM" + xyz() + ";");
      } else if (op == kOpMove) {
        r.Line((p.Op == kOpMove ? "PA" : "PU;PA") + xy() + ";");
      }
      newP();
      break;
    case 13:
      if (within(true)) return;
      if (draw) {
        r.Line("Z " + xy() + s + r.U(-z));
      } else {
        // Positioning has its own feed of 2.3, so a following draw needs its speed written again.
        WriteHpglSpeed(r, 2.3f);
        r.Line("PU " + xy());
      }
      newP();
      break;
    case 14:
      if (draw) {
        if (within(true)) return;
        r.Line("PZ" + xyz());
        newP();
      } else {
        if (within(false)) return;
        WriteHpglSpeed(r, 5.0f);
        r.Line("PU" + xy());
        newXY();
      }
      break;
    case 15:
      if (!within(false)) {
        // PD or PU stands only where the pen changes state; otherwise PA continues in the present
        // one.
        if (draw) r.Line((p.Op == kOpMove ? "PD" : "PA") + xy() + ";");
        else r.Line((p.Op == kOpMove ? "PA" : "PU") + xy() + ";");
      }
      newXY();
      break;
    case 16:
      // Written ahead of the distance test, so it goes out even when the first point itself is
      // dropped.
      if (r.FirstMove) r.Line("!PZ-100,200;");
      if (within(false)) return;
      r.Line((draw ? "^PD" : "^PU") + xy() + ";");
      newXY();
      break;
    case 17: {
      auto whole = [&](float v) { return std::nearbyint(double(v) / step); };
      // Axes are compared after rounding to whole steps, so a change that would print the same
      // number counts as none.
      const bool xc = whole(x) != whole(p.X), yc = whole(y) != whole(p.Y), zc = whole(z) != whole(p.Z);
      const std::string prefix = draw ? "PA" : "GA";
      std::string xPart, yPart, zPart;
      // Unchanged axes are left empty but keep their separators when a later axis follows. With
      // commas, a change in X alone gives PA400; in Y alone PA,400; and in Z alone PA,,400;
      if (!zc && !yc) {
        xPart = xc ? r.U(x) + ";" : ";";
      } else {
        xPart = xc ? r.U(x) + s : s;
        yPart = yc ? (zc ? r.U(y) + s : r.U(y) + ";") : (zc ? s : "");
        zPart = zc ? r.U(z) + ";" : "";
      }
      if (r.ToolSequence) {
        r.Line(prefix + xPart + r.U(y) + ";");
        r.Line("OS2,1;");
        r.Line("RVS" + N(r.Spindle) + ";");
        r.LastSpindle = r.Spindle;
        r.Line(prefix + xPart + yPart + zPart);
        r.ToolSequence = false;
        newP();
      } else if (xc || yc || zc) {
        r.Line(prefix + xPart + yPart + zPart);
        newP();
      }
      break;
    }
    default: break;
  }
}

// The pending arc holds its centre in X and Y and its sweep in radians in Z; it starts at r.P.
// Only dialects 4, 9 and 14 write it. The record is cleared for every dialect, so an arc cannot be
// sent twice.
void WriteHpglArc(THpglRun& r) {
  if (r.Dialect == 4 || r.Dialect == 9 || r.Dialect == 14) {
    const std::string prefix = r.SpeedChanged ? "PD;AA" : "AA";
    r.SpeedChanged = false;
    const double step = r.Step();
    const double cx = std::nearbyint(double(r.PendingArc.X) / step);
    const double cy = std::nearbyint(double(r.PendingArc.Y) / step);
    const double sweep = r.PendingArc.Z;
    r.Line(prefix + N(cx) + r.Sep() + N(cy) + r.Sep() + FourDecimalsText(sweep * 180 / kPi) + ";");
    // The end point is worked out from the rounded centre, the one the device receives, so P
    // matches where the device stops and the next move starts from there. P.Z stays as it was.
    const float mx = float(cx * step), my = float(cy * step);
    const float radius = float(std::hypot(double(r.P.X) - mx, double(r.P.Y) - my));
    const float a0 = PointAngleOnCircle(r.P.X, r.P.Y, mx, radius, my);
    float ex = 0, ey = 0;
    ArcEndPoint(r.P.X, r.P.Y, radius, a0, float(sweep), ex, ey);
    r.P.Op = kOpDraw;
    r.P.X = ex;
    r.P.Y = ey;
  }
  r.PendingArc = TElementRec{};
}

// Writes the angle in hundredths, so 45 becomes 4500, in the fourth position with the three axes
// left empty. An unchanged angle writes nothing.
void WriteHpglRotation(THpglRun& r, float angle) {
  if (r.Dialect != 17 || angle == r.LastRotation) return;
  r.Line("GV,,0;");
  r.Line("GA,,," + RoundedIntText(double(angle) / 0.01) + ";");
  r.LastRotation = angle;
}

void WriteToolComment(THpglRun& r, const std::string& prefix, const std::string& suffix) {
  const TToolRec& t = r.Tool;
  std::string line = prefix + "T" + std::to_string(t.Station) + " FrS=" + T(t.TipRadius, 3);
  // The ball radius appears only for tools that have one.
  if (t.BallRadius > 0) line += " FrK=" + T(t.BallRadius, 3);
  line += " FWi=" + T(t.FlankAngle, 3) + " SnR=" + T(t.ShaftRadius, 3) + " FEt=" + T(t.PlungeDepth, 3);
  // Both feeds are multiplied by 1000, which gives millimetres per minute: 1.2 becomes 1200.
  line += " VXY=" + N(double(t.FeedXY) * 1000) + " VEZ=" + N(double(t.PlungeFeed) * 1000) +
          " Spd=" + N(t.SpindleSpeed);
  // The first byte of the name is its length; at most 40 characters are taken.
  const std::string name(reinterpret_cast<const char*>(t.Name + 1), std::min<size_t>(t.Name[0], 40));
  line += "  " + TrimRight(name) + suffix + ";";
  r.Line(line);
}

// Most dialects do nothing when the tool stays the same, but 4, 8, 15 and 16 may still have a new
// spindle speed or depth to send. The flags set here steer the following calls: LastFeed at 0
// forces a speed, ToolSequence makes the next move start the spindle or approach specially.
void WriteHpglToolChange(THpglRun& r, int16_t n) {
  const bool change = n != r.CurrentTool;
  auto lift = [&] {
    // Raises the tool to safety height at its present XY before the change. An op of 0 means no
    // position has been written yet, so there is nothing to raise.
    if (r.P.Op != 0) WriteHpglMove(r, kOpMove, r.P.X, r.P.Y, -r.Safety());
  };
  auto spindleAsDialect8 = [&](const char* command) {
    if (r.Spindle != r.LastSpindle) {
      // The limited speed is stored in the run itself: 5000 is sent and remembered as 8000. This
      // runs after the tool exchange commands, and also when only the speed differs.
      r.Spindle = std::clamp(r.Spindle, 8000.0f, 30000.0f);
      r.Line(command + T(r.Spindle, 0));
      r.LastSpindle = r.Spindle;
    }
  };
  const std::string nt = std::to_string(n);
  switch (r.Dialect) {
    case -1:
      if (!change) return;
      r.CurrentTool = n;
      r.Line("SP" + nt + ";");
      break;
    case 1:
      if (!change) return;
      r.CurrentTool = n;
      WriteHpglMove(r, kOpMove, r.P.X, r.P.Y, 0);
      r.Line("N;");
      r.PenUp = true;
      r.LastFeed = 0;
      break;
    case 2:
      if (!change) return;
      r.CurrentTool = n;
      // Moves in this dialect carry no depth, so the full stroke, plunge depth plus clearance, is
      // given with the tool.
      r.Line("PU;SW1;ZS1;" + r.U(r.PlungeDepth + r.Clearance) + ";SP1;");
      // The line above has already raised the pen, so the next move can leave out PU.
      r.P.Op = kOpMove;
      break;
    case 3:
      if (!change) return;
      r.CurrentTool = n;
      lift();
      r.Line("SP" + nt + ";");
      r.PenUp = true;
      r.LastFeed = 0;
      break;
    case 4:
      // A new spindle speed alone is enough to repeat the whole sequence, including the lift.
      if (!change && r.Spindle == r.LastSpindle) return;
      if (r.S.PortatecBT == 1) r.Line("BT" + nt + ",1,0;");
      else if (r.S.PortatecBT == 2) r.Line("BT" + nt + ",5,0;");
      r.CurrentTool = n;
      lift();
      r.Line("E3;RS" + nt + r.Sep() + T(r.Spindle, 0) + ";" + "I3;");
      r.LastSpindle = r.Spindle;
      r.PenUp = true;
      break;
    case 5:
      if (!change) return;
      r.CurrentTool = n;
      r.Text("W0,S0,");
      // The tool is identified by its name here, not by its number.
      r.Text("D" + r.ToolName + ",");
      r.Text("T,");
      r.Text("S1,");
      r.PenUp = true;
      break;
    case 6:
      if (!change) return;
      r.CurrentTool = n;
      if (Yes(r.S.ZuendMLineToolBlock)) r.Line("ZT0;NR;ZT1;VF16.6;");
      r.LastFeed = 0;
      break;
    case 7:
      if (!change) return;
      r.CurrentTool = n;
      lift();
      r.Line("!MC0;SP" + nt + ";!MC1;");
      r.PenUp = true;
      break;
    case 8:
      if (change) {
        r.Line("!MC 0");
        r.Line("!ZM 0");
        r.Line("!NR");
        r.Line("!MC 1");
        r.PenUp = true;
        r.CurrentTool = n;
      }
      spindleAsDialect8("!RC ");
      break;
    case 9: {
      if (!change) return;
      r.CurrentTool = n;
      lift();
      const std::string name = TrimRight(r.ToolName);
      if (Yes(r.S.MultiCamToolByNumber)) {
        r.Line("SP" + nt + ";");
      } else {
        r.Line("SP1;");
        // Without a name a fixed text stands in for it, so the command still has an argument.
        r.Line(name.empty() ? "TCInsert Tool;" : "TCInsert " + name + ";");
      }
      r.Line("ZO100," + N(r.Spindle) + ";");
      r.ToolSequence = true;
      r.PenUp = true;
      break;
    }
    case 10:
      if (!change) return;
      // CurrentTool starts at -1, so there is no stop sequence before the first tool. OS3 is
      // switched off whatever the options say, while OS2 is switched off only if option B switched
      // it on.
      if (r.CurrentTool > 0) {
        r.Line("RVS0;");
        if (Yes(r.S.OptionB)) r.Line("OS2,0;");
        r.Line("OS3,0;");
      }
      r.CurrentTool = n;
      r.Line("T" + nt + ";");
      r.ToolSequence = true;
      r.PenUp = true;
      WriteToolComment(r, "/", "\\");
      break;
    case 11:
      if (!change) return;
      r.CurrentTool = n;
      r.Line("SP" + nt + ";");
      r.PenUp = true;
      break;
    case 12:
      if (!change) return;
      r.CurrentTool = n;
      r.Line("SP" + nt + ";");
      // Feeds and depth are sent once per tool. The depth is in hundredths of a millimetre, so 1.5
      // is sent as 150.
      r.Line("VS" + T(FeedToMmPerSecond(r.FeedXY), 0) + ";" + "!VZ" +
             T(FeedToMmPerSecond(r.PlungeFeed), 0) + ";" + "!PZ" +
             FourDecimalsText(double(r.PlungeDepth) * 100) + ";");
      // VS has just carried this feed, so a later request for the same one stays silent.
      r.LastFeed = r.FeedXY;
      break;
    case 13:
      if (!change) return;
      if (r.CurrentTool >= 0) r.Line("! 0");
      r.Line("!NR");
      r.CurrentTool = n;
      r.Line("! " + nt);
      r.LastFeed = r.FeedXY;
      break;
    case 14:
      if (!change) return;
      // The first tool only sets the flag; NR goes out from the second change on.
      if (r.VisionTool) r.Line("NR;");
      r.VisionTool = true;
      r.CurrentTool = n;
      r.LastFeed = r.FeedXY;
      break;
    case 15:
      if (change) {
        if (r.CurrentTool > 0) r.Line("ZT0;");
        r.CurrentTool = n;
        r.Line("SP" + nt + ";");
        r.Line("ZT1;");
        r.LastFeed = 0;
        r.Line("SD" + std::to_string(r.S.Zuend2DSD) + ";");
      }
      // Outside the test because the depth can change while the tool stays the same.
      r.Line("ZP" + r.U(r.Clearance) + "," + r.U(r.PlungeDepth) + ";");
      break;
    case 16:
      if (change) {
        r.Line("!MC 0");
        r.Line("^PU");
        r.Line("!NR");
        r.Line("!MC 1");
        r.PenUp = true;
        r.CurrentTool = n;
      }
      spindleAsDialect8("!RC");
      break;
    case 17:
      if (!change) return;
      if (r.CurrentTool > 0) {
        r.Line("RVS0;");
        r.Line("OS2,0;");
      }
      r.CurrentTool = n;
      r.Line("T" + nt + ";");
      r.ToolSequence = true;
      r.PenUp = true;
      WriteToolComment(r, "/", "\\");
      r.Line("GA0,0;");
      break;
    default: break;
  }
}

// Raises the tool at its present XY before travelling, so it does not cross the work at cutting
// depth. Dialects whose moves carry no Z write just the XY part.
void ParkHpglHead(THpglRun& r) {
  WriteHpglMove(r, kOpMove, r.P.X, r.P.Y, -r.Safety());
  WriteHpglMove(r, kOpMove, r.S.ParkX, r.S.ParkY, -r.Safety());
}

void WriteHpglEnd(THpglRun& r) {
  const TDialectRow* row = Row(r.Dialect);
  if (!row) return;
  // An aborted run skips this parking block, but the closing lines of the second switch still go
  // out.
  if (!r.Aborted) {
    if (row->ParkKind == TDialectRow::kHead) {
      ParkHpglHead(r);
    } else if (r.Dialect == 10) {
      // Order matters: lift first, then stop the spindle and outputs, put the tool away with T0,
      // and travel to the park position last.
      WriteHpglMove(r, kOpMove, r.P.X, r.P.Y, -r.Safety());
      r.Line("RVS0;");
      if (Yes(r.S.OptionB)) r.Line("OS2,0;");
      r.Line("OS3,0;");
      r.Line("T0;");
      WriteHpglMove(r, kOpMove, r.S.ParkX, r.S.ParkY, -r.Safety());
    } else if (r.Dialect == 11) {
      r.Line("!PZ0,1000;");
    } else if (r.Dialect == 17) {
      for (const char* l : {"GV,,0;", "RVS0;", "OS2,0;", "T0;", "OS4,0;", "T20;"}) r.Line(l);
    }
  }
  const std::string s = r.Sep();
  switch (r.Dialect) {
    case 4: r.Line("E3;EJ" + r.U(r.S.ParkX) + s + r.U(r.S.ParkY) + ";"); break;
    case 5:
      r.Text(std::string(1, '\x03') +
             "D1,1,0,P300,100,1500,0,800,B0,300,50,1500,0,800,100,O1,F0,0,X0,1,0,0,0,0,0,S10000,10000," +
             std::string(13, ';'));
      break;
    case 8:
      WriteHpglSpeed(r, 6.0f);
      // Written directly, so the safety height is positive here; WriteHpglMove gets the same sign
      // by negating its z. The head rises at its present XY and then travels to the park position
      // at that height.
      r.Line("Z " + r.U(r.P.X) + s + r.U(r.P.Y) + s + r.U(r.Safety()));
      r.Line("!MC 0");
      r.Line("Z " + r.U(r.S.ParkX) + s + r.U(r.S.ParkY) + s + r.U(r.Safety()));
      r.Line("!ZM 0");
      r.Line("!ZM 0");
      break;
    // Dialects 4, 5 and 8 never reach the table's end lines, so lines added to their rows would
    // have no effect.
    default:
      for (const char* l : row->End) r.Line(l);
      break;
  }
}

}  // namespace zarn
