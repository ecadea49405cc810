// The common frame of every relief construction command and of every
// recompute routine.
//
// A construction command hands the frame a TConstructionKind: its row of
// the kind table, its needs (shape, profile curve, where the selection is
// joined into one outline) and its own parts (reader, menu entries, kernel,
// writer). The frame does the rest the same way for every kind:
//
// New object: the relief must hold data; a whole copy of VekArZw.TMP is
// kept and the user picks free contours of it into the selection; the
// shape is checked (text 1289 when it does not fit); the defaults are taken
// and the selection's old tag cleared; the menu runs (kind entries, combine
// modes, the inactive toggle, the accept entry with the kind's picture); on
// accept the raster is computed and merged, the selection joined into one
// outline by pen-up links, the object stored by the kind writer and the
// outline appended to the relief layer file (ReliefDrawingLayerFile).
// A merge that fails or is stopped by Esc is taken back and no object is
// stored. Whenever the outline does not reach the layer file (cancel,
// refusal, a merge taken back, an append that fails and is cut back off,
// the new object's record and raster then taken back), the merge is taken
// back from its journal and VekArZw.TMP comes back from its copy as it was.
//
// Re-edit (the outline already in the selection): the kind reader fills the
// values from the tagged record; on accept nothing is computed, the record
// is rewritten and the object's cached raster deleted, so the next
// recompute computes it anew.
//
// Recompute (object n, the outline in the selection): the reader, the
// inactive skip, the object's cached raster merged when present, else the
// raster computed without screen output and cached as RO<n>.TMR.
//
// ROSICH.TMR is deleted before every raster computation and at every
// re-edit accept, so the store renames only a raster made in this run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "relief/construct/relief_kinds.h"
#include "ui/own_windows.h"

namespace zarn {

struct TMenuRec;
struct TReliefRaster;

// Where the frame turns every move-to of the selection but the first into a
// pen-up link (ConvertPenUpMarks mode 1), as each kind says.
enum class TPenUpJoin : uint8_t { kBeforeRaster, kAfterRaster, kNever };

// The state of one run, which the kind's parts may read and change.
struct TConstructionRun {
  uint8_t NewObject = 1;      // 1 new object, 0 re-edit, also 0 in a recompute
  int32_t ObjectNumber = 0;   // the tag found in the selection (re-edit, recompute); <= 0 none
  uint8_t ShapeSet = 0;       // FindContourObject of the selection
  bool Show = true;           // kernels draw their filled spans (new object only)
  TWindowRec Panel;           // the preview panel of kinds with a profile curve
  bool PanelOpen = false;
  // Set by a kind's Accept that ends the command as a cancel would.
  bool Cancelled = false;
};

struct TConstructionKind {
  const TReliefKindRow* Row = nullptr;  // keyword and picture
  std::string Title;                    // the menu title
  uint8_t Shape = kAnyShape;            // the shape set the selection must have (1, 2, 4)
  // FindContourObject's op-12 mode: 1 op-12 records count as draws, 0 they
  // clear the set gathered so far (the closed-contour kinds).
  uint8_t Op12Mode = 1;
  // A further check of the selection after its shape set; false gives the
  // wrong-shape error as a shape that does not fit.
  std::function<bool()> SelectionFits;
  // The first combine-mode entry and option bits (ReliefCombineModeMenu);
  // first entry 0: right behind the kind's own entries.
  int32_t CombineOptions = 0;
  // False: the menu has no combine-mode entries and no inactive toggle,
  // only the accept entry behind the kind's own.
  bool CombineEntries = true;
  TPenUpJoin Join = TPenUpJoin::kBeforeRaster;
  uint8_t* Mode = nullptr;              // the combine-mode byte among the kind's values
  std::string* ProfileName = nullptr;   // the profile curve, for kinds with one
  // Resolves the stored profile name on re-edit and recompute; empty:
  // ResolveStoredProfileName (kinds whose stored names stand for generated
  // standard profiles resolve their own).
  std::function<void(std::string& name)> ResolveProfile;

  // The values of record n (n > 0), or the kind's defaults (n = 0).
  std::function<void(int32_t n)> Read;
  // Fills the kind's own entries from item 1 on; returns the last one.
  std::function<int32_t(TMenuRec& menu, const TConstructionRun& run)> Entries;
  // One of the kind's own entries was chosen.
  std::function<void(int32_t item, TConstructionRun& run)> Choose;
  // The accept entry was chosen: false when a required input is missing
  // (after the kind's warning); the menu then goes on.
  std::function<bool(TConstructionRun& run)> Accept;
  // Draws into the construction raster (all cells empty at the start);
  // stops at a confirmed Esc with the pending error code set.
  std::function<void(TReliefRaster& raster, TConstructionRun& run)> Kernel;
  // Recompute: the name of a required input file that is missing, else "".
  std::function<std::string()> MissingInput;
  // Recompute: splits a second record set off the selection (SplitAtMarker)
  // before the pen-up links become move-tos again.
  std::function<void()> Split;
  // A menu closed without a choice ends the run only when this agrees
  // (empty: it always ends).
  std::function<bool()> ConfirmClose;
  // Pixels below the top of the drawing area where the menu opens, for a
  // kind whose own window sits above it (0: the common place).
  int16_t MenuDrop = 0;
  // The kind writer: stores the selection's objects with the kind's values
  // (over TagContoursWithProperty, which numbers untagged move-tos).
  std::function<void()> Write;
};

// The interactive steps the frame and its kinds take, replaceable by tests:
// the pick of free contours (PickFromIntermediate with flags 24), the menu
// run (RunWideMenu) and the choice of a profile curve of kind 1
// (ProfileCurveChooser with the preview panel), and the same choice for
// the kinds that take curves of another kind (ChooseCurveOfKind).
struct TConstructionFrameRoutines {
  std::function<void()> PickContours;
  std::function<void(TMenuRec& menu)> RunMenu;
  std::function<void(std::string& name, const TWindowRec& panel)> ChooseProfile;
  std::function<void(std::string& name, const TWindowRec& panel, uint8_t kind)> ChooseCurveOfKind;
};
TConstructionFrameRoutines& ConstructionFrameRoutines();
void ResetConstructionFrameRoutines();

// The relief pickers (relief/texture/relief_pickers) as the construction
// kinds of this layer reach them: the texture layer installs them at
// start-up (InstallReliefKindRoutines). Until then a height can only be
// typed, and a pick finds nothing.
struct TReliefPickerHooks {
  std::function<void(const std::string& caption, float& value, int16_t row, uint8_t absolute)>
      InputHeightOrPick;
  std::function<void(uint8_t markOnClick, uint8_t absolute, float& z)> PickHeight;
  std::function<void(float& z, float x, float y)> HeightAtPoint;
  std::function<bool(int32_t& height, int32_t& colour, uint8_t markOnClick, uint8_t absolute)>
      PickReliefPoint;
  std::function<bool(const std::string& prompt, float& x, float& y, uint8_t rubberBand,
                     uint8_t markOnClick, uint8_t absolute, int32_t& column, int32_t& row,
                     int32_t& height, int32_t& colour)>
      ReliefPickLoop;
};
TReliefPickerHooks& ReliefPickers();
void ResetReliefPickers();

// The common position of the relief construction menus.
void PlaceConstructionMenu(TMenuRec& menu);

// A construction command: newObject 1 for a new object, 0 for re-edit.
void RunConstructionCommand(const TConstructionKind& kind, uint8_t newObject);
// The recompute routine of object n.
void RunRecomputeFrame(const TConstructionKind& kind, int32_t n);
// The raster computation: ROSICH.TMR removed, a construction raster of the
// current relief's size, the kernel, the merge by the mode and ROSICH.TMR
// kept (nothing merged or kept after a confirmed Esc). False when the merge
// was begun and taken back (a failed write, Esc during the merge).
bool ComputeConstructionRaster(const TConstructionKind& kind, TConstructionRun& run);
// Takes back the objects numbered in the selection from `firstNew` on (the
// property records and cached rasters a new object's writer made) when its
// outline could not be stored.
void DropNewObjects(int32_t firstNew);

// A stored profile-curve name resolved against the project folder; empty,
// and the stored form ".PLI" of an empty name, stay (become) empty.
void ResolveStoredProfileName(std::string& name);

// A kind's Shape that takes any shape set but the empty one.
inline constexpr uint8_t kNotEmptyShape = 255;

// A value of a construction menu entry: three decimals.
std::string ConstructionValueText(float value);

// The text of a selection that does not fit the command.
inline constexpr int16_t kWrongShapeText = 1289;

}  // namespace zarn
