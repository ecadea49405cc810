// The field-descriptor dialog: most parameter dialogs of the system are an
// array of field descriptions handed to one engine, which sizes and places
// its own window, lists the fields one per text row (label left, value in a
// white cell right), optionally shows a picture per field and a picture of
// the current tool, and lets the user step through the fields with the keys
// or jump with the mouse. Numbers are evaluated as small expressions and
// range-checked; yes/no fields, choice lists, short texts, layer and tool
// numbers have their own editing.
//
// The array holds 20 records: records 1..n are the fields (n at most 19),
// record 20 reports how the dialog ended (Min: the current field, Width: 1
// when anything changed, Decimals: the exit code).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/choice_lists.h"

namespace zarn {

inline constexpr size_t kFieldLabelLength = 39;
inline constexpr size_t kFieldTextLength = 16;
inline constexpr size_t kFieldPictureLength = 39;
inline constexpr int kFieldRecordCount = 20;
inline constexpr int kMaxDialogFields = 19;

// Flag word: bits 0..6 the number of fields, bit 7 the click-outside mode
// (a left click outside the window ends the dialog and stays for the caller).
inline constexpr uint16_t kFieldCountMask = 0x7F;
inline constexpr uint16_t kClickOutsideMode = 0x80;

// Exit code of F3 (the short/full form switch of some callers) and of F4,
// a click on the tool picture, or F2 in a tool field.
inline constexpr uint8_t kExitF3 = 10;
inline constexpr uint8_t kExitToolTable = 11;

// One field of a dialog.
struct TFieldDescRec {
  std::string Label;    // at most 39 characters, left in the row
  std::string Text;     // kinds T and F: the value; at most 16 characters
  float Value = 0.0f;   // every other kind: the number, 1.0 yes, the 1-based list entry...
  float Max = 0.0f;
  float Min = 0.0f;
  // Entries of a kind-A field; the dialog takes it over and frees it.
  std::unique_ptr<TChoiceListRec> List;
  char Kind = 0;
  uint8_t Width = 0;     // characters of the value cell and of the input
  uint8_t Decimals = 0;  // R and S; on return 0 or the field's own exit code (above 8)
  std::string Picture;   // explanatory picture while this field is current; empty none
  int16_t PictureWidth = 0;
  int16_t PictureHeight = 0;
  // Low four bits 1: this field holds the tool number of the tool picture;
  // high four bits: the list mode handed to the tool-table editor.
  uint8_t ToolLink = 0;
  // When set and true, the field is shown grey and the cursor passes over it
  // (asked again after every edit, so it may follow another field's value).
  std::function<bool()> Disabled;
  // When set, called before the value is drawn, so that a shown figure can
  // follow the other fields (disabled fields are drawn after every edit).
  std::function<void(TFieldDescRec&)> Refresh;
  // When set, draws this field's picture into the box (x1, y1)-(x2, y2) of
  // PictureWidth by PictureHeight pixels in place of a picture file.
  std::function<void(int16_t x1, int16_t y1, int16_t x2, int16_t y2)> DrawPicture;
  // A short hint shown right of the value cell (the window widens for it).
  std::string Hint;
};

using TFieldDescArray = std::array<TFieldDescRec, kFieldRecordCount>;

// The tools subsystem installs its tool-table editor here at start-up: it
// takes a tool number (in and out) and a list mode. Empty: F4, F2 in a tool
// field and a click on the tool picture change nothing.
extern std::function<void(int16_t& tool, uint8_t listMode)> ToolTableEditorHook;
// The tools subsystem's picture of a tool record, drawn into the box
// (x1, y1)-(x2, y2) above the fields. Empty: the box stays filled plain.
extern std::function<void(int16_t tool, int16_t x1, int16_t y1, int16_t x2, int16_t y2)>
    ToolPictureHook;

// The window rectangle of a dialog `width` pixels wide and `rows` text rows
// high (height 16 rows - 8) for placement 1..9 (0 and others: centred).
struct TDialogPlacement {
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
TDialogPlacement PlaceFieldDialog(int16_t placement, int16_t width, int16_t rows);

// The value text of a field as the dialog shows it (before the cut to the
// value column): kinds I, L, W right-aligned in Width without decimals (L and
// W with '#' as first character), R and S with Decimals decimals, T and F the
// text padded to Width, A the list entry, B, C, c, D the yes/no text; other
// kinds an empty text.
std::string FormatFieldValue(const TFieldDescRec& field);

// The engine. exitCode: 2 Enter on the last field, 3 cancelled, 8 OK icon or
// F1, 9 F2 (or the middle button) in a field without an F2 action, 10 F3,
// otherwise the last input's code when a D field was answered yes or a click
// outside ended the dialog. Callers take everything but 3 as accepted.
void RunFieldDialog(const std::string& title, TFieldDescArray& fields, uint16_t flags,
                    int16_t placement, uint8_t& exitCode);
// The same with the cursor on field startField (1-based; out of range: 1)
// when the dialog opens, for callers that run it again after an action of
// one field.
void RunFieldDialogFrom(const std::string& title, TFieldDescArray& fields, uint16_t flags,
                        int16_t placement, int16_t startField, uint8_t& exitCode);
// The engine with the fields side by side in columns of columnRows rows
// (filled down the first column, then the next): every column has its own
// labels and value cells, the next- and previous-field keys go down and up
// the columns in field order, and the page keys go to the same row of the
// next or previous column (staying in the first or last). columnRows 0, or
// at least the field count, gives the one-column dialog.
void RunFieldDialogColumns(const std::string& title, TFieldDescArray& fields, uint16_t flags,
                           int16_t columnRows, int16_t placement, uint8_t& exitCode);
// Gives the first n fields the picture (ToolLink 0), turns placement 1 into
// 5 and runs the engine; the exit code is in record 20.
// Also called RunFieldDialogHint by some callers.
void RunFieldDialogEx(const std::string& title, TFieldDescArray& fields, uint16_t flags,
                      const std::string& picture, int16_t pictureWidth, int16_t pictureHeight,
                      int16_t placement);
// Centred and movable, with one picture for all fields.
void RunFieldDialogPicture(const std::string& title, TFieldDescArray& fields, uint16_t count,
                           const std::string& picture, int16_t pictureWidth,
                           int16_t pictureHeight);
// Centred and movable, without picture.
void RunFieldDialogPlain(const std::string& title, TFieldDescArray& fields, uint16_t count);
// 1 to 4 numbers (kind S, 8 wide, 3 decimals, -9999.999..9999.999); after
// cancel the values are unchanged.
void AskFourValues(const std::string& title, const std::string& label1, float& value1,
                   const std::string& label2, float& value2, const std::string& label3,
                   float& value3, const std::string& label4, float& value4, int16_t count,
                   uint8_t& exitCode);

}  // namespace zarn
