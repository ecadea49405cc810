// What the everyday milling commands (hatching, contour milling, the
// per-layer parameters, engraving on the line, laser hatching) share: the
// fields of their parameter dialogs with the explanatory pictures, the
// toolpath block they append to a target layer, and what becomes of the
// source contours afterwards.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"

namespace zarn {

// The explanatory pictures of the dialogs, members of the picture archive
// VNSBild.DAT. Names are in the program's code page.
inline constexpr const char* kPicTool = "CAM_Werkzeug.GIF";
inline constexpr const char* kPicTargetLayer = "CAM_LayerauswKl.GIF";
inline constexpr const char* kPicLinked = "CAM_AbrVerb_162x144.GIF";
inline constexpr const char* kPicInsideOutside = "CAM_au\xE1" "en-innen_200x94.GIF";
inline constexpr const char* kPicLineSpacing = "CAM_Linienab_185x144.GIF";
inline constexpr const char* kPicEndDistance = "CAM_Sicherheit_200x134.GIF";
inline constexpr const char* kPicHatchAngle = "CAM_SchraffWink.GIF";
inline constexpr const char* kPicIslands = "CAM_Blockw_200x103.GIF";
inline constexpr const char* kPicBothWays = "CAM_Bidirekt_200x98.GIF";
inline constexpr const char* kPicSourceContours = "CAM_OrgLoesch.GIF";
inline constexpr const char* kPicSaveWithTool = "CAM_SpeichMitWZ.GIF";
inline constexpr const char* kPicAllowance = "CAM_KontOffs.GIF";
inline constexpr const char* kPicCorrection = "CAM_KorrVerfahren.GIF";
inline constexpr const char* kPicSide = "CAM_erh-vert_200x92.GIF";
inline constexpr const char* kPicDirection = "CAM_MitlGegenl_200x93.GIF";
inline constexpr const char* kPicCornerAngle = "CAM_AbrundWink.GIF";
inline constexpr const char* kPicClearing = "CAM_Abraeumverf1.GIF";
inline constexpr const char* kPicOverlap = "CAM_\x9A" "berlapp.GIF";
inline constexpr const char* kPicLaserSet = "CAM_TrotecParam_180x100.GIF";
inline constexpr const char* kPicDirections = "CAM_Richtungen_200x114.GIF";
// A named bitmap of the program (no archive member).
inline constexpr const char* kPicDepthLayers = "SchichtEdit";

// The shown value of a list entry that lies outside its list: three blanks
// and the word.
std::string ListErrorEntry();

// Field builders. Labels are language texts; every field gets its picture.
void ToolNumberField(TFieldDescRec& f, int16_t text, int16_t tool);
void TargetLayerField(TFieldDescRec& f, int16_t layer);
void YesNoField(TFieldDescRec& f, int16_t text, bool yes, uint8_t width = 5);
void NumberField(TFieldDescRec& f, int16_t text, float value, float min, float max,
                 uint8_t decimals, uint8_t width = 8);
// A list of the entries (1-based values). A value outside 1..count shows
// ListErrorEntry() until another entry is chosen.
void ListField(TFieldDescRec& f, int16_t text, int16_t value, const std::vector<std::string>& entries,
               uint8_t width);
void SetPicture(TFieldDescRec& f, const char* name, int16_t width, int16_t height);
// True when the list field still shows its error entry.
bool ListShowsError(const TFieldDescRec& f);
// The list value as a whole number.
int16_t ListValue(const TFieldDescRec& f);
// A yes/no field as "J" or "N".
uint8_t YesNoChar(const TFieldDescRec& f);

// The entries of the shared lists: correction method ("2D", "2D+3D", "3D"
// right-aligned in 8), side (texts 1549, 1550 padded to 8), milling
// direction (texts 1472, 1473) and clearing method (texts 529, 2897, 530,
// 531).
std::vector<std::string> CorrectionEntries();
std::vector<std::string> SideEntries();
std::vector<std::string> DirectionEntries();
std::vector<std::string> ClearingEntries();

// The dialog title: text n followed by text 757.
std::string MillingTitle(int16_t n);

// The files a command appends toolpath records to, each copied beside
// itself and held (foundation/held_aside.h) before its first record is
// written and until its blocks stand whole: a close or a kill in between
// puts every one back as it was, so that no block is ever left half
// written or without its end. Every writer of a toolpath block into a
// layer takes one (a source scan holds them to it); BeginMillingBlock
// cannot be called without. A file an outer hold of the same session
// already holds is left to that one: its copy is the older. A file that
// cannot be copied is written unheld.
class TBlockLayersHold {
 public:
  TBlockLayersHold() = default;
  explicit TBlockLayersHold(std::initializer_list<int16_t> layers);
  // The blocks stand (or are gone): the holds end and the copies go.
  ~TBlockLayersHold();
  TBlockLayersHold(const TBlockLayersHold&) = delete;
  TBlockLayersHold& operator=(const TBlockLayersHold&) = delete;

  // Holds the drawing layer's file, or a file by its name.
  void Add(int16_t layer);
  void AddFile(const std::string& home);
  // Ends the holds before the scope does: the blocks stand whole, and
  // what follows (the source contours disposed of) is a step of its own.
  void Release();

 private:
  std::vector<std::pair<std::string, std::string>> held_;  // copy, file
};

// The toolpath block a command appends to a target layer: the header is
// written only with save-with-tool "J" and a tool number of 0 or more.
struct TMillingBlock {
  int16_t Layer = 0;
  bool WithHeader = false;
  TElementFileHeader Header{};
  int32_t Start = 0;        // record position of the header
  int32_t RecordsBefore = 0;  // the layer's records before the block
};
// Takes the layer into the hold, notes its end and writes the header there
// when asked.
void BeginMillingBlock(TBlockLayersHold& held, int16_t layer, const TToolRec& tool, float kind,
                       bool withHeader, TMillingBlock& block);
// Patches the header over what now follows it (box and count) and closes
// the block with op 9; refreshes the layer's record count either way.
void EndMillingBlock(const TBoxRec& box, TMillingBlock& block);
// Takes the block out of the layer again, header and all, when its path
// could not be written whole: the layer as it was before the block.
void DropMillingBlock(const TMillingBlock& block);

// What becomes of the source contours after a command wrote its block:
// keep ("N") returns an active selection to the current layer; delete ("J")
// drops an active selection, or without one empties the current layer and
// its text lines. When the block went into that same layer, only the
// layer's records before the block are removed and the block stays.
void DisposeSourceContours(uint8_t deleteFlag, bool hadSelection, const TMillingBlock& block);

}  // namespace zarn
