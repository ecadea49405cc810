/*
 * Turns an installed TrueType face into a font file of the program. The families are listed with
 * their style flags and spread into FontRows, one row for each style present, from which the form
 * picks. RunWindowsFontImport takes the picked row's two strings apart and has ConvertTrueTypeFont
 * read the outlines for codes 32 to 255, scale them to a cap height of 10 and store them with
 * their widths. After a successful conversion the overview, kerning and catalogue steps follow in
 * that order, the first two working through the shared FontEditState.
 */
#include "fonts/truetype_import.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "fonts/auto_kerning.h"
#include "fonts/font_catalogue.h"
#include "fonts/font_editor.h"
#include "fonts/font_file.h"
#include "fonts/font_overview.h"
#include "fonts/font_format.h"
#include "foundation/checked_files.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "platform/text_render.h"
#include "platform/truetype_faces.h"
#include "ui/status_line.h"

namespace zarn {

// Row numbers from FindFontRow index this list and hold until BuildFontRowList fills it again.
std::vector<TFontRowRec> FontRows;

namespace {

constexpr const char* kStyleCodes[4] = {"N ", "NI", "B ", "BI"};
constexpr int16_t kTextNoOutline = 5618;
// The four steps follow each other; then the two lines of the end.
constexpr int16_t kTextFirstStep = 9863, kTextDone1 = 9867, kTextDone2 = 9868;

// The styles listed for the family being read (gStylesFor).
std::vector<platform::TrueTypeStyle> gStyles;
// Emptying this name makes the next GetGlyphOutlineRecords list the styles again.
std::string gStylesFor;
// Field 0 flag order: regular, bold, italic, bold italic.
int FlagIndex(bool bold, bool italic) { return bold ? (italic ? 3 : 1) : (italic ? 2 : 0); }

std::string Upper(const std::string& s) {
  std::string out;
  for (char c : s) {
    // Taken as unsigned, since a plain char may be signed and 0x84 would then compare as a
    // negative number.
    const uint8_t b = uint8_t(c);
    // The umlauts of the DOS code page and of Windows alike.
    if (b == 0x84) out.push_back(char(0x8E));
    else if (b == 0x94) out.push_back(char(0x99));
    else if (b == 0x81) out.push_back(char(0x9A));
    else if (b == 0xE4) out.push_back(char(0xC4));
    else if (b == 0xF6) out.push_back(char(0xD6));
    else if (b == 0xFC) out.push_back(char(0xDC));
    else out.push_back(c >= 'a' && c <= 'z' ? char(c - 32) : c);
  }
  return out;
}

// The result points into the given list and is valid as long as that list is not changed.
const platform::TrueTypeStyle* FindStyle(const std::vector<platform::TrueTypeStyle>& styles,
                                         const std::string& family, bool bold, bool italic) {
  for (const platform::TrueTypeStyle& s : styles)
    if (s.Family == family && s.Bold == bold && s.Italic == italic) return &s;
  return nullptr;
}

// Quadratic pieces as line points (10 segments), for the cap height, the
// alignment and the widths.
std::vector<std::pair<float, float>> ExpandedPoints(const std::vector<TElementRec>& records) {
  std::vector<std::pair<float, float>> points;
  float cx = 0, cy = 0, qx = 0, qy = 0;
  for (const TElementRec& r : records) {
    const float x = r.X, y = r.Y;  // packed fields are copied, not bound
    // A control point is remembered but not put out: it can lie off the curve and would make the
    // glyph look too high or too wide. From y = 0 over a control point at 10 back to 0, the curve
    // reaches just 5.
    if (r.Op == 25) {
      qx = x;
      qy = y;
      continue;
    }
    if (r.Op == 26) {
      // Starts at 1 because t = 0 is the end of the piece before, which is already in the list.
      for (int i = 1; i <= 10; ++i) {
        const float t = float(i) / 10.0f, u = 1.0f - t;
        points.emplace_back(u * u * cx + 2 * u * t * qx + t * t * x,
                            u * u * cy + 2 * u * t * qy + t * t * y);
      }
    } else {
      points.emplace_back(x, y);
    }
    cx = x;
    cy = y;
  }
  return points;
}

void StatusStep(const std::string& previous, const std::string& current) {
  WriteStatusLine(0, previous, 261, 274);
  WriteStatusLine(1, current, 261, 12);
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

void EnumerateTrueTypeFamilies(std::vector<std::string>& families,
                               std::vector<std::string>& data) {
  families.clear();
  data.clear();
  const std::vector<platform::TrueTypeStyle> styles = platform::ListTrueTypeStyles();
  // The map merges the styles of a family into one entry and hands the families out sorted by
  // name.
  std::map<std::string, std::string> byFamily;
  for (const platform::TrueTypeStyle& s : styles) {
    std::string& text = byFamily[s.Family];
    if (text.empty()) {
      // The first style of the family gives the charset and the sizes.
      text = "0000\t" + std::to_string(s.SymbolOnly ? 2 : 0) + "\t" + std::to_string(s.EmSize) +
             "\t" + std::to_string(s.CellHeight) + "\t";
    }
    // The text starts with four flags, so the index fits; a family with regular and bold ends up
    // with "1100" before the first tab.
    text[size_t(FlagIndex(s.Bold, s.Italic))] = '1';
  }
  for (const auto& [family, text] : byFamily) {
    families.push_back(family);
    data.push_back(text);
  }
}

void BuildFontRowList(const std::vector<std::string>& families,
                      const std::vector<std::string>& data) {
  FontRows.clear();
  const size_t n = std::min<size_t>(families.size(), kFontRowLimit);
  for (size_t i = 0; i < n && i < data.size(); ++i) {
    if (!families[i].empty() && families[i][0] == '@') continue;
    const std::string& d = data[i];
    // The flags are read at positions 0 to 3 and cut off with substr(4), so shorter data cannot be
    // used.
    if (d.size() < 4) continue;
    // Rows in the order regular, italic, bold, bold italic.
    const int order[4] = {0, 2, 1, 3};
    // k counts the style codes and order[k] finds the flag for each: "1010" gives the rows "N "
    // and "NI".
    for (int k = 0; k < 4; ++k) {
      if (d[size_t(order[k])] != '1') continue;
      if (FontRows.size() >= size_t(kFontRowLimit)) return;
      // The data keeps its leading tab, so putting four flags in front again restores the field
      // numbering.
      FontRows.push_back({families[i] + "\t" + kStyleCodes[k], d.substr(4)});
    }
  }
}

int32_t FindFontRow(const std::string& text) {
  // An empty text would be a prefix of the first row and choose it.
  if (text.empty()) return -1;
  const std::string want = Upper(text);
  for (size_t i = 0; i < FontRows.size(); ++i)
    if (Upper(FontRows[i].Display).rfind(want, 0) == 0) return int32_t(i);
  return -1;
}

// Gives the number of records, or 0 or less when there is no outline. The caller owns the list
// behind Records, which is emptied before anything is looked up.
int32_t GetGlyphOutlineRecords(TTFParRec& par) {
  par.RecordCount = 0;
  if (!par.Records) return 0;
  par.Records->clear();
  // The listing is kept while one family is read.
  if (gStylesFor != par.FaceName || gStyles.empty()) {
    gStyles = platform::ListTrueTypeStyles();
    gStylesFor = par.FaceName;
  }
  const platform::TrueTypeStyle* style =
      FindStyle(gStyles, par.FaceName, par.Bold != 0, par.Italic != 0);
  if (!style || par.CharCode < 32 || par.CharCode > 255) return 0;
  // Symbol faces keep their characters from 0xF000 on, so code 65 is looked up as 0xF041; other
  // faces go through the Windows character set, where 128 is the euro sign 0x20AC.
  const uint32_t code = TabFieldInt(par.FontData, 1) == 2
                            ? 0xF000u + uint32_t(par.CharCode)
                            : uint32_t(platform::Cp1252ToUnicode(uint8_t(par.CharCode)));
  std::vector<platform::OutlineRecord> outline;
  const int32_t n = platform::TrueTypeGlyphOutline(*style, code, outline, size_t(par.Capacity));
  if (n <= 0) {
    par.RecordCount = n;
    return n;
  }
  for (const platform::OutlineRecord& r : outline)
    if (std::isfinite(r.X) && std::isfinite(r.Y)) par.Records->push_back({r.Op, r.X, r.Y, 0.0f});
  // Counted again because points that are not finite were left out, so n may be too high.
  par.RecordCount = int32_t(par.Records->size());
  return par.RecordCount;
}

std::string TrueTypeTargetName(const std::string& family, const std::string& style) {
  // A style outside the four codes is appended as it stands. Bold italic has the single letter K,
  // so "Arial" with "BI" aims at "ArialK".
  std::string suffix = style;
  if (style == "N ") suffix = "";
  else if (style == "NI") suffix = "I";
  else if (style == "B ") suffix = "B";
  else if (style == "BI") suffix = "K";
  // The font file keeps only the first characters of the name: a long
  // family gives way, so that each style gets a file of its own.
  const size_t room = suffix.size() < kFontFileNameLength ? kFontFileNameLength - suffix.size() : 0;
  return family.substr(0, room) + suffix;
}

// Works in memory until the outlines are known to exist and a file name is settled; both ways of
// returning false come before the new font file is written.
bool ConvertTrueTypeFont(const std::string& face, const std::string& target,
                         const std::string& flaggedData, bool italic, bool bold) {
  std::vector<std::vector<TElementRec>> glyphs(224);
  // The faces are listed afresh for every import: a listing kept from
  // before may name files that have changed or gone.
  gStylesFor.clear();
  for (int32_t c = 32; c <= 255; ++c) {
    TTFParRec par;
    par.FaceName = face;
    par.FontData = flaggedData;
    par.Bold = bold;
    par.Italic = italic;
    par.CharCode = c;
    par.Records = &glyphs[size_t(c - 32)];
    if (GetGlyphOutlineRecords(par) <= 0) glyphs[size_t(c - 32)].clear();
  }
  // A face FreeType cannot read gives no outline at all: no empty font.
  if (std::all_of(glyphs.begin(), glyphs.end(), [](const auto& g) { return g.empty(); })) {
    ShowWarning(GetText(kTextNoOutline, -39));
    return false;
  }
  // Cap height from "E" or "F", whichever has more records.
  const std::vector<TElementRec>& e = glyphs['E' - 32];
  const std::vector<TElementRec>& f = glyphs['F' - 32];
  const std::vector<TElementRec>& capGlyph = e.size() > f.size() ? e : f;
  // Used when neither letter has more than three records or the height found is below 10, which
  // also keeps the division for the scale away from zero.
  float cap = 1000.0f;
  if (capGlyph.size() > 3) {
    float top = -1e30f;
    for (const auto& p : ExpandedPoints(capGlyph)) top = std::max(top, p.second);
    if (top >= 10.0f) cap = top;
  }
  // One factor for all glyphs keeps their proportions: with a cap height of 1400 units, a point at
  // (700, 1400) becomes (5, 10).
  const float scale = 10.0f / cap;
  for (auto& g : glyphs)
    for (TElementRec& r : g) {
      r.X *= scale;
      r.Y *= scale;
    }

  FontEditState.FontPath.clear();
  FontEditState.FontState = 1;
  const std::string file = NewFontFileName(target);
  if (file.empty()) return false;
  // The empty file has to exist and be current before glyphs go in, since ReplaceGlyph below is
  // given no font file name.
  ResetCurrentFont();
  WriteEmptyFontFile(file);
  SetCurrentFontFile(file);
  LoadFontFile(file);

  // The outlines were read by Windows code, while the font holds the umlauts and sharp s at their
  // DOS codes: the glyph read for 228 moves to 132. This must precede the loops below, which save
  // and measure by code.
  const int swaps[7][2] = {{228, 132}, {246, 148}, {252, 129}, {196, 142},
                           {214, 153}, {220, 154}, {223, 225}};
  for (const auto& s : swaps) std::swap(glyphs[size_t(s[0] - 32)], glyphs[size_t(s[1] - 32)]);

  // Moves each glyph so that its leftmost point on or above the baseline is at x = 0. Descenders
  // do not count: a tail at -1 under a stem at 0.5 ends at -1.5. Empty glyphs and those wholly
  // below -0.1 keep left at 1e30 and stay where they are.
  for (auto& g : glyphs) {
    float left = 1e30f;
    for (const auto& p : ExpandedPoints(g))
      if (p.second >= -0.1f) left = std::min(left, p.first);
    if (left != 0.0f && left < 9999.0f)
      for (TElementRec& r : g) r.X -= left;
  }
  const std::string work = EditorFile(kCharacterScratch);
  for (int32_t c = 32; c <= 255; ++c) {
    const auto& g = glyphs[size_t(c - 32)];
    if (g.empty()) continue;
    SaveRecordList(work, g);
    ReplaceGlyph(work, c);
  }
  for (int32_t c = 32; c <= 255; ++c) {
    const auto& g = glyphs[size_t(c - 32)];
    if (g.empty()) continue;
    float right = -1e30f;
    for (const auto& p : ExpandedPoints(g)) right = std::max(right, p.first);
    // Widths are stored in hundredths: a right edge at 6.25 becomes 625. The limits are applied
    // before the cast, as converting a value outside the 16-bit range is undefined.
    const double w = std::nearbyint(double(right) * 100.0);
    SetCharWidthStored(CurrentFontHeader, c, int16_t(std::clamp(w, -32768.0, 32767.0)));
  }
  // A space normally has no outline to measure, so it takes the width of "E".
  SetCharWidthStored(CurrentFontHeader, 32, CharWidthStored(CurrentFontHeader, 'E'));
  SetHeaderString(CurrentFontHeader.FontName, sizeof CurrentFontHeader.FontName,
                  face.substr(0, 32));
  // Widths and name have so far been changed in the header in memory; they are written over the
  // start of the file before ReloadCurrentFont runs.
  TFileVar out;
  Assign(out, file);
  Reset(out, 1, 2);
  if (out.IsOpen()) {
    uint16_t written = 0;
    BlockWrite(out, &CurrentFontHeader, uint16_t(kFontHeaderSize), written);
    Close(out);
  }
  FontEditState.FontPath = file;
  FontEditState.FontState = 1;
  SetCurrentFontFile(file);
  ReloadCurrentFont();
  return true;
}

void RunWindowsFontImport(const std::string& display, const std::string& fontData) {
  const size_t tab = display.find('\t');
  const std::string family = display.substr(0, tab);
  // Without a tab the style is empty, which leads to the plain family name as target and the flags
  // of the regular style.
  const std::string style = tab == std::string::npos ? "" : display.substr(tab + 1, 2);
  const std::string target = TrueTypeTargetName(family, style);
  // The positions must agree with FlagIndex: bold is second and italic third. "BI" with data
  // "\t0\t2048\t2400\t" becomes "0001\t0\t2048\t2400\t", where field 1 is the charset again.
  const char* flags = style == "B " ? "0100" : style == "NI" ? "0010" : style == "BI" ? "0001" : "1000";
  const std::string flagged = flags + fontData;
  // Step n takes text 9863 + n - 1, so the four steps use 9863 to 9866 and end just before the
  // closing lines.
  auto step = [&](int n) { return GetText(int16_t(kTextFirstStep + n - 1), -39) + " " + Quoted(family); };
  StatusStep("", step(1));
  if (!ConvertTrueTypeFont(family, target, flagged, style == "NI" || style == "BI",
                           style == "B " || style == "BI"))
    return;  // the face had no outline, or the user kept the existing font
  StatusStep(step(1), step(2));
  ShowFontOverview(FontEditState);
  StatusStep(step(2), step(3));
  ImportKerningStep(FontEditState);
  StatusStep(step(3), step(4));
  FontCatalogueMenu();
  ShowWarning(GetText(kTextDone1, -39) + "\r\n" + GetText(kTextDone2, -39));
}

}  // namespace zarn
