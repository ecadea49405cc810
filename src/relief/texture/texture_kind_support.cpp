/*
 * Formats values for menu entries, asks for the base height, holds numbers to a range and turns a
 * stored profile name into one to open. The entry helpers build on each other down to the
 * three-decimal text, so a change there shows in each entry made through them.
 */
#include "relief/texture/texture_kind_support.h"

#include <cmath>
#include <cstdio>

#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "relief/construct/construction_frame.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/relief_command_support.h"
#include "ui/picture_menus.h"

namespace zarn {

std::string MenuValueText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", double(value));
  return text;
}

void SetValueEntry(TMenuRec& menu, int32_t item, int16_t text, const std::string& separator,
                   float value, const char* picture) {
  menu.Items[size_t(item)] = GetText(text, -39) + separator + MenuValueText(value);
  menu.Icons[size_t(item)] = picture;
}

void SetBaseEntry(TMenuRec& menu, int32_t item, const std::string& separator, float base) {
  SetValueEntry(menu, item, kBaseText, separator, base, "GrenzeUnten");
}

void AskBaseHeight(float& base, int32_t item) {
  ReliefPickers().InputHeightOrPick(GetText(kBaseText, -6), base, int16_t(item), 0);
}

float HeldTo(float value, float lo, float hi) {
  // The test is negated because comparisons with a NaN are false, which sends a NaN into this
  // branch.
  if (!(value >= lo)) return lo;
  return value > hi ? hi : value;
}

void ResolveTextureProfile(std::string& name, const char* standardName) {
  // The swap comes first, so that a standard name starting with "#Rad" still reaches the
  // generating branch below.
  if (name == kStandardProfileFile) name = standardName;
  if (name.rfind("#Rad", 0) == 0) {
    ResolveStandardProfile(name, kTextureProfileNameLength, CurveQuality);
    return;
  }
  ResolveStoredProfileName(name);
}

bool ProfileFileUsable(const std::string& name) { return !name.empty() && FileExists(name); }

}  // namespace zarn
