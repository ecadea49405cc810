/*
 * Turns a ZEI character file, held in one global image, into element records and from those into a
 * stroke font file. ConvertZeiFont drives it: a file is chosen, LoadZeiFile fills the image, and
 * ZeiToFont decodes character after character, shifts it and packs it into glyph bytes. Image
 * reads go through ZeiImageByte, which answers 0 for a position outside. The image must be loaded
 * before ZeiToFont runs, and ZeiToFont releases it, so a second conversion needs a new load.
 */
#include "fonts/zei_font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fonts/font_catalogue.h"
#include "fonts/font_conversion.h"
#include "fonts/font_file.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "ui/file_selection.h"
#include "ui/progress_bar.h"

namespace zarn {

// Shared by the loading and decoding functions, so one ZEI file is held at a time. The readers
// test Allocated rather than the pointer, so both fields must change together.
TZeiBuffer ZeiBuffer;

namespace {

constexpr int16_t kTextCut1 = 5550, kTextCut2 = 5551;
constexpr int16_t kTextFontFile = 9856, kTextFontError = 9857, kTextOutOfRange = 9858;
constexpr int16_t kOpenFolderSection = 50, kSaveFolderSection = 11;
constexpr double kPi = 3.14159265358979323846;

uint8_t At(int64_t i) { return ZeiImageByte(i); }
uint16_t Word(int64_t i) { return ZeiImageWord(i); }

std::string FolderOfSection(int16_t section) {
  // The section holds a length byte and then the text. The zeroed buffer yields an empty folder if
  // nothing is read into it.
  uint8_t s[256] = {};
  ReadSection(section, s, sizeof s);
  return std::string(reinterpret_cast<const char*>(s) + 1, s[0]);
}

void StoreFolderOfSection(int16_t section, const std::string& path) {
  uint8_t s[256] = {};
  // The cut to 255 keeps the length within its one byte and the text within the 255 bytes behind
  // it.
  const std::string folder = GetDirPart(path).substr(0, 255);
  s[0] = uint8_t(folder.size());
  std::memcpy(s + 1, folder.data(), folder.size());
  WriteSection(section, s, sizeof s);
}

// Exact comparison without Z. The op counts too, so a draw to the place of the last move is a
// different point and is kept.
bool SamePoint(const TElementRec& a, const TElementRec& b) {
  return a.Op == b.Op && a.X == b.X && a.Y == b.Y;
}

// The short glyph record of an op: the op as code, X and Y in hundredths.
void AppendShortRecord(std::string& out, uint8_t op, float x, float y, bool& clamped) {
  out.push_back(char(op));
  for (float v : {x, y}) {
    // Low byte first: 12.34 becomes 1234, hex 04D2, stored as D2 04. With the op a short record
    // takes 5 bytes.
    const int16_t h = StoredWidth(v, clamped);
    out.push_back(char(uint16_t(h) & 0xFF));
    out.push_back(char(uint16_t(h) >> 8));
  }
}

// The leftmost X of a character: draws (with the move before a first draw)
// and points of every arc sampled at 5 steps per radian.
float LeftmostX(const std::vector<TElementRec>& records) {
  // 100 is the start value and also the sign that nothing further left was found, for which 0 is
  // returned.
  float lo = 100.0f;
  double cx = 0.0, cy = 0.0;
  bool movePending = false;
  for (const TElementRec& r : records) {
    switch (r.Op) {
      case 11:
      case 17:
        cx = r.X;
        cy = r.Y;
        // A move counts once something is drawn from it. An arc clears the flag too, since its own
        // first sample (k = 0) is the pen position.
        if (r.Op == 11) movePending = true;
        break;
      case 10:
      case 18:
        if (movePending) lo = std::min(lo, float(cx));
        movePending = false;
        lo = std::min(lo, float(r.X));
        cx = r.X;
        cy = r.Y;
        break;
      case 13: {
        movePending = false;
        const double radius = r.X, a0 = r.Y, sweep = r.Z;
        // The pen stands on the arc at angle a0, so the centre lies one radius back from it: pen
        // (5, 0), radius 5 and a0 = 0 give centre (0, 0).
        const double mx = cx - radius * std::cos(a0), my = cy - radius * std::sin(a0);
        // A full circle gives ceil(6.283 * 5) = 32 steps. At least one step is needed, because the
        // loop divides by n.
        const int32_t n = std::max(1, int32_t(std::ceil(std::fabs(sweep) * 5.0)));
        for (int32_t k = 0; k <= n; ++k)
          lo = std::min(lo, float(mx + radius * std::cos(a0 + sweep * k / n)));
        // The pen is left at the arc's end, where the next arc's centre is worked out from.
        cx = mx + radius * std::cos(a0 + sweep);
        cy = my + radius * std::sin(a0 + sweep);
        break;
      }
      default: break;
    }
  }
  return lo == 100.0f ? 0.0f : lo;
}

}  // namespace

uint8_t ZeiImageByte(int64_t i) {
  if (!ZeiBuffer.Allocated || i < 0 || i >= kZeiImageSize) return 0;
  return ZeiBuffer.Image[size_t(i)];
}

uint16_t ZeiImageWord(int64_t i) {
  // Both halves pass the range check separately, so a word at the last byte gets 0 as its high
  // half. Bytes 2C 01 give 300.
  return uint16_t(ZeiImageByte(i) | ZeiImageByte(i + 1) << 8);
}

void ResetZeiImage(uint8_t* image) {
  std::memset(image, 0, size_t(kZeiImageSize));
  // The length byte and 20 characters fill bytes 0 to 20, which is why the table begins at byte
  // 21.
  image[0] = 20;
  std::memcpy(image + 1, kZeiSignature, 20);
}

bool LoadZeiFile(const std::string& path) {
  if (!ZeiBuffer.Allocated) {
    ZeiBuffer.Image = std::make_unique<uint8_t[]>(size_t(kZeiImageSize));
    ZeiBuffer.Allocated = true;
  }
  // Resetting on every load keeps bytes of a longer earlier file from showing behind a shorter
  // one.
  ResetZeiImage(ZeiBuffer.Image.get());
  // A missing file is no failure here: the image stays empty and the result is true.
  if (path.empty() || !IsFilePresent(path)) return true;
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  // The limit counts from the start of the file, header included. A file of exactly 50000 bytes is
  // complete; one byte more brings the warning and false.
  const size_t n = std::min(bytes.size(), size_t(kZeiReadLimit));
  if (n > 0) std::memcpy(ZeiBuffer.Image.get(), bytes.data(), n);
  if (bytes.size() <= size_t(kZeiReadLimit)) return true;
  ShowWarning(path + "\r\n" + GetText(kTextCut1, -39) + "\r\n" + GetText(kTextCut2, -39));
  return false;
}

void ReleaseZeiBuffer() {
  ZeiBuffer.Image.reset();
  ZeiBuffer.Allocated = false;
}

int32_t ZeiTableOffset(int32_t entry) {
  if (entry < 0 || entry > kZeiCharacters) return 0;
  // An entry takes 6 bytes with the offset in its last two. Entry 100 exists only as the end of
  // character 99: 21 + 101 * 6 = 627, the header size.
  return Word(kZeiTableStart + 6 * entry + 4);
}

bool ZeiCharPresent(int32_t index) {
  if (!ZeiBuffer.Allocated || index < 0 || index >= kZeiCharacters) return false;
  // A character ends where the next one begins, so equal offsets mean it is empty. In a freshly
  // reset image no character is present.
  return ZeiTableOffset(index + 1) > ZeiTableOffset(index);
}

float ZeiCharWidth(int32_t index) {
  if (index < 0 || index >= kZeiCharacters) return 0.0f;
  const int64_t e = kZeiTableStart + 6 * index;
  // Whole part 7 and hundredths 25 give 7.25. The hundredths carry no sign here, unlike the
  // coordinates read by ZeiSignedValue.
  return float(Word(e + 2)) + float(At(e + 1)) / 100.0f;
}

float ZeiSignedValue(uint16_t whole, uint8_t hundredths) {
  // The sign sits in the hundredths so that values between -1 and 0 can be told apart: (0, 125) is
  // -0.25 and (3, 150) is -3.5.
  if (hundredths < 100) return float(whole) + float(hundredths) / 100.0f;
  return -(float(whole) + float(hundredths - 100) / 100.0f);
}

void ZeiValueFields(double value, uint16_t& whole, uint8_t& hundredths) {
  const double magnitude = std::isfinite(value) ? std::fabs(value) : 0.0;
  // The hundredths are cut; the small allowance keeps a value such as 0.29,
  // which a float holds as 0.28999.., at 29.
  const double total = std::min(std::floor(magnitude * 100.0 + 1e-3), 6553599.0);
  // For -2.75 the total is 275, giving whole 2 and hundredths 75, then 175 for the sign. The cap
  // above leads to 65535 and 99, the largest fields possible.
  whole = uint16_t(total / 100.0);
  hundredths = uint8_t(int32_t(total - double(whole) * 100.0));
  // A negative value that was cut to nothing, such as -0.001, is stored as plain zero without the
  // sign.
  if (value < 0.0 && total > 0.0) hundredths = uint8_t(hundredths + 100);
}

std::vector<TElementRec> DecodeZeiCharacter(int32_t index, bool& error) {
  std::vector<TElementRec> out;
  if (!ZeiBuffer.Allocated || index < 0 || index >= kZeiCharacters) return out;
  // p is the pen position that relative records count from. `first` lets the opening record
  // through even when it equals this starting move.
  TElementRec p{11, 0.0f, 0.0f, 0.0f};
  bool first = true;
  // 0 is outside a spline, 1 waits for its first point, 2 is inside it.
  int32_t spline = 0;
  // At the limit the caller returns at once with the records stored so far.
  auto store = [&](const TElementRec& r) {
    if (int32_t(out.size()) >= kZeiMaxRecords) {
      error = true;
      return false;
    }
    out.push_back(r);
    return true;
  };
  // The walk stays inside the image whatever the table says.
  const int64_t end = std::min<int64_t>(ZeiTableOffset(index + 1), kZeiDataSize);
  int64_t pos = ZeiTableOffset(index);
  while (pos < end) {
    const int64_t r = kZeiHeaderSize + pos;
    const uint8_t length = At(r);
    const uint8_t type = At(r + 1);
    // The position moves on before decoding, while r keeps the record's start. A zero length still
    // advances one byte, so the walk must end.
    pos += length == 0 ? 1 : length;
    switch (type) {
      case 1:
      case 2: {
        const bool draw = At(r + 5) == 'E';
        const float x = ZeiSignedValue(Word(r + 2), At(r + 4));
        const float y = ZeiSignedValue(Word(r + 6), At(r + 8));
        TElementRec rec{uint8_t(draw ? 10 : 11), x, y, 0.0f};
        // Type 1 is relative to the pen, type 2 absolute. Only type 2 points take part in the
        // spline state.
        if (type == 1) {
          rec.X = p.X + x;
          rec.Y = p.Y + y;
        } else if (spline == 1) {
          rec.Op = 17;
          spline = 2;
        } else if (spline == 2) {
          rec.Op = 18;
        }
        const bool differs = first || !SamePoint(rec, p);
        // Of several moves in a row only the last has an effect, so it replaces the one before.
        if (rec.Op == 11 && !out.empty() && out.back().Op == 11 && differs) out.pop_back();
        if (differs) {
          if (!store(rec)) return out;
          p = rec;
          first = false;
        }
        break;
      }
      case 3: {
        // The remainder drops a sign offset of 100, so the radius is never negative.
        const float radius = float(Word(r + 2)) + float(At(r + 4) % 100) / 100.0f;
        const double start = ZeiSignedValue(Word(r + 6), At(r + 5)) * kPi / 180.0;
        const double sweep = ZeiSignedValue(Word(r + 8), At(r + 10)) * kPi / 180.0;
        if (!store(TElementRec{13, radius, float(start), float(sweep)})) return out;
        // The end follows without the centre: radius 10 from 0 over 90 degrees shifts the pen by
        // (-10, +10).
        p.X = float(p.X + radius * (std::cos(start + sweep) - std::cos(start)));
        p.Y = float(p.Y + radius * (std::sin(start + sweep) - std::sin(start)));
        break;
      }
      case 21: {
        const float radius = ZeiSignedValue(Word(r + 2), At(r + 4));
        const TElementRec l = out.empty() ? p : out.back();
        const TElementRec start{11, l.X + radius, l.Y, 0.0f};
        // The circle starts on its rim: the move there replaces a move or,
        // after a draw, is added.
        if (!out.empty() && out.back().Op == 11) out.back() = start;
        else if (!store(start)) return out;
        if (!store(TElementRec{13, radius, 0.0f, float(2.0 * kPi)})) return out;
        // The pen goes back to the centre, so following relative records count from there and not
        // from the rim.
        p = TElementRec{11, l.X, l.Y, 0.0f};
        if (!store(p)) return out;
        break;
      }
      case 22: {
        const float w = ZeiSignedValue(Word(r + 2), At(r + 4)) / 2.0f;
        const float h = ZeiSignedValue(Word(r + 6), At(r + 8)) / 2.0f;
        const TElementRec c = out.empty() ? p : out.back();
        static constexpr float kInner[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
        static constexpr float kOuter[4][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
        // Both orders start at corner (-w, -h) but run round in opposite directions. For 'i', 4 by
        // 2 around (10, 5) gives (8, 4), (8, 6), (12, 6), (12, 4), (8, 4).
        const auto& corners = At(r + 9) == 'i' ? kInner : kOuter;
        if (!store(TElementRec{11, c.X - w, c.Y - h, 0.0f})) return out;
        for (const auto& k : corners)
          if (!store(TElementRec{10, c.X + k[0] * w, c.Y + k[1] * h, 0.0f})) return out;
        p = TElementRec{11, c.X, c.Y, 0.0f};
        if (!store(p)) return out;
        break;
      }
      case 4:
      case 24: break;
      case 26: spline = 1; break;
      case 27:
        // The last stored record is turned into op 17, the same op that opened the spline.
        if (!out.empty()) out.back().Op = 17;
        spline = 0;
        break;
      default:
        error = true;
        // An unknown type ends the walk, but what was decoded before it is still returned.
        pos = end;
        break;
    }
  }
  // A closing move draws nothing. This also drops the return to the centre after a final circle or
  // rectangle.
  if (!out.empty() && out.back().Op == 11) out.pop_back();
  return out;
}

bool ZeiToFont(const std::string& source, const std::string& target, bool normalise) {
  ResetCurrentFont();
  TNewFont font;
  bool error = false, clamped = false;
  OpenProgressBar(95);
  // Characters 0 to 95 become codes 32 to 127; the last four places of the image are not
  // converted.
  for (int32_t i = 0; i <= 95; ++i) {
    AdvanceProgressBar(i);
    std::vector<TElementRec> records = DecodeZeiCharacter(i, error);
    std::string glyph;
    if (!records.empty()) {
      if (normalise) {
        const float left = LeftmostX(records);
        // Arcs are left alone because their X is the radius, not a position.
        for (TElementRec& r : records)
          if (r.Op == 10 || r.Op == 11 || r.Op == 17 || r.Op == 18) r.X -= left;
      }
      for (const TElementRec& r : records) {
        if (r.Op == 13) {
          uint8_t rec[13];
          EncodeElementRec(r, rec);
          glyph.append(reinterpret_cast<const char*>(rec), 13);
        } else if (r.Op == 10 || r.Op == 11 || r.Op == 17 || r.Op == 18) {
          AppendShortRecord(glyph, r.Op, r.X, r.Y, clamped);
        }
      }
    }
    // A character without records is still added, with its table width, so a blank keeps its
    // advance.
    font.Add(i + 32, glyph, StoredWidth(ZeiCharWidth(i), clamped));
  }
  ClearProgressBar();
  const bool written = font.Write(target);
  ReleaseZeiBuffer();
  if (!written) {
    PendingErrorCode = 1011;
    return false;
  }
  // After a decoding error the font file stays on disk but is not made the current font, and the
  // result is still true.
  if (error) {
    ShowWarning(GetText(kTextFontFile, -39) + "\r\n" + source + "\r\n" + GetText(kTextFontError, -39));
    return true;
  }
  SetCurrentFontFile(target);
  if (clamped)
    ShowWarning(GetText(kTextFontFile, -39) + "\r\n" + source + "\r\n" + GetText(kTextOutOfRange, -39));
  return true;
}

void ChooseZeiFile(std::string& name, bool save) {
  const int16_t section = save ? kSaveFolderSection : kOpenFolderSection;
  std::string chosen;
  SelectFileName(FolderOfSection(section), ".ZEI", 0, save ? 1 : 0, chosen);
  name = chosen;
  // On cancel the stored folder stays as it was.
  if (chosen.empty()) return;
  StoreFolderOfSection(section, chosen);
  if (save && FileExists(chosen)) DeleteFileIfExists(chosen);
}

void ConvertZeiFont(TFontEditState& state) {
  ReleaseZeiBuffer();
  std::string file;
  ChooseZeiFile(file, false);
  if (file.empty()) return;
  state.FontPath = file;
  // A file cut at the limit is converted all the same; the user has already been warned.
  LoadZeiFile(file);
  const std::string target = ExpandPath(BareFileName(file) + ".ZZE");
  ZeiToFont(file, target, true);
  FontCatalogueMenu();
  state.FontPath = target;
  state.FontState = 1;
}

}  // namespace zarn
