/*
 * Changes a stroke font as a whole: moves glyphs to other codes, raises and scales them, or
 * measures their widths anew. Glyphs travel one at a time through a carrier element file, where
 * they are edited as records before they go into a new font file. Scaling and measuring write that
 * file beside the font with FontRebuild and swap it in at the end; shifting renames the font aside
 * and fills an empty one under its name. The operations share the current font and its header as
 * well as PendingErrorCode, so the font is reloaded after its file has been replaced.
 */
#include "fonts/font_wide_ops.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include "fonts/character_view.h"
#include "fonts/font_catalogue.h"
#include "fonts/font_file.h"
#include "fonts/font_format.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "geometry/record_lists.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/text_file_editing.h"

namespace zarn {

namespace {

constexpr int16_t kTextShiftSource = 4096;
constexpr int16_t kTextShiftFrom = 4097;
constexpr int16_t kTextShiftTarget = 4098;
constexpr int16_t kTextShiftTo = 4099;
constexpr int16_t kTextScaleTitle = 423;
constexpr int16_t kTextRaise = 425;
constexpr int16_t kTextScale = 426;
constexpr int16_t kTextRecompute = 1101;
constexpr int16_t kTextFont = 350;
constexpr int16_t kTextSpaceWidth = 9844, kTextCharacter = 9845, kTextCharWidth = 9846;
constexpr int16_t kTextShiftAll = 9884, kTextPlaces = 9885, kTextSourceTarget = 9886;
constexpr const char* kShiftList = "VerschCharListe.txt";
constexpr int32_t kCharacterCount = 224;
constexpr int32_t kSpaceCode = 32;
constexpr int32_t kWidthSourceCode = 69;  // "E"

std::string Fixed(float v, uint8_t width, uint8_t decimals) {
  std::string text;
  RealToText(width, decimals, text, v);
  return text;
}

// Gives the width in hundredths as the header stores it, held to the int16 range: 7.25 becomes
// 725, 400 becomes 32767, and NaN becomes -32768 because the negated test catches it.
int16_t RoundedWidth(float w) {
  const double stored = std::nearbyint(double(w) * 100.0);
  if (!(stored >= -32768.0)) return -32768;
  return int16_t(std::min(stored, 32767.0));
}

// The colon counts as a separator too, so a bare drive prefix is also removed.
std::string WithoutFolder(const std::string& path) {
  const size_t slash = path.find_last_of("/\\:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Returns false only when the file cannot be opened; an empty file gives true and no bytes.
bool ReadBytes(const std::string& name, std::string& bytes) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The class-kerning block behind the glyph data of a font file; empty when
// the file has none.
std::string ClassKerningBlock(const std::string& fontFile) {
  std::string bytes;
  if (!ReadBytes(fontFile, bytes) || bytes.size() < size_t(kFontHeaderSize)) return {};
  TFontFileHeaderRec header;
  std::memcpy(&header, bytes.data(), kFontHeaderSize);
  const int64_t end = CharOffset(header, 256);
  // The entry of 256 holds the length of the glyph data, so with 5000 glyph bytes the block starts
  // at 6661 and the file needs at least 13062 bytes. The sum is taken in 64 bits so that a damaged
  // offset cannot overflow it.
  const int64_t at = int64_t(kFontHeaderSize) + end;
  if (end < 0 || int64_t(bytes.size()) < at + kClassTableSize) return {};
  return bytes.substr(size_t(at), size_t(kClassTableSize));
}

// A font file being rebuilt beside the font: the header first (rewritten at
// the end), the glyphs, the class-kerning block of the old font behind
// them. It replaces the font only when every byte is in place.
class FontRebuild {
 public:
  FontRebuild(std::string path, const TFontFileHeaderRec& header)
      : path_(std::move(path)), header_(header) {
    Assign(file_, path_);
    Rewrite(file_, 1);
    // This header only reserves the space, since offsets and widths are not known yet. Finish
    // writes the final one over it.
    Put(&header_, kFontHeaderSize);
  }
  ~FontRebuild() {
    if (file_.IsOpen()) Close(file_);
    // Unless Finish succeeded, the partly written file is removed and the font stays as it was.
    if (!done_) DeleteFileIfExists(path_);
  }
  // Glyph writers append here directly and not through Put, so the caller has to count their bytes
  // and pass the total to Finish.
  TFileVar& File() { return file_; }
  TFontFileHeaderRec& Header() { return header_; }
  void Put(const void* data, int32_t n) {
    // Ignoring n = 0 lets a font without a class block pass through Finish unchanged.
    if (!file_.IsOpen() || n <= 0) return;
    uint32_t written = 0;
    BlockWrL(file_, data, uint32_t(n), written);
    // A short write is remembered here and makes Finish refuse the file, so callers of Put need
    // not check each call.
    if (written != uint32_t(n)) failed_ = true;
  }
  // Writes the class block and the header, checks the size and lets the
  // file take the font's name.
  bool Finish(int32_t glyphBytes, const std::string& classBlock, const std::string& font) {
    if (!file_.IsOpen()) return false;
    // The order matters: the class block is appended while the file position is still behind the
    // glyphs, then the header is rewritten at 0, and the file is closed before its size is taken
    // and it is renamed.
    SetCharOffset(header_, 256, glyphBytes);
    Put(classBlock.data(), int32_t(classBlock.size()));
    Seek(file_, 0);
    Put(&header_, kFontHeaderSize);
    Close(file_);
    const int64_t expected = int64_t(kFontHeaderSize) + glyphBytes + int64_t(classBlock.size());
    if (failed_ || GetFileSize(path_) != expected) return false;
    const int32_t keptError = PendingErrorCode;
    // Cleared so that a code found afterwards can only come from the rename. On success the
    // earlier code is put back; on failure the rename's own code stays.
    PendingErrorCode = 0;
    RenameWorkFile(path_, font);
    const bool renamed = PendingErrorCode == 0;
    if (renamed) PendingErrorCode = keptError;
    // From here on the destructor must not delete the file under its work name.
    done_ = renamed;
    return renamed;
  }

 private:
  std::string path_;
  TFontFileHeaderRec header_;
  TFileVar file_;
  bool failed_ = false;
  bool done_ = false;
};

// Forgets the current font so that the next load reads the file again.
void ReloadFont(const std::string& font) {
  SetCurrentFontFile("");
  LoadFontFile(font);
}

}  // namespace

// --- Shift ---------------------------------------------------------------------------------

int32_t ShiftSource(int32_t i, int32_t n) {
  // Wraps within the 224 codes 32 to 255. With n = 3, target 33 gives 30 and so takes its glyph
  // from 254; with n = -3, target 254 gives 257 and takes it from 33.
  int32_t src = i - n;
  while (src < 32) src += kCharacterCount;
  while (src > 255) src -= kCharacterCount;
  return src;
}

std::vector<std::string> ShiftListLines(const std::string& fontPath, const std::string& fontName,
                                        int32_t n) {
  std::vector<std::string> lines;
  lines.push_back(GetText(kTextFont, -39) + ": " + fontPath + "  '" + fontName.substr(0, 20) + "'");
  std::string count = std::to_string(n);
  while (count.size() < 4) count.insert(count.begin(), ' ');
  // The sign goes into the leading blank, so 33 reads "+ 33". Shifts between codes 32 and 255 have
  // at most three digits, which keeps that place free.
  if (n > 0) count[0] = '+';
  lines.push_back(GetText(kTextShiftAll, -39) + " " + count + " " + GetText(kTextPlaces, -39));
  lines.push_back(GetText(kTextSourceTarget, -39));
  for (int32_t i = 32; i <= 255; ++i)
    lines.push_back(CharacterLabel(ShiftSource(i, n)) + "  >  " + CharacterLabel(i));
  return lines;
}

// Moves the glyph and width of code c to c + n, wrapping at the ends. The old font waits under a
// second name until the new one is complete; on a failure it is renamed back and false is
// returned.
bool ShiftFontCharacters(int32_t n) {
  const std::string font = CurrentFontFile;
  if (font.empty()) return false;
  // Every glyph and width is taken before the font is moved aside.
  std::vector<std::vector<TElementRec>> glyphs(static_cast<size_t>(kCharacterCount));
  std::vector<float> widths(static_cast<size_t>(kCharacterCount));
  const std::string carrier = EditorFile(kCharacterFile);
  for (int32_t c = 32; c <= 255; ++c) {
    // ReadGlyphToElementFile reuses one carrier file, so each glyph is loaded into memory before
    // the next read replaces it.
    ReadGlyphToElementFile(carrier, c);
    glyphs[size_t(c - 32)] = LoadRecordList(carrier);
    widths[size_t(c - 32)] = CharAdvance(c);
  }
  const std::string original = ExpandPath(NameWithoutExt(WithoutFolder(font)) + "___Org.ZZE");
  PendingErrorCode = 0;
  RenameWorkFile(font, original);
  // Without a confirmed copy under the second name nothing may be written, because the next steps
  // create an empty font under the original name.
  if (PendingErrorCode != 0 || !FileExists(original)) return false;

  bool ok = true;
  ResetCurrentFont();
  WriteEmptyFontFile(font);
  // An empty font is the header alone, so any other size means that the file was not written
  // properly.
  ok = GetFileSize(font) == kFontHeaderSize;
  if (ok) LoadFontFile(font);
  OpenProgressBar(kCharacterCount);
  for (int32_t i = 32; ok && i <= 255; ++i) {
    const int32_t src = ShiftSource(i, n);
    const std::vector<TElementRec>& glyph = glyphs[size_t(src - 32)];
    SaveRecordList(carrier, glyph);
    ReplaceGlyph(carrier, i);
    SetCharAdvance(i, widths[size_t(src - 32)]);
    // The glyph must have arrived, and the width with it.
    ok = PendingErrorCode == 0 && CharDefined(i) == !glyph.empty() &&
         CharWidthStored(CurrentFontHeader, i) == RoundedWidth(widths[size_t(src - 32)]);
    AdvanceProgressBar(i - 31);
  }
  ClearProgressBar();
  if (!ok) {
    // The original goes back under its own name.
    SetCurrentFontFile("");
    DeleteFileIfExists(font);
    // Cleared so that errors of the way back show up; if there are none, 1011 is set and the
    // caller still finds a failure code.
    PendingErrorCode = 0;
    RenameWorkFile(original, font);
    ReloadFont(font);
    if (PendingErrorCode == 0) PendingErrorCode = 1011;
    return false;
  }
  // Only after the whole loop has succeeded is the old font given up.
  DeleteFileIfExists(original);
  ReloadFont(font);
  return true;
}

void ShiftAllCharacters() {
  if (!RequireEditorFont()) return;
  LoadFontFile(FontEditState.FontPath);
  WriteTextCellPlain(1, 4, GetText(kTextShiftSource, 39), kStatusBlack, kStatusWhite);
  uint16_t a = 65;
  ChooseCharacter(1, FontEditState, a);
  // Codes below 32 are not characters of the font; the picker's answers 0 and 31 fall under this.
  if (a < 32) return;
  WriteTextCellPlain(1, 4, GetText(kTextShiftFrom, -39) + " " + CharacterLabel(a), kStatusBlack,
                     kStatusWhite);
  WriteTextCellPlain(1, 5, GetText(kTextShiftTarget, 39), kStatusBlack, kStatusWhite);
  uint16_t b = a;
  ChooseCharacter(1, FontEditState, b);
  if (b < 32 || b == a) return;
  WriteTextCellPlain(1, 5, GetText(kTextShiftTo, -39) + " " + CharacterLabel(b), kStatusBlack,
                     kStatusWhite);
  // The distance applies to the whole font: choosing 'A' and then 'C' gives n = 2, so 'B' moves to
  // 'D' as well.
  const int32_t n = int32_t(b) - int32_t(a);
  std::string list;
  for (const std::string& line :
       ShiftListLines(FontEditState.FontPath,
                      HeaderString(CurrentFontHeader.FontName, sizeof CurrentFontHeader.FontName), n))
    list += line + "\r\n";
  const std::string listFile = WorkFolder + kShiftList;
  WriteFileAtomically(listFile, list);
  // The list is for reading only. The shift works from n, so changes made to the text have no
  // effect on it.
  EditTextFile(listFile, 50, 30);
  ShiftFontCharacters(n);
  DeleteFileIfExists(listFile);
  ShowEditorView();
}

// --- Scale and widths -----------------------------------------------------------------------

void ScaleCharacterFile(const std::string& file, float raise, float scale) {
  std::vector<TElementRec> records = LoadRecordList(file);
  for (TElementRec& r : records) {
    switch (r.Op) {
      case 10: case 11: case 14: case 15: case 16: case 17: case 18: case 25: case 26:
        r.X *= scale;
        r.Y = scale * (r.Y + raise);
        break;
      // For an arc X is the radius and Y and Z are angles, so only X is scaled.
      case 13: r.X *= scale; break;
      default: break;
    }
  }
  ReplaceRecordList(file, records);
}

// Copies the font to a .BAK file before anything changes, then rebuilds it only if raise or scale
// has an effect. With neutral values and recompute set, only the widths are measured.
void ScaleFontCharacters(float raise, float scale, bool recompute) {
  const std::string font = CurrentFontFile;
  if (font.empty()) return;
  std::string backup;
  ChangeExtension(font, ".BAK", backup);
  CopyFileAtomically(font, backup);
  if (scale != 1.0f || raise != 0.0f) {
    ReloadFont(font);
    // Read now because the rebuilt file takes the font's place later and has to carry the block
    // along.
    const std::string classBlock = ClassKerningBlock(font);
    std::string fresh;
    ChangeExtension(font, ".NEU", fresh);
    FontRebuild rebuild(fresh, CurrentFontHeader);
    const std::string carrier = EditorFile(kCharacterFile);
    int32_t offset = 0;
    OpenProgressBar(kCharacterCount);
    for (int32_t i = 32; i <= 255; ++i) {
      // Undefined characters get an offset too: it equals that of the next entry, which marks a
      // glyph of length 0.
      SetCharOffset(rebuild.Header(), i, offset);
      if (CharDefined(i)) {
        FontEditState.CharCode = uint16_t(i);
        // The source is still the unchanged current font, as the new glyphs go to a separate file.
        ReadGlyphToElementFile(carrier, i);
        ScaleCharacterFile(carrier, raise, scale);
        WriteGlyphFromElementFile(carrier, rebuild.File(), i, offset);
      }
      AdvanceProgressBar(i - 31);
    }
    ClearProgressBar();
    const TFontFileHeaderRec header = rebuild.Header();
    if (rebuild.Finish(offset, classBlock, font)) CurrentFontHeader = header;
    else if (PendingErrorCode == 0) PendingErrorCode = 1011;
    ReloadFont(font);
  }
  // Runs after the reload, so the widths are measured on the scaled glyphs.
  if (recompute) RecomputeWidths(1, FontEditState);
  SetCurrentFontFile("");
  ShowEditorView();
  LoadFontFile(FontEditState.FontPath);
}

void ScaleAllCharacters() {
  if (!RequireEditorFont()) return;
  LoadFontFile(FontEditState.FontPath);
  TFieldDescArray fields;
  auto number = [&](int i, int16_t label, float value, float min, float max) {
    TFieldDescRec& f = fields[size_t(i)];
    f.Label = GetText(label, -39);
    f.Kind = 'R';
    f.Value = value;
    f.Min = min;
    f.Max = max;
    f.Width = 8;
    f.Decimals = 3;
  };
  number(0, kTextRaise, 0.0f, -10.0f, 10.0f);
  number(1, kTextScale, 1.0f, 0.1f, 10.0f);
  TFieldDescRec& flag = fields[2];
  flag.Label = GetText(kTextRecompute, -29);
  flag.Kind = 'B';
  flag.Value = 1.0f;
  flag.Min = 0.0f;
  flag.Max = 1.0f;
  flag.Width = 5;
  RunFieldDialogPlain(GetText(kTextScaleTitle, 29), fields, 3);
  // The dialog reports how it was left in the Decimals field of the last record of the array, not
  // in one of the three fields shown.
  if (fields[kFieldRecordCount - 1].Decimals == kExitCancel) return;
  const float raise = fields[0].Value, scale = fields[1].Value;
  const bool recompute = fields[2].Value == 1.0f;
  // Neutral values would rewrite the font without changing it, so not even a backup is made.
  if (scale == 1.0f && raise == 0.0f && !recompute) return;
  ScaleFontCharacters(raise, scale, recompute);
}

// Expects the glyph in the carrier file. It measures the X extent, moves the glyph to start at X =
// 0, appends its records in float form to the file and advances the offset by the bytes written.
// The measured width is left in state.CharWidth, 0 for an empty glyph.
void NormaliseGlyphToFile(TFileVar& file, int32_t& offset, TFontEditState& state) {
  const std::string carrier = EditorFile(kCharacterFile);
  std::vector<TElementRec> records = LoadRecordList(carrier);
  if (records.size() < 2) records.clear();  // counts as empty
  // Pass 1: the extents in X, curves measured with 5 points a span.
  float minX = 100.0f, maxX = -100.0f;
  auto extend = [&](float x) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
  };
  // The point routines depend on these globals, so they are lowered for measuring and put back
  // right after the pass.
  const int16_t keptResolution = ArcResolution;
  const uint8_t keptQuality = CurveQuality;
  ArcResolution = 5;
  CurveQuality = 5;
  PointXY pen{0.0f, 0.0f}, c1, c2, movePoint;
  bool movePending = false;
  SplineRun run;
  std::vector<TElementRec> points(static_cast<size_t>(kCurvePointsMax));
  auto emit = [&](float x, float) { extend(x); };
  for (const TElementRec& r : records) {
    // An infinite coordinate would spoil the extents and with them the shift of the whole glyph,
    // so such records are not measured.
    if (!std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Z)) continue;
    const bool draws = r.Op == 10 || r.Op == 13 || (r.Op >= 14 && r.Op <= 18) || r.Op == 25 ||
                       r.Op == 26;
    // A move counts only once something is drawn from it. Moves to 50 and then to 2 followed by a
    // line to 5 give the extent 2 to 5, and a trailing move adds nothing.
    if (draws && movePending) {
      extend(movePoint.X);
      movePending = false;
    }
    // A spline run lives only through consecutive 17 and 18 records; another op in between drops
    // it.
    if (r.Op != 17 && r.Op != 18 && run.IsOpen()) run.Abandon();
    switch (r.Op) {
      case 11:
        movePending = true;
        movePoint = pen = {r.X, r.Y};
        break;
      case 10:
      case 25:
      case 26:
        extend(r.X);
        pen = {r.X, r.Y};
        break;
      case 13: {
        uint16_t count = 0;
        AppendArcPoints(pen.X, pen.Y, 0.0f, r.X, r.X, r.Y, r.Z, points, count);
        for (uint16_t i = 0; i < count; ++i) extend(points[i].X);
        // The record has no end point of its own, so the pen goes on from the last computed point.
        if (count > 0) pen = {points[count - 1].X, points[count - 1].Y};
        break;
      }
      // Ops 14 and 15 only store the control points; 16 supplies the end point and measures the
      // curve from the pen.
      case 14: c1 = {r.X, r.Y}; break;
      case 15: c2 = {r.X, r.Y}; break;
      case 16: {
        uint16_t count = 0;
        AppendCubicBezier(pen, c1, c2, {r.X, r.Y}, 5, points, count);
        for (uint16_t i = 0; i < count; ++i) extend(points[i].X);
        pen = {r.X, r.Y};
        break;
      }
      case 17:
        // A 17 closes an open run. Without one it starts a run at the pen, which the following
        // spline records continue.
        if (run.IsOpen()) {
          run.Close({r.X, r.Y}, 5, emit);
          pen = run.Last();
        } else {
          run.Start(pen, {r.X, r.Y});
        }
        break;
      case 18:
        if (!run.IsOpen()) run.Start(pen, {r.X, r.Y});
        run.Add({r.X, r.Y}, 5, emit);
        pen = run.Last();
        break;
      default: break;
    }
  }
  ArcResolution = keptResolution;
  CurveQuality = keptQuality;
  // Nothing was measured: minX is set to 0 so that the next pass shifts nothing, and maxX, still
  // -100, gives the width 0.
  if (minX == 100.0f) minX = 0.0f;
  // Example: extents of -1 and 6.5 give the width 7.5, and the shift by 1 puts the glyph at 0 to
  // 7.5.
  state.CharWidth = std::max(0.0f, maxX - minX);
  // Pass 2: the glyph moves to X = 0.
  for (TElementRec& r : records) {
    // Arcs stay as they are: their X is a radius, and their place follows from the record before.
    switch (r.Op) {
      case 10: case 11: case 14: case 15: case 16: case 17: case 18: case 25: case 26:
        r.X -= minX;
        break;
      default: break;
    }
  }
  if (!records.empty()) ReplaceRecordList(carrier, records);
  // Pass 3: the glyph data.
  std::string bytes;
  auto putFloat = [&](float v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    bytes.append(reinterpret_cast<const char*>(b), 4);
  };
  for (const TElementRec& r : records) {
    // These records take 9 bytes and arcs 13, as GlyphRecordSize states. Other ops are not
    // written, and no end code is needed, since the next character's offset marks the end.
    if (const uint8_t code = FloatGlyphCode(r.Op); code != 0) {
      bytes.push_back(char(code));
      putFloat(r.X);
      putFloat(r.Y);
    } else if (r.Op == 13) {
      bytes.push_back(char(13));
      putFloat(r.X);
      putFloat(r.Y);
      putFloat(r.Z);
    }
  }
  uint32_t written = 0;
  if (!bytes.empty()) BlockWrL(file, bytes.data(), uint32_t(bytes.size()), written);
  // Counts the bytes actually written, because the offset becomes the start of the next glyph in
  // the header.
  offset += int32_t(written);
}

// Rebuilds the font with each defined glyph moved to X = 0 and its width set to the measured
// extent. Undefined characters keep the width they had, as the new header starts as a copy of the
// current one.
void RecomputeWidths(int16_t row, TFontEditState& state) {
  if (state.FontPath.empty() || state.FontState != 1) {
    ShowError(kTextNoFont);
    return;
  }
  LoadFontFile(state.FontPath);
  const std::string font = CurrentFontFile;
  if (font.empty()) return;
  WriteTextCellPlain(1, row, state.FontPath, kStatusBlack, kStatusWhite);
  const std::string classBlock = ClassKerningBlock(font);
  FontRebuild rebuild(NameWithoutExt(WithoutFolder(font)) + ".HLP", CurrentFontHeader);
  TFontFileHeaderRec& header = rebuild.Header();
  int32_t offset = 0;
  // Taken before the loop changes any width. A value of at most 1 counts as no space width, and
  // 'E' supplies it further down.
  const float w32 = CharAdvance(kSpaceCode);
  state.CharWidth = w32;
  if (w32 > 1.0f)
    WriteTextCellPlain(35, int16_t(row + 1), "  " + GetText(kTextSpaceWidth, -39) + Fixed(w32, 8, 2),
                       kStatusBlack, kStatusWhite);
  SetCharOffset(header, 32, 0);
  const std::string carrier = EditorFile(kCharacterFile);
  for (int32_t i = 32; i <= 255; ++i) {
    if (CharDefined(i)) {
      ReadGlyphToElementFile(carrier, i);
      NormaliseGlyphToFile(rebuild.File(), offset, state);
      std::string code = std::to_string(i);
      while (code.size() < 3) code.insert(code.begin(), ' ');
      WriteTextCellPlain(1, int16_t(row + 1),
                         GetText(kTextCharacter, -39) + code + "  " + std::string(1, char(i)) + "  " +
                             GetText(kTextCharWidth, -39) + Fixed(state.CharWidth, 8, 2) + " ",
                         kStatusBlack, kStatusWhite);
      if (w32 <= 1.0f && i == kWidthSourceCode) {
        // 'E' comes after the space in the loop, so this value replaces whatever was stored for
        // code 32 earlier.
        SetCharWidthStored(header, kSpaceCode, RoundedWidth(state.CharWidth));
        WriteTextCellPlain(35, int16_t(row + 1),
                           GetText(kTextSpaceWidth, -39) + Fixed(state.CharWidth, 8, 2), kStatusBlack,
                           kStatusWhite);
      }
      SetCharWidthStored(header, i, RoundedWidth(state.CharWidth));
    }
    // The end of one glyph is the start of the next; the last turn sets the entry of 256 and
    // thereby the total length.
    SetCharOffset(header, i + 1, offset);
  }
  const TFontFileHeaderRec done = header;
  // The header in memory changes only when the file has really been replaced. Otherwise an error
  // code is left, 1011 if no step has set one.
  if (rebuild.Finish(offset, classBlock, font)) CurrentFontHeader = done;
  else if (PendingErrorCode == 0) PendingErrorCode = 1011;
  ReloadFont(font);
}

}  // namespace zarn
