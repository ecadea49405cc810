/*
 * Turns point and line files of several formats into reliefs. A command asks for the file, a
 * reader writes its points as an element file in the work folder, and GridElementFile hands that
 * file to PointFileToRelief with a title, a write rule, gap limits and grid steps. The LG1 and
 * mirror commands skip the reader because they start from an element file. The imports share the
 * work files VekAR1 to VekAR3, so two of them must not run at the same time. An import that yields
 * no record ends before the gridding.
 */
#include "relief/exchange/point_imports.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "exchange/dxf_reader.h"
#include "exchange/ncimport/din_iso_import.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "relief/exchange/point_readers.h"
#include "relief/exchange/point_relief.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/raster/relief_imports.h"
#include "ui/picture_files.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kLg1FolderSection = 9;
constexpr int16_t kPointFolderSection = 50;
constexpr int16_t kAsciiSection = 55;
constexpr uint16_t kAsciiSectionBytes = 8;
constexpr uint8_t kAllFilesKind = 10;
constexpr uint8_t kLg1FileKind = 2;
constexpr uint8_t kWinPcNcKind = 23;
constexpr uint8_t kNcGrafKind = 24;
constexpr uint8_t kKuhlmannKind = 25;
constexpr uint8_t kOpenMode = 0;
constexpr uint8_t kDinIsoLineFlags = kDinIsoNoDialog | kDinIsoNoDepthOffer;
constexpr int16_t kToolpathMirrorLayer = 11;
constexpr int16_t kDefaultGap = 4;
// These numbers are also the choice numbers of the write rule list in AsciiImportDialog, whose
// result is passed on as the rule without conversion. Their order must match texts 2653 and 2654.
constexpr uint8_t kHigher = 1;
constexpr uint8_t kLower = 2;
constexpr uint8_t kCancelExit = 3;
constexpr int16_t kTextEmpty = 42;
constexpr int16_t kTextAsciiTitle = 2650;
constexpr int16_t kTextAsciiWrite = 2651;
constexpr int16_t kTextAsciiBreak = 2652;
constexpr int16_t kTextWriteRules = 2653;  // and 2654
constexpr int16_t kTextBreakRules = 2655;  // to 2659
constexpr int16_t kTextGaussTitle = 3242;
constexpr int16_t kTextGaussFactor = 3243;
constexpr int16_t kTextGaussDirection = 3244;
constexpr int16_t kTextDirections = 274;  // and 275

// Joins without adding a separator, so WorkFolder has to end with one.
std::string Work(const char* name) { return WorkFolder + name; }
// Lines1 takes the DIN/ISO import. Lines2 takes the points of the other readers and the chained
// DXF points, and Lines3 holds the DXF records before chaining.
std::string Lines1() { return Work("VekAR1.TMP"); }
std::string Lines2() { return Work("VekAR2.TMP"); }
std::string Lines3() { return Work("VekAR3.TMP"); }

// The file chosen in the folder of the section (stored back); empty when
// cancelled.
std::string ChooseImportFile(int16_t section, const char* ext, uint8_t kind) {
  std::string name;
  ReliefFileRoutines().SelectFileName(ReadFolderSection(section), ext, kind, kOpenMode, name);
  if (!name.empty()) StoreFolderSection(section, name);
  return name;
}

// The element file into a relief: steps estimated or given, the title from
// the prefix and the file's name.
void GridElementFile(const std::string& elementFile, const std::string& sourceName,
                     const std::string& prefix, uint8_t writeRule, bool estimate,
                     int16_t gaps = kDefaultGap, float stepX = 0, float stepY = 0) {
  // The old relief's object files go once the new relief of the size dialog
  // is in place; a cancelled dialog keeps them with the relief.
  if (estimate) EstimateGridSteps(elementFile, stepX, stepY);
  // With estimate false and no steps given, both steps go on as 0.
  int16_t gapRows = gaps, gapColumns = gaps;
  // The gaps go in as rows, then columns, and the steps follow the same order: Y first, then X,
  // the reverse of EstimateGridSteps. Both steps are floats, so a swap would compile unnoticed.
  PointFileToRelief(elementFile, prefix + FileNameWithExtension(sourceName), gapRows, gapColumns,
                    writeRule, stepY, stepX);
}

// The text's points go through Lines2 with factors of 1 except for factorZ; -1 there turns the
// sign of the heights. A text without points returns quietly.
void AsciiImport(const std::string& name, int32_t lineRule, float factorZ, uint8_t writeRule,
                 const std::string& prefix) {
  int32_t count = 0;
  ImportPointText(name, Lines2(), lineRule, 1.0f, 1.0f, factorZ, count);
  if (count <= 0) return;
  GridElementFile(Lines2(), name, prefix, writeRule, true);
}

// A reader that read the file but took no point from it leaves no record:
// "nothing to import", and the relief is not touched.
bool AnyPointRead(const std::string& elementFile) {
  if (CountElementRecords(elementFile) >= 1) return true;
  ShowErrorText(GetText(kTextEmpty, -39));
  return false;
}

// Readers of the own point formats: nothing more when they failed.
void OwnReaderImport(const std::string& name, const std::string& prefix,
                     void (*reader)(const std::string&, const std::string&)) {
  reader(name, Lines2());
  // The error code is tested first, so a reader that failed does not also bring up the "nothing to
  // import" text of AnyPointRead.
  if (PendingErrorCode != 0 || !AnyPointRead(Lines2())) return;
  GridElementFile(Lines2(), name, prefix, kHigher, true);
  ReliefFileRoutines().UpdateWindowTitle();
}

std::string Extension(const std::string& name) { return UpperExtension(name); }

// Sets up a field of kind 'A' whose value is a choice number counted from 1. The entry texts have
// consecutive numbers: firstEntry 2655 with 5 entries puts texts 2655 to 2659 into Entries[1] to
// Entries[5]. The starting value is clamped, so a stored 0 selects the first entry.
void ChoiceField(TFieldDescRec& f, int16_t label, int16_t labelWidth, int16_t firstEntry,
                 int16_t entries, float value) {
  f.Label = GetText(label, labelWidth);
  f.Kind = 'A';
  f.Width = 8;
  f.Min = 1;
  f.Max = float(entries);
  f.Value = std::clamp(value, 1.0f, float(entries));
  f.List = std::make_unique<TChoiceListRec>();
  f.List->Width = 8;
  for (int16_t i = 1; i <= entries; ++i)
    f.List->Entries[size_t(i)] = GetText(int16_t(firstEntry + i - 1), -8);
}

}  // namespace

TPointImportRoutines& PointImportRoutines() {
  static TPointImportRoutines routines;
  static bool filled = false;
  if (!filled) {
    // Set before the reset, because ResetPointImportRoutines calls this function again. With the
    // flag still false the two would call each other without end.
    filled = true;
    ResetPointImportRoutines();
  }
  return routines;
}

// Puts the standard dialog back. Both dialogs below call through the table, so an exchanged
// RunFieldDialog serves them until the next reset.
void ResetPointImportRoutines() {
  PointImportRoutines().RunFieldDialog = [](const std::string& title, TFieldDescArray& fields,
                                            uint16_t count) {
    RunFieldDialogPicture(title, fields, count, "", 0, 0);
  };
}

// Starts from the choices stored in the settings, not from the values passed in. Cancelling leaves
// both arguments and the stored section as they were.
bool AsciiImportDialog(int16_t& writeRule, int16_t& lineRule) {
  // The section holds four words, of which two are used. The other two are read and written back
  // with them; zeros stand in the words before the section is read.
  int16_t words[kAsciiSectionBytes / 2] = {};
  ReadSection(kAsciiSection, words, kAsciiSectionBytes);
  TFieldDescArray f;
  ChoiceField(f[0], kTextAsciiWrite, -39, kTextWriteRules, 2, float(words[0]));
  ChoiceField(f[1], kTextAsciiBreak, -39, kTextBreakRules, 5, float(words[1]));
  f[kFieldRecordCount - 1].Hint.clear();
  PointImportRoutines().RunFieldDialog(GetText(kTextAsciiTitle, -29), f, 2);
  // The last record is not one of the two fields shown: after the dialog its Decimals tells how it
  // was left.
  if (f[kFieldRecordCount - 1].Decimals == kCancelExit) return false;
  writeRule = int16_t(std::clamp(std::nearbyint(f[0].Value), 1.0f, 2.0f));
  lineRule = int16_t(std::clamp(std::nearbyint(f[1].Value), 1.0f, 5.0f));
  words[0] = writeRule;
  words[1] = lineRule;
  WriteSection(kAsciiSection, words, kAsciiSectionBytes);
  return true;
}

// Each call starts from factor 0.001 and direction 2, as nothing is stored in the settings.
// Cancelling leaves both arguments unchanged.
bool GaussKruegerDialog(float& factor, int16_t& direction) {
  TFieldDescArray f;
  f[0].Label = GetText(kTextGaussFactor, -29);
  f[0].Kind = 'S';
  f[0].Width = 8;
  f[0].Decimals = 7;
  f[0].Min = 0.00001f;
  f[0].Max = 1.0f;
  f[0].Value = 0.001f;
  ChoiceField(f[1], kTextGaussDirection, -29, kTextDirections, 2, 2.0f);
  PointImportRoutines().RunFieldDialog(GetText(kTextGaussTitle, -29), f, 2);
  if (f[kFieldRecordCount - 1].Decimals == kCancelExit) return false;
  factor = std::clamp(f[0].Value, 0.00001f, 1.0f);
  // Clamping has already brought infinities into the range, but a NaN passes through it because
  // both comparisons are false. It falls back to the default here.
  if (!std::isfinite(factor)) factor = 0.001f;
  direction = int16_t(std::clamp(std::nearbyint(f[1].Value), 1.0f, 2.0f));
  return true;
}

// Allows gaps of twice the average line spacing in pixels, plus one. Direction 1 measures the
// height of the drawing area, any other the width. With 800 pixels and 100 lines this gives 2 * 8
// + 1 = 17; with more lines than pixels the division gives 0 and the limit is 1. The cap of 1000
// also keeps the result within int16_t.
int16_t GaussKruegerGapLimit(int16_t direction, int32_t lines) {
  const TScreenAreaRec area = DrawingArea();
  const int32_t pixels =
      direction == 1 ? area.Bottom - area.Top + 1 : area.Right - area.Left + 1;
  // No line read: the whole area may be bridged.
  const int32_t gap = 2 * (std::max(pixels, 0) / std::max(lines, 1)) + 1;
  return int16_t(std::min(gap, 1000));
}

// Keeps the first drawn point after each move (Op 11) and joins successive kept points into lines
// while they lie close together. The other drawn points are skipped, and a point too far from both
// its neighbours in the sequence is not written.
void ChainSupportPoints(const std::string& inputName, const std::string& outputName,
                        float stepX, float stepY) {
  // Twice the diagonal of a grid cell: steps of 3 and 4 give 2 * 5 = 10. With both steps 0 no two
  // points are joined.
  const double limit = 2.0 * std::sqrt(double(stepX) * stepX + double(stepY) * stepY);
  TElementArray in, out;
  LoadElementArray(inputName, in);
  // A point after a gap can write three records for its move and draw.
  AllocElementArrayN(out, 2 * std::max(in.Count, 1));
  out.Count = 0;
  // Works on a copy, so the sign change of Z does not reach p, which may be written twice, as move
  // and as draw. A line of k points takes k + 1 records from at least 2k read, well within the
  // doubled size asked for.
  auto write = [&](TElementRec r) {
    if (out.Count >= out.Capacity) return;
    if (r.Op == 10) r.Op = 12;
    r.Z = -r.Z;
    out.Records[size_t(out.Count++)] = r;
  };
  // afterMove says that the next drawn record is a point to keep, newLine that the next close pair
  // has to open a line, and kept that p holds a point.
  bool afterMove = false, newLine = true, kept = false;
  TElementRec p{};
  for (int32_t i = 0; i < in.Count; ++i) {
    const TElementRec& r = in.Records[size_t(i)];
    if (r.Op == 11) {
      afterMove = true;
    } else if ((r.Op == 10 || r.Op == 12) && afterMove) {
      if (kept) {
        const double d = std::hypot(double(r.X) - p.X, double(r.Y) - p.Y);
        // Written as a negation so that a NaN distance counts as a gap too. A distance equal to
        // the limit is also a gap.
        if (!(d < limit)) {
          newLine = true;
        } else {
          // The line is opened once its second point is known. For points A, B, C, D with a gap
          // between B and C, the output is move A, A, B, move C, C, D.
          if (newLine) {
            TElementRec move = p;
            move.Op = 11;
            write(move);
            write(p);
            newLine = false;
          }
          write(r);
        }
      }
      // Also done after a gap, so the next distance is measured from this point and a new line can
      // start at it.
      p = r;
      kept = true;
      afterMove = false;
    }
  }
  uint32_t written = 0;
  SaveElementArray(outputName, out, written);
  FreeElementArray(out);
  FreeElementArray(in);
}

// --- Readers behind the commands ---------------------------------------------------------

void ImportDinIsoLines(const std::string& name) {
  DinIsoImport(name, Lines1(), kDinIsoLineFlags);
  if (CountElementRecords(Lines1()) < 1) return;
  GridElementFile(Lines1(), name, GetText(10017, -39) + ": ", kHigher, true);
  ReliefFileRoutines().UpdateWindowTitle();
}

void ImportDxfSupportPoints(const std::string& name) {
  uint8_t warnings = 0, result = 0;
  ReadDxfFile(name, Lines3(), Lines2(), warnings, result, Work("Linetype.TMP"));
  DeleteFileQuiet(Work("Linetype.TMP"));
  // Empties what the DXF reader may have put into Lines2, so that the count further down sees the
  // chained points alone.
  CreateEmptyFile(Lines2());
  float stepX = 0, stepY = 0;
  // Estimated on the unchained records, as the chaining needs the steps for its limit. The same
  // steps then serve the grid, hence estimate is false below.
  EstimateGridSteps(Lines3(), stepX, stepY);
  ChainSupportPoints(Lines3(), Lines2(), stepX, stepY);
  if (CountElementRecords(Lines2()) < 1) return;
  GridElementFile(Lines2(), name, GetText(10018, -39) + ": ", kHigher, false, kDefaultGap,
                  stepX, stepY);
  ReliefFileRoutines().UpdateWindowTitle();
}

void ImportMesPoints(const std::string& name) {
  float stepX = 0, stepY = 0;
  // The reader supplies the steps itself, so none are estimated.
  ReadMesPoints(name, Lines2(), stepX, stepY);
  if (PendingErrorCode != 0 || !AnyPointRead(Lines2())) return;
  GridElementFile(Lines2(), name, "WinPC-NC - MES: ", kHigher, false, kDefaultGap, stepX, stepY);
  ReliefFileRoutines().UpdateWindowTitle();
}

void ImportKuhlmannAscii(const std::string& name) {
  // The factor -1 reverses the sign of the heights, and the lower write rule goes with it.
  AsciiImport(name, 1, -1.0f, kLower, "Kuhlmann ASCII: ");
}

void ImportKuhlmannIbl(const std::string& name) {
  OwnReaderImport(name, "Kuhlmann - IBL: ", ReadKuhlmannIbl);
}

void ImportKuhlmannMf(const std::string& name) {
  OwnReaderImport(name, "Kuhlmann - MF: ", ReadKuhlmannMf);
}

// --- Commands --------------------------------------------------------------------------

void ImportDinIsoLinesCommand() {
  const std::string name = ChooseImportFile(kPointFolderSection, ".*", kAllFilesKind);
  if (!name.empty()) ImportDinIsoLines(name);
}

void ImportLg1LinesCommand() {
  const std::string name = ChooseImportFile(kLg1FolderSection, "", kLg1FileKind);
  if (name.empty() || CountElementRecords(name) < 1) return;
  // The chosen file is itself the element file and is gridded where it lies. No steps are
  // estimated, so 0 is passed for both.
  GridElementFile(name, name, GetText(10019, -39) + ": ", kHigher, false);
  ReliefFileRoutines().UpdateWindowTitle();
}

void ImportMirrorSurfaceCommand() {
  std::string layer;
  ToolpathLayerFileName(kToolpathMirrorLayer, layer);
  if (CountElementRecords(layer) < 1) {
    ShowErrorText(GetText(kTextEmpty, -39));
    return;
  }
  int16_t gapRows = kDefaultGap, gapColumns = kDefaultGap;
  // Called directly because the title is a plain text without a file name, which GridElementFile
  // would append.
  PointFileToRelief(layer, GetText(10020, -39), gapRows, gapColumns, kHigher, 0, 0);
}

void ImportAsciiPointsCommand() {
  const std::string name = ChooseImportFile(kPointFolderSection, ".*", kAllFilesKind);
  if (name.empty()) return;
  // Placeholders until the dialog is confirmed; it does not show them.
  int16_t writeRule = kHigher, lineRule = 1;
  if (!AsciiImportDialog(writeRule, lineRule)) return;
  AsciiImport(name, lineRule, 1.0f, uint8_t(writeRule), "Import ASCII: ");
}

void ImportMach3Command() {
  const std::string name = ChooseImportFile(kPointFolderSection, ".TXT", kAllFilesKind);
  // Both rules are fixed for this format, so the ASCII dialog and its stored choices play no part.
  // The Acsys command does the same with line rule 5.
  if (!name.empty()) AsciiImport(name, 1, 1.0f, kLower, "Import Mach3: ");
}

void ImportAcsysCommand() {
  const std::string name = ChooseImportFile(kPointFolderSection, ".*", kAllFilesKind);
  if (!name.empty()) AsciiImport(name, 5, 1.0f, kLower, "Import ASCII: ");
}

void ImportGaussKruegerCommand() {
  const std::string name = ChooseImportFile(kPointFolderSection, ".*", kAllFilesKind);
  if (name.empty()) return;
  float factor = 0.001f;
  int16_t direction = 2;
  if (!GaussKruegerDialog(factor, direction)) return;
  int32_t records = 0, lines = 0;
  ImportPointTextByAxis(name, Lines2(), direction, factor, records, lines);
  if (records <= 0) return;
  // The escapes are the single Latin-1 bytes of the two special letters. A hex escape swallows all
  // hex digits after it; here '-' and 'g' end them.
  GridElementFile(Lines2(), name, "Gau\xDF-Kr\xFCger: ", kLower, false,
                  GaussKruegerGapLimit(direction, lines));
}

void ImportDxfSupportPointsCommand() {
  const std::string name = ChooseImportFile(kPointFolderSection, ".DXF", kAllFilesKind);
  if (!name.empty()) ImportDxfSupportPoints(name);
}

void ImportWinPcNcCommand() {
  const std::string name = ChooseImportFile(kPointFolderSection, "", kWinPcNcKind);
  // After a cancelled dialog the name is empty and matches neither extension; a file of another
  // type is likewise passed over without a message.
  const std::string ext = Extension(name);
  if (ext == ".CNC") ImportDinIsoLines(name);
  if (ext == ".MES") ImportMesPoints(name);
}

void ImportNcGrafCommand() {
  const std::string name = ChooseImportFile(kPointFolderSection, "", kNcGrafKind);
  const std::string ext = Extension(name);
  if (ext == ".NC") ImportDinIsoLines(name);
  if (ext == ".DXF") ImportDxfSupportPoints(name);
}

void ImportKuhlmannCommand() {
  const std::string name = ChooseImportFile(kPointFolderSection, "", kKuhlmannKind);
  // The extension alone picks the reader, the content is not looked at. DXF files take the same
  // path as in the NC-Graf command.
  const std::string ext = Extension(name);
  if (ext == ".ASC") ImportKuhlmannAscii(name);
  if (ext == ".DXF") ImportDxfSupportPoints(name);
  if (ext == ".IBL") ImportKuhlmannIbl(name);
  if (ext == ".MF") ImportKuhlmannMf(name);
}

}  // namespace zarn
