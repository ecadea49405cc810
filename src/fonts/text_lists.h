// The texts of a sign's lines exchanged with a plain text file, the text
// list "ZS05.TMP" (CR LF lines in the Windows character set, optionally
// numbered "001:"), so that texts can be edited outside the sign or filled
// in from other data; the splitting of separated data into one field a
// line; and the small choosers for text-line properties.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

inline constexpr const char* kTextListName = "ZS05.TMP";
inline constexpr int kMaxFields = 41;
using TFieldArray = std::array<std::string, kMaxFields>;

// The lines of a text file (CR LF or LF, the bytes as stored); empty when
// it is missing.
std::vector<std::string> ReadLines(const std::string& name);
// Rewrites the file with the lines, each ended by CR LF.
void WriteLines(const std::string& name, const std::vector<std::string>& lines);
// Writes the texts of the sign file's lines into the text list; count is
// the number of lines written.
void ExportTextList(const std::string& signFile, bool numbered, int32_t& count);
// Fills the lines with index first..last (from 0) from the text list.
void ImportTextList(const std::string& signFile, bool replace, bool stripNumbers, int16_t first,
                    int16_t last);
// The DOS and Windows forms of the umlauts and a few signs; every other
// byte is kept.
void DosToAnsiText(std::string& text);
void AnsiToDosText(std::string& text);
// The text up to each separator is a field; a non-empty rest is the last;
// at most 41 fields.
void SplitFields(const std::string& text, char separator, TFieldArray& fields, int32_t& count);
// Every field of every source line as a line of the target, each source
// line followed by the extra line when that is not empty.
void SplitTextFile(const std::string& source, const std::string& target, char separator,
                   const std::string& extraLine);
// The three rows of the line-spacing dialog for spacing s and height h:
// percent of the height, baseline distance and gap in mm.
void LineSpacingRows(float s, float h, float (&rows)[3]);
// The spacing after row (0..2) was set to value.
float LineSpacingFromRow(int row, float value, float h, float s);
// Edits the line spacing of a line of height h in three rows.
void LineSpacingDialog(float& lineSpacing, float h);
// Chooses the frame type "V", "B" or "T"; no choice keeps it.
void FrameTypeMenu(char& frameType);
// kind 1 arc side ("P", "N"), 2 case mode ("G", "K"), 3 horizontal
// alignment (the vertical bits kept); true when an item was chosen.
bool ChooseAttribute(int16_t kind, const std::string& title, uint8_t& value);
// A 3 x 3 grid of the alignments (rows top, middle, baseline; columns
// left, centre, right) in the upper right corner of the drawing area.
void ChooseTextAlignment(const std::string& title, uint8_t& alignment);
// The display name of an attribute code (8 characters), empty for others.
void AttributeName(uint8_t code, std::string& text);

}  // namespace zarn
