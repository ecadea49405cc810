// What the pattern textures (pattern along lines, pattern fill) share
// around the construction frame: the pattern element (a relief file, or a
// numbered pattern with or without a profile curve) with its three menu
// entries, the picture chooser of the numbered patterns, the preview panel
// beside the menu and the check that the chosen element file is there.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "ui/own_windows.h"

namespace zarn {

struct TMenuRec;

inline constexpr int32_t kReliefElementKind = -1;
inline constexpr int16_t kMissingReliefText = 3464;

// The element of a pattern texture: its kind and a slot per element type.
struct TPatternElement {
  int32_t Kind = 1;           // -1 relief file, 1 .. Last numbered patterns
  int32_t LastNumbered = 1;   // the numbered kind item 1 returns to
  std::string ReliefFile;     // the slot of kind -1
  std::string Profile;        // the slot of the kinds with a profile curve
};

// How a texture maps its numbered kinds.
struct TPatternSeries {
  const char* Prefix;          // picture name prefix ("FUP", "Fu")
  int32_t Last;                // the series' last number
  bool ReturnToLast;           // item 1 goes back to the last numbered kind (else to 1)
  // The profile kind of a numbered kind's curve (0 the 18 forms, 1 the 34
  // shapes), or -1 when the kind uses no profile curve.
  int32_t (*ProfileKind)(int32_t kind);
};

// The preview panel at the right edge while the menu runs.
struct TPatternPreview {
  TWindowRec Panel;
  bool Open = false;
  // Shows the element: the relief file, the profile curve (an empty panel
  // when none is chosen), or closes the panel for kinds without one.
  void Show(const TPatternElement& e, const TPatternSeries& s);
  void Close();
};

// The picture name of a numbered pattern: prefix, three digits, ".GIF".
std::string PatternPictureName(const char* prefix, int32_t number);
// The picture window and its menu (next, previous, take); number changes
// only when taken.
void PatternPictureChooser(const char* prefix, int32_t last, int32_t& number);

// Entries 1 to 3: the kind toggle, the element and the profile curve.
void SetPatternElementEntries(TMenuRec& menu, const TPatternElement& e, const TPatternSeries& s);
// Item 1, 2 or 3 chosen; the preview follows.
void ChoosePatternElementEntry(int32_t item, TPatternElement& e, const TPatternSeries& s,
                               TPatternPreview& preview);
// The element file of the current kind is there (kinds without a file:
// always); otherwise warning 3464 (relief) or 2693 (profile) and false.
bool PatternElementPresent(const TPatternElement& e, const TPatternSeries& s);
// The name of the current kind's slot (empty for kinds without a file).
std::string PatternElementFile(const TPatternElement& e, const TPatternSeries& s);

// One field of a texture's value dialog: its text, value, range, kind
// ('R' a number, 'I' a whole number, 'C' yes/no as 1 or 0) and decimals.
struct TPatternField {
  int16_t Text;
  float* Value;
  float Lo, Hi;
  char Kind;
  uint8_t Decimals;
};
// The dialog titled by text `title`; cancelling keeps the old values.
void RunPatternFields(int16_t title, const char* picture,
                      std::initializer_list<TPatternField> fields);

}  // namespace zarn
