// Text through FreeType: face lookup, classic cell-height sizing, a glyph
// cache for upright text and a rotating path for text with an escapement.
#include "platform/text_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_SIZES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarn::platform {

namespace {

// ---------------------------------------------------------------------------
// cp1252

// 0x80..0x9F; the five holes of the set keep their own value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// ---------------------------------------------------------------------------
// Limits

// Larger cells would only come from damaged data; they are not drawn rather
// than handing FreeType gigantic bitmaps to render.
constexpr int32_t kMaxCellPixels = 2048;
// The glyph cache is dropped as a whole when it grows past this many glyphs;
// zooming walks through many sizes and nothing else would bound it.
constexpr size_t kGlyphCacheLimit = 8192;
// FT_Size objects kept per face before they are recycled.
constexpr size_t kSizesPerFace = 24;

// ---------------------------------------------------------------------------
// Face files

struct StandIn {
  const char* name;    // lower case, as the system names the face
  const char* family;  // family registered with fontconfig
  const char* regular;
  const char* bold;
};

constexpr StandIn kStandIns[] = {
    {"arial", "Liberation Sans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
     "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"},
    {"courier new", "Liberation Mono",
     "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
     "/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf"},
    {"tahoma", "Tahoma", "/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"},
};
constexpr const StandIn& kDefaultStandIn = kStandIns[0];
constexpr const char* kLastResortRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kLastResortBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::string Lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) out.push_back((c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c);
  return out;
}

std::string Trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

bool Readable(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Asks fontconfig for a face. With `family` set, only a face of exactly that
// family counts (fontconfig otherwise answers with whatever is closest); the
// weight has to agree with `bold` either way so a regular face is never taken
// for the bold one.
std::string FontconfigLookup(FcConfig* config, const std::string& name, const char* family,
                             bool bold) {
  if (!config) return {};
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return {};
  FcPatternAddString(pattern, FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(family ? family : name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  std::string found;
  if (FcConfigSubstitute(config, pattern, FcMatchPattern)) {
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (match) {
      bool familyOk = family == nullptr;
      FcChar8* value = nullptr;
      for (int i = 0; !familyOk && FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch;
           ++i) {
        familyOk = Lower(reinterpret_cast<const char*>(value)) == Lower(family);
      }
      int weight = FC_WEIGHT_REGULAR;
      FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
      int index = 0;
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FcChar8* file = nullptr;
      if (familyOk && (weight >= FC_WEIGHT_DEMIBOLD) == bold && index == 0 &&
          FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        found = reinterpret_cast<const char*>(file);
        if (!Readable(found)) found.clear();
      }
      FcPatternDestroy(match);
    }
  }
  FcPatternDestroy(pattern);
  return found;
}

std::string StandInFile(FcConfig* config, const StandIn& s, bool bold) {
  std::string path = FontconfigLookup(config, s.name, s.family, bold);
  if (path.empty()) {
    const std::string fixed = bold ? s.bold : s.regular;
    if (Readable(fixed)) path = fixed;
  }
  return path;
}

std::string ResolveFaceFile(FcConfig* config, const std::string& key, bool bold) {
  // Bold first; without a bold file the regular one is emboldened when drawn.
  const bool weights[2] = {bold, false};
  for (bool b : weights) {
    for (const StandIn& s : kStandIns) {
      if (key == s.name) {
        if (std::string p = StandInFile(config, s, b); !p.empty()) return p;
      }
    }
    if (std::string p = StandInFile(config, kDefaultStandIn, b); !p.empty()) return p;
    if (!key.empty()) {
      if (std::string p = FontconfigLookup(config, key, nullptr, b); !p.empty()) return p;
    }
    const std::string last = b ? kLastResortBold : kLastResortRegular;
    if (Readable(last)) return last;
    if (!bold) break;
  }
  return {};
}

// ---------------------------------------------------------------------------
// Faces and sizes

struct FaceInfo {
  FT_Face face = nullptr;
  bool boldFace = false;   // the file itself is a bold design
  bool lightBold = false;  // claims bold but draws regular stems
  // How much to thicken stems of a regular file asked for bold, font units.
  int64_t boldenUnits = 0;
  bool symbolMap = false;  // only a symbol charmap: bytes live at U+F0xx
  int64_t upem = 2048;
  int64_t cellUnits = 2048;    // ascent + descent of the cell, font units
  int64_t ascentUnits = 1638;  // part of the cell above the baseline
  int64_t avgUnits = 1024;     // average character width, font units
  std::map<FT_F26Dot6, FT_Size> sizes;  // by em height
};

// The average width the classic way: lower-case letters and the space
// weighted by their frequency in English text. Faces built with newer tools
// average over every glyph they hold, which for the stand-in faces lands far
// from the figure the original faces carry while their advances agree with
// them glyph for glyph; weighting the advances restores the classic value.
int64_t WeightedAverageWidth(FT_Face face) {
  static constexpr int kWeights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20,
                                       56, 56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2};
  auto advance = [face](FT_ULong c) -> int64_t {
    FT_UInt index = FT_Get_Char_Index(face, c);
    FT_Fixed a = 0;
    if (index == 0 || FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &a) != 0) return -1;
    return a;
  };
  int64_t sum = advance(' ');
  if (sum <= 0) return 0;
  sum *= 166;
  for (int i = 0; i < 26; ++i) {
    int64_t a = advance(FT_ULong('a' + i));
    if (a <= 0) return 0;
    sum += a * kWeights[i];
  }
  return sum / 1000;
}

// Width of the stem of 'l' in font units, 0 when it cannot be told.
int64_t StemWidth(FT_Face face) {
  const FT_UInt index = FT_Get_Char_Index(face, 'l');
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    return 0;
  }
  FT_BBox box;
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  return std::max<int64_t>(box.xMax - box.xMin, 0);
}

void ReadFaceMetrics(FaceInfo& info) {
  FT_Face face = info.face;
  info.upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  int64_t ascent = 0, descent = 0;
  if (os2 && os2->version != 0xFFFF) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
  }
  if (ascent + descent <= 0 && hhea) {
    ascent = hhea->Ascender;
    descent = -int64_t(hhea->Descender);
  }
  if (ascent + descent <= 0) {
    ascent = face->ascender;
    descent = -int64_t(face->descender);
  }
  if (ascent + descent <= 0 || ascent < 0) {
    ascent = info.upem * 4 / 5;
    descent = info.upem - ascent;
  }
  info.cellUnits = ascent + descent;
  info.ascentUnits = std::clamp<int64_t>(ascent, 0, info.cellUnits);

  int64_t avg = WeightedAverageWidth(face);
  if (avg <= 0 && os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) avg = os2->xAvgCharWidth;
  if (avg <= 0 && face->max_advance_width > 0) avg = face->max_advance_width / 2;
  info.avgUnits = avg > 0 ? avg : info.upem / 2;

  info.boldFace = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ||
                  (os2 && os2->version != 0xFFFF && os2->usWeightClass >= 600);
  if (info.boldFace) {
    // Some free bold stand-ins carry bold advances around regular outlines,
    // which draws as loosely spaced regular text; the plain stem of 'l' gives
    // them away (regular designs stay under a tenth of the em).
    const int64_t stem = StemWidth(face);
    info.lightBold = stem > 0 && stem < info.upem * 11 / 100;
  } else {
    info.boldenUnits = info.upem / 24;  // about what separates regular from bold
  }
}

// The sizing of one FontRec in one face.
struct Scaled {
  FaceInfo* info = nullptr;
  FT_F26Dot6 emX = 0, emY = 0;  // em in 26.6 pixels
  bool embolden = false;
  FT_Pos boldenX = 0, boldenY = 0;  // stem thickening, 26.6 pixels
  TextMetrics metrics;
};

struct GlyphKey {
  const FaceInfo* info;
  FT_F26Dot6 emX, emY;
  bool embolden;
  char32_t code;
  bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    size_t h = std::hash<const void*>()(k.info);
    auto mix = [&h](uint64_t v) { h ^= std::hash<uint64_t>()(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(uint64_t(k.emX));
    mix(uint64_t(k.emY));
    mix(uint64_t(k.embolden));
    mix(uint64_t(k.code));
    return h;
  }
};

// A rendered glyph: coverage rows top first, placed relative to the pen on
// the baseline (left to the right, top upwards).
struct Glyph {
  int32_t left = 0, top = 0, width = 0, rows = 0;
  FT_Pos advance = 0;  // 26.6
  std::vector<uint8_t> coverage;
};

// Control characters take no room and draw nothing.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

void CopyBitmap(const FT_Bitmap& bm, Glyph& g) {
  g.width = int32_t(bm.width);
  g.rows = int32_t(bm.rows);
  if (g.width <= 0 || g.rows <= 0 || !bm.buffer) {
    g.width = g.rows = 0;
    return;
  }
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) {
    g.width = g.rows = 0;
    return;
  }
  g.coverage.assign(size_t(g.width) * size_t(g.rows), 0);
  const int64_t stride = bm.pitch < 0 ? -int64_t(bm.pitch) : int64_t(bm.pitch);
  const int32_t grays = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
  for (int32_t r = 0; r < g.rows; ++r) {
    const int64_t srcRow = bm.pitch >= 0 ? r : (g.rows - 1 - r);
    const uint8_t* src = bm.buffer + srcRow * stride;
    uint8_t* dst = &g.coverage[size_t(r) * size_t(g.width)];
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int32_t c = 0; c < g.width; ++c) dst[c] = (src[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
    } else if (grays == 255) {
      std::memcpy(dst, src, size_t(g.width));
    } else {
      for (int32_t c = 0; c < g.width; ++c) dst[c] = uint8_t(std::min(255, src[c] * 255 / grays));
    }
  }
}

// Coverage blends the text colour over what is there; full coverage is the
// exact colour.
inline Pixel Blend(Pixel dst, Pixel colour, uint32_t a) {
  if (a >= 255) return colour & kPixelMask;
  const uint32_t inv = 255 - a;
  auto ch = [&](int shift) {
    const uint32_t s = (colour >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    return ((s * a + d * inv + 127) / 255) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

struct ClipBox {
  int64_t left, top, right, bottom;
  bool Empty() const { return right <= left || bottom <= top; }
};

// Blends a coverage bitmap with its top left at (x0, y0), inside `clip`.
void BlitGlyph(Surface& s, const ClipBox& clip, const Glyph& g, int64_t x0, int64_t y0,
               Pixel colour) {
  const int64_t cl = std::max(clip.left, x0), cr = std::min(clip.right, x0 + g.width);
  const int64_t ct = std::max(clip.top, y0), cb = std::min(clip.bottom, y0 + g.rows);
  for (int64_t y = ct; y < cb; ++y) {
    const uint8_t* src = g.coverage.data() + size_t(y - y0) * size_t(g.width);
    Pixel* row = &s.pixels[size_t(y) * size_t(s.width)];
    for (int64_t x = cl; x < cr; ++x) {
      const uint32_t a = src[x - x0];
      if (a) row[x] = Blend(row[x], colour, a);
    }
  }
}

ClipBox Intersect(const ClipBox& a, const ClipBox& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

class TextEngine {
 public:
  static TextEngine& Instance() {
    // Kept for the life of the process; the pointer keeps it reachable.
    static TextEngine* engine = new TextEngine();
    return *engine;
  }

  std::mutex mutex;

  std::string FaceFile(const std::string& face, bool bold) {
    // A face given as the path of a font file is drawn from that file.
    if (!face.empty() && face[0] == '/' && Readable(face)) return face;
    const std::string key = Lower(Trimmed(face));
    auto found = files_.find({key, bold});
    if (found != files_.end()) return found->second;
    std::string path = ResolveFaceFile(Fontconfig(), key, bold);
    if (bold) {
      // A bold file with regular stems looks worse than the regular file
      // thickened, so that one stands in instead.
      const FaceInfo* info = Face(path);
      if (info && info->lightBold) {
        if (std::string regular = ResolveFaceFile(Fontconfig(), key, false); !regular.empty()) {
          path = regular;
        }
      }
    }
    files_.emplace(std::make_pair(key, bold), path);
    return path;
  }

  // Sizing of a font, or a result without `info` when nothing can be drawn.
  Scaled Scale(const FontRec& font) {
    Scaled sc;
    const int32_t height = font.height;
    const int32_t width = std::max(font.width, 0);
    sc.metrics.height = std::max(height, 0);
    sc.metrics.ascent = sc.metrics.height;
    sc.metrics.aveCharWidth = width;
    if (height <= 0) {
      sc.metrics = TextMetrics{};
      return sc;
    }
    const bool bold = font.weight >= 600;
    FaceInfo* info = Face(FaceFile(font.face, bold));
    if (!info) return sc;
    const bool embolden = bold && info->boldenUnits > 0;
    // Thickened glyphs advance further; the average width includes that.
    const int64_t avgUnits = info->avgUnits + (embolden ? info->boldenUnits : 0);
    const int64_t ascent = (int64_t(height) * info->ascentUnits * 2 + info->cellUnits) /
                           (2 * info->cellUnits);
    sc.metrics.ascent = int32_t(std::clamp<int64_t>(ascent, 0, height));
    sc.metrics.descent = height - sc.metrics.ascent;
    const int64_t emY = (int64_t(height) * info->upem * 64 * 2 + info->cellUnits) /
                        (2 * info->cellUnits);
    const int64_t emX = width > 0
                            ? (int64_t(width) * info->upem * 64 * 2 + avgUnits) / (2 * avgUnits)
                            : emY;
    if (width == 0) {
      const int64_t natural =
          (int64_t(height) * avgUnits * 2 + info->cellUnits) / (2 * info->cellUnits);
      sc.metrics.aveCharWidth =
          int32_t(std::min<int64_t>(natural, std::numeric_limits<int32_t>::max()));
    }
    if (height > kMaxCellPixels || width > kMaxCellPixels || emX > 64 * kMaxCellPixels * 4 ||
        emY > 64 * kMaxCellPixels * 4) {
      return sc;  // metrics stand, nothing is drawn
    }
    sc.info = info;
    sc.emX = FT_F26Dot6(std::max<int64_t>(emX, 1));
    sc.emY = FT_F26Dot6(std::max<int64_t>(emY, 1));
    if (embolden) {
      sc.embolden = true;
      sc.boldenX = FT_Pos(std::max<int64_t>(info->boldenUnits * sc.emX / info->upem, 1));
      sc.boldenY = FT_Pos(std::max<int64_t>(info->boldenUnits * sc.emY / info->upem, 1));
    }
    return sc;
  }

  // The upright glyph of a code point, rendered once and kept; null for
  // control characters. A glyph the face cannot produce is kept as a blank
  // one without advance so it is not tried again on every draw.
  const Glyph* CachedGlyph(const Scaled& sc, char32_t code) {
    if (IsControl(code)) return nullptr;
    const GlyphKey key{sc.info, sc.emX, sc.emY, sc.embolden, code};
    auto found = glyphs_.find(key);
    if (found != glyphs_.end()) return &found->second;
    Glyph g;
    if (!LoadGlyph(sc, code, nullptr, g)) g = Glyph{};
    return &glyphs_.emplace(key, std::move(g)).first->second;
  }

  // Renders a glyph; with `turn` the outline is rotated by it and moved by
  // `offset` (26.6, y up), the sub-pixel part of the pen.
  //
  // Hinting is vertical only: the outline is hinted at the square em of the
  // cell height and then narrowed or widened to the requested average width,
  // which keeps baselines and x-heights crisp at any width; advances are the
  // exact scaled ones, so the pen spreads rounding evenly along the text.
  bool LoadGlyph(const Scaled& sc, char32_t code, const FT_Matrix* turn, Glyph& g,
                 FT_Vector offset = {0, 0}) {
    if (!Activate(sc)) return false;
    FT_Face face = sc.info->face;
    FT_UInt index = CharIndex(*sc.info, code);
    // Embedded bitmaps neither scale apart horizontally nor rotate.
    constexpr FT_Int32 kFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;
    FT_Error error = FT_Load_Glyph(face, index, kFlags);
    if (error && index != 0) {
      index = 0;
      error = FT_Load_Glyph(face, index, kFlags);
    }
    if (error) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Fixed units = 0;
    if (FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &units) != 0) units = 0;
    const int64_t upem = sc.info->upem;
    g.advance = FT_Pos((int64_t(units) * sc.emX * 2 + upem) / (2 * upem));
    FT_Outline& outline = slot->outline;
    const int64_t loadedEmX = FT_MulFix(FT_Long(upem), face->size->metrics.x_scale);
    if (loadedEmX > 0 && loadedEmX != sc.emX) {
      FT_Matrix widen{FT_Fixed((int64_t(sc.emX) << 16) / loadedEmX), 0, 0, 0x10000};
      FT_Outline_Transform(&outline, &widen);
    }
    if (sc.embolden) {
      FT_Outline_EmboldenXY(&outline, sc.boldenX, sc.boldenY);
      g.advance += sc.boldenX;
    }
    if (turn) {
      FT_Outline_Transform(&outline, turn);
      FT_Outline_Translate(&outline, offset.x, offset.y);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    CopyBitmap(slot->bitmap, g);
    return true;
  }

  void TrimCache() {
    if (glyphs_.size() > kGlyphCacheLimit) glyphs_.clear();
  }

 private:
  TextEngine() { ready_ = FT_Init_FreeType(&library_) == 0; }

  // A configuration of our own: fontconfig keeps parts of a configuration
  // where leak checkers cannot see them, so it is destroyed at exit (later
  // lookups then use the fixed paths). Caller holds the mutex.
  FcConfig* Fontconfig() {
    if (!fcTried_) {
      fcTried_ = true;
      fc_ = FcInitLoadConfigAndFonts();
      if (fc_) {
        static struct Release {
          ~Release() {
            TextEngine& engine = Instance();
            std::lock_guard lock(engine.mutex);
            if (engine.fc_) FcConfigDestroy(engine.fc_);
            engine.fc_ = nullptr;
          }
        } release;
      }
    }
    return fc_;
  }

  FaceInfo* Face(const std::string& path) {
    if (path.empty() || !ready_) return nullptr;
    auto found = faces_.find(path);
    if (found != faces_.end()) return found->second.get();
    std::unique_ptr<FaceInfo> info;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, path.c_str(), 0, &face) == 0) {
      if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
      } else {
        info = std::make_unique<FaceInfo>();
        info->face = face;
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
          info->symbolMap = FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0;
        }
        ReadFaceMetrics(*info);
      }
    }
    FaceInfo* result = info.get();
    faces_.emplace(path, std::move(info));  // failures are remembered too
    return result;
  }

  static FT_UInt CharIndex(const FaceInfo& info, char32_t code) {
    if (info.symbolMap) {
      if (code < 0x100) {
        if (FT_UInt i = FT_Get_Char_Index(info.face, 0xF000 + code)) return i;
      }
      const uint8_t b = UnicodeToCp1252(code);
      return FT_Get_Char_Index(info.face, 0xF000 + b);
    }
    return FT_Get_Char_Index(info.face, code);
  }

  // Makes the size of `sc` the current one of its face; sizes are kept so the
  // hinting set-up of a face does not run again on every switch.
  bool Activate(const Scaled& sc) {
    FaceInfo& info = *sc.info;
    const FT_F26Dot6 key = sc.emY;
    auto found = info.sizes.find(key);
    if (found == info.sizes.end()) {
      if (info.sizes.size() >= kSizesPerFace) {
        for (auto& entry : info.sizes) FT_Done_Size(entry.second);
        info.sizes.clear();
      }
      FT_Size size = nullptr;
      if (FT_New_Size(info.face, &size) != 0) return false;
      if (FT_Activate_Size(size) != 0 || FT_Set_Char_Size(info.face, 0, sc.emY, 72, 72) != 0) {
        FT_Done_Size(size);
        return false;
      }
      info.sizes.emplace(key, size);
      return true;
    }
    return FT_Activate_Size(found->second) == 0;
  }

  FT_Library library_ = nullptr;
  bool ready_ = false;
  FcConfig* fc_ = nullptr;
  bool fcTried_ = false;
  std::map<std::pair<std::string, bool>, std::string> files_;
  std::unordered_map<std::string, std::unique_ptr<FaceInfo>> faces_;
  std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> glyphs_;
};

// Pen positions (26.6, rounded to whole pixels as the glyphs are placed) of
// the upright glyphs of a text, and the advance of the whole text in pixels.
struct Placed {
  const Glyph* glyph;
  char32_t code;
  int64_t penX;  // pixels from the start of the text
};
struct Layout {
  std::vector<Placed> glyphs;
  int64_t width = 0;
};

Layout LayOut(TextEngine& engine, const Scaled& sc, std::string_view text) {
  Layout layout;
  layout.glyphs.reserve(text.size());
  FT_Pos pen = 0;
  for (char c : text) {
    const char32_t code = Cp1252ToUnicode(uint8_t(c));
    const Glyph* g = engine.CachedGlyph(sc, code);
    if (!g) continue;
    layout.glyphs.push_back({g, code, (pen + 32) >> 6});
    pen += g->advance;
  }
  layout.width = std::max<FT_Pos>((pen + 32) >> 6, 0);
  return layout;
}

// Offsets of the cell from the reference point, unrotated, y down.
struct CellPlacement {
  int64_t left;      // pen start relative to x
  int64_t baseline;  // baseline relative to y
};

CellPlacement Place(const TextDrawRequest& r, const TextMetrics& m, int64_t width) {
  CellPlacement p{};
  switch (r.alignH) {
    case AlignH::Left: p.left = 0; break;
    case AlignH::Centre: p.left = -(width / 2); break;
    case AlignH::Right: p.left = -width; break;
  }
  switch (r.alignV) {
    case AlignV::Top: p.baseline = m.ascent; break;
    case AlignV::Baseline: p.baseline = 0; break;
    case AlignV::Bottom: p.baseline = -int64_t(m.descent); break;
  }
  return p;
}

// Glyphs are not cut to the cell: at small sizes the rounded ppem can push
// an accent or a descender a pixel past it, and cutting those costs more
// legibility than the stray pixel costs.
void DrawUpright(Surface& surface, const ClipBox& clip, const TextDrawRequest& r,
                 const Scaled& sc, const Layout& layout) {
  const CellPlacement p = Place(r, sc.metrics, layout.width);
  const int64_t originX = int64_t(r.x) + p.left;
  const int64_t baseline = int64_t(r.y) + p.baseline;
  if (r.opaque) {
    const int64_t top = baseline - sc.metrics.ascent;
    const ClipBox box =
        Intersect(clip, {originX, top, originX + layout.width, top + sc.metrics.height});
    // Text wholly beside the clip gives left > right: no row to fill.
    for (int64_t y = box.top; box.left < box.right && y < box.bottom; ++y) {
      Pixel* row = &surface.pixels[size_t(y) * size_t(surface.width)];
      std::fill(row + box.left, row + box.right, r.background & kPixelMask);
    }
  }
  for (const auto& [g, code, penX] : layout.glyphs) {
    if (g->coverage.empty()) continue;
    BlitGlyph(surface, clip, *g, originX + penX + g->left, baseline - g->top, r.colour);
  }
}

// The cell turned about the reference point.
struct TurnedCell {
  double x, y;      // reference point
  double c, s;      // cosine and sine of the turn, counter-clockwise
  double u0, u1;    // along the text
  double v0, v1;    // across it, downwards in the unturned cell
  // Offsets (u along the text, v down) turned counter-clockwise on a screen
  // whose y grows downwards.
  std::pair<double, double> ToScreen(double u, double v) const {
    return {x + u * c + v * s, y - u * s + v * c};
  }
  // Whether the centre of pixel (px, py) lies in the cell.
  bool Inside(int64_t px, int64_t py) const {
    const double dx = double(px) + 0.5 - x, dy = double(py) + 0.5 - y;
    const double u = dx * c - dy * s, v = dx * s + dy * c;
    return u >= u0 && u < u1 && v >= v0 && v < v1;
  }
  ClipBox Bounds() const {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (double u : {u0, u1}) {
      for (double v : {v0, v1}) {
        auto [px, py] = ToScreen(u, v);
        minX = std::min(minX, px), maxX = std::max(maxX, px);
        minY = std::min(minY, py), maxY = std::max(maxY, py);
      }
    }
    return {int64_t(std::floor(minX)), int64_t(std::floor(minY)), int64_t(std::ceil(maxX)),
            int64_t(std::ceil(maxY))};
  }
};

void DrawRotated(TextEngine& engine, Surface& surface, const ClipBox& clip,
                 const TextDrawRequest& r, const Scaled& sc, const Layout& layout,
                 int32_t tenths) {
  double c = 0.0, s = 0.0;
  switch (tenths) {  // exact quarter turns keep straight edges straight
    case 900: s = 1.0; break;
    case 1800: c = -1.0; break;
    case 2700: s = -1.0; break;
    default: {
      const double a = double(tenths) * 3.14159265358979323846 / 1800.0;
      c = std::cos(a);
      s = std::sin(a);
    }
  }
  const CellPlacement p = Place(r, sc.metrics, layout.width);
  const TurnedCell cell{double(r.x), double(r.y), c, s, double(p.left),
                        double(p.left + layout.width), double(p.baseline - sc.metrics.ascent),
                        double(p.baseline - sc.metrics.ascent + sc.metrics.height)};
  if (r.opaque) {
    const ClipBox box = Intersect(clip, cell.Bounds());
    for (int64_t y = box.top; y < box.bottom; ++y) {
      for (int64_t x = box.left; x < box.right; ++x) {
        if (cell.Inside(x, y)) {
          surface.pixels[size_t(y) * size_t(surface.width) + size_t(x)] = r.background & kPixelMask;
        }
      }
    }
  }
  FT_Matrix matrix;
  matrix.xx = FT_Fixed(std::lround(c * 65536.0));
  matrix.xy = FT_Fixed(std::lround(-s * 65536.0));
  matrix.yx = FT_Fixed(std::lround(s * 65536.0));
  matrix.yy = FT_Fixed(std::lround(c * 65536.0));
  for (const auto& [cached, code, penX] : layout.glyphs) {
    if (cached->coverage.empty()) continue;  // blank upright, blank turned
    auto [ox, oy] = cell.ToScreen(double(p.left + penX), double(p.baseline));
    const int64_t fx = std::llround(ox * 64.0), fy = std::llround(oy * 64.0);
    const int64_t ix = fx >> 6, iy = fy >> 6;  // arithmetic shift floors
    const FT_Vector offset{FT_Pos(fx - ix * 64), -FT_Pos(fy - iy * 64)};
    Glyph turned;
    if (!engine.LoadGlyph(sc, code, &matrix, turned, offset)) continue;
    if (turned.coverage.empty()) continue;
    BlitGlyph(surface, clip, turned, ix + turned.left, iy - turned.top, r.colour);
  }
}

}  // namespace

char32_t Cp1252ToUnicode(uint8_t c) {
  if (c >= 0x80 && c <= 0x9F) return kCp1252High[c - 0x80];
  return c;
}

uint8_t UnicodeToCp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return uint8_t(c);
  for (size_t i = 0; i < kCp1252High.size(); ++i) {
    if (kCp1252High[i] == c) return uint8_t(0x80 + i);
  }
  return '?';
}

std::string FaceFileFor(const std::string& face, bool bold) {
  TextEngine& engine = TextEngine::Instance();
  std::lock_guard lock(engine.mutex);
  return engine.FaceFile(face, bold);
}

TextMetrics MeasureFont(const FontRec& font) {
  TextEngine& engine = TextEngine::Instance();
  std::lock_guard lock(engine.mutex);
  return engine.Scale(font).metrics;
}

Size MeasureText(const FontRec& font, std::string_view cp1252) {
  TextEngine& engine = TextEngine::Instance();
  std::lock_guard lock(engine.mutex);
  const Scaled sc = engine.Scale(font);
  if (!sc.info || cp1252.empty()) return {0, sc.metrics.height};
  engine.TrimCache();
  const Layout layout = LayOut(engine, sc, cp1252);
  return {int32_t(std::min<int64_t>(layout.width, std::numeric_limits<int32_t>::max())),
          sc.metrics.height};
}

void DrawText(Surface& surface, const TextDrawRequest& request, std::string_view cp1252) {
  if (cp1252.empty() || surface.width <= 0 || surface.height <= 0 ||
      surface.pixels.size() < size_t(surface.width) * size_t(surface.height)) {
    return;
  }
  const ClipBox clip{std::max<int64_t>(request.clip.left, 0), std::max<int64_t>(request.clip.top, 0),
                     std::min<int64_t>(request.clip.right, surface.width),
                     std::min<int64_t>(request.clip.bottom, surface.height)};
  if (clip.Empty()) return;
  TextEngine& engine = TextEngine::Instance();
  std::lock_guard lock(engine.mutex);
  const Scaled sc = engine.Scale(request.font);
  if (!sc.info) return;
  engine.TrimCache();
  const Layout layout = LayOut(engine, sc, cp1252);
  const int32_t tenths = ((request.font.escapement % 3600) + 3600) % 3600;
  if (tenths == 0) {
    DrawUpright(surface, clip, request, sc, layout);
  } else {
    DrawRotated(engine, surface, clip, request, sc, layout, tenths);
  }
}

}  // namespace zarn::platform
