/*
 * Copies the loaded font under a new name and swaps the outlines in the copy for milling paths,
 * character by character. ConvertToPathFont drives the run: stored settings, dialog, file copy,
 * then for each defined character a render into a work file, ConvertGlyphToPath and ReplaceGlyph.
 * One TPathFontSettingsRec goes through it all; its Result first holds the dialog's answer and
 * later the outcome of each glyph. The steps hand data on through fixed names in the work folder
 * and report trouble through the global PendingErrorCode, so two conversions must not overlap.
 */
#include "fonts/path_font.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

#include "drawing/element_utils.h"
#include "drawing/machining_records.h"
#include "drawing/orientation.h"
#include "drawing/selection.h"
#include "fonts/font_file.h"
#include "fonts/glyph_render.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/arc_fitting.h"
#include "geometry/nearest_ordering.h"
#include "geometry/point_reduction.h"
#include "geometry/record_lists.h"
#include "geometry/ring_pockets.h"
#include "geometry/vector_services.h"
#include "fonts/character_direction.h"
#include "machining/contour_crossings.h"
#include "machining/tool_list.h"
#include "machining/vector_optimisation.h"
#include "toolpaths/offset_commands.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/field_dialogs.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/pointer_input.h"
#include "ui/progress_bar.h"

namespace zarn {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int16_t kCorrectionSection = 7;
constexpr int16_t kToolTableSection = 15;
constexpr int16_t kTextTitle = 2246;
constexpr int16_t kTextSpecial = 9889;
constexpr int16_t kTextDone = 2257, kTextNoneFailed = 2258, kTextFailed = 2259,
                  kTextStopped = 2260, kTextFinished = 2261, kTextCheck = 2262,
                  kTextPressKey = 2263;
constexpr int16_t kColourGlyph = 274, kColourPath = 13;
constexpr int16_t kErrNothing = 100;
constexpr uint16_t kTextShortWrite = 8;

std::string Work(const char* name) { return WorkFolder + name; }

// The float starts at byte 27 of the section, which is not an aligned address, so it is copied out
// with memcpy. A value that is not finite becomes 0, and ConvertGlyphToPath then snaps to a grid
// instead of fitting arcs.
float ArcTolerance() {
  uint8_t s[153] = {};
  ReadSection(0, s, sizeof s);
  float t = 0.0f;
  std::memcpy(&t, s + 27, sizeof t);
  return std::isfinite(t) ? t : 0.0f;
}

std::string WithoutFolder(const std::string& path) {
  const size_t slash = path.find_last_of("/\\:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The folder is dropped, so the result is a bare file name. "BLOCK.ZZE" gives "KLOCK.ZZE", and
// "KLOCK.ZZE" or "kLOCK.ZZE" gives "ZLOCK.ZZE"; the first letter always changes, so the proposal
// cannot equal the source's own name.
std::string PathFontTargetName(const std::string& source) {
  std::string name = WithoutFolder(source);
  if (name.empty()) return "KeinName.ZZE";
  name[0] = std::toupper(uint8_t(name[0])) == 'K' ? 'Z' : 'K';
  return name;
}

// Layout of the 12 bytes: tool radius at 0, second radius at 4, corner at 8, strategy at 9, show
// path at 10, pause at 11. A radius or strategy out of range leaves what the record already holds,
// while the three small switches fall back to 0.
void ReadPathFontSettings(TPathFontSettingsRec& s) {
  uint8_t b[12] = {};
  ReadSection(kPathFontSection, b, sizeof b);
  float tool = 0, second = 0;
  std::memcpy(&tool, b, 4);
  std::memcpy(&second, b + 4, 4);
  if (std::isfinite(tool) && tool >= 0.01f && tool <= 10.0f) s.ToolRadius = tool;
  if (std::isfinite(second) && second >= 0.0f && second <= 10.0f) s.SecondRadius = second;
  s.Corner = b[8] <= 1 ? b[8] : 0;
  if (b[9] == 'C' || b[9] == 'D' || b[9] == 'E') s.Strategy = char(b[9]);
  s.ShowPath = b[10] <= 1 ? b[10] : 0;
  s.Pause = b[11] <= 2 ? b[11] : 0;
}

// Must keep the byte layout of ReadPathFontSettings. Target and Result belong to a single run and
// are not stored.
void WritePathFontSettings(const TPathFontSettingsRec& s) {
  uint8_t b[12] = {};
  std::memcpy(b, &s.ToolRadius, 4);
  std::memcpy(b + 4, &s.SecondRadius, 4);
  b[8] = s.Corner;
  b[9] = uint8_t(s.Strategy);
  b[10] = s.ShowPath;
  b[11] = uint8_t(s.Pause);
  WriteSection(kPathFontSection, b, sizeof b);
}

// A tip of 0.1 with depth 0.5 and a flank of 45 degrees gives 0.1 + 0.5 x 1 = 0.6. NaN in the
// depth fails the first test. The radius is written before the check for a finite result, so use
// it only when the return is true.
bool ToolRadiusOfCutter(float tip, float depth, float flankDegrees, float& radius) {
  if (!(depth > 0) || !(tip > 0 || flankDegrees > 0)) return false;
  radius = tip + depth * float(std::tan(double(flankDegrees) * kPi / 180.0));
  return std::isfinite(radius);
}

namespace {

// Entries and the selected value count from 1, so callers pass a stored 0-based setting plus 1.
// Each call makes a new list, which is why the dialog can call this again for a field whose list
// is gone.
void ChoiceField(TFieldDescRec& f, int16_t label, std::initializer_list<std::string> entries,
                 int selected, uint8_t width) {
  f.Label = GetText(label, -39);
  f.Kind = 'A';
  f.Width = width;
  f.Min = 1;
  f.Max = float(entries.size());
  f.Value = float(selected);
  NewChoiceList(f.List);
  f.List->Width = width;
  int i = 1;
  for (const std::string& e : entries) f.List->Entries[size_t(i++)] = e;
}

void NumberField(TFieldDescRec& f, int16_t label, float value, float low, float high) {
  f.Label = GetText(label, -39);
  f.Kind = 'R';
  f.Width = 8;
  f.Decimals = 3;
  f.Min = low;
  f.Max = high;
  f.Value = value;
}

// A tool of the tool table for field 2 (tool radius) or 3 (second radius).
void FetchTool(TFieldDescArray& fields, int field) {
  auto table = std::make_unique<TToolTable>();
  ReadSection(kToolTableSection, table->data(), uint16_t(sizeof(TToolTable)));
  int16_t current = 0;
  if (ShowToolList(GetText(540, 39), table->data(), current, 0, kToolCount - 1)) {
    // Changes made to the table inside the tool list are kept even when the chosen tool gives no
    // radius for the field.
    WriteSection(kToolTableSection, table->data(), uint16_t(sizeof(TToolTable)));
    const TToolRec& t = (*table)[size_t(std::clamp<int16_t>(current, 0, kToolCount - 1))];
    const float tip = t.TipRadius, depth = t.PlungeDepth, angle = t.FlankAngle;
    float r = 0;
    // Fields count from 1, so field 2 is fields[1]. It takes the radius of the cutter at its
    // plunge depth, whereas the second radius takes the bare tip. A tool that gives no radius
    // leaves both fields as they were.
    if (ToolRadiusOfCutter(tip, depth, angle, r)) {
      if (field == 2) fields[1].Value = std::clamp(r, 0.01f, 10.0f);
      if (field == 3) fields[2].Value = std::clamp(tip, 0.0f, 10.0f);
    }
  }
}

}  // namespace

void PathFontDialog(TPathFontSettingsRec& s) {
  // Set to cancelled at the start, so that each early return below counts as a cancel; just the
  // last lines turn it into 2.
  s.Result = 3;
  TFieldDescArray f;
  f[0].Label = GetText(2249, -39);
  f[0].Kind = 'T';
  f[0].Width = 16;
  f[0].Text = s.Target.substr(0, 16);
  NumberField(f[1], 2251, s.ToolRadius, 0.01f, 10.0f);
  NumberField(f[2], 2252, s.SecondRadius, 0.0f, 10.0f);
  ChoiceField(f[3], 2253, {GetText(1728, -39), GetText(1727, -39)}, s.Corner + 1, 18);
  ChoiceField(f[4], 2254, {GetText(1546, -39), GetText(1548, -39), GetText(kTextSpecial, -39)},
              s.Strategy == 'C' ? 1 : s.Strategy == 'D' ? 2 : 3, 18);
  ChoiceField(f[5], 2255, {GetText(2241, -39), GetText(1667, -39)}, s.ShowPath + 1, 18);
  ChoiceField(f[6], 2256, {GetText(269, -39), GetText(2242, -39), GetText(2243, -39)},
              s.Pause + 1, 18);
  while (true) {
    uint8_t exitCode = 0;
    RunFieldDialog(GetText(kTextTitle, -39) + " " + GetText(2248, -20) + " " + CurrentFontFile,
                   f, 7, 0, exitCode);
    // The dialog hands back the number of the active field in Min of the last field record. Exit
    // code 3 leaves the dialog, and 9 asks for a selection in that field.
    const int field = int(f[kFieldRecordCount - 1].Min);
    if (exitCode == 3) return;
    if (exitCode == 9) {
      if (field == 2 || field == 3) {
        FetchTool(f, field);
      } else if (field == 1) {
        std::string chosen = f[0].Text;
        SelectFileName(ProgramFolder, ".ZZE", 0, 1, chosen);
        const std::string folder = chosen.substr(0, chosen.find_last_of("/\\") + 1);
        // Starts as true so that a name without a folder, or one in the program folder, is taken
        // without a question.
        bool yes = true;
        if (!chosen.empty() && !folder.empty() && folder != ProgramFolder)
          AskYesNoTwoLines(GetText(2245, -39), GetText(15, -39), yes);
        if (!chosen.empty() && yes) f[0].Text = chosen;
      }
      // The choice lists were given up by the engine: built again.
      ChoiceField(f[3], 2253, {GetText(1728, -39), GetText(1727, -39)}, int(f[3].Value), 18);
      ChoiceField(f[4], 2254, {GetText(1546, -39), GetText(1548, -39), GetText(kTextSpecial, -39)},
                  int(f[4].Value), 18);
      ChoiceField(f[5], 2255, {GetText(2241, -39), GetText(1667, -39)}, int(f[5].Value), 18);
      ChoiceField(f[6], 2256, {GetText(269, -39), GetText(2242, -39), GetText(2243, -39)},
                  int(f[6].Value), 18);
      continue;
    }
    s.Target = f[0].Text;
    s.ToolRadius = f[1].Value;
    s.SecondRadius = f[2].Value;
    s.Corner = uint8_t(std::clamp(int(f[3].Value) - 1, 0, 1));
    const int strategy = std::clamp(int(f[4].Value), 1, 3);
    s.Strategy = strategy == 1 ? 'C' : strategy == 2 ? 'D' : 'E';
    s.ShowPath = uint8_t(std::clamp(int(f[5].Value) - 1, 0, 1));
    s.Pause = int16_t(std::clamp(int(f[6].Value) - 1, 0, 2));
    if (FileExists(s.Target)) {
      // Refusing to overwrite an existing target ends the dialog as cancelled; it does not return
      // to the fields.
      bool yes = false;
      AskYesNoTwoLines(GetText(2244, -39), GetText(122, -39), yes);
      if (!yes) return;
    }
    s.Result = 2;
    return;
  }
}

// Works as a chain: each stage runs only while PendingErrorCode is 0, and the code is turned into
// s.Result at the end. The arc stage writes VekAR3.TMP, the same file ConvertToPathFont passes as
// glyphFile, so the input may be gone afterwards and must be rendered anew for another attempt.
void ConvertGlyphToPath(const std::string& glyphFile, const std::string& resultFile,
                        TPathFontSettingsRec& s) {
  PendingErrorCode = 0;
  TCorrectionSettingsRec cs{};
  ReadSection(kCorrectionSection, &cs, sizeof cs);
  cs.CornerAngle = cs.CentreCornerAngle = s.Corner == 0 ? 150.0f : 20.0f;
  const float tolerance = ArcTolerance();
  const std::string a1 = SelectionFilePath(), a10 = Work("VekAR10.TMP"),
                    a11 = Work("VekAR11.TMP"), a3 = Work("VekAR3.TMP");
  ReduceContourPoints(glyphFile, a1, kColourGlyph, 0.01f, -float(cs.PointReduction), s.ToolRadius,
                      0.001f);
  // A closed triangle already takes four records, one move and three lines. Characters without an
  // outline, such as a space, end here as "nothing", which is not a failure.
  if (PendingErrorCode == 0 && RecordCountQuiet(a1) <= 3) PendingErrorCode = kErrNothing;
  if (PendingErrorCode == 0) {
    CreateEmptyFile(a10);
    if (!AppendOrientedContours(a1, a10, true, true, 0)) PendingErrorCode = kErrBlock;
    // Cleaning is tried just when crossings were found, and a true result from it marks the glyph
    // as failed. The oriented contours replace a1 only after this check has passed.
    if (PendingErrorCode == 0 && cs.CrossingCheck != 0 && HasContourCrossings(a10, 0) &&
        CleanContourFile(a10, s.ToolRadius))
      PendingErrorCode = 2;
    if (PendingErrorCode == 0) RenameWorkFile(a10, a1);
  }
  if (PendingErrorCode == 0 && cs.Side != 0) ReverseContours(a1, -1);
  if (PendingErrorCode == 0) {
    CreateEmptyFile(a10);
    if (s.Strategy == 'C') {
      ToolPocketFromContour(a1, a10, cs, s.ToolRadius, s.SecondRadius, kColourPath);
    } else if (s.Strategy == 'D') {
      WindowedToolPocket(a1, a10, cs, s.ToolRadius, s.SecondRadius, kColourPath);
    } else {
      // CentreLine3D gets no file name; a1 is the selection file, and what it holds after the call
      // is flattened and taken as the path. The selection is then discarded so that it does not
      // stay behind for the next glyph.
      CentreLine3D(0, s.ToolRadius, float(kPi));
      FlattenToZero(a1);
      // A short copy fails the character (it is listed as not converted).
      if (!CopyFileBytes(a1, a10, false)) PendingErrorCode = kErrBlock;
      if (!DiscardSelection()) PendingErrorCode = kErrBlock;
    }
  }
  if (PendingErrorCode == 0) {
    CreateEmptyFile(a11);
    // The ordered path in a11 has to survive this function, because ConvertToPathFont draws it
    // from VekAR11.TMP when the path is to be shown.
    OrderContoursNearest(a10, a11, "", 2.0f * s.SecondRadius, kColourPath, 0, 1);
  }
  if (PendingErrorCode == 0) {
    if (tolerance > 0) {
      NormaliseAndFitArcs(a11, a3, 192, float(2.0 * kPi), tolerance, 10000.0f);
      CreateEmptyFile(resultFile);
      if (!AppendArcNormalised(a3, resultFile)) PendingErrorCode = kErrBlock;
    } else {
      SnapVectorFileToGrid(a11, 64, 0.001f);
      if (!CopyFileBytes(a11, resultFile, false)) PendingErrorCode = kErrBlock;
    }
  }
  const int32_t e = PendingErrorCode;
  // Code 1 asks for a stop (3), kErrNothing means no outline (1), and other codes are failures
  // (0). The global is cleared afterwards so that one bad glyph does not disturb the next.
  s.Result = e == 0 ? 2 : e == 1 ? 3 : e == kErrNothing ? 1 : 0;
  PendingErrorCode = 0;
}

void ConvertToPathFont(TFontEditState& state) {
  if (state.FontPath.empty() || state.FontState != 1) {
    ShowError(uint16_t(kTextNoFont));
    return;
  }
  LoadFontFile(state.FontPath);
  const std::string source = GetCurrentFontFile();
  TPathFontSettingsRec s;
  ReadPathFontSettings(s);
  s.Target = PathFontTargetName(source);
  PathFontDialog(s);
  if (s.Result != 2) return;
  // Strategies C and D are both handed the second radius; below 0.01 the run uses E whatever was
  // chosen, and E is also what gets saved.
  if (s.SecondRadius < 0.01f) s.Strategy = 'E';
  WritePathFontSettings(s);
  // The new font file is made whole beside its place before it takes it.
  const std::string beside = s.Target + ".new";
  // If the copy fails, the partial file is removed and a font already standing under the target
  // name stays untouched.
  if (!CopyFileBytes(source, beside, false)) {
    DeleteFileIfExists(beside);
    ShowError(kTextShortWrite);
    return;
  }
  RenameWorkFile(beside, s.Target);

  ShowEditorView();
  // From here on the editor works on the copy. ReplaceGlyph is given no font, so the copy has to
  // be loaded before the loop or the source would be changed.
  state.FontPath = s.Target;
  state.FontState = 1;
  LoadFontFile(s.Target);

  const std::string glyph = Work("VekAR3.TMP"), path = Work("VekAR2.TMP");
  int32_t converted = 0;
  std::string failed;
  bool stopped = false;
  OpenProgressBar(224);
  for (int32_t c = 32; c <= 255 && !stopped; ++c) {
    if (!CharDefined(c)) continue;
    state.CharCode = uint16_t(c);
    AdvanceProgressBar(c - 32);
    ClearDrawingArea();
    DrawCharacterCell();
    AllocRecordBuffer(1, 1);
    int16_t h = 0;
    OpenElementFile(glyph, 2, h, 0);
    if (h != 0) {
      TGlyphPlacementRec p{};
      p.Handle = h;
      p.Character = uint16_t(c);
      p.Scale = 1.0f;
      p.WidthFactor = 1.0f;
      RenderGlyph(p);
      CloseFile(h);
    }
    AllocRecordBuffer(1, 0);
    DrawElementFile(glyph, platform::kRop2CopyPen, kColourGlyph, 0);
    ConvertGlyphToPath(glyph, path, s);
    // Result 1 is neither counted nor listed: the character keeps the glyph it was copied with.
    if (s.Result == 2) {
      ++converted;
      ReplaceGlyph(path, c);
      if (s.ShowPath == 1) DrawElementFile(Work("VekAR11.TMP"), platform::kRop2CopyPen, kColourPath, 0);
    } else if (s.Result == 0) {
      if (!failed.empty()) failed += ",";
      failed += std::string(1, char(c));
    }
    // Failed characters are joined by commas, so n of them take 2n - 1 bytes; the 31st makes 61
    // and ends the run.
    if (s.Result == 3 || failed.size() > 60) {
      stopped = true;
      break;
    }
    if (s.Pause == 1) Delay(1000);
    if (s.Pause == 2) {
      SetColor(12);
      OutTextArial(8, 21, GetText(kTextPressKey, -39));
      BeepByKind(0);
      // A button still held from before must be let go first, or it could pass for the click that
      // continues.
      WaitMouseRelease();
      WaitKeyOrClick();
    }
    if (CheckEscAbort()) stopped = true;
  }
  ClearProgressBar();
  ShowEditorView();
  // Glyphs replaced before a stop remain in the copy, next to outlines not yet converted. The list
  // of failures is cut at 20 bytes, which is ten characters with their commas.
  std::string summary = std::to_string(converted) + " " + GetText(kTextDone, -39) + "\r\n";
  if (!failed.empty())
    summary += GetText(kTextFailed, -39) + " " +
               (failed.size() > 20 ? failed.substr(0, 20) + ".." : failed) + "\r\n";
  else
    summary += GetText(kTextNoneFailed, -39) + "\r\n";
  summary += stopped ? GetText(kTextStopped, -39)
                     : GetText(kTextFinished, -39) + "\r\n" + GetText(kTextCheck, -39);
  ShowWarning(summary);
}

}  // namespace zarn
