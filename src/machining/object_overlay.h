// The object-number overlay: after the view of the object file
// "CAMSortDat.LG1" is drawn (view types 21 and 22), every object in it is
// labelled with its machining number (or its name) at the lower left of its
// rotated box, with a position marker, so that the user sees the order in
// which the objects will be machined.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

inline constexpr const char* kObjectSortFileName = "CAMSortDat.LG1";
inline constexpr int32_t kMaxOverlayObjects = 4000;

// Set when the overlay is pending; the overlay clears it, and the machining
// job list refits and refills its view when it finds it set.
extern uint8_t ObjectOverlayPending;

// The overlay's two settings, kept with the object sorting: the marker
// (1 lowest corner, 2 box centre, 3 reference point, other none) and the
// redraw before labelling (1 view type 21, 2 view type 22, other none).
struct TObjectOverlaySettings {
  int16_t MarkerMode = 0;
  int16_t RedrawMode = 0;
};
extern TObjectOverlaySettings ObjectOverlaySettings;

// One object of the file: seven head records and its content.
struct TOverlayObjectRec {
  int32_t Position = 0;   // record of the first head record
  int32_t Length = 0;     // content records + 7
  TElementRec BoxMin{};   // head record 1
  TElementRec BoxMax{};   // head record 2
  TElementRec Head3{};    // X the content count (raw), Z the rotation in radians
  std::string Name;       // at most 37 characters
  TElementRec Reference{};  // head record 7
};

// The objects of the file, at most 4000: an object starts with an 'a'
// record; elsewhere the scan moves on by 8 records.
void ReadObjectList(const std::string& file, std::vector<TOverlayObjectRec>& list);
// The label of object i (0-based): kind 1 its name, otherwise i + 1 with at
// least three digits ("001", "012", "1000").
std::string ObjectLabelText(int32_t index, uint8_t kind, const TOverlayObjectRec& object);
// The lower left of the object's box rotated about its centre.
void ObjectLabelAnchor(const TOverlayObjectRec& object, float& x, float& y);
// Marker and label of one object.
void LabelObject(int32_t index, const TOverlayObjectRec& object, uint8_t kind);
// The overlay itself (the redraw hook of view types 21 and 22).
void DrawObjectNumberOverlay();

}  // namespace zarn
