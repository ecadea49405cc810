// The arch profile: the cross-section of the guide-curve surface described
// by seven numbers (end heights, vertex height, end and vertex angles),
// built from two Bezier halves and stored as a ".PLI" point file whose
// first five records keep the numbers, so that the editor can open it
// again. Other profile readers skip those records.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "ui/own_windows.h"

namespace zarn {

// HL, EWL, HS, SWL, SWR, HR, EWR (heights in mm, angles in degrees).
using TArchParams = std::array<float, 7>;
enum : size_t { kArchHL, kArchEWL, kArchHS, kArchSWL, kArchSWR, kArchHR, kArchEWR };

// The values a file without header shows.
inline constexpr TArchParams kNewArchParams = {0, 0, 1, 0, 0, 0, 0};
inline constexpr float kArchHalfWidth = 3.0f;

// The whole arch: the left half, its last record (the vertex) op 16, then
// the right half moved by 3 in X. False when a half cannot be built.
bool BuildArchProfile(const TArchParams& params, std::vector<TElementRec>& points);
// Header and points as 9-byte records; nothing when the arch cannot be
// built. False when nothing was written.
bool WriteArchProfile(const TArchParams& params, const std::string& name);
// Writes a new file; an existing one after the overwrite question (texts
// 120 to 122), else under a name chosen in the project folder.
void SaveArchProfileAsked(const TArchParams& params, std::string& name);
// The values of the file's header; a plain profile leaves them as they are,
// a first record of a wrong kind shows "Falscher Spiegelverlauf!".
void ReadArchHeader(TArchParams& params, const std::string& name);
// An empty name, "Standard.LG1" or a name with the extension ".000"
// becomes the first free LEITK<nnnn>.PLI of the project folder.
void NewArchProfileName(std::string& name);
// The editor window; a preview panel given (X1 below X2) shows the profile
// afterwards.
void EditArchProfile(std::string& name, const TWindowRec* previewPanel);

}  // namespace zarn
