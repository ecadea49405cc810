// Least forms of the sign editor's neighbouring routines (text blocks and
// properties, fitting, the text-line sub-mode, picking), with the names and
// signatures they will have in their own units. Each is removed here when
// its real form arrives.
#pragma once

#include <cstdint>
#include <string>

#include "fonts/text_records.h"
#include "foundation/element_records.h"

namespace zarn {

// --- Text blocks and properties -----------------------------------------------------------

// Block mode (set: a property change applies to the whole block), the
// multi-line flag and the block's box, and whether each XOR mark is shown.
extern uint8_t BlockMode;
extern uint8_t MultiLineFlag;
extern TBoxRec BlockBox;
extern uint8_t FrameShown, MarkerShown, CaretShown;

void NextLinePosition(const TTextLineRec& prev, const TTextLineRec& next, float& x, float& y);
bool SameTextBlock(const TTextLineRec& a, const TTextLineRec& b);
void FindTextBlock(int16_t line, uint8_t blockFlag, int16_t& first, int16_t& last);
void ApplyLineProperty(int16_t line, const TTextLineRec& tmpl, int16_t kind);
void DrawBlockFrame(int16_t line);
void WriteCurrentLine(int16_t line, TTextLineRec& rec);
void DrawTextLines(int16_t first, int16_t last, int16_t colour);
void ShowPositionMarker();
void ErasePositionMarker();
void EraseBlockFrame();
void ShowCaret(int16_t cursor);
void EraseCaret();
void HidePreviewMarks();
void ShowLineProperties();
void PropertySpinner(int16_t kind);
void ChooseLineFont();
void ChooseLineCase();
void ChooseLineAlignment();
void ChooseLineDirection();
void ChooseLineSpacing();
void ArcWidthMenu();

// --- Fitting --------------------------------------------------------------------------------

// True when the texts were changed.
bool FitTextsDialog();

// --- Text-line sub-mode and picking ----------------------------------------------------------

void TextLineSubMode(int16_t firstMarked);
void ClickInSignEditor();
void PositionCommand(uint8_t mode);
void PlaceTextAtContour();
int16_t FindTextLineAt(const std::string& fileName, int16_t layer, float x, float y);

}  // namespace zarn
