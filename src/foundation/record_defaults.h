// Records that many subsystems share, with their defaults: the 140-byte tool
// record (the tool table, tool files and the tool header of every toolpath
// block are built from it), the 107-byte contour-correction settings of
// settings section 7, and the RGB table of the small layer and tool colour
// numbers used in files.
//
// Both records are stored byte for byte (settings image, tool files), so they
// are packed little-endian structs whose offsets are fixed below. Fields of
// a packed record may be unaligned: use them in place or copy them out, and
// never keep a pointer or reference to one.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace zarn {

static_assert(std::endian::native == std::endian::little,
              "the stored records are little-endian and read in place");

#pragma pack(push, 1)

// The tool record. Values from ClearanceHeight to ToolLife and from PathUsed
// to PlungeAngle are lengths in mm unless noted.
struct TToolRec {
  uint8_t Version;          // record version, 53
  uint8_t Name[41];         // length byte and at most 40 characters
  float PlungeDepth;        // full depth
  float ClearanceHeight;
  float TipRadius;
  float FlankAngle;         // degrees against the tool axis, half the included angle
  float BallRadius;
  float ShaftRadius;
  float FeedXY;
  float PlungeFeed;
  float SpindleSpeed;       // whole revolutions
  float ToolLife;           // a path length in whole units
  uint16_t Station;         // changer station, 0 = none
  uint16_t Colour;          // colour number
  float Infeed[5];          // infeed depths in ascending order
  uint8_t InfeedFlags;      // bit n - 1 belongs to infeed n
  uint8_t Reserved1;
  float PathUsed;           // path used so far
  float PassDepth;          // infeed per pass: the largest depth of one pass
  float BrZ;                // retract distance for pecking
  float Sof;                // finishing allowance in percent
  float PlungeAngle;        // degrees, the plunge ramp angle
  uint8_t Reserved2[4];
  uint8_t MachiningKind;    // machining kind of the toolpath header read from
  uint8_t DepthPassMarker;  // depth-pass marker of that header
  uint8_t Reserved3[4];     // kept as read; InitToolRec leaves it alone
  uint8_t Reserved4;
  uint8_t WidthLimited;     // 1 after the effective width was clamped to the shaft
};

// The contour-correction settings, settings section 7 ("AKor" in the log).
struct TCorrectionSettingsRec {
  float CornerAngle;         // A2: degrees; convex corners turning by this much are rounded
  float CentreCornerAngle;   // A3: degrees; the centre-line users pass it instead of A2
  float HatchOverlap;        // ÜZ: overlap of hatch steps in percent
  float RingOverlap;         // ÜO: overlap of rings in percent
  float Value16;
  uint8_t Side;              // GL: 0 offset left of the travel, 1 right (climb flag)
  uint8_t PointReduction;    // PN: 1..6, the point-reduction scale mode
  uint8_t CrossingCheck;     // DC: test and clean crossing contours
  uint8_t GroupingMode;      // BL: 1..3
  uint8_t OrderLevels;       // SI: contour levels to order, 1..3
  uint8_t MergeOrder;        // AZ: 0 makes the layer collector take layer 10 last
  uint8_t AlwaysLinkRings;   // AV: the ring ordering always links the rings
  uint8_t TravelSort;        // AN
  uint8_t KeepClearingApart;
  uint8_t CornerRounding;
  float FlankToolValue;      // tool value passed to the final flank engines
  float Value34;
  int32_t FlankMethod;       // bits 0-1 the flank engine, bit 2 the whole drawing at once
  float FlankWidth;          // the largest offset along the profile
  uint8_t Bytes46[6];
  uint8_t ChooserOption1;    // first option of the correction layer chooser
  uint8_t ChooserOption2;    // second option (also: draw toolpath layers in descending order)
  uint8_t LayerSwitches[16]; // per toolpath layer: 1 on, 0 off
  float Value70;
  uint8_t Value74;
  // The special cutter of the stamp module, bytes 75 to 106.
  int16_t CutterTool;        // tool index in the tool table
  float CutterHeight;        // total depth of the flank cut
  float CutterAngle;         // degrees from the vertical
  float CutterPassDepth;
  int16_t CutterPasses;
  float CutterTipWidth;
  float CutterTipOffset;
  float CutterPlungeAngle;   // degrees
  uint8_t CutterClearing;    // 'Z', 'Y', 'C', 'D' or 'K' (no clearing)
  uint8_t CutterClearScope;  // 1 at every pass, 2 only with the last pass
  uint8_t CutterPassRule;    // 1 depth given, 2 number given
  uint8_t CutterArtwork;     // 'V' recessed, 'E' raised
};

// One tool of a machining strategy (29 bytes); the stamp module keeps its
// layers in the same record (inner distance = TipRadius, tool angle =
// FlankAngle, outer distance = Width, mode = Role).
struct TStrategyToolRec {
  int16_t Tool;  // tool number, negative for none
  uint16_t Colour;
  float PlungeDepth;
  float ClearanceHeight;
  float TipRadius;
  float FlankAngle;
  float BallRadius;
  float Width;
  uint8_t Role;
};
using TStampLayerRec = TStrategyToolRec;

#pragma pack(pop)

static_assert(sizeof(TStrategyToolRec) == 29);

static_assert(sizeof(TToolRec) == 140);
static_assert(offsetof(TToolRec, Name) == 1);
static_assert(offsetof(TToolRec, PlungeDepth) == 42);
static_assert(offsetof(TToolRec, ClearanceHeight) == 46);
static_assert(offsetof(TToolRec, TipRadius) == 50);
static_assert(offsetof(TToolRec, FlankAngle) == 54);
static_assert(offsetof(TToolRec, BallRadius) == 58);
static_assert(offsetof(TToolRec, ShaftRadius) == 62);
static_assert(offsetof(TToolRec, FeedXY) == 66);
static_assert(offsetof(TToolRec, PlungeFeed) == 70);
static_assert(offsetof(TToolRec, SpindleSpeed) == 74);
static_assert(offsetof(TToolRec, ToolLife) == 78);
static_assert(offsetof(TToolRec, Station) == 82);
static_assert(offsetof(TToolRec, Colour) == 84);
static_assert(offsetof(TToolRec, Infeed) == 86);
static_assert(offsetof(TToolRec, InfeedFlags) == 106);
static_assert(offsetof(TToolRec, Reserved1) == 107);
static_assert(offsetof(TToolRec, PathUsed) == 108);
static_assert(offsetof(TToolRec, PassDepth) == 112);
static_assert(offsetof(TToolRec, BrZ) == 116);
static_assert(offsetof(TToolRec, Sof) == 120);
static_assert(offsetof(TToolRec, PlungeAngle) == 124);
static_assert(offsetof(TToolRec, Reserved2) == 128);
static_assert(offsetof(TToolRec, MachiningKind) == 132);
static_assert(offsetof(TToolRec, DepthPassMarker) == 133);
static_assert(offsetof(TToolRec, Reserved3) == 134);
static_assert(offsetof(TToolRec, Reserved4) == 138);
static_assert(offsetof(TToolRec, WidthLimited) == 139);

static_assert(sizeof(TCorrectionSettingsRec) == 107);
static_assert(offsetof(TCorrectionSettingsRec, Value16) == 16);
static_assert(offsetof(TCorrectionSettingsRec, Side) == 20);
static_assert(offsetof(TCorrectionSettingsRec, CornerRounding) == 29);
static_assert(offsetof(TCorrectionSettingsRec, FlankToolValue) == 30);
static_assert(offsetof(TCorrectionSettingsRec, Value34) == 34);
static_assert(offsetof(TCorrectionSettingsRec, FlankMethod) == 38);
static_assert(offsetof(TCorrectionSettingsRec, FlankWidth) == 42);
static_assert(offsetof(TCorrectionSettingsRec, Bytes46) == 46);
static_assert(offsetof(TCorrectionSettingsRec, ChooserOption1) == 52);
static_assert(offsetof(TCorrectionSettingsRec, ChooserOption2) == 53);
static_assert(offsetof(TCorrectionSettingsRec, LayerSwitches) == 54);
static_assert(offsetof(TCorrectionSettingsRec, Value70) == 70);
static_assert(offsetof(TCorrectionSettingsRec, Value74) == 74);
static_assert(offsetof(TCorrectionSettingsRec, CutterTool) == 75);
static_assert(offsetof(TCorrectionSettingsRec, CutterHeight) == 77);
static_assert(offsetof(TCorrectionSettingsRec, CutterAngle) == 81);
static_assert(offsetof(TCorrectionSettingsRec, CutterPassDepth) == 85);
static_assert(offsetof(TCorrectionSettingsRec, CutterPasses) == 89);
static_assert(offsetof(TCorrectionSettingsRec, CutterTipWidth) == 91);
static_assert(offsetof(TCorrectionSettingsRec, CutterTipOffset) == 95);
static_assert(offsetof(TCorrectionSettingsRec, CutterPlungeAngle) == 99);
static_assert(offsetof(TCorrectionSettingsRec, CutterClearing) == 103);
static_assert(offsetof(TCorrectionSettingsRec, CutterClearScope) == 104);
static_assert(offsetof(TCorrectionSettingsRec, CutterPassRule) == 105);
static_assert(offsetof(TCorrectionSettingsRec, CutterArtwork) == 106);

// The version InitToolRec writes.
constexpr uint8_t kToolRecVersion = 53;

// Writes the tool defaults into every byte except 134 to 137, which keep
// what they held. `colour` is the tool's colour number.
void InitToolRec(TToolRec& tool, uint16_t colour);

// Writes the defaults of the contour-correction settings into all 107 bytes.
void InitCorrectionSettings(TCorrectionSettingsRec& settings);

// The RGB value (red in the low byte) of a small colour number: 1 to 14 the
// sixteen-colour set without black and white, 15 to 28 and 29 to 31 repeat
// it; 0 and every other number give black.
uint32_t DosColourToRGB(int32_t colour);

}  // namespace zarn
