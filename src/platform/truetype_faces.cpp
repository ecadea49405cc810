/*
 * Finds scalable TrueType faces through fontconfig and turns one character's glyph into a flat
 * list of outline records through FreeType. The listing opens each candidate briefly to test its
 * format and read its metrics; the style it returns carries the path, face index and symbol flag
 * with which the outline function opens the same face again. No face stays open between calls:
 * only the FreeType library and the folder choice last for the process, and both are shared
 * without a lock, so calls must not overlap.
 */
#include "platform/truetype_faces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_FONT_FORMATS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <tuple>

namespace zarn::platform {

namespace {

// Empty selects the machine's own fonts. It is read at each listing, so a change leaves styles
// already returned untouched.
std::string gFolder;

struct Library {
  FT_Library lib = nullptr;
  Library() { FT_Init_FreeType(&lib); }
  ~Library() {
    if (lib) FT_Done_FreeType(lib);
  }
};

// The library starts at the first call and ends with the process's static objects. When its start
// fails the handle stays null, which the destructor tests.
FT_Library FreeType() {
  static Library library;
  return library.lib;
}

// A face with both maps does not count as symbol, since FreeType selects a Unicode map by itself
// when there is one.
bool OnlySymbolMap(FT_Face face) {
  bool symbol = false, other = false;
  for (int i = 0; i < face->num_charmaps; ++i) {
    if (face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL)
      symbol = true;
    else if (face->charmaps[i]->encoding == FT_ENCODING_UNICODE)
      other = true;
  }
  return symbol && !other;
}

// Regular 0, italic 1, bold 2, bold italic 3: both the sort key and the test for duplicates.
int StyleOrder(const TrueTypeStyle& s) { return (s.Bold ? 2 : 0) + (s.Italic ? 1 : 0); }

struct Sink {
  std::vector<OutlineRecord>* out;
  size_t limit;
  bool overflow = false;
  float startX = 0, startY = 0;
  bool open = false;
  // At the limit, records are dropped and only the flag is set; the caller then discards the whole
  // outline. With a limit of 4 the fifth record sets it.
  void Put(uint8_t op, float x, float y) {
    if (out->size() >= limit) {
      overflow = true;
      return;
    }
    out->push_back({op, x, y});
  }
  // A contour whose last curve ends on the start point still gets a zero-length line, because its
  // last record is op 26. A closing line already there is not repeated.
  void Close() {
    if (!open) return;
    const OutlineRecord& last = out->back();
    if (!(last.Op == 10 && last.X == startX && last.Y == startY)) Put(10, startX, startY);
    open = false;
  }
};

}  // namespace

void UseTrueTypeFolder(const std::string& folder) { gFolder = folder; }

std::vector<TrueTypeStyle> ListTrueTypeStyles() {
  std::vector<TrueTypeStyle> styles;
  FcConfig* config = nullptr;
  if (gFolder.empty()) {
    config = FcInitLoadConfigAndFonts();
  } else {
    // Starts from an empty configuration, so that the machine's fonts do not mix with those of the
    // folder.
    config = FcConfigCreate();
    // A cache folder of its own keeps fontconfig from asking for one.
    const std::string cache = (std::filesystem::temp_directory_path() / "zarn-fontconfig").string();
    const std::string text = "<?xml version=\"1.0\"?><fontconfig><cachedir>" + cache +
                             "</cachedir></fontconfig>";
    if (config)
      FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text.c_str()),
                                     FcFalse);
    if (config) FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(gFolder.c_str()));
  }
  if (!config) return styles;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_FILE, FC_INDEX, FC_FONTFORMAT, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch ||
        FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch)
      continue;
    TrueTypeStyle s;
    s.Family = reinterpret_cast<const char*>(family);
    s.File = reinterpret_cast<const char*>(file);
    // These values stand when the pattern lacks a property, as FcPatternGetInteger then leaves its
    // output alone.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, index = 0;
    FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(p, FC_SLANT, 0, &slant);
    FcPatternGetInteger(p, FC_INDEX, 0, &index);
    // Demi-bold lies below the threshold and counts as regular; heavier weights than bold count as
    // bold. Oblique counts as italic.
    s.Bold = weight >= FC_WEIGHT_BOLD;
    s.Italic = slant != FC_SLANT_ROMAN;
    s.Index = index;
    FT_Face face = nullptr;
    if (FT_New_Face(FreeType(), s.File.c_str(), index, &face) != 0) continue;
    // Quadratic outlines only: fonts without the glyph table are not offered.
    const bool quadratic = FT_IS_SFNT(face) && FT_IS_SCALABLE(face) &&
                           std::string(FT_Get_Font_Format(face)) == "TrueType";
    s.EmSize = face->units_per_EM;
    // The descender is negative below the baseline, so 1900 and -500 give a cell of 2400.
    s.CellHeight = face->ascender - face->descender;
    s.SymbolOnly = OnlySymbolMap(face);
    FT_Done_Face(face);
    if (quadratic) styles.push_back(s);
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  // Sorting brings equal styles together, which std::unique needs. The path as last key means that
  // of two files for one style the lower path is kept, whatever order fontconfig gave.
  std::sort(styles.begin(), styles.end(), [](const TrueTypeStyle& a, const TrueTypeStyle& b) {
    return std::make_tuple(a.Family, StyleOrder(a), a.File) <
           std::make_tuple(b.Family, StyleOrder(b), b.File);
  });
  // One face per family and style.
  styles.erase(std::unique(styles.begin(), styles.end(),
                           [](const TrueTypeStyle& a, const TrueTypeStyle& b) {
                             return a.Family == b.Family && StyleOrder(a) == StyleOrder(b);
                           }),
               styles.end());
  return styles;
}

int32_t TrueTypeGlyphOutline(const TrueTypeStyle& style, uint32_t codepoint,
                             std::vector<OutlineRecord>& out, size_t limit) {
  out.clear();
  FT_Face face = nullptr;
  if (FT_New_Face(FreeType(), style.File.c_str(), style.Index, &face) != 0) return 0;
  // A symbol-only face has no Unicode map for FreeType to select, so its map is chosen before the
  // lookup.
  if (style.SymbolOnly) FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
  const FT_UInt index = FT_Get_Char_Index(face, codepoint);
  // Glyph 0 is the missing-glyph picture and counts as no outline. Without scaling, the points
  // stay in font units and no size has to be set.
  if (index == 0 ||
      FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    FT_Done_Face(face);
    return 0;
  }
  Sink sink{&out, limit};
  FT_Outline_Funcs funcs{};
  // FreeType announces only the start of a contour, so each move closes the one before; the last
  // is closed after the walk. Returning 0 lets the walk go on.
  funcs.move_to = [](const FT_Vector* to, void* u) {
    Sink& s = *static_cast<Sink*>(u);
    s.Close();
    s.startX = float(to->x);
    s.startY = float(to->y);
    s.Put(11, s.startX, s.startY);
    s.open = true;
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* u) {
    static_cast<Sink*>(u)->Put(10, float(to->x), float(to->y));
    return 0;
  };
  funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* u) {
    Sink& s = *static_cast<Sink*>(u);
    s.Put(25, float(c->x), float(c->y));
    s.Put(26, float(to->x), float(to->y));
    return 0;
  };
  // A cubic curve is reduced to a straight line to its end point, as the records have no op for
  // it.
  funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector* to, void* u) {
    static_cast<Sink*>(u)->Put(10, float(to->x), float(to->y));
    return 0;
  };
  FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
  sink.Close();
  FT_Done_Face(face);
  // A partial outline is never handed out with -1.
  if (sink.overflow) {
    out.clear();
    return -1;
  }
  return int32_t(out.size());
}

}  // namespace zarn::platform
