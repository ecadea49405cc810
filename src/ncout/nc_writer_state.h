// The writer state of one DIN/ISO export: every value that the writer's
// routines share while one NC program is written. The export creates one,
// sets it up with InitNcWriterState and passes it by reference to every
// writer routine; nothing of it outlives the export except what is written
// back into the settings.
//
// Field names are the writer core's; the word builders' names for the same
// fields are given in the comments.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"
#include "foundation/record_defaults.h"
#include "ncout/nc_dialects.h"
#include "ncout/nc_settings.h"

namespace zarn {

constexpr size_t kNcOutBufferSize = 5000;
constexpr int kNcToolListSize = 200;
// The value of a position not yet written (-9999.999 as a Single).
constexpr float kNcPositionNotSet = -9999.999f;
// Coordinates beyond this (mm) are damage: no program is written with them.
constexpr double kNcLargestCoordinate = 1.0e6;

struct TNcWriterState {
  // --- Run parameters ---
  int32_t NcDialect = 0;             // also DialectNumber
  // The dialect's row and its output grid, looked up once per program
  // (InitNcWriterState): every word and number of a line reads them.
  const TNcDialectTraits* NcTraits = &DialectTraits(0);
  double NcGridFactor = 1000.0;      // the grid is 1 / NcGridFactor mm
  double NcGridStep = 1.0 / 1000.0;  // its reciprocal, rounded once
  bool NcAutoExport = false;
  std::string NcPathFileName;        // the path file that is read
  std::string NcOriginalPathName;
  std::string NcOutputFileName;      // the NC file the program goes to
  std::string NcProgramName;
  TExternalSetupRec NcSetup{};       // the run's copy of settings section 14

  // --- Output channel ---
  TFileVar NcOutFile;                // also NcFile; open on a temporary name
  std::string NcOutTempName;         // the temporary name the program grows under
  std::array<uint8_t, kNcOutBufferSize> NcOutBuffer{};  // also OutputBuffer
  uint16_t NcOutCount = 0;           // also OutputCount
  bool NcWriteFailed = false;        // also WriteFailed
  bool NcAborted = false;            // the user stopped the record loop with Escape
  int32_t NcBadRecord = 0;           // number (from 1) of a path record whose coordinates
                                     // are not finite or beyond kNcLargestCoordinate
  int32_t NcBytesWritten = 0;
  int32_t NcBlockNumber = 1;         // also BlockCounter
  int32_t NcBlockNumberMax = 99999;  // also BlockLimit
  bool NcNumberNextBlock = true;     // also NumberNextBlock (mode 2)
  bool NcNumberNextBlock2 = false;   // also NumberAfterToolWord (mode 4)

  // --- Header data of the path file ---
  std::array<TToolRec, kNcToolListSize> NcToolList{};  // also PathTools
  int16_t NcToolCount = 0;           // also PathToolCount
  TBox3DRec NcPathBox{};             // also PathExtents
  TElementRec NcFirstMove{};         // also FirstMove
  float NcFirstClearance = 0;        // also FirstToolClearance
  float NcFirstSpindle = 0;          // also FirstToolSpindleSpeed
  int16_t NcFirstToolNumber = 0;     // also FirstToolStation
  std::string NcToolName;            // also ToolNameText, at most 40 characters
  bool NcHasOp131 = false;           // also HasOp131Records
  float NcOp158Z = 0;                // also Op158Value

  // --- Current block ---
  int16_t NcBlockIndex = 0;          // also CurrentToolIndex
  float NcFeedXY = 1.0f;
  float NcPlungeFeed = 1.0f;
  float NcPlungeDepth = 0;
  float NcClearance = 0;
  float NcDepthOffset = 0;
  // The first block's plunge depth, which the pre-scan fills (also the
  // pre-scan's PlungeDepth).
  float NcZBase = 0;
  float NcBlockSpindle = 1000.0f;    // also NewSpindleSpeed
  float NcSpindleOut = 1000.0f;      // also CurrentSpindleSpeed
  int32_t NcToolNumber = 0;          // also NewToolNumber
  int32_t NcToolCallNumber = 0;      // also CurrentToolNumber
  double NcToolLifeLimit = 1.0e9;    // also ToolLifePath
  double NcPathLength = 0;           // also ToolPathLength
  bool NcToolLifeSwitched = false;   // also ToolLifeReached

  // --- Position and motion ---
  TElementRec NcLastPos{0, kNcPositionNotSet, kNcPositionNotSet, 0};      // also LastPosition
  TElementRec NcPendingMove{0, kNcPositionNotSet, kNcPositionNotSet, 0};  // also MoveTarget
  bool NcRapidPending = false;
  bool NcIn3DSequence = false;
  int16_t NcFeedKind = 0;
  float NcLastFeedOut = 0;           // also LastFeed, m/min
  bool NcCompActive = false;         // also CompensationActive
  bool NcHeadDown = false;           // also M22Pending
  bool NcCylinderMode = false;       // also RotaryOutput
  bool NcCylinderMode2 = false;      // also RotaryInUse
  float NcDegPerMm = 1.0f;           // the rotary factor
  uint8_t NcRotaryAxisLetter = 1;    // also RotaryAxisLetter
  uint8_t NcWrapAxis = 2;            // also RotaryWrappedAxis
  float NcAxisBFactor = 1.0f;
  float NcAxisAFactor = 1.0f;
  uint8_t NcCompSide = 1;
  float NcKuhlmannZOffset = 0;
  float NcLineYOffset = 0;
  TElementRec NcOp131Rec{};
  TElementRec NcPrevMove{};
  bool NcCompRequested = false;
  bool NcCAxisWarning = false;
  bool NcDialect12Answer = false;
  bool NcDialect31Answer = false;
  bool NcLatheCylinder = false;      // also LatheCAxis
  uint8_t NcTurretMode = 0;          // also LatheToolFormat

  // --- Modal flags and counters ---
  // 1 while "COOLANT ON" stands (also CoolantState). Starts at 0: only the
  // coolant words read it, and they must be able to switch on first.
  uint8_t NcCoolantState = 0;
  bool NcToolCallWritten = true;     // also ToolChangeWritten
  uint8_t NcAuxState = 255;          // also M14Active
  bool NcSciActive = false;
  int16_t NcActiveHead = 0;          // also DrillHeadNumber
  TElementRec NcLastAxes{};          // the A and B angles last written (X and Y)
  bool NcSkipToolCodeOnce = true;    // also SkipToolCodeOnce
  bool NcFirstToolPending = true;    // also FirstToolPending
  bool NcG27Pending = true;          // also G27Pending
  int16_t NcZFeedActive = 0;         // also ZFeedActive: 0 XY feed, else Z feed
  bool NcToolNameWarned = false;     // also ToolNameWarned
  bool NcSpeedLimitWarned = false;   // also SpeedLimitWarned
  uint16_t NcNutzeCounter = 0;       // also ToolCallCounter

  // --- Reused text buffers of the feed moves (no text of their own per line) ---
  std::string NcMoveWordsBuffer;     // the words of the move being written
  std::string NcRunWordsBuffer;      // the template run's copy of them
  std::string NcLineBuffer;          // the line a template builds
  bool NcRunWordsBusy = false;       // held by a template run
  bool NcLineBufferBusy = false;     // held by a template run
};

// Sets the state up for an export of the path file into the NC file in
// `dialect`: the settings copy, the rotary axis, block numbering and every
// start value. Opens no file and reads no path file.
void InitNcWriterState(TNcWriterState& nc, const std::string& pathFileName,
                       const std::string& outputFileName, const std::string& programName,
                       int32_t dialect, bool automatic);

// The parameter record of the running dialect and of the dialect last
// chosen in the settings (some options are read from that one); nullptr
// when the number has no record.
const TDialectParamRec* RunningDialectParams(const TNcWriterState& nc);
const TDialectParamRec* LastDialectParams(const TNcWriterState& nc);

}  // namespace zarn
