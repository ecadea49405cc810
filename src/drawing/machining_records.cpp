/*
 * Finds, strips and flattens the machining records mixed into drawing files, and asks the user
 * before doing so. Most tests read through two private readers, one that walks a file in blocks
 * until its visitor says stop and one that looks at a single leading block; the changes mostly go
 * through one in-place rewriter. The questions run a test first, then the three-button box, then
 * the matching change, and report a cancel through ExitCode as well as their result.
 * DeselectAndCheck sits on top: it puts the selection back, checks that the layer holds records
 * and hands its file to the questions.
 */
#include "drawing/machining_records.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/field_dialogs.h"
#include "ui/world_view.h"
#include "foundation/drawing_device.h"
#include "ui/info_panel.h"
#include "ui/pointer_input.h"

namespace zarn {

uint8_t ExitCode = 0;

namespace {

// Besides being a block size this is the reach of HasAngleRecords, so a change here also moves how
// far that test looks.
constexpr uint16_t kScanBlock = 5000;
constexpr uint16_t kStripBlock = 1000;
// Both HasToolRecords and HasObjectTags stop here, so a file whose first such record is number 501
// passes as having none.
constexpr uint16_t kToolScanRecords = 500;
constexpr uint16_t kPatternScanRecords = 1000;
constexpr float kObjectTagLimit = -1000.0f;
constexpr float kPenUpLinkLimit = -10000.0f;
constexpr float kNoDepth = 9999.999f;
constexpr uint8_t kOpAngle = 131;
constexpr uint8_t kOpPasses = 155;
constexpr uint8_t kOpPlunge = 156;
// The depth-range question of MarkDepthLevel.
constexpr int16_t kDepthRangeTitleText = 5101;
constexpr int16_t kDepthRangeFromText = 5102;
constexpr int16_t kDepthRangeToText = 5103;
constexpr uint8_t kOpToolBlock = 157;
constexpr uint8_t kDrawIgnoringToolColours = 8;

// Texts of the questions.
constexpr int16_t kTextToolRecords = 1632;
constexpr int16_t kTextDepthPoints = 1633;
constexpr int16_t kTextBoth = 1634;
constexpr int16_t kTextKeepOrDelete = 1083;
constexpr int16_t kTextObjectTags = 1018;
constexpr int16_t kTextGoOn = 1019;
constexpr int16_t kTextTitle = 1505;
constexpr int16_t kTextCancel = 609;
constexpr int16_t kTextKeep = 1493;
constexpr int16_t kTextDelete = 134;
constexpr uint16_t kErrorNothingToDo = 42;

bool IsToolOp(uint8_t op) { return op >= kOpToolFirst && op <= kOpToolLast; }
bool IsHeaderOp(uint8_t op) {
  return op == kOpBoxMin || op == kOpBoxMax || op == kOpHeader6 || op == kOpHeader7 ||
         op == kOpBlockEnd;
}

// A file of 13-byte records opened through the checked wrappers: fileMode 0
// reads, 2 reads and writes. False (the wrapper has reported) when it failed.
bool OpenRecords(TFileVar& f, const std::string& name, uint8_t fileMode) {
  Assign(f, name);
  Reset(f, kElementRecSize, fileMode);
  return f.IsOpen();
}

// Makes room for n records and returns how many were read; the callers' loops take fewer than n as
// the end of the file. A file of exactly 5000 records therefore costs a second read that returns
// 0.
uint16_t ReadBlock(TFileVar& f, std::vector<TElementRec>& buffer, uint16_t n) {
  if (buffer.size() < n) buffer.resize(n);
  uint16_t got = 0;
  BlockRead(f, buffer.data(), n, got);
  return got;
}

// Calls visit on every record of the file, block by block, until it returns
// false or the file ends. False when the file could not be opened.
template <typename Visit>
bool ScanFile(const std::string& name, uint16_t block, Visit visit) {
  TFileVar f;
  if (!OpenRecords(f, name, 0)) return false;
  std::vector<TElementRec> buffer(block);
  bool going = true;
  while (going) {
    const uint16_t got = ReadBlock(f, buffer, block);
    for (uint16_t i = 0; i < got && going; ++i) going = visit(buffer[i]);
    if (got < block) break;
  }
  Close(f);
  return true;
}

// True when one of the first n records passes the test.
template <typename Test>
bool AnyOfFirst(const std::string& name, uint16_t n, Test test) {
  TFileVar f;
  if (!OpenRecords(f, name, 0)) return false;
  std::vector<TElementRec> buffer(n);
  const uint16_t got = ReadBlock(f, buffer, n);
  Close(f);
  return std::any_of(buffer.begin(), buffer.begin() + got, test);
}

// Rewrites the file in place: each block is read, handed to change (which
// may drop records by returning fewer) and written back at the write
// position; the file is cut behind the last record written.
template <typename Change>
void RewriteInPlace(const std::string& name, uint16_t block, Change change) {
  TFileVar f;
  if (!OpenRecords(f, name, 2)) return;
  std::vector<TElementRec> buffer(block);
  // Positions count records, not bytes, and writeAt never passes readAt as long as change returns
  // no more than it was given, so unread records are not overwritten. With blocks of 1000 and 10
  // records dropped from the first, records 0 to 989 are written, the next read starts at 1000 and
  // its write at 990.
  int32_t readAt = 0;
  int32_t writeAt = 0;
  for (;;) {
    Seek(f, readAt);
    const uint16_t got = ReadBlock(f, buffer, block);
    readAt += got;
    const uint16_t kept = change(buffer.data(), got);
    if (kept > 0) {
      Seek(f, writeAt);
      uint16_t written = 0;
      BlockWrite(f, buffer.data(), kept, written);
      writeAt += written;
      if (written < kept) break;
    }
    if (got < block) break;
  }
  Seek(f, writeAt);
  Truncate(f);
  Close(f);
}

std::string UpperCase(std::string s) {
  // The cast matters: toupper on a negative char, such as an umlaut in an ANSI path, is undefined.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string CurrentLayerFile() { return WorkFolder + LayerFileNameBare(CurrentLayer); }

// The name given may be bare (relative to the working folder) or full.
bool IsCurrentLayerFile(const std::string& name) {
  // Compared in upper case because Windows file names ignore case; a name missed here would be
  // changed without an undo step.
  const std::string bare = UpperCase(LayerFileNameBare(CurrentLayer));
  const std::string given = UpperCase(name);
  std::string full;
  CurrentLayerFileName(full);
  return given == bare || given == UpperCase(CurrentLayerFile()) || given == UpperCase(full);
}

// Halves go to the even neighbour in the default rounding mode, so -2.5 gives -2, while -3.4 gives
// -3. Infinite, NaN and huge values become 0, because casting a value that int32_t cannot hold is
// undefined; ClearMoveMarkers then asks about a hugely negative Z instead of clearing it silently.
int32_t RoundZ(float z) {
  if (!std::isfinite(z) || std::fabs(z) > 2.0e9f) return 0;
  return int32_t(std::nearbyint(z));
}

// The three-button question: cancel, keep, delete. The command code shows
// the question while it is open.
int16_t AskMachiningQuestion(int16_t textNumber) {
  // The command code is only borrowed while the box is open and must be put back whatever the
  // answer, so there is no early return.
  const int16_t keptCode = CommandCode;
  CommandCode = kMachiningQuestionCode;
  const std::string text = GetText(textNumber, -39) + "\r\n" + GetText(kTextKeepOrDelete, -39);
  int16_t answer = kAnswerClosed;
  ButtonMessageBox(GetText(kTextTitle, -29), text, GetText(kTextCancel, -16), "Abbruch",
                   GetText(kTextKeep, -16), "OK", GetText(kTextDelete, -16), "LOESCHEN",
                   kAnswerKeep, kAnswerRemove, answer);
  CommandCode = keptCode;
  return answer;
}

int64_t RecordsIn(const std::string& name) {
  // The division drops a torn last record: 30 bytes count as 2 records.
  return GetFileSize(name) / int64_t(kElementRecSize);
}

}  // namespace

// --- Tests ----------------------------------------------------------------------------

bool HasToolRecords(const std::string& name) {
  // Ops 152 to 154 do not count here although StripToolRecords removes them, so a file with no
  // other tool records raises no question.
  return AnyOfFirst(name, kToolScanRecords, [](const TElementRec& r) {
    return r.Op == 150 || r.Op == 151 || r.Op == 155 || r.Op == 156 || r.Op == 157;
  });
}

bool HasObjectTags(const std::string& name) {
  return AnyOfFirst(name, kToolScanRecords, [](const TElementRec& r) {
    return r.Op == kOpMove && r.Z < kObjectTagLimit;
  });
}

bool HasAngleRecords(const std::string& name) {
  return AnyOfFirst(name, kScanBlock, [](const TElementRec& r) { return r.Op == kOpAngle; });
}

uint8_t ScanRecordKinds(const std::string& name, uint8_t flags) {
  // The user's options mask the caller's flags before the file is touched. With flags 11 and only
  // Ask3DPointsOption on, allowed and asked are both 2, so tool and header records are passed
  // over.
  uint8_t allowed = 0;
  if (AskToolRecordsOption) allowed |= kKindToolRecords | kKindHeaderRecords;
  if (Ask3DPointsOption) allowed |= kKindDepthPoints;
  const uint8_t asked = flags & allowed;
  if (asked == 0) return 0;
  uint8_t found = 0;
  ScanFile(name, kScanBlock, [&](const TElementRec& r) {
    uint8_t kind = 0;
    if (IsToolOp(r.Op)) {
      kind = kKindToolRecords;
    } else if (r.Op == kOpDraw3D) {
      kind = kKindDepthPoints;
    } else if (IsHeaderOp(r.Op)) {
      kind = kKindHeaderRecords;
    }
    // The scan ends at the first hit, so the result names one kind and says nothing of the others:
    // a header record ahead of an op 12 gives 8 when both are asked.
    if (kind & asked) found = kind;
    return found == 0;
  });
  return found;
}

bool HasDepthPoints(const std::string& name) {
  return ScanRecordKinds(name, kKindDepthPoints) == kKindDepthPoints;
}

// Ignores the two options, unlike ScanRecordKinds, and reads on until both bits are found or the
// file ends.
uint8_t Has3DOrToolRecords(const std::string& name) {
  TFileVar f;
  if (!OpenRecords(f, name, 0)) return 0;
  std::vector<TElementRec> buffer(kScanBlock);
  uint8_t found = 0;
  for (;;) {
    const uint16_t got = ReadBlock(f, buffer, kScanBlock);
    for (uint16_t i = 0; i < got; ++i) {
      const uint8_t op = buffer[i].Op;
      if (op == kOpDraw3D || op == kOpMove3D) found |= 1;
      if (IsToolOp(op)) found |= 2;
    }
    if (found == 3 || got < kScanBlock) break;
  }
  Close(f);
  return found;
}

bool IsPointPattern(const std::string& name) {
  TFileVar f;
  if (!OpenRecords(f, name, 0)) return false;
  std::vector<TElementRec> buffer(kPatternScanRecords);
  const uint16_t got = ReadBlock(f, buffer, kPatternScanRecords);
  Close(f);
  for (uint16_t i = 0; i < got; ++i) {
    const TElementRec& r = buffer[i];
    if (r.Op == kOpMove) continue;
    // The op 10 must repeat the point of the op 11 directly before it, so a second op 10 at the
    // same spot fails, as does one at the very start. An empty file has no failing record and
    // counts as a pattern.
    if (r.Op == kOpDraw && i > 0 && buffer[i - 1].Op == kOpMove &&
        SamePoint(PointXY{buffer[i - 1].X, buffer[i - 1].Y}, PointXY{r.X, r.Y})) {
      continue;
    }
    return false;
  }
  return true;
}

// A contour is judged when the next op 11 begins, and the last one after the loop. Move (0,0),
// draw (10,0), draw (0,0) passes with 3 records; a move and a draw at one point fail with 2.
bool ContoursClosed(const TElementArray& array) {
  bool open = false;  // a contour has begun
  PointXY start{};
  PointXY last{};
  int32_t records = 0;
  auto closed = [&] { return records >= 3 && SamePoint(last, start); };
  for (int32_t i = 0; i < array.Count && array.Records; ++i) {
    const TElementRec& r = array.Records[i];
    if (r.Op != kOpMove && r.Op != kOpDraw && r.Op != kOpDraw3D) continue;
    const PointXY p{r.X, r.Y};
    // A draw with no move before it also begins a contour, and its own point becomes the start to
    // come back to.
    if (r.Op == kOpMove || !open) {
      if (open && !closed()) return false;
      open = true;
      start = p;
      records = 0;
    }
    last = p;
    ++records;
  }
  return !open || closed();
}

bool FileContoursClosed(const std::string& name) {
  TElementArray array;
  LoadElementArray(name, array);
  const bool result = ContoursClosed(array);
  FreeElementArray(array);
  return result;
}

float MinDepthBelow(const std::string& name, float x) {
  float lowest = kNoDepth;
  ScanFile(name, kScanBlock, [&](const TElementRec& r) {
    if (r.Op == kOpDraw3D && r.Z < lowest) lowest = r.Z;
    return true;
  });
  if (lowest == kNoDepth) lowest = 0;
  return lowest - x;
}

// max starts at 0, so a path lying wholly at negative Z gives 0. A plunge depth counts only once
// an op 10 uses it: op 156 with Y 5, an op 10, then op 156 with Y 9 and nothing after it gives 5.
int32_t MaxPathDepth(const std::string& name, float& max) {
  max = 0;
  float plunge = 0;
  int32_t blocks = 0;
  ScanFile(name, kScanBlock, [&](const TElementRec& r) {
    switch (r.Op) {
      case kOpDraw3D: max = std::max(max, float(r.Z)); break;
      case kOpPlunge: plunge = r.Y; break;
      case kOpDraw: max = std::max(max, plunge); break;
      case kOpToolBlock: ++blocks; break;
      default: break;
    }
    return true;
  });
  return blocks;
}

int32_t CountPassRecords(const std::string& name) {
  int32_t count = 0;
  ScanFile(name, kScanBlock, [&](const TElementRec& r) {
    if (r.Op == kOpPasses && r.Y > 0) ++count;
    return true;
  });
  return count;
}

void VisitPointDepths(const std::string& name,
                      const std::function<void(const TElementRec&, float)>& visit) {
  float plunge = 0;
  // A separate flag, because a plunge depth of 0 is a valid value that must still replace the
  // record's own Z.
  bool hasPlunge = false;
  ScanFile(name, kScanBlock, [&](const TElementRec& r) {
    switch (r.Op) {
      case kOpPlunge:
        plunge = r.Y;
        hasPlunge = true;
        break;
      case kOpDraw: visit(r, hasPlunge ? plunge : r.Z); break;
      case kOpDraw3D:
      case kOpMove3D: visit(r, r.Z); break;
      default: break;
    }
    return true;
  });
}

// Runs two passes, one to find the range of depths and one to mark, since the deepest level is
// known only at the end of the first. A greater Z means deeper: in mode 0 with a deepest level of
// 5.0, a point at 4.9995 is marked and one at 4.99 is not.
int32_t MarkDepthLevel(const std::string& name, uint8_t mode) {
  float low = 0, high = 0;
  bool any = false;
  VisitPointDepths(name, [&](const TElementRec&, float z) {
    low = any ? std::min(low, z) : z;
    high = any ? std::max(high, z) : z;
    any = true;
  });
  if (!any) return 0;
  float from = high - 0.001f, to = high + 0.001f;
  if (mode == 1) {
    from = low;
    to = high;
    float unused = 0;
    uint8_t exitCode = 0;
    AskFourValues(GetText(kDepthRangeTitleText, -39), GetText(kDepthRangeFromText, -39), from,
                  GetText(kDepthRangeToText, -39), to, "", unused, "", unused, 2, exitCode);
    if (exitCode == 3) return 0;
    // The two limits may be entered in either order; unswapped, a reversed pair would mark
    // nothing.
    if (from > to) std::swap(from, to);
  }
  DrawElementFile(name, platform::kRop2CopyPen, 13, 0);
  SetColorMode(platform::kRop2CopyPen, 12);
  int32_t marked = 0;
  VisitPointDepths(name, [&](const TElementRec& r, float z) {
    if (z < from || z > to) return;
    MarkPointSquare(3, r.X, r.Y);
    ++marked;
  });
  return marked;
}

// --- Changes ----------------------------------------------------------------------------

bool FixPenUpDraws(const std::string& name, uint8_t mode) {
  auto isLink = [](const TElementRec& r) { return r.Op == kOpDraw && r.Z <= kPenUpLinkLimit; };
  if (mode != 2) {
    bool found = false;
    ScanFile(name, kScanBlock, [&](const TElementRec& r) {
      found = isLink(r);
      return !found;
    });
    return found;
  }
  bool found = false;
  RewriteInPlace(name, kScanBlock, [&](TElementRec* records, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) {
      if (!isLink(records[i])) continue;
      records[i].Op = kOpMove;
      records[i].Z = 0;
      found = true;
    }
    return n;
  });
  return found;
}

void StripToolRecords(const std::string& name) {
  // Undo is saved before the rewrite, which works in place and leaves no copy of the old records.
  if (IsCurrentLayerFile(name)) SaveUndo(kUndoCurrentLayer);
  RewriteInPlace(name, kStripBlock, [](TElementRec* records, uint16_t n) {
    uint16_t kept = 0;
    for (uint16_t i = 0; i < n; ++i) {
      if (IsHeaderOp(records[i].Op) || IsToolOp(records[i].Op)) continue;
      // kept never runs ahead of i, so the records can be closed up within the same buffer.
      records[kept++] = records[i];
    }
    return kept;
  });
}

void FlattenToZero(const std::string& name) {
  if (IsCurrentLayerFile(name)) SaveUndo(kUndoCurrentLayer);
  RewriteInPlace(name, kStripBlock, [](TElementRec* records, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) {
      if (records[i].Op == kOpDraw || records[i].Op == kOpDraw3D) {
        records[i].Op = kOpDraw;
        records[i].Z = 0;
      }
    }
    return n;
  });
}

bool ClearMoveMarkers(const std::string& name, int16_t colour) {
  TFileVar f;
  // A file that cannot be opened counts as cleared, so this step does not hold the command up.
  if (!OpenRecords(f, name, 2)) return true;
  std::vector<TElementRec> buffer(kScanBlock);
  bool asked = false;
  bool yes = false;
  int32_t at = 0;
  for (;;) {
    Seek(f, at);
    const uint16_t got = ReadBlock(f, buffer, kScanBlock);
    bool changed = false;
    for (uint16_t i = 0; i < got; ++i) {
      TElementRec& r = buffer[i];
      if (r.Op != kOpMove || !(r.Z < 0)) continue;
      const int32_t z = RoundZ(r.Z);
      // A Z of -3.2 rounds to -3 and is cleared silently, while -1500 brings up the question. One
      // yes holds for the rest of the file.
      if (z != -3 && z != -5 && z != -10 && z != -11) {
        if (!asked) {
          asked = true;
          AskYesNoTwoLines(GetText(kTextObjectTags, -39), GetText(kTextGoOn, -39), yes);
        }
        if (!yes) {
          Close(f);
          return false;
        }
      }
      r.Z = 0;
      changed = true;
    }
    if (changed) {
      Seek(f, at);
      uint16_t written = 0;
      BlockWrite(f, buffer.data(), got, written);
    }
    at += got;
    if (got < kScanBlock) break;
  }
  Close(f);
  // yes is set only by the question, so purely silent clearing leaves the screen as it is.
  if (yes) DrawElementFile(name, platform::kRop2CopyPen, colour, kDrawIgnoringToolColours);
  return true;
}

// --- Questions ----------------------------------------------------------------------------

bool AskRemoveMachiningData(const std::string& name, int16_t colour, uint8_t flags) {
  // A flag survives only if its option is on and such records were found, so the box below asks
  // only about what is there.
  if ((flags & kAskToolRecords) && !(AskToolRecordsOption && HasToolRecords(name))) {
    flags &= uint8_t(~kAskToolRecords);
  }
  if ((flags & kAskDepthPoints) && !(Ask3DPointsOption && HasDepthPoints(name))) {
    flags &= uint8_t(~kAskDepthPoints);
  }
  // Runs ahead of the three-button question and may ask one of its own; a no here leaves tool
  // records and depth points untouched.
  if (flags & kAskMoveMarkers) {
    if (!ClearMoveMarkers(name, colour)) {
      ExitCode = kExitBackOneLevel;
      return false;
    }
    flags &= uint8_t(~kAskMoveMarkers);
  }
  if (flags == 0) return true;
  const int16_t text = flags == kAskToolRecords   ? kTextToolRecords
                       : flags == kAskDepthPoints ? kTextDepthPoints
                                                  : kTextBoth;
  switch (AskMachiningQuestion(text)) {
    case kAnswerKeep:
      return true;
    case kAnswerRemove:
      if (flags & kAskToolRecords) StripToolRecords(name);
      if (flags & kAskDepthPoints) FlattenToZero(name);
      return true;
    default:
      ExitCode = kExitBackOneLevel;
      return false;
  }
}

int16_t AskRemoveToolRecords(const std::string& name) {
  if (!AskToolRecordsOption || !HasToolRecords(name)) return 4;
  switch (AskMachiningQuestion(kTextToolRecords)) {
    case kAnswerKeep:
      return 2;
    case kAnswerRemove:
      StripToolRecords(name);
      return 3;
    default:
      ExitCode = kExitBackOneLevel;
      return 1;
  }
}

int16_t AskFlatten3D(const std::string& name) {
  if (!Ask3DPointsOption ||
      ScanRecordKinds(name, kKindToolRecords | kKindDepthPoints | kKindHeaderRecords) == 0) {
    return 3;
  }
  switch (AskMachiningQuestion(kTextDepthPoints)) {
    case kAnswerKeep:
      return 2;
    case kAnswerRemove:
      FlattenToZero(name);
      return 3;
    default:
      ExitCode = kExitBackOneLevel;
      return 1;
  }
}

// --- Command helpers ------------------------------------------------------------------------

bool DeselectAndCheck(uint8_t flags) {
  const std::string layer = CurrentLayerFile();
  const int16_t colour = CurrentLayerColour();
  // A selection that could not be handed back completely stays selected
  // (the copy has said why), and the command does not run on a torn layer.
  if (!Deselect()) return false;
  // Counted only after Deselect: a layer whose records were all selected would otherwise look
  // empty.
  if (RecordsIn(layer) > 0) return AskRemoveMachiningData(layer, colour, flags);
  ShowError(kErrorNothingToDo);
  WaitMouseRelease();
  return false;
}

void WorkFileForCommand(std::string& name) {
  const std::string selection = SelectionFilePath();
  // One record is enough for a selection while the layer needs two, and a selection that is active
  // but empty falls through to the layer.
  if (SelectionActive && RecordsIn(selection) > 0) {
    name = selection;
    return;
  }
  const std::string layer = CurrentLayerFile();
  if (RecordsIn(layer) < 2) {
    ShowError(kErrorNothingToDo);
    name.clear();
    return;
  }
  name = layer;
}

}  // namespace zarn
