// The text lines of the sign: the work file "ZS01.TMP", a 379-byte header
// (TDrawingHeaderRec) followed by one 219-byte slot per line (a 160-byte
// TTextLineRec and its 59-byte TTextFrameRec). Lines are numbered from 1.
// Reading, writing, checks and repairs, compaction, counting, drawing, the
// conversion into layer vectors, extents and transformations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "fonts/text_records.h"

namespace zarn {

inline constexpr const char* kTextLineFileName = "ZS01.TMP";
inline constexpr const char* kTextLineScratchName = "ZS04.TMP";
inline constexpr int32_t kSignHeaderSize = 379;
inline constexpr int32_t kTextLineSize = 160;
inline constexpr int32_t kTextSlotSize = 219;
inline constexpr int16_t kMaxTextLines = 4000;

// The sign header in memory, the sign editor's current line with its frame
// and the current line number.
extern TDrawingHeaderRec SignHeader;
extern TTextLineRec CurrentTextLine;
extern TTextFrameRec CurrentTextFrame;
extern int16_t CurrentTextLineNumber;

// The whole file through the checked wrappers; empty when it is missing.
std::vector<uint8_t> ReadFileBytes(const std::string& name);
// Writes the bytes to a scratch file ("ZS04.TMP" for the text-line file)
// and renames it over the target, so a failed write leaves the old file.
bool ReplaceFileBytes(const std::string& name, const std::vector<uint8_t>& bytes);

// The header of a new text-line file: the defaults, the current work area
// and margins.
TDrawingHeaderRec DefaultSignHeader();

// index * 219 behind the header, the index clamped to 0..4000; an index
// above LineCount + 1 of the header in memory is reported and replaced by
// LineCount + 1.
int32_t TextLineOffset(int32_t index);
// Line n of the open file (record size 1): the defaults when the slot lies
// beyond the file or n > LineCount, else the record, repaired.
void ReadTextLine(TFileVar& f, int16_t n, TTextLineRec& line);
void LoadTextLine(int16_t n, TTextLineRec& line);
// Writes line n (and its frame) in place; the header's LineCount grows to n.
void StoreTextLine(int16_t n, const TTextLineRec& line, const TTextFrameRec& frame);

// The header of the file; a missing or shorter file is created with the
// defaults. LoadSignHeader reads it into SignHeader.
void ReadSignHeader(TDrawingHeaderRec& header);
void LoadSignHeader();
// Raises LineCount to n when smaller and writes the header.
void WriteDrawingHeader(TDrawingHeaderRec& header, int16_t n);
// header := the defaults; empties the notes of SignHeader, writes it and
// sets the current line number to 1.
void InitDrawingHeader(TDrawingHeaderRec& header);
// Empties the notes of the header the file holds (into SignHeader too).
void ClearSignTitles();
void CheckDrawingHeader(TDrawingHeaderRec& header);
// Recreates the file as the header alone (work area and margins of now,
// no lines) and resets the current line.
void NewSign();

// The defaults for a new line (settings section 38) placed at the top of
// the work area on the current layer.
void DefaultTextLine(TTextLineRec& line);
void CheckTextDefaults();
bool TextLineInvalid(const TTextLineRec& line);
bool TextLineEmpty(const TTextLineRec& line);
bool TextLineHasText(std::string& text);
void ClearTextLineExtra(TTextFrameRec& frame);
// Repairs the fields of a line; the result is the number of repairs.
int32_t SanitizeTextLine(TTextLineRec& line);
// Repairs the header and every line of the file in place.
void RepairSignFile(int32_t& count);
// Drops the slots without text; true when lines were dropped.
bool CompactTextLines();
void MarkLayerTextsEmpty(int16_t layer);
void DeleteTextLinesOfLayer(int16_t layer);
void BlankAllTexts();
bool TextFileHasLines();
bool HasTextLines();
// Lines with text on the layer (all for -1); creates an empty file when
// there is none.
int16_t CountTextLines(int16_t layer);

struct TSignTextCount {
  int32_t Characters;
  int16_t Lines;
};
inline constexpr int kSignTextLayers = 51;
void CountSignTexts(TSignTextCount (&table)[kSignTextLayers]);

// For lines 1..count the layer of a line with text, -1 for an empty line.
void ReadTextLineLayers(TFileVar& f, int16_t count, int16_t* layers);
// The 1-based position of the first entry equal to the layer, which then
// becomes -1; -1 when there is none.
int16_t TakeLayerEntry(int16_t layer, int16_t count, int16_t* layers);

// Draws every line on a visible layer with its frame.
void DrawSignTexts();
// Renders every line into the element file of its layer; with reset the
// text-line file is emptied afterwards.
void RebuildTextLayers(bool reset);
// The box of the text lines of the layer (all for a negative layer).
void TextLinesExtents(int16_t layer, TBoxRec& box);
// kind 1 moves by the vector, kind 4 scales about the centre (the vector
// holds the factors; Height scales with X).
void TransformTextLines(int16_t layer, TFramePoint vector, TFramePoint centre, int16_t kind);
// Asks whether the text lines may become vectors first.
bool AskConvertTexts();
// Lines 9805 and 9806 of the session log: the text parameters.
void LogTextParameters();

}  // namespace zarn
