// The steps the lead-move and holding-tab commands share while the user
// clicks contours of the current layer: the contour under the click moved
// into the selection file, or on a toolpath layer the block under the click
// taken out (its contour picked from it), given back, and closed again with
// a patched header once the rewritten contour stands behind it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"
#include "toolpaths/milling_fields.h"

namespace zarn {

inline constexpr const char* kPickedBlockFile = "VekAR3.TMP";

// The contour of the file nearest to the point into "VekAR1.TMP" (emptied
// first), cut out of the file; true when one was found.
bool PickContourInto(const std::string& file, const TProfilePointRec& point);

// The toolpath block at the point taken out of the layer file: its header
// records into header, its path into "VekAR3.TMP"; true when found.
bool TakePickedBlock(const std::string& layerFile, const TProfilePointRec& point,
                     TElementFileHeader& header);
// One click's take of a block, held from before the take until the block
// stands whole in its layer again: the layer is copied beside and held
// with its block whole in it, and the selection, which receives the
// contour picked out of the taken block (a copy while the hold stands), is
// held to be dropped. A close or a kill before Stand puts the layer back as
// it was and drops the selection; nothing taken out of the block stands
// outside it.
class TTakenBlockHold {
 public:
  explicit TTakenBlockHold(const std::string& layerFile);
  // The selection's hold ends (after the picked contour is dropped or, on
  // a failure, left selected as the user's).
  ~TTakenBlockHold();
  TTakenBlockHold(const TTakenBlockHold&) = delete;
  TTakenBlockHold& operator=(const TTakenBlockHold&) = delete;
  // The block stands whole in the layer (closed again, with the rewritten
  // contour or without it): the layer's hold ends. What is left in the
  // selection is a copy of records that stand in the block, dropped by a
  // close or a start until the command drops it itself.
  void Stand() { layer_.Release(); }

 private:
  TBlockLayersHold layer_;
  bool selectionHeld_ = false;
};

// Appends the block's 12 header records and what is left in "VekAR3.TMP"
// to the layer file; the record index of the block's first record. All or
// nothing: when the layer cannot take the block whole the user is told, the
// block goes behind the picked contour in the selection, which stays
// selected, and the result is -1: the command ends there.
[[nodiscard]] int32_t ReturnPickedBlock(const std::string& layerFile,
                                        const TElementFileHeader& header);
// Gives the rewritten picked contour to the layer file, all or nothing.
// When the layer cannot take it the user is told, the contour as it was
// picked stays selected and the result is false: the command ends there, as
// the next pick would empty the selection.
[[nodiscard]] bool GiveBackPicked(const std::string& layerFile,
                                  const std::vector<TElementRec>& contour);
// Closes the block that starts at `start` at the end of the layer file: its
// box and record count patched into the header, the op-9 record behind.
void CloseReturnedBlock(const std::string& layerFile, TElementFileHeader& header, int32_t start);

// A pass of a toolpath block enters on a ramp that ends where the pass
// later closes. A lead or a tab replaces that ramp, so the pass becomes the
// closed loop from the point where it rejoins its end (a move there, then
// the rest). False when the records are closed already or hold no such
// point.
bool DropPassEntryRamp(std::vector<TElementRec>& records);
// Draws at the full depth (op 12 within 0.001 of it) are the contour itself
// in a toolpath block: they become op 10 with Z 0, as the block's own depth
// reaches them, so that only the raised stretches stay op 12.
void FlattenFullDepth(std::vector<TElementRec>& records, float depth);

// The segment of the picked contour (the records of "VekAR1.TMP") nearest
// to the point: the end index i,
// P1 = record i - 1 and P2 = record i (records 0 and 1 when i is 0).
struct TPickedSegment {
  int32_t Index = 0;
  TElementRec P1{}, P2{};
};
TPickedSegment ReadPickedSegment(const std::vector<TElementRec>& contour,
                                 const TProfilePointRec& point);

}  // namespace zarn
