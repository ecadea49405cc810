// What the texture kinds' commands share: the value entries of their menus,
// the base entry, values held to their menu's range, and the standard
// profile that a stored "Standard.LG1" stands for.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

struct TMenuRec;

// The longest profile name a texture stores.
inline constexpr int32_t kTextureProfileNameLength = 255;
// Texts every texture menu uses.
inline constexpr int16_t kProfileEntryText = 1951;
inline constexpr int16_t kRoundEndsText = 1959;
inline constexpr int16_t kBaseText = 1969;
inline constexpr int16_t kNoProfileText = 2693;
inline constexpr const char* kSelectionProfileWork = "VekAR2.TMP";

// A value as the menus show it: three decimals.
std::string MenuValueText(float value);
// The text, the separator and the value, in item `item` with the picture.
void SetValueEntry(TMenuRec& menu, int32_t item, int16_t text, const std::string& separator,
                   float value, const char* picture);
// The base entry: text 1969, the separator, the value, picture "GrenzeUnten".
void SetBaseEntry(TMenuRec& menu, int32_t item, const std::string& separator, float base);
// The height input of the relief pickers for the base (field width 6).
void AskBaseHeight(float& base, int32_t item);
// The value held to lo .. hi; not a number becomes lo.
float HeldTo(float value, float lo, float hi);
// A stored "Standard.LG1" becomes the kind's standard name; a standard
// name then becomes the generated "Standard.LG1", another name is resolved
// against the project folder.
void ResolveTextureProfile(std::string& name, const char* standardName);
// The profile file is there and readable.
bool ProfileFileUsable(const std::string& name);

}  // namespace zarn
