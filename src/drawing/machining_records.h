// Machining records in drawing files.
//
// A drawing layer may hold more than plain geometry: a toolpath file loaded
// or pasted into it brings its header and tool records (ops 1, 5-7, 9,
// 150-157), 3D paths bring op-12 depth points, path chains bring pen-up
// links, and contours tied to machining or relief objects carry tags in the
// Z of their move-to records. Edit commands must not shift or mirror such
// records blindly, so before editing they ask whether to remove them. This
// unit finds these records, strips or flattens them, asks the questions,
// and holds the two helpers most edit commands start with.
//
// The tests open files through the checked wrappers (a missing file sets
// the pending error code) and read them with buffers of their own, so they
// never disturb the shared element buffers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/ram_file.h"

namespace zarn {

// The exit code of the command in progress: a cancelled question sets 4,
// which takes the menus back one level and makes the caller give up.
extern uint8_t ExitCode;
constexpr uint8_t kExitBackOneLevel = 4;

// Flags of AskRemoveMachiningData.
enum MachiningDataFlags : uint8_t {
  kAskToolRecords = 1,   // tool and header records
  kAskDepthPoints = 2,   // op-12 depth points
  kAskMoveMarkers = 4,   // move markers and object tags
};
// Kinds of ScanRecordKinds.
enum RecordKindFlags : uint8_t {
  kKindToolRecords = 1,    // ops 150-157
  kKindDepthPoints = 2,    // op 12
  kKindHeaderRecords = 8,  // ops 1, 5, 6, 7, 9
};
// Answers of the three-button question.
enum MachiningAnswer : int16_t {
  kAnswerClosed = 0,  // title-bar cancel icon, right button
  kAnswerCancel = 1,
  kAnswerKeep = 2,
  kAnswerRemove = 3,
};
// The command code while a question is open.
constexpr int16_t kMachiningQuestionCode = 8501;

// --- Tests ----------------------------------------------------------------------------

// One of the first 500 records has op 150, 151, 155, 156 or 157.
bool HasToolRecords(const std::string& name);
// One of the first 500 records is an op 11 with Z below -1000.
bool HasObjectTags(const std::string& name);
// One of the first 5000 records has op 131.
bool HasAngleRecords(const std::string& name);
// The kind (1, 2 or 8) of the first record of a kind that the flags ask and
// the options allow (1 and 8 need AskToolRecordsOption, 2 Ask3DPointsOption);
// 0 when none. Without an allowed kind the file is not opened.
uint8_t ScanRecordKinds(const std::string& name, uint8_t flags);
// ScanRecordKinds(name, 2) = 2: always false while Ask3DPointsOption is off.
bool HasDepthPoints(const std::string& name);
// Bit 0: an op 12 or 27 occurs; bit 1: an op 150-157 occurs.
uint8_t Has3DOrToolRecords(const std::string& name);
// Each of the first 1000 records is an op 11, or an op 10 right after an
// op 11 at the same point: single positions (drill and stone patterns).
bool IsPointPattern(const std::string& name);
// Every contour closed: its last point the same point as its op 11 and at
// least three records counting the op 11. No points: true.
bool ContoursClosed(const TElementArray& array);
bool FileContoursClosed(const std::string& name);
// The smallest op-12 Z (0 when there is none) minus x.
float MinDepthBelow(const std::string& name, float x);
// max: the largest op-12 Z, and for op-10 records the plunge depth (Y) of
// the last op 156 before them (from 0). The result: the number of op-157
// records, one per tool block.
int32_t MaxPathDepth(const std::string& name, float& max);
// The number of op-155 records whose Y is above 0.
int32_t CountPassRecords(const std::string& name);
// The depth of every point of a path file: op 12 and 27 their Z, op 10 the
// plunge depth (Y) of the last op 156 before it, else its own Z.
void VisitPointDepths(const std::string& name,
                      const std::function<void(const TElementRec&, float)>& visit);
// Draws the file and marks points by depth: mode 0 those at its deepest
// level (the cut-outs), mode 1 those within a depth range asked first (a
// cancelled question marks nothing). Returns the number marked.
int32_t MarkDepthLevel(const std::string& name, uint8_t mode);

// --- Changes ----------------------------------------------------------------------------

// Pen-up links (op 10 with Z <= -10000): mode 2 turns every one into op 11
// with Z 0 in place; any other mode only looks for the first. True when
// one was found.
bool FixPenUpDraws(const std::string& name, uint8_t mode);
// Removes every record of ops 1, 5, 6, 7, 9 and 150-157 in place. An undo
// step of the current layer comes first when the file is its file.
void StripToolRecords(const std::string& name);
// In place: op 10 gets Z 0, op 12 becomes op 10 with Z 0. The same undo
// rule.
void FlattenToZero(const std::string& name);
// Negative Z of op-11 records: -3, -5, -10 and -11 become 0 silently; any
// other asks once (texts 1018, 1019). Yes clears them all and draws the file
// again in the colour; no stops at once and gives false.
bool ClearMoveMarkers(const std::string& name, int16_t colour);

// --- Questions ----------------------------------------------------------------------------

// Offers to strip tool records (flag 1), flatten depth points (flag 2) and
// clear move markers (flag 4) before the file is edited. False when the user
// cancelled (ExitCode 4).
bool AskRemoveMachiningData(const std::string& name, int16_t colour, uint8_t flags);
// 4 nothing to ask; 2 keep; 3 stripped; 1 cancelled (ExitCode 4).
int16_t AskRemoveToolRecords(const std::string& name);
// 3 nothing to ask or flattened; 2 keep; 1 cancelled (ExitCode 4).
int16_t AskFlatten3D(const std::string& name);

// --- Command helpers ------------------------------------------------------------------------

// Returns the selection to the current layer (drawn in the layer's colour)
// and asks AskRemoveMachiningData about the layer file with the flags. An
// empty layer: error 42, the mouse release awaited, false.
bool DeselectAndCheck(uint8_t flags);
// The file a command works on: the selection file while a selection holds
// records, else the current layer file when it holds at least 2 records,
// else error 42 and the empty name.
void WorkFileForCommand(std::string& name);

}  // namespace zarn
