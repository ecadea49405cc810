// The NC output settings: settings section 14 as one packed record, with
// the dialect name table and one parameter record per dialect. The writer
// takes a copy at the start of every export; the settings dialog edits a
// copy of its own and writes it back on OK.
//
// Strings are length-prefixed (a length byte, then the characters) in a
// field one byte longer than their capacity. Fields nobody reads here keep
// their bytes as the defaults wrote them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/settings_defaults.h"

namespace zarn {

constexpr int16_t kNcSettingsSection = 14;
// The internal dialect without block numbers or tool words of its own.
constexpr int32_t kInternalDialect = 999;

#pragma pack(push, 1)

// One per dialect (slots 0 to 120).
struct TDialectParamRec {
  uint8_t ToolChangeCode;    // 1 "M6", 2 "M66", 3 the dialect's own choice, 4 "M00"
  uint8_t RotaryAxisLetter;  // 1 A, 2 B, 3 C, 4 none; 100 writes a wrapped Y as Z
  uint8_t RotaryWrappedAxis; // 1 X, 2 Y, 3 none; 0 reads as 2
  uint8_t RotaryLocked;      // the diameter row is locked at 0; also: no arc fitting
  uint8_t Compensation;      // 1 none, 2 G41, 3 G42
  float Value5;
  // Named for A in the dialog, but the writer applies it to the B angle
  // (also called NcAxisBFactor).
  float DirectionSignA;
  float DirectionSignB;
  float DwellTime;           // seconds, the dwell line of dialect 5
  uint8_t CoolantOptionA;    // dialect 57: M50 / M51
  uint8_t CoolantOptionB;    // dialect 57: M52 / M53
  uint8_t HeaderComments;    // 1 yes, 2 no
  uint8_t ToolVariableOption;// dialect 37: 1 per-tool variables for speed and feed, 2 no
};

// Settings section 14. Aliases of the program-start and program-end code
// are given in the comments.
struct TExternalSetupRec {
  float ParkPosX;              // also NcStartX; -9999 or less: not set
  float ParkPosY;              // also NcStartY
  float RotaryDiameter;        // also NcCylinderDiameter; |d| <= 0.001: no rotary axis
  float ToolChangePosX;        // also read as NcEndX (negative: not set)
  float ToolChangePosY;        // also read as NcEndY
  float ClearanceZ;            // also NcSafeHeight
  float IselFeed;              // m/min; also NcRapidSpeed
  float RotaryScale;           // also NcIselAxisScale
  float Dialect5Value;         // also NcSetupDepthOffset5
  uint8_t CoolantOn;           // also NcCoolant
  int16_t CurrentDialect;      // also NcLastDialect; -1 none
  int16_t ReplacementToolStep; // also NcSisterToolStep; 0 off
  int16_t BlockNumbering;      // also NcBlockNumberMode: 0 none, 1 every line,
                               // 2 after rapids, 3 steps of 10, 4 after tool words
  int32_t Value43;
  uint8_t LiftBeforeRapid;     // also NcRetractBeforePositioning
  uint8_t AutoExportDataFile[256];  // also NcOutputName
  uint8_t OutputFileName[256];
  uint8_t EditaskProgram[256];
  uint8_t GPiloteProgram[256];
  uint8_t RemoteProgram[256];
  uint8_t WinPcNcProgram[256];
  uint8_t KineticDataFile[256];
  uint8_t LaserProgram[256];
  int16_t LatheTurretWord;     // also NcLatheTurretWord (dialect 32)
  int16_t AutoExportTarget;
  uint16_t ProgramNumber;      // also NcProgramNumber
  uint8_t CoolantCode;         // 1 M8, 2 M7, 3 M50
  uint8_t ArcFormat;           // also NcAbsoluteArcCentres; 1 I and J absolute
  int16_t SkipRotaryOffsetLine;// also NcOptionWord2104
  int16_t AuxDevice;           // also NcToolMeasureMode
  uint8_t ZeroOffsetChoice;    // also NcWorkOffsetMode
  uint8_t ProgramEndCode;      // also NcEndCodeChoice: 1 M30, 2 M99
  uint8_t Folder2110[256];
  uint8_t Dialect0Extension[4];
  uint8_t StartLine[17];       // also NcStartLine
  uint8_t EndLine[17];         // also NcEndLine0
  uint8_t DialectNames[kDialectSlots][kDialectNameLength + 1];
  TDialectParamRec DialectParams[kDialectSlots];
  float Dialect7Value;         // m/min; also NcCycleFeed
  uint8_t Value8095;
};

#pragma pack(pop)

static_assert(sizeof(TDialectParamRec) == kDialectParamSize);
static_assert(offsetof(TDialectParamRec, Value5) == 5);
static_assert(offsetof(TDialectParamRec, DirectionSignA) == 9);
static_assert(offsetof(TDialectParamRec, DwellTime) == 17);
static_assert(offsetof(TDialectParamRec, ToolVariableOption) == 24);

static_assert(sizeof(TExternalSetupRec) == 8096);
static_assert(offsetof(TExternalSetupRec, ClearanceZ) == 20);
static_assert(offsetof(TExternalSetupRec, CoolantOn) == 36);
static_assert(offsetof(TExternalSetupRec, CurrentDialect) == 37);
static_assert(offsetof(TExternalSetupRec, ReplacementToolStep) == 39);
static_assert(offsetof(TExternalSetupRec, BlockNumbering) == 41);
static_assert(offsetof(TExternalSetupRec, LiftBeforeRapid) == 47);
static_assert(offsetof(TExternalSetupRec, AutoExportDataFile) == 48);
static_assert(offsetof(TExternalSetupRec, OutputFileName) == 304);
static_assert(offsetof(TExternalSetupRec, EditaskProgram) == 560);
static_assert(offsetof(TExternalSetupRec, LaserProgram) == 1840);
static_assert(offsetof(TExternalSetupRec, LatheTurretWord) == 2096);
static_assert(offsetof(TExternalSetupRec, AutoExportTarget) == 2098);
static_assert(offsetof(TExternalSetupRec, ProgramNumber) == 2100);
static_assert(offsetof(TExternalSetupRec, CoolantCode) == 2102);
static_assert(offsetof(TExternalSetupRec, ArcFormat) == 2103);
static_assert(offsetof(TExternalSetupRec, SkipRotaryOffsetLine) == 2104);
static_assert(offsetof(TExternalSetupRec, AuxDevice) == 2106);
static_assert(offsetof(TExternalSetupRec, ZeroOffsetChoice) == 2108);
static_assert(offsetof(TExternalSetupRec, ProgramEndCode) == 2109);
static_assert(offsetof(TExternalSetupRec, Folder2110) == 2110);
static_assert(offsetof(TExternalSetupRec, Dialect0Extension) == 2366);
static_assert(offsetof(TExternalSetupRec, StartLine) == 2370);
static_assert(offsetof(TExternalSetupRec, EndLine) == 2387);
static_assert(offsetof(TExternalSetupRec, DialectNames) == kDialectNameTableOffset);
static_assert(offsetof(TExternalSetupRec, DialectParams) == kDialectParamOffset);
static_assert(offsetof(TExternalSetupRec, Dialect7Value) == 8091);

// Reads section 14 of the settings image into `setup`, or writes it back.
void ReadNcSetup(TExternalSetupRec& setup);
void WriteNcSetup(const TExternalSetupRec& setup);

// The text of a stored short string: at most `capacity` characters, fewer
// when the length byte says so.
std::string StoredShortString(const uint8_t* field, size_t capacity);
template <size_t N>
std::string StoredShortString(const uint8_t (&field)[N]) {
  return StoredShortString(field, N - 1);
}
// Stores a text into a short-string field, cut to its capacity.
void StoreShortString(uint8_t* field, size_t capacity, const std::string& text);
template <size_t N>
void StoreShortString(uint8_t (&field)[N], const std::string& text) {
  StoreShortString(field, N - 1, text);
}

// The name of a dialect from the name table (trailing blanks kept); empty
// for a number outside 0 to 120.
std::string DialectName(const TExternalSetupRec& setup, int32_t dialect);

// The parameter record of a dialect; nullptr outside 0 to 120.
const TDialectParamRec* DialectParams(const TExternalSetupRec& setup, int32_t dialect);

// The wrapped axis of a record as the writer reads it: 0 counts as 2 (Y).
uint8_t WrappedAxisOf(const TDialectParamRec& params);

// True when the diameter means a rotary axis (magnitude above 0.001).
bool HasRotaryAxis(float diameter);

}  // namespace zarn
