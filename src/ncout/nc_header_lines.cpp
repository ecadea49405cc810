/*
 * Writes the opening lines of an NC program from the writer state and keeps the user's four
 * comment lines in the settings. Text leaves either through NcLineWrite as an NC line or through
 * NcOutputAppend as a plain line that brings its own line end. The dialect number, tool list and
 * output file name must be in the state before the writers run. For the user's lines, the dialog
 * loads the stored section, edits a copy in memory and stores it on OK, after which the copy is
 * written to the program.
 */
#include "ncout/nc_header_lines.h"

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "ncout/nc_numbers.h"
#include "ncout/nc_output.h"
#include "ncout/nc_settings.h"
#include "foundation/software_cursor.h"
#include "ui/buttons.h"
#include "ui/dialog_frames.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr int32_t kMostIncludeLine = 255;
constexpr int16_t kTextRotaryDiameter = 222;
constexpr int16_t kTextHeaderLinesCaption = 2521;
// The dialog: lines in text rows 2 to 5 from column 2, black on white.
constexpr int16_t kFirstLineRow = 2;
constexpr int16_t kLineColumn = 2;
constexpr int16_t kDialogRows = 7;
constexpr int16_t kDialogRightColumn = kLineColumn + int16_t(kNcHeaderLineLength) + 2;
constexpr int16_t kBlack = 0;
constexpr int16_t kWhite = 15;
// Each line takes a length byte and 50 characters, so 4 * 51 = 204 bytes. The assertion below
// stops a changed length from silently shifting the layout of settings already stored.
constexpr size_t kHeaderLinesSize = 4 * (kNcHeaderLineLength + 1);
static_assert(kHeaderLinesSize == 204);

// Code page 850.
constexpr uint8_t kLowerAUmlaut = 0x84, kUpperAUmlaut = 0x8E;
constexpr uint8_t kLowerOUmlaut = 0x94, kUpperOUmlaut = 0x99;
constexpr uint8_t kLowerUUmlaut = 0x81, kUpperUUmlaut = 0x9A;

const std::string kCrLf = "\r\n";

// Takes a copy because TrimRight changes its argument in place.
std::string Trimmed(std::string s) {
  TrimRight(s);
  return s;
}

// The tool text of one comment line.
std::string ToolText(const TToolRec& tool) {
  // The ball radius appears only when it is above zero; the other values are written for every
  // tool.
  std::string text = "T" + std::to_string(tool.Station) + " FrS=" + CompactNumberText(tool.TipRadius);
  if (tool.BallRadius > 0) text += " FrK=" + CompactNumberText(tool.BallRadius);
  text += " FWi=" + CompactNumberText(tool.FlankAngle) + " SnR=" +
          CompactNumberText(tool.ShaftRadius) + " FEt=" + CompactNumberText(tool.PlungeDepth) +
          "  " + Trimmed(StoredShortString(tool.Name));
  return text;
}

void CommentLine(TNcWriterState& nc, const std::string& line, bool numbered) {
  if (numbered)
    NcLineWrite(nc, line);
  else
    NcOutputAppend(nc, line + kCrLf);
}

}  // namespace

// Compares unsigned bytes, since 0x84 in a signed char would be negative and match none of the
// constants. The tests read the original byte c, so a letter already changed is not converted
// twice.
std::string NcUpperCase(std::string text) {
  for (char& ch : text) {
    const uint8_t c = uint8_t(ch);
    if (c >= 'a' && c <= 'z') ch = char(c - 'a' + 'A');
    if (c == kLowerAUmlaut) ch = char(kUpperAUmlaut);
    if (c == kLowerOUmlaut) ch = char(kUpperOUmlaut);
    if (c == kLowerUUmlaut) ch = char(kUpperUUmlaut);
  }
  return text;
}

// A missing name, a missing file or a failed open leaves the program unchanged without a message.
void IncludeFile(TNcWriterState& nc, const std::string& fileName) {
  if (fileName.empty() || !FileExists(fileName)) return;
  TFileVar f;
  Assign(f, fileName);
  if (!ResetTX(f)) return;
  std::string line;
  while (!Eof(f)) {
    ReadLn(f, line, kMostIncludeLine);
    NcLineWrite(nc, line);
  }
  Close(f);
}

std::string QuotedDialectName(const TNcWriterState& nc) {
  return "\"" + Trimmed(DialectName(nc.NcSetup, nc.NcDialect)) + "\"  ";
}

void ToolListComments(TNcWriterState& nc, const std::string& prefix, const std::string& suffix,
                      bool numbered) {
  // The cap keeps the loop inside the fixed tool list even if the count is larger.
  const int count = std::min<int>(nc.NcToolCount, kNcToolListSize);
  const TDialectParamRec* params = LastDialectParams(nc);
  const bool variables = nc.NcDialect == 37 && params && params->ToolVariableOption == 1;
  for (int i = 0; i < count; ++i) {
    const TToolRec& tool = nc.NcToolList[size_t(i)];
    std::string text = ToolText(tool);
    // Only the tool text is capitalised; prefix and suffix go out as given.
    if (nc.NcDialect == 102 || nc.NcDialect == 103) text = NcUpperCase(text);
    CommentLine(nc, prefix + text + suffix, numbered);
    if (!variables) continue;
    // Numbers the variables by place in the list, not by station: the first tool gets VorschubXY1
    // even if it sits in station 12.
    const std::string n = std::to_string(i + 1);
    // Both feeds are scaled by 1000 before rounding, so 0.85 gives 850; the spindle speed below is
    // not scaled.
    CommentLine(nc, prefix + ".VorschubXY" + n + " = " + RoundedIntText(tool.FeedXY * 1000) + suffix,
                numbered);
    CommentLine(nc,
                prefix + ".VorschubZ_" + n + " = " + RoundedIntText(tool.PlungeFeed * 1000) + suffix,
                numbered);
    CommentLine(nc, prefix + ".SpdDrehz__" + n + " = " + RoundedIntText(tool.SpindleSpeed) + suffix,
                numbered);
  }
}

void RotaryDiameterComment(TNcWriterState& nc, const std::string& prefix,
                           const std::string& suffix) {
  if (!nc.NcCylinderMode && nc.NcDialect != 74) return;
  std::string diameter;
  RealToText(8, 3, diameter, nc.NcSetup.RotaryDiameter);
  NcOutputAppend(nc, prefix + GetText(kTextRotaryDiameter, -29) + diameter + suffix + kCrLf);
}

// Line i starts at byte i * 51, so the four lines start at 0, 51, 102 and 153. WriteHeaderLines
// must use the same offsets.
NcHeaderLines ReadHeaderLines() {
  uint8_t raw[kHeaderLinesSize] = {};
  ReadSection(kNcHeaderLinesSection, raw, uint16_t(kHeaderLinesSize));
  NcHeaderLines lines;
  for (size_t i = 0; i < lines.size(); ++i)
    lines[i] = StoredShortString(raw + i * (kNcHeaderLineLength + 1), kNcHeaderLineLength);
  return lines;
}

void WriteHeaderLines(const NcHeaderLines& lines) {
  uint8_t raw[kHeaderLinesSize] = {};
  for (size_t i = 0; i < lines.size(); ++i)
    StoreShortString(raw + i * (kNcHeaderLineLength + 1), kNcHeaderLineLength, lines[i]);
  WriteSection(kNcHeaderLinesSection, raw, uint16_t(kHeaderLinesSize));
}

// Edits one line at a time until OK or Cancel. The edits go straight into the caller's lines, so
// Cancel prevents storing but does not bring the old texts back.
bool EditHeaderLines(const std::string& caption, NcHeaderLines& lines) {
  HideCursor();
  SetArrowCursor();
  lines = ReadHeaderLines();
  TWindowRec window;
  TButtonRec cancelButton, okButton;
  OpenOkCancelWindow(window, 0, kDialogRightColumn, kDialogRows,
                     caption + ": " + GetText(kTextHeaderLinesCaption, -25), cancelButton,
                     okButton);
  // Padding to the full 50 characters overwrites what a longer earlier text left on the screen.
  const auto show = [&](size_t i) {
    std::string text = lines[i];
    text.resize(kNcHeaderLineLength, ' ');
    WriteTextCellPlain(kLineColumn, int16_t(kFirstLineRow + i), text, kBlack, kWhite);
  };
  for (size_t i = 0; i < lines.size(); ++i) show(i);

  const int16_t listX1 = kLineColumn * kCellWidth;
  const int16_t listX2 = int16_t((kLineColumn + kNcHeaderLineLength) * kCellWidth);
  const int16_t listY1 = kFirstLineRow * kCellHeight;
  const int16_t lastRow = int16_t(kFirstLineRow + lines.size() - 1);
  const int16_t listY2 = int16_t((lastRow + 1) * kCellHeight);
  size_t current = 0;
  uint8_t exit = kExitNone;
  while (exit != kExitCancel && exit != kExitF1) {
    EditField(kLineColumn, int16_t(kFirstLineRow + current), int16_t(kNcHeaderLineLength),
              kFieldText, lines[current], kWhite, kBlack, exit);
    if (lines[current].size() > kNcHeaderLineLength) lines[current].resize(kNcHeaderLineLength);
    show(current);
    // Starts as the row being edited, so a different value after the call means another line was
    // clicked. With current 1 the row is 3; a click on row 5 makes current 3. The click is tested
    // before the keys and wins over them.
    int32_t row = int32_t(kFirstLineRow + current);
    CheckOkCancelClick(listX1, listY1, listX2, listY2, kFirstLineRow, lastRow, okButton,
                       cancelButton, row, exit);
    if (exit == kExitCancel || exit == kExitF1) break;
    if (row != int32_t(kFirstLineRow + current)) {
      current = size_t(row - kFirstLineRow);
    } else if (exit == kExitAccept || exit == kExitDown || exit == kExitPageDown) {
      // Stops at the last line instead of wrapping; Enter there does not close the dialog.
      if (current + 1 < lines.size()) ++current;
    } else if (exit == kExitUp || exit == kExitPageUp) {
      if (current > 0) --current;
    }
  }
  CloseWindow(window);
  if (exit != kExitF1) return false;
  WriteHeaderLines(lines);
  return true;
}

void UserHeaderLines(TNcWriterState& nc) {
  NcHeaderLines lines;
  // The edited lines serve this program even when the dialog was cancelled.
  EditHeaderLines(Trimmed(DialectName(nc.NcSetup, nc.NcDialect)), lines);
  for (const std::string& line : lines)
    if (!line.empty()) NcOutputAppend(nc, line + kCrLf);
}

// For C:\JOBS\PART\WELLE.MPF the lines are %_N_WELLE_MPF and ;$PATH=/_N_WKS_DIR/_N_PART_WPD.
void SiemensFileHeader(TNcWriterState& nc) {
  const std::string& path = nc.NcOutputFileName;
  const size_t slash = path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  // Splits at the last dot, so A.B.MPF gives the name A.B and the extension MPF.
  const size_t dot = file.rfind('.');
  const std::string name = dot == std::string::npos ? file : file.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : file.substr(dot + 1);
  // The workpiece is named after the program's own folder, not its whole path.
  const size_t parent = folder.find_last_of("/\\:");
  const std::string workpiece = parent == std::string::npos ? folder : folder.substr(parent + 1);
  NcOutputAppend(nc, "%_N_" + name + "_" + extension + kCrLf);
  NcOutputAppend(nc, ";$PATH=/_N_WKS_DIR/_N_" + workpiece + "_WPD" + kCrLf);
}

void UpperCaseLine(TNcWriterState& nc, const std::string& text) {
  NcLineWrite(nc, NcUpperCase(text));
}

}  // namespace zarn
