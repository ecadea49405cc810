// The contour index: one fixed-size entry per contour of an element file
// (where it lies in the file, its start and end, its box, the link distance
// in force and a kind mark), kept in lazily allocated pages so that a file
// with few contours costs one page. Users visit entries by number through
// the working copy.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"

namespace zarn {

#pragma pack(push, 1)
struct TContourEntryRec {
  int32_t FirstRecord;  // the contour's move-to
  int32_t LastRecord;   // the record before the next move-to
  int32_t Group;        // left 0 here; users keep their own number in it
  float StartX, StartY;
  float EndX, EndY;     // the last record that is neither a move-to nor a layer switch
  float Xmin, Ymin, Xmax, Ymax;
  float MidY;
  float LinkDistance;
  uint8_t KindMark;     // 251 hole (move-to Z -5), 252 outer (Z -4), else 0
};
#pragma pack(pop)
static_assert(sizeof(TContourEntryRec) == 53);

constexpr int32_t kContourPageEntries = 309;
constexpr int32_t kContourPages = 848;
constexpr int32_t kContourIndexCapacity = kContourPageEntries * kContourPages;  // 262032
constexpr uint8_t kKindHole = 251;
constexpr uint8_t kKindOuter = 252;
constexpr int16_t kContourEntryMissing = -2;

struct TContourIndex {
  int32_t Current = 0;
  TContourEntryRec Work{};
  int16_t Missing = 0;  // -2 once an entry of a missing page was asked for
  TBoxRec WholeBox{};
  std::array<std::unique_ptr<TContourEntryRec[]>, kContourPages> Pages;
};

// Current number 0, working copy zero, no pages. The missing mark and the
// whole box are left as they are.
void InitContourIndex(TContourIndex& index);
// Frees every page.
void FreeContourIndex(TContourIndex& index);
// Stores the working copy in the current slot and loads entry n (pages are
// allocated zero-filled as needed). Nothing when n is current.
void ChangeContourEntry(TContourIndex& index, int32_t n);
// Loads entry n into the working copy without storing it first; a missing
// page sets the missing mark and keeps the working copy. Nothing when n is
// current.
void SelectContourEntry(TContourIndex& index, int32_t n);
// n becomes current and the working copy is written into it; a missing
// page sets the missing mark and writes nothing.
void StoreContourEntry(TContourIndex& index, int32_t n);
// Builds the index from an element file opened through the quiet layer
// with 13-byte records. lastNumber is the last entry's number (-1 for an
// empty file). ReliefState: 0 success, 1103 fewer than 4 records, 1101 more
// contours than the index holds, a file error code of the quiet layer.
void BuildContourIndex(TFileVar& file, int32_t& lastNumber, TContourIndex& index,
                       float linkDistance);

}  // namespace zarn
