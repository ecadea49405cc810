/*
 * Keeps the tool table as an array of raw TToolRec records in one settings section and answers
 * questions about single tools. There is no copy in memory: GetToolRec and SetToolRec go through
 * the whole section at each call, so a changed record counts only once it is written back. The
 * remaining functions test records for defaults, damage or missing values, bring older ones up to
 * the current version, and build presets and a one-line description. CurrentTool is the shared
 * index that the functions for the current tool start from.
 */
#include "machining/tool_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/record_defaults.h"
#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "ui/element_drawing.h"
#include "ui/number_fields.h"

namespace zarn {

// An index into the tool table. Its type allows values beyond the last tool; GetToolRec then
// delivers the default record.
uint8_t CurrentTool = 0;

namespace {

constexpr int16_t kToolSection = 15;

// Returns a byte copy of the section. Records are moved in and out with memcpy, because the bytes
// need not be aligned for a TToolRec.
std::vector<uint8_t> ReadToolSection() {
  std::vector<uint8_t> table(kSectionSizes[kToolSection]);
  ReadSection(kToolSection, table.data(), uint16_t(table.size()));
  return table;
}

// True when v lies in lo..hi; a value that is not a number never does.
bool InRange(float v, float lo, float hi) { return v >= lo && v <= hi; }

}  // namespace

// Resets only the first kLayerTools records and leaves the rest of the section as read. Each
// record takes its colour from LayerColour instead of the default image. The loop stops at the
// first record that does not fit completely into both buffers, and everything is written once at
// the end.
void ResetToolTable() {
  const std::vector<uint8_t> defaults = DefaultSectionImage(kToolSection);
  std::vector<uint8_t> table = ReadToolSection();
  for (int16_t i = 0; i < kLayerTools; ++i) {
    const size_t at = size_t(i) * sizeof(TToolRec);
    if (at + sizeof(TToolRec) > table.size() || at + sizeof(TToolRec) > defaults.size()) break;
    TToolRec tool;
    std::memcpy(&tool, defaults.data() + at, sizeof tool);
    tool.Colour = uint16_t(LayerColour(i));
    std::memcpy(table.data() + at, &tool, sizeof tool);
  }
  WriteSection(kToolSection, table.data(), uint16_t(table.size()));
}

// The defaults are set first, so a number out of range or a section too short still gives a usable
// record. The caller gets no sign that this happened.
void GetToolRec(TToolRec& tool, int16_t n) {
  tool = TToolRec{};
  InitToolRec(tool, 0);
  if (n < 0 || n >= kToolCount) return;
  const std::vector<uint8_t> table = ReadToolSection();
  const size_t at = size_t(n) * sizeof(TToolRec);
  if (at + sizeof(TToolRec) <= table.size()) std::memcpy(&tool, table.data() + at, sizeof tool);
}

// Reads the section, replaces one record and writes everything back, which keeps the other tools.
// A number out of range or a record beyond the section's end is ignored without a message.
void SetToolRec(const TToolRec& tool, int16_t n) {
  if (n < 0 || n >= kToolCount) return;
  std::vector<uint8_t> table = ReadToolSection();
  const size_t at = size_t(n) * sizeof(TToolRec);
  if (at + sizeof(TToolRec) > table.size()) return;
  std::memcpy(table.data() + at, &tool, sizeof tool);
  WriteSection(kToolSection, table.data(), uint16_t(table.size()));
}

// --- Defaults and plausibility ------------------------------------------------------------

bool IsDefaultTool(const TToolRec& t) {
  // Compares exactly, as the defaults are stored values and not results of arithmetic. Colour,
  // version, infeeds and plunge angle are not looked at, so a tool in which only the colour was
  // changed still counts as default.
  return t.Name[0] == 0 && t.PlungeDepth == 0.0f && t.ClearanceHeight == 1.0f &&
         t.TipRadius == 0.0f && t.FlankAngle == 0.0f && t.BallRadius == 0.0f &&
         t.ShaftRadius == 2.0f && t.FeedXY == 2.0f && t.PlungeFeed == 1.0f &&
         t.SpindleSpeed == 0.0f && t.ToolLife == 0.0f && t.Station == 0 &&
         t.PassDepth == 0.0f && t.BrZ == 0.0f && t.Sof == 0.0f;
}

bool AnyToolDefined(int16_t last) {
  const std::vector<uint8_t> table = ReadToolSection();
  // The last index is included, and a negative one gives false.
  for (int16_t i = 0; i <= last && i < kToolCount; ++i) {
    TToolRec tool;
    std::memcpy(&tool, table.data() + size_t(i) * sizeof tool, sizeof tool);
    if (!IsDefaultTool(tool)) return true;
  }
  return false;
}

// Finds records that cannot be real tools, such as bytes read from a foreign or damaged file. The
// limits themselves are allowed: a flank angle of 90 passes and 90.5 does not, station 10000
// passes and 10001 does not. Values that are not a number fail in InRange. Pass values and infeeds
// are not tested.
bool IsImplausibleTool(const TToolRec& t) {
  if (t.Name[0] > 40) return true;
  for (float v : {float(t.PlungeDepth), float(t.ClearanceHeight), float(t.TipRadius),
                  float(t.BallRadius), float(t.ShaftRadius), float(t.FeedXY),
                  float(t.PlungeFeed)})
    if (!InRange(v, 0.0f, 1000.0f)) return true;
  if (!InRange(t.FlankAngle, 0.0f, 90.0f)) return true;
  if (!InRange(t.SpindleSpeed, 0.0f, 500000.0f)) return true;
  return t.Station >= 10001;
}

// Tests only that each value is a finite number, not its range: a radius of -5 passes here but not
// in IsImplausibleTool.
bool ToolValuesFinite(const TToolRec& t) {
  for (float v : {float(t.PlungeDepth), float(t.ClearanceHeight), float(t.TipRadius),
                  float(t.FlankAngle), float(t.BallRadius), float(t.ShaftRadius), float(t.FeedXY),
                  float(t.PlungeFeed), float(t.SpindleSpeed), float(t.ToolLife), float(t.Infeed[0]),
                  float(t.Infeed[1]), float(t.Infeed[2]), float(t.Infeed[3]), float(t.Infeed[4]),
                  float(t.PathUsed), float(t.PassDepth), float(t.BrZ), float(t.Sof),
                  float(t.PlungeAngle)})
    if (!std::isfinite(v)) return false;
  return true;
}

void UpgradeToolRec(TToolRec& tool) {
  // A record of the current or a higher version stays untouched, so a second call changes nothing.
  // In older ones the plunge angle and the reserved bytes are cleared, because whatever stands
  // there was not written as these fields.
  if (tool.Version >= kToolRecVersion) return;
  tool.PlungeAngle = 0.0f;
  std::memset(tool.Reserved2, 0, sizeof tool.Reserved2);
  tool.Reserved1 = 0;
  tool.Version = kToolRecVersion;
}

// --- Missing values -----------------------------------------------------------------------

uint16_t MissingToolValues(const TToolRec& t, uint16_t flags) {
  uint16_t missing = 0;
  // Written as "not greater than 0", so that a value that is not a number counts as missing too; a
  // plain "<= 0" would let it through.
  if (!(t.PlungeDepth > 0.0f)) missing |= kNeedDepth;
  // One of the two radii is enough: a ball tool with tip radius 0 and ball radius 1 is complete.
  if (!(t.TipRadius > 0.0f) && !(t.BallRadius > 0.0f)) missing |= kNeedRadius;
  if (!(t.FeedXY > 0.0f)) missing |= kNeedFeedXY;
  if (!(t.PlungeFeed > 0.0f)) missing |= kNeedPlungeFeed;
  if (t.Station == 0) missing |= kNeedStation;
  // The caller's flags select which gaps matter; others are dropped here, so 0 means complete for
  // that purpose only.
  return uint16_t(missing & flags);
}

uint16_t FindMissingToolValues(const TToolRec& tool, uint16_t flags) {
  return MissingToolValues(tool, flags);
}

bool ToolComplete(const TToolRec& tool) { return MissingToolValues(tool, kNeedAll) == 0; }
bool ToolValuesComplete(const TToolRec& tool) { return ToolComplete(tool); }

// Shows one warning at most, for the first gap in table order. If depth and station are both
// missing, the user sees the depth text first and the station text only at the next try. Both
// feeds share one text.
bool CheckToolValues(const TToolRec& tool, uint16_t flags) {
  const uint16_t missing = MissingToolValues(tool, flags);
  if (missing == 0) return true;
  static constexpr struct {
    uint16_t flag;
    int16_t text;
  } kWarnings[] = {{kNeedDepth, 1031},
                   {kNeedRadius, 1032},
                   {kNeedFeedXY, 1033},
                   {kNeedPlungeFeed, 1033},
                   {kNeedStation, 1034}};
  for (const auto& w : kWarnings) {
    if (missing & w.flag) {
      ShowWarning(GetText(w.text, -39));
      break;
    }
  }
  return false;
}

// --- The current tool and presets ---------------------------------------------------------

float CurrentToolWidthAtDepth() {
  TToolRec tool;
  GetToolRec(tool, CurrentTool);
  return ToolWidthAtDepth(tool);
}

bool CurrentToolUsable() {
  TToolRec t;
  GetToolRec(t, CurrentTool);
  // Asks for less and for more than ToolComplete: the feeds do not matter, but a radius must
  // exceed 0.005. A tip radius of 0.003 without a ball is complete there and not usable here.
  return t.Station != 0 && t.PlungeDepth > 0.0f && (t.TipRadius > 0.005f || t.BallRadius > 0.005f);
}

// The name is stored with its length in byte 0 and the characters from byte 1, without a closing
// zero. Longer names are cut to the field. Clearing the field first keeps the rest of a longer old
// name out of the stored record.
void SetToolName(TToolRec& tool, const std::string& name) {
  const size_t length = std::min<size_t>(name.size(), sizeof tool.Name - 1);
  std::memset(tool.Name, 0, sizeof tool.Name);
  tool.Name[0] = uint8_t(length);
  std::memcpy(tool.Name + 1, name.data(), length);
}

// The length byte is limited to the field size, so a damaged record cannot make the copy read past
// the name.
std::string ToolName(const TToolRec& tool) {
  return std::string(reinterpret_cast<const char*>(tool.Name + 1),
                     std::min<size_t>(tool.Name[0], sizeof tool.Name - 1));
}

void EnsureRasterToolPreset(int16_t n) {
  // A wrong number falls back to tool 0, which may then be overwritten; EnsureReliefToolPreset
  // returns instead.
  if (n < 0 || n >= kToolCount) n = 0;
  TToolRec t;
  GetToolRec(t, n);
  // A tool that passes is left alone, any other is replaced completely, name included. The limits
  // are strict: a flank angle of exactly 20 or a ball radius of 0.001 fails. New preset values
  // must pass this test, or the record would be rewritten at every call. The plunge depth is not
  // tested.
  if (t.Station > 0 && t.ClearanceHeight > 0.01f && t.TipRadius > 0.0002f && t.FlankAngle > 20.0f &&
      t.BallRadius < 0.001f && t.ShaftRadius > 0.1f && t.FeedXY > 0.01f && t.PlungeFeed > 0.01f &&
      t.SpindleSpeed > 1000.0f)
    return;
  InitToolRec(t, uint16_t(SchemeFreeLayerColour(n)));
  SetToolName(t, "Velmorand Basic");
  t.FlankAngle = 30.0f;
  t.TipRadius = 0.001f;
  t.ShaftRadius = 2.0f;
  t.FeedXY = 1.0f;
  t.PlungeFeed = 1.0f;
  t.SpindleSpeed = 20000.0f;
  t.Station = 1;
  SetToolRec(t, n);
}

void EnsureReliefToolPreset(int16_t n) {
  if (n < 0 || n >= kToolCount) return;
  TToolRec t;
  GetToolRec(t, n);
  // A ball tool must be able to pass, or the user's relief tool would be
  // overwritten at every call: no test of the flank angle or the ball here.
  if (t.Station > 0 && t.ClearanceHeight > 0.01f && t.ShaftRadius > 0.1f && t.FeedXY > 0.01f &&
      t.PlungeFeed > 0.01f && t.SpindleSpeed > 1000.0f)
    return;
  InitToolRec(t, uint16_t(SchemeFreeLayerColour(n)));
  SetToolName(t, "Relief Start");
  // Depth 0 still counts as missing in MissingToolValues, so the preset is not complete until a
  // depth is entered.
  t.PlungeDepth = 0.0f;
  t.ClearanceHeight = 1.0f;
  t.FlankAngle = 10.0f;
  t.BallRadius = 1.0f;
  t.TipRadius = 0.0f;
  t.ShaftRadius = 2.0f;
  t.FeedXY = 1.0f;
  t.PlungeFeed = 0.8f;
  t.SpindleSpeed = 20000.0f;
  t.Station = 1;
  SetToolRec(t, n);
}

// Only fills the caller's record; nothing is written to the table, and n serves just to pick the
// colour.
void MakeLaserTool(TToolRec& tool, int16_t n, float lineWidth) {
  InitToolRec(tool, uint16_t(SchemeFreeLayerColour(n)));
  tool.Version = kToolRecVersion;
  SetToolName(tool, "Laser");
  tool.PlungeDepth = 0.0f;
  // Tip and shaft get the same radius, so the tool is as wide as the line at any depth: a width of
  // 0.2 gives 0.1 for both.
  tool.TipRadius = lineWidth / 2.0f;
  tool.ShaftRadius = lineWidth / 2.0f;
  tool.FeedXY = 1.0f;
  tool.PlungeFeed = 1.0f;
  tool.Station = 1;
}

// --- Description and colours --------------------------------------------------------------

void ToolDescription(TToolRec& tool, std::string& text) {
  // Trims trailing blanks by shortening the length byte in the caller's record, which is why the
  // parameter is not const. The limit of 40 is applied first, so that the trimming starts inside
  // the name.
  uint8_t length = tool.Name[0] > 40 ? 40 : tool.Name[0];
  while (length > 0 && tool.Name[length] == ' ') --length;
  tool.Name[0] = length;

  std::string number;
  text = "T" + std::to_string(tool.Station);
  RealToText(5, 3, number, tool.TipRadius);
  text += " FrS=" + number;
  // The ball radius appears only for ball tools; the other values are written even when they are
  // 0.
  if (tool.BallRadius > 0.0f) {
    RealToText(0, 3, number, tool.BallRadius);
    text += " FrK=" + number;
  }
  RealToText(5, 3, number, tool.FlankAngle);
  text += " FWi=" + number;
  RealToText(5, 3, number, tool.ShaftRadius);
  text += " SnR=" + number;
  RealToText(6, 3, number, tool.PlungeDepth);
  text += " FEt=" + number;
  text += "  ";
  text.append(reinterpret_cast<const char*>(tool.Name + 1), length);
}

uint32_t ColourNumberToRgb(int32_t colour) {
  // Unlike the header builder's table, 15 is white here.
  if (colour == 15) return 0xFFFFFF;
  return DosColourToRGB(colour);
}

}  // namespace zarn
