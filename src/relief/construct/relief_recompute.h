// The recompute of the relief objects of the current relief layer: the
// outlines of the layer file (ReliefDrawingLayerFile) are walked in file
// order, each object's outline copied into the selection and its kind's
// recompute routine called, so the order of the outlines is the order of
// composition.
//
// The new relief and the layer switch belong to the texture layer above,
// the row reversal to the filter layer; they are installed here at start-up
// (ReliefLayerHooks).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/files/relief_header.h"

namespace zarn {

// The new relief's routines, installed by the texture layer.
struct TReliefLayerHooks {
  // The relief as it was kept as the command's one-step backup, then
  // emptied; false (after error text 8, the relief as it was) when the
  // backup or the emptied relief could not be written whole.
  std::function<bool(const TReliefHeader& header, int16_t value)> FillNewRelief;
  std::function<void(int16_t layer, uint8_t redraw)> SetCurrentLayer;
  std::function<void()> NewReliefCommand;
  // A relief file copied with its rows in reverse order (the filter layer's
  // row reversal, installed at start-up).
  std::function<void(const std::string& source, const std::string& target)> CopyReliefFlipped;
  // The current relief resampled by a factor below 1, the user's relief
  // kept in RELAR0.BAK (the filter layer's reduction, installed at start-up).
  std::function<void(float factor)> ReduceCurrentRelief;
};
TReliefLayerHooks& ReliefLayerHooks();

// Set by the relief module on entry to RecomputeLayerObjects; the layer
// insert computes another layer's relief through it.
extern std::function<void()> ReliefRecomputeHook;

// What the recompute reads from outside, replaceable by tests: the free
// bytes of the working folder's drive and the status line of the run.
struct TRecomputeRoutines {
  std::function<int64_t()> FreeBytes;
  std::function<void(const std::string& text)> ShowStatus;
};
TRecomputeRoutines& RecomputeRoutines();
void ResetRecomputeRoutines();

// The whole element file in memory (empty when missing) and written back
// through a temporary file; false, with the old file kept, when not every
// record went out.
std::vector<TElementRec> ReadWholeElementFile(const std::string& name);
bool WriteWholeElementFile(const std::string& name, const std::vector<TElementRec>& records);
// Whether a record opens a relief object's outline (a move-to tagged
// below -1000).
inline bool IsTaggedMove(const TElementRec& r) { return r.Op == kOpMove && r.Z < -1000.0f; }

// Code 1731 (flag 1 starts from an empty relief) and the recompute of the
// new relief.
void RecomputeReliefObjects(uint8_t flag);
// RecomputeReliefObjects(0).
void RecomputeLayerObjects();
// The tagged move-tos of the layer file.
int32_t CountReliefObjects();
// The room for the object copies of total objects, and, from an empty
// relief, for the emptied relief written beside the old one; false: stop.
bool CheckRecomputeDiskRoom(int32_t total, bool fromEmpty);
// The relief as it was before a recompute from an empty relief: a whole
// copy kept before the relief is emptied and held for a close, so that a
// close, a confirmed Escape or a failure half way leaves the relief byte
// for byte as it was. The copy is the one-step backup RELAR0.BAK, which a
// finished recompute leaves as the Undo copy. Within a command that has
// kept that backup already (New relief) nothing is copied: a stop puts back
// the relief that command kept, with its objects' rasters (kept_relief.h).
// A relief without cells is copied to RELAR03.BAK, which goes again;
// without a relief before, the relief is deleted again.
class TReliefBeforeRecompute {
 public:
  TReliefBeforeRecompute();
  ~TReliefBeforeRecompute();
  TReliefBeforeRecompute(const TReliefBeforeRecompute&) = delete;
  TReliefBeforeRecompute& operator=(const TReliefBeforeRecompute&) = delete;
  // False (text 8 shown) when no whole copy could be written.
  bool Keep();
  // The relief as it was comes back; the copy is used up.
  void PutBack();
  // The recompute stands: the backup stays as the Undo copy, a copy of
  // its own goes.
  void Drop();

 private:
  void Release();

  std::string copy_;
  bool held_ = false, kept_ = false, asBackup_ = false, byCommand_ = false;
};
// The relief kept in `before`, then the current relief emptied (every cell
// 0), or the new-relief command when there is none; false, with pending
// error code 1 and the relief as it was, when no empty relief came of it.
bool StartFromEmptyRelief(TReliefBeforeRecompute& before);
// From the record position on: the next object's outline into the
// selection; its number (0 none, -1 a tag without a number). The position
// moves past the copied records.
int32_t CopyNextObjectOutline(int32_t& position);

}  // namespace zarn
