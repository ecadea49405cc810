// The template's fields as text lines of "ZS01.TMP": the writers that put
// every field of a row or table template (or of a whole sign matrix) into
// the lines, keeping the texts already there; the text sizing over lines or
// signs; the exchange of texts with the text list and the editor; and the
// previews on the drawing area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "signs/layout/layout_engine.h"

namespace zarn {

inline constexpr uint16_t kTextLayoutTooMany = 3849;

// How lines beyond those already in the file, and those in it, are laid out.
struct TFieldWriteRules {
  // The layer of a line already there: -1 keeps it.
  int16_t ExistingLayer = -1;
  int16_t NewLayer = 0;
  // Only rewrite lines that exist; nothing when the file holds no line.
  bool OnlyOverExisting = false;
};

// Writes the fields as lines 1.. of "ZS01.TMP" and cuts the file after the
// last. A damaged line among those already there is repaired and kept with
// its text. More than 4000 fields: the first 4000 are written, text 3849
// warns. The number of lines written.
int32_t WriteLayoutFields(const std::vector<TLayoutField>& fields, const std::string& font,
                          const TFieldWriteRules& rules);

void WriteRowLayoutLines(const TLayoutRowRec* rows, const TSignLayoutRec& s);
void WriteTableLayoutLines(const TLayoutColumnRec* columns, const TSignLayoutRec& s, float rowGap,
                           float rowHeight);
void ApplyTableLayout(const TSignLayoutRec& s);

// The text-size mode of section 68 over the lines (afterRowDialog: the row
// template's lines as one group).
void FitLayoutTexts(bool afterRowDialog);
// Fills the template's (or the matrix's) range of lines from the text list.
void FillLayoutFromTextList(bool matrix);
// The texts of all lines through the text list and the text editor.
void EditLayoutTexts();

// Screen output.
void DrawTextLineFrames();
void DrawRowLayoutPreview(const TLayoutRowRec* rows, const TSignLayoutRec& s);
void DrawTableLayoutPreview(const TLayoutColumnRec* columns, const TSignLayoutRec& s, float rowGap,
                            float rowHeight);
void RedrawSignTexts();
// The number (and alignment marker, and size) of a box on the screen;
// alignment 0 draws no marker.
void LabelLayoutBox(int32_t number, const TBoxRec& box, uint8_t alignment);
// Line n's text in the status line ("<007>" for the placeholder).
void ShowLineTextInStatus(int32_t n);
// "<" n with three digits ">".
std::string PlaceholderLabel(int32_t n);

}  // namespace zarn
