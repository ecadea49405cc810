/*
 * Converts a Type 1 font, its outlines and optional metrics, into one or two of the program's own
 * font files. The metrics step sets up the slots with names, widths and boxes; the outline step
 * then decrypts the font, finds the slot for each charstring by its glyph name and appends the
 * interpreted outline to one word list shared by all slots. A slot refers to its part of that list
 * by start and length, and the writer turns these parts into scaled records. The metrics must be
 * read before the outlines, because that step replaces the whole slot table. A negative result
 * from one step keeps the later ones from running.
 */
#include "fonts/type1_import.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "fonts/font_format.h"

namespace zarn {

namespace {

constexpr size_t kWindowBytes = 60000;
constexpr size_t kSubrDataLimit = 59999;
constexpr size_t kSubrTable = 1024;
constexpr size_t kCharBuffer = 32000;
// A charstring is loaded at this offset, not at 0, so that there is room in front of it for
// subroutine copies. It leaves 32000 - 1024 = 30976 bytes for the charstring itself.
constexpr size_t kCharStart = 1024;
constexpr size_t kGlyphWordLimit = 32768 / 2;
constexpr size_t kNameLength = 15;
// A font file is read whole; nothing a font needs comes near this.
constexpr size_t kLargestFontFile = 16u << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// An integer at pos (leading blanks skipped); false when none.
bool ReadInt(const std::string& s, size_t& pos, int32_t& value) {
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
  // The scan runs on a copy, so when no number follows, the caller's position has moved past the
  // blanks but not past a sign.
  size_t p = pos;
  bool negative = false;
  if (p < s.size() && (s[p] == '-' || s[p] == '+')) negative = s[p++] == '-';
  if (p >= s.size() || s[p] < '0' || s[p] > '9') return false;
  int64_t v = 0;
  while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
    // The cap keeps a long run of digits from overflowing and makes the result fit 32 bits; the
    // remaining digits are still read over.
    v = std::min<int64_t>(v * 10 + (s[p] - '0'), 1000000000);
    ++p;
  }
  pos = p;
  value = int32_t(negative ? -v : v);
  return true;
}

// A name up to a blank or ";", at most 15 characters kept.
std::string ReadName(const std::string& s, size_t& pos) {
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
  std::string name;
  while (pos < s.size() && !IsBlank(s[pos]) && s[pos] != ';') {
    // The rest of a longer name is read over but dropped. Charstring names are cut to the same
    // length, so both sides still match.
    if (name.size() < kNameLength) name.push_back(s[pos]);
    ++pos;
  }
  return name;
}

int16_t Clamp16(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }

// --- Metrics -----------------------------------------------------------------------------

void ReadMapping(TType1Font& font, const std::string& text) {
  // Expects entries such as "C 65 ; N A ;", which puts the name A into slot 65. A later entry for
  // the same code replaces the earlier name.
  const std::string s = text.substr(0, kWindowBytes);
  size_t pos = 0;
  for (int entry = 0; entry < 256; ++entry) {
    // The next "C" that opens an entry (a name may hold a C of its own).
    size_t c = pos;
    while (true) {
      c = s.find('C', c);
      if (c == std::string::npos) return;
      const bool opens = (c == 0 || IsBlank(s[c - 1]) || s[c - 1] == ';') && c + 1 < s.size() &&
                         IsBlank(s[c + 1]);
      if (opens) break;
      ++c;
    }
    pos = c + 1;
    int32_t code = -1;
    // An entry without a number is passed over, but it still uses up one of the 256 turns.
    if (!ReadInt(s, pos, code)) continue;
    const size_t n = s.find('N', pos);
    if (n == std::string::npos) return;
    pos = n + 1;
    const std::string name = ReadName(s, pos);
    if (code >= 0 && code < 256) font.Slots[size_t(code)].Name = name;
  }
}

// A glyph left out goes into one list of the report, once: a name the
// metrics could not place is met again among the charstrings.
void LeaveOut(TType1Font& font, std::vector<std::string>& list, const std::string& name) {
  for (const auto* kept : {&font.Refused, &font.NoRoom})
    if (std::find(kept->begin(), kept->end(), name) != kept->end()) return;
  list.push_back(name);
}

// A slot is free as long as its name is empty, so whoever takes one must give it a name before the
// next search. Gives -1 when the spare range is full.
int32_t NextSpareSlot(const TType1Font& font) {
  for (int32_t s = kType1FirstSpareSlot; s < kType1Slots; ++s)
    if (font.Slots[size_t(s)].Name.empty()) return s;
  return -1;
}

// The text after a key up to a set of stop characters.
std::string Field(const std::string& line, const char* key, const char* stops) {
  const size_t at = line.find(key);
  if (at == std::string::npos) return {};
  size_t p = at + std::strlen(key);
  // A zero byte in the line ends the copy too, because strchr also finds the terminator of the
  // stop list.
  std::string out;
  while (p < line.size() && std::strchr(stops, line[p]) == nullptr) out.push_back(line[p++]);
  return out;
}

void ReadMetricLine(TType1Font& font, const std::string& line) {
  // Reading starts behind the "C". A line such as "CH <41>" has no number there and is dropped.
  size_t pos = 1;
  int32_t code = -1;
  if (!ReadInt(line, pos, code)) return;
  if (code < -1 || code > 255) return;
  TType1Slot entry;
  size_t p = line.find("WX");
  int32_t v = 0;
  if (p != std::string::npos && ReadInt(line, p += 2, v)) entry.AdvanceWidth = Clamp16(v);
  p = line.find("; N ");
  if (p != std::string::npos) {
    // Three characters on is the blank behind the letter, which the reader skips by itself.
    p += 3;
    entry.Name = ReadName(line, p);
  }
  p = line.find("; B ");
  if (p != std::string::npos) {
    p += 3;
    for (int16_t& b : entry.Box) {
      // A box cut short keeps the values read so far; the others stay at their defaults.
      if (!ReadInt(line, p, v)) break;
      b = Clamp16(v);
    }
  }
  if (entry.Name.empty()) return;
  // A name the mapping places goes straight to its slot, so it never waits
  // for a spare slot; the others take the next spare one.
  if (font.Mapping) {
    for (int32_t s = 1; s <= 255; ++s)
      if (font.Slots[size_t(s)].Name == entry.Name) {
        // The whole entry replaces the slot, which until now held just the name from the mapping.
        // The search takes the lowest slot from 1 to 255 with that name.
        font.Slots[size_t(s)] = entry;
        return;
      }
  }
  // Without a mapping the code is the slot, so "C 65 ; WX 722 ; N A ;" fills slot 65. With a
  // mapping the code no longer counts: a name the mapping did not place goes to a spare slot, as
  // do unencoded glyphs with code -1.
  int32_t slot = code;
  if (code == -1 || font.Mapping) {
    slot = NextSpareSlot(font);
    if (slot < 0) {
      // More names than spare slots: the entry is left out.
      LeaveOut(font, font.NoRoom, entry.Name);
      return;
    }
  }
  font.Slots[size_t(slot)] = entry;
}

void ReadMetrics(TType1Font& font, const std::string& text) {
  const std::string s = text.substr(0, kWindowBytes);
  const std::string full = Field(s, "FullName ", "\r\n");
  font.FullName = full.substr(0, 39);
  size_t cap = s.find("CapHeight ");
  int32_t v = 0;
  if (cap != std::string::npos && ReadInt(s, cap += 10, v)) font.CapHeight = Clamp16(v);
  size_t start = s.find("StartCharMetrics ");
  int32_t count = 0;
  // The count bounds the loop below; without it there is nothing to go by and the import ends with
  // an error.
  if (start == std::string::npos || !ReadInt(s, start += 17, count)) {
    font.Result = kType1NoCharMetrics;
    return;
  }
  size_t pos = start;
  for (int32_t i = 0; i < count && pos < s.size();) {
    // Either line end character splits the text. A CR LF pair therefore gives an empty line in
    // between, which is skipped below without being counted.
    const size_t eol = std::min(s.find_first_of("\r\n", pos), s.size());
    const std::string line = s.substr(pos, eol - pos);
    pos = eol + 1;
    std::string upper = line;
    for (char& ch : upper) ch = char(std::toupper(uint8_t(ch)));
    // Stops at the end of the section even if the count promised more lines; the comparison
    // ignores case.
    if (upper.rfind("END", 0) == 0) break;
    if (line.empty() || line[0] != 'C') continue;
    ReadMetricLine(font, line);
    ++i;
  }
}

// --- Decryption ------------------------------------------------------------------------------

std::string Decrypt(const uint8_t* data, size_t n, uint16_t key) {
  std::string out(n, '\0');
  uint16_t r = key;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t c = data[i];
    // The high byte of the running key uncovers the byte, and the encrypted byte, not the plain
    // one, feeds the next key modulo 65536. With key 4330 a first byte of 16 gives 0, since 4330
    // >> 8 is 16, and the next key is 48945.
    out[i] = char(c ^ (r >> 8));
    r = uint16_t((c + r) * 52845u + 22719u);
  }
  return out;
}

// Two layers use the same cipher: the first key opens the part behind "eexec", the second the
// subroutines and charstrings found inside it.
constexpr uint16_t kEexecKey = 55665, kCharKey = 4330;

// The clear text and the encrypted part of the file. A segmented file is
// taken apart by its segment headers; a plain one is split after "eexec".
bool SplitFontFile(const std::string& pfb, std::string& clear, std::string& encrypted,
                   int16_t& result) {
  const auto* b = reinterpret_cast<const uint8_t*>(pfb.data());
  if (pfb.size() >= 6 && b[0] == 0x80 && b[1] == 1) {
    size_t pos = 0;
    while (pos + 2 <= pfb.size() && b[pos] == 0x80 && b[pos + 1] != 3) {
      if (pos + 6 > pfb.size()) break;
      const uint8_t kind = b[pos + 1];
      // The length is stored low byte first: 00 02 00 00 means 512 bytes.
      const uint32_t length = uint32_t(b[pos + 2]) | uint32_t(b[pos + 3]) << 8 |
                              uint32_t(b[pos + 4]) << 16 | uint32_t(b[pos + 5]) << 24;
      pos += 6;
      // A length past the end of the file is cut to what is there, so a shortened file still gives
      // its readable part.
      const size_t n = std::min<size_t>(length, pfb.size() - pos);
      // Once encrypted data has been collected, a further text segment is the trailer and ends the
      // loop. Several binary segments in a row are joined.
      if (kind == 1 && encrypted.empty())
        clear.append(pfb, pos, n);
      else if (kind == 2)
        encrypted.append(pfb, pos, n);
      else
        break;
      pos += n;
    }
    const size_t at = clear.substr(0, kWindowBytes).find("eexec");
    if (at == std::string::npos) {
      result = kType1NoEexec;
      return false;
    }
    // Text after eexec in the clear segment belongs to the encrypted part.
    size_t p = at + 5;
    while (p < clear.size() && IsBlank(clear[p])) ++p;
    encrypted.insert(0, clear.substr(p));
    return true;
  }
  const size_t at = pfb.substr(0, kWindowBytes).find("eexec");
  if (at == std::string::npos) {
    result = kType1NoEexec;
    return false;
  }
  clear = pfb.substr(0, at);
  size_t p = at + 5;
  while (p < pfb.size() && (pfb[p] == '\r' || pfb[p] == '\n')) ++p;
  // A file without a leading segment header may still have one in front of the binary part; its
  // six bytes must not reach the decryption, or every key after them would be wrong.
  if (p + 6 <= pfb.size() && b[p] == 0x80 && b[p + 1] == 2) p += 6;
  encrypted = pfb.substr(std::min(p, pfb.size()));
  return true;
}

// Reads "<length> <token> " and the binary bytes behind it, decrypted
// without their first four. False when the length is not a number or
// reaches past the data.
bool ReadBinary(const std::string& text, size_t& pos, std::string& bytes) {
  // For "dup 5 12 RD " the caller has read the 5; here 12 is the length, RD is skipped and the 12
  // bytes behind its blank are taken. On success the position ends right behind them.
  int32_t length = 0;
  if (!ReadInt(text, pos, length) || length < 0) return false;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  while (pos < text.size() && !IsBlank(text[pos])) ++pos;  // RD or -|
  // Exactly one blank is skipped, because the first binary byte may itself have the value of a
  // blank.
  ++pos;                                                    // its one blank
  // The first test must come first: with the position past the end, the unsigned subtraction would
  // wrap to a huge value.
  if (pos > text.size() || size_t(length) > text.size() - pos) return false;
  const std::string plain =
      Decrypt(reinterpret_cast<const uint8_t*>(text.data()) + pos, size_t(length), kCharKey);
  // The first four bytes are random filler of the encryption. Data of four bytes or fewer gives an
  // empty string, which still counts as read.
  bytes = plain.size() > 4 ? plain.substr(4) : std::string();
  pos += size_t(length);
  return true;
}

// --- Charstrings --------------------------------------------------------------------------------

class CharstringReader {
 public:
  // Both subroutine arguments are held by reference and must outlive the reader. The starts hold
  // one entry more than there are subroutines, so number n covers the bytes from entry n up to
  // entry n + 1.
  CharstringReader(TType1Font& font, const std::string& subrData,
                   const std::vector<size_t>& subrStarts)
      : font_(font), subrData_(subrData), subrStarts_(subrStarts) {}

  // Interprets one charstring into the slot; false when the glyph had to
  // be refused (its words are then taken back).
  bool Run(int32_t slot, const std::string& charstring) {
    TType1Slot& s = font_.Slots[size_t(slot)];
    const size_t startWords = font_.Outlines.size();
    s.Start = int32_t(startWords);
    s.Length = 0;
    if (charstring.size() > kCharBuffer - kCharStart) return Refuse(s, startWords);
    // The buffer is filled anew for each glyph, since subroutine calls overwrite the part already
    // read.
    buffer_.assign(kCharBuffer, 0);
    std::memcpy(buffer_.data() + kCharStart, charstring.data(), charstring.size());
    size_t pos = kCharStart;
    const size_t end = kCharStart + charstring.size();
    x_ = y_ = 0;
    startX_ = startY_ = 0;
    contourStart_ = true;
    stackSize_ = 0;
    while (pos < end) {
      const uint8_t v = buffer_[pos++];
      if (v >= 32) {
        // A number cut off by the end of the data ends the glyph, but what was drawn before it is
        // kept.
        if (!Number(v, pos, end)) break;
        continue;
      }
      uint8_t op = v;
      uint8_t escaped = 0;
      if (op == 12) {
        if (pos >= end) break;
        escaped = buffer_[pos++];
      }
      if (op == 14) break;  // endchar
      if (op == 10) {
        if (!CallSubr(pos)) return Refuse(s, startWords);
        stackSize_ = 0;
        continue;
      }
      // An accented glyph made of two others needs no further operators, so the charstring ends
      // here.
      if (op == 12 && escaped == 6) {
        Seac(s, startWords);
        break;
      }
      if (!Operator(op, escaped)) return Refuse(s, startWords);
      stackSize_ = 0;
    }
    s.Length = int32_t(font_.Outlines.size() - startWords);
    if (size_t(s.Length) > kGlyphWordLimit) return Refuse(s, startWords);
    return true;
  }

 private:
  bool Refuse(TType1Slot& s, size_t startWords) {
    // The words must go before the next glyph starts, as its start is the size of the list. The
    // slot keeps its name and metrics and is written as a character without strokes.
    font_.Outlines.resize(startWords);
    s.Length = 0;
    LeaveOut(font_, font_.Refused, s.Name);
    return false;
  }

  bool Number(uint8_t v, size_t& pos, size_t end) {
    int32_t value = 0;
    // One byte covers -107 to 107: 32 gives -107, 139 gives 0 and 246 gives 107.
    if (v <= 246) {
      value = v - 139;
    } else if (v <= 250) {
      if (pos >= end) return false;
      // Two bytes cover 108 to 1131: 247, 0 gives 108 and 250, 255 gives 3 * 256 + 255 + 108 =
      // 1131. The next branch mirrors this for -108 to -1131.
      value = (v - 247) * 256 + buffer_[pos++] + 108;
    } else if (v <= 254) {
      if (pos >= end) return false;
      value = -(v - 251) * 256 - buffer_[pos++] - 108;
    } else {
      if (end - pos < 4) return false;
      const uint32_t big = uint32_t(buffer_[pos]) << 24 | uint32_t(buffer_[pos + 1]) << 16 |
                           uint32_t(buffer_[pos + 2]) << 8 | uint32_t(buffer_[pos + 3]);
      pos += 4;
      // The stack holds 16-bit values, so the low half is kept with its sign: 00 00 03 E8 gives
      // 1000, FF FF FF 9C gives -100.
      value = int16_t(uint16_t(big & 0xFFFF));
    }
    // Numbers beyond the 24th are dropped, though their bytes have been consumed, so the reading
    // stays in step.
    if (stackSize_ < kStack) stack_[stackSize_++] = int16_t(value);
    return true;
  }

  // The subroutine's bytes go just in front of the position, where the
  // reading goes on.
  bool CallSubr(size_t& pos) {
    if (stackSize_ < 1) return true;
    const int32_t n = stack_[stackSize_ - 1];
    // Numbers 0 to 3 are reserved by the format for flex and hint replacement. They are passed
    // over, as are negative numbers and those the font does not hold.
    if (n < 4) return true;
    if (size_t(n) + 1 >= subrStarts_.size()) return true;
    const size_t a = subrStarts_[size_t(n)], b = subrStarts_[size_t(n) + 1];
    const size_t length = b - a;
    if (length > pos) return false;  // the copies no longer fit in front
    // With the position at 1030 and 10 bytes to insert, the copy fills 1020 to 1029 and reading
    // goes on at 1020, running straight on into 1030. What it overwrites has already been read.
    // The return operator at the end of the copy has no effect in Operator, so no call stack is
    // needed.
    std::memcpy(buffer_.data() + pos - length, subrData_.data() + a, length);
    pos -= length;
    return true;
  }

  void Put(int16_t w) { font_.Outlines.push_back(w); }

  void MoveTo(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
    // A move writes no words; it just sets the point where the next contour will start. Of several
    // moves in a row the last one counts, and a contour without strokes leaves nothing behind.
    if (contourStart_) {
      startX_ = x;
      startY_ = y;
    }
  }
  void BeginPiece() {
    // The move record is written with the first stroke. After a side bearing of 50, a move by (10,
    // 20) and a line by (30, 0), the words are a move to (60, 20) and a line to (90, 20).
    if (!contourStart_) return;
    Put(kType1Move);
    Put(Clamp16(startX_));
    Put(Clamp16(startY_));
    contourStart_ = false;
  }
  void LineTo(int32_t dx, int32_t dy) {
    BeginPiece();
    // The pen itself is kept unclamped in 32 bits; clamping applies just to the stored words, so
    // one far point does not shift those after it.
    x_ += dx;
    y_ += dy;
    Put(kType1Line);
    Put(Clamp16(x_));
    Put(Clamp16(y_));
  }
  void CurveTo(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t dx3, int32_t dy3) {
    BeginPiece();
    // Each pair is relative to the point before it: from (0, 0) the values 10, 0, 10, 10, 0, 10
    // give the points (10, 0), (20, 10) and (20, 20).
    const int32_t x1 = x_ + dx1, y1 = y_ + dy1;
    const int32_t x2 = x1 + dx2, y2 = y1 + dy2;
    x_ = x2 + dx3;
    y_ = y2 + dy3;
    for (int32_t w : {int32_t(kType1Curve), x1, y1, x2, y2, x_, y_}) Put(Clamp16(w));
  }

  // False when the glyph's words pass their limit.
  bool Operator(uint8_t op, uint8_t escaped) {
    const int16_t* a = stack_;
    const int n = stackSize_;
    switch (op) {
      case 13:  // hsbw
        // The left side bearing sets the pen's start. The width behind it is not used, as the
        // widths come from the metrics. Here as below, an operator with too few numbers is
        // ignored.
        if (n >= 2) x_ = a[0];
        break;
      case 12:
        if (escaped == 7 && n >= 4) x_ = a[0];  // sbw
        break;
      case 21:
        if (n >= 2) MoveTo(x_ + a[0], y_ + a[1]);
        break;
      case 22:
        if (n >= 1) MoveTo(x_ + a[0], y_);
        break;
      case 4:
        if (n >= 1) MoveTo(x_, y_ + a[0]);
        break;
      case 5:
        if (n >= 2) LineTo(a[0], a[1]);
        break;
      case 6:
        if (n >= 1) LineTo(a[0], 0);
        break;
      case 7:
        if (n >= 1) LineTo(0, a[0]);
        break;
      case 8:
        if (n >= 6) CurveTo(a[0], a[1], a[2], a[3], a[4], a[5]);
        break;
      case 30:
        // This curve starts vertical and ends horizontal, the next operator's the other way round;
        // the two values known to be zero are not in the charstring.
        if (n >= 4) CurveTo(0, a[0], a[1], a[2], a[3], 0);
        break;
      case 31:
        if (n >= 4) CurveTo(a[0], 0, a[1], a[2], 0, a[3]);
        break;
      case 9:
        // No closing line is written here; Type1FontFileBytes adds it when the contour does not
        // end at its start.
        contourStart_ = true;
        break;
      default:
        // Hints, returns and unknown operators draw nothing; Run clears their numbers from the
        // stack.
        break;
    }
    return font_.Outlines.size() - glyphStart_ <= kGlyphWordLimit;
  }

  // Appends the words of a slot, points moved by (dx, dy); stops at a word
  // that is no record.
  void AppendSlot(int32_t slot, int32_t dx, int32_t dy) {
    if (slot < 0 || slot >= kType1Slots) return;
    const TType1Slot& from = font_.Slots[size_t(slot)];
    size_t p = size_t(from.Start);
    // The end is fixed before the loop, so the words appended here are not read again. A slot that
    // names itself adds nothing, because its length is 0 until Run has finished.
    const size_t end = std::min(font_.Outlines.size(), size_t(from.Start) + size_t(from.Length));
    while (p < end) {
      const int16_t code = font_.Outlines[p];
      const size_t points = code == kType1Curve ? 3 : (code == kType1Line || code == kType1Move) ? 1 : 0;
      if (points == 0 || end - p < 1 + 2 * points) return;
      // Stops before a record that would pass the limit, so the list ends with a whole record.
      if (font_.Outlines.size() - glyphStart_ + 1 + 2 * points > kGlyphWordLimit) return;
      Put(code);
      for (size_t i = 0; i < points; ++i) {
        // Read before the push: the vector may move.
        const int32_t x = font_.Outlines[p + 1 + 2 * i], y = font_.Outlines[p + 2 + 2 * i];
        Put(Clamp16(x + dx));
        Put(Clamp16(y + dy));
      }
      p += 1 + 2 * points;
    }
  }

  void Seac(TType1Slot&, size_t) {
    if (stackSize_ < 5) return;
    // Base and accent are used directly as slot numbers. Both outlines must have been read before
    // this glyph, as a slot not yet run has no words to copy.
    const int32_t asb = stack_[0], adx = stack_[1], ady = stack_[2];
    const int32_t base = stack_[3], accent = stack_[4];
    AppendSlot(base, 0, 0);
    // The accent's own bearing is taken off and this glyph's added: with a bearing of 50, adx 120
    // and asb 40 it moves by 130, so its left edge goes from 40 to 170 = 50 + 120.
    AppendSlot(accent, adx + x_ - asb, ady);
  }

  static constexpr int kStack = 24;
  TType1Font& font_;
  const std::string& subrData_;
  const std::vector<size_t>& subrStarts_;
  std::vector<uint8_t> buffer_;
  int16_t stack_[kStack] = {};
  int stackSize_ = 0;
  int32_t x_ = 0, y_ = 0, startX_ = 0, startY_ = 0;
  bool contourStart_ = true;

 public:
  // The caller sets this to the size of the outline list before each Run. Operator and AppendSlot
  // count the glyph's words from it; an old value would charge earlier glyphs to this one.
  size_t glyphStart_ = 0;
};

int32_t SlotOfName(TType1Font& font, const std::string& name) {
  for (int32_t s = 0; s < kType1Slots; ++s)
    if (font.Slots[size_t(s)].Name == name) return s;
  const int32_t spare = NextSpareSlot(font);
  // Writing the name claims the slot, so the next search passes it by. A glyph placed this way has
  // no box or width from the metrics.
  if (spare >= 0) font.Slots[size_t(spare)].Name = name;
  return spare;
}

}  // namespace

void ReadType1Metrics(TType1Font& font, const std::string* mapping, const std::string* metrics) {
  font.Slots.assign(kType1Slots, TType1Slot{});
  // The mapping comes first because ReadMetricLine looks for its names in the slots.
  if (font.Mapping && mapping) ReadMapping(font, *mapping);
  if (!metrics) {
    // Without metrics a cap height of 1000 gives scale 1 in the writer.
    font.CapHeight = 1000;
    return;
  }
  ReadMetrics(font, *metrics);
}

void ReadType1Outlines(TType1Font& font, const std::string& pfb) {
  std::string clear, encrypted;
  if (!SplitFontFile(pfb, clear, encrypted, font.Result)) return;
  const std::string text =
      Decrypt(reinterpret_cast<const uint8_t*>(encrypted.data()), encrypted.size(), kEexecKey);
  size_t pos = text.find("/Private");
  if (pos == std::string::npos || (pos = text.find("/Subrs ", pos)) == std::string::npos) {
    font.Result = kType1BadPrivate;
    return;
  }
  pos += 7;
  int32_t count = 0;
  if (!ReadInt(text, pos, count) || count < 0 || size_t(count) >= kSubrTable) {
    font.Result = kType1BadPrivate;
    return;
  }
  // A count of 0 still allows one try; if the next "dup" has no number behind it, the loop ends
  // without a subroutine.
  if (count == 0) count = 1;
  std::string subrData;
  std::vector<size_t> starts{0};
  for (int32_t i = 0; i < count; ++i) {
    const size_t dup = text.find("dup ", pos);
    if (dup == std::string::npos) break;
    // A copy is advanced, so when no number follows the position stays in front of this "dup" and
    // the search for the charstrings misses nothing.
    size_t at = dup + 4;
    int32_t number = 0;
    // "dup" without a number is no subroutine: the list has ended.
    if (!ReadInt(text, at, number)) break;
    pos = at;
    std::string bytes;
    if (!ReadBinary(text, pos, bytes)) {
      font.Result = kType1BadPrivate;
      return;
    }
    if (subrData.size() + bytes.size() > kSubrDataLimit) {
      font.Result = kType1BadPrivate;
      return;
    }
    subrData += bytes;
    starts.push_back(subrData.size());
  }
  pos = text.find("/CharStrings ", pos);
  if (pos == std::string::npos) {
    font.Result = kType1BadPrivate;
    return;
  }
  pos += 13;
  // Skip the count and "dict dup begin" up to the first entry.
  CharstringReader reader(font, subrData, starts);
  while (pos < text.size()) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos >= text.size()) break;
    if (text[pos] != '/') {
      // Words that do not start with a slash are passed over, among them the count and the token
      // closing each entry; the word "end" closes the dictionary.
      size_t e = pos;
      while (e < text.size() && !IsBlank(text[e])) ++e;
      if (text.compare(pos, e - pos, "end") == 0) break;
      pos = e;
      continue;
    }
    ++pos;
    std::string name;
    while (pos < text.size() && !IsBlank(text[pos])) {
      if (name.size() < kNameLength) name.push_back(text[pos]);
      ++pos;
    }
    std::string bytes;
    if (!ReadBinary(text, pos, bytes)) {
      // A length that is no number may be a word of the dictionary's own
      // header; a length past the data ends the reading.
      continue;
    }
    const int32_t slot = SlotOfName(font, name);
    if (slot < 0) {
      LeaveOut(font, font.NoRoom, name);
      continue;
    }
    reader.glyphStart_ = font.Outlines.size();
    // The return value is not needed here: Run has already entered a refused glyph in the report,
    // and the next glyph can follow at once.
    reader.Run(slot, bytes);
  }
}

// Characters 32 to 255 take their outlines from the slot of the same number plus firstSlot. With 0
// these are slots 32 to 255, with 224 slots 256 to 479. The result is the header's bytes followed
// by the records.
std::string Type1FontFileBytes(const TType1Font& font, const std::string& fontName,
                               int32_t firstSlot) {
  TFontFileHeaderRec h = DefaultFontHeader();
  h.Flag = 0;
  SetHeaderString(h.FontName, sizeof h.FontName, fontName.substr(0, 32));
  h.KerningFactor = 0;
  // Scales the cap height to 1000 hundredths, that is 10 units: with a cap height of 700, a y of
  // 700 becomes 1000 and is written as 10.0. Cap heights outside 11 to 29999 leave the size
  // unchanged.
  const double scale =
      font.CapHeight >= 11 && font.CapHeight <= 29999 ? 1000.0 / font.CapHeight : 1.0;
  auto value = [&](int32_t v) {
    // Rounds to whole hundredths; a result that does not fit 16 bits becomes 0.
    const double r = std::nearbyint(v * scale);
    return r < -32768.0 || r > 32767.0 ? 0.0 : r / 100.0;
  };
  std::string data;
  for (int32_t c = 32; c <= 255; ++c) {
    // The offset is noted before the character's records are added, so a character without an
    // outline has the same offset as the next.
    SetCharOffset(h, c, int32_t(data.size()));
    const TType1Slot& s = font.Slots[size_t(c + firstSlot)];
    const int32_t llx = s.Box[0];
    const int32_t boxWidth = int32_t(s.Box[2]) - llx;
    // The stored width is that of the glyph's box, not the advance width, which matches outlines
    // moved to the left edge by llx. A box width below 0 or above 1000 font units is stored as 0.
    SetCharWidthStored(
        h, c, int16_t(boxWidth >= 0 && boxWidth <= 1000 ? std::nearbyint(boxWidth * scale) : 0));
    const size_t begin = std::min(size_t(std::max(s.Start, 0)), font.Outlines.size());
    const size_t end = std::min(font.Outlines.size(), begin + size_t(std::max(s.Length, 0)));
    bool any = false;
    int32_t startX = 0, startY = 0, lastX = 0, lastY = 0;
    auto close = [&] {
      // Draws back to the start if the contour ended elsewhere: (0, 0), (100, 0), (100, 700) gets
      // one more line to (0, 0). Taking over the start as last point keeps a second call from
      // drawing it again.
      if (any && (lastX != startX || lastY != startY)) {
        AppendCompactRecord(data, kGlyphDraw, value(startX - llx), value(startY));
        lastX = startX;
        lastY = startY;
      }
    };
    auto point = [&](uint8_t code, int32_t x, int32_t y) {
      AppendCompactRecord(data, code, value(x - llx), value(y));
      lastX = x;
      lastY = y;
    };
    for (size_t p = begin; p < end;) {
      const int16_t code = font.Outlines[p];
      const size_t n = code == kType1Curve ? 7 : 3;
      // An unknown code or a record cut short ends this character, since the length of what
      // follows cannot be known.
      if ((code != kType1Line && code != kType1Move && code != kType1Curve) || end - p < n) break;
      const int16_t* w = &font.Outlines[p + 1];
      if (code == kType1Move) {
        // The previous contour must be closed before the new move replaces its start point.
        close();
        point(kGlyphMove, w[0], w[1]);
        startX = w[0];
        startY = w[1];
        any = true;
      } else if (code == kType1Line) {
        point(kGlyphDraw, w[0], w[1]);
      } else {
        point(kGlyphBezier1, w[0], w[1]);
        point(kGlyphBezier2, w[2], w[3]);
        point(kGlyphBezierEnd, w[4], w[5]);
      }
      p += n;
    }
    close();
  }
  // The extra entry 256 marks the end of the data, so that the last character also has a following
  // offset.
  SetCharOffset(h, 256, int32_t(data.size()));
  SetCharWidthStored(h, 256, 0);
  return std::string(reinterpret_cast<const char*>(&h), sizeof h) + data;
}

// The bytes go to a temporary file beside the target, which takes the target's name after the
// writing has succeeded. On a reported failure the temporary file is removed.
bool WriteType1FontFile(const TType1Font& font, const std::string& fontName,
                        const std::string& file, int32_t firstSlot) {
  const std::string bytes = Type1FontFileBytes(font, fontName, firstSlot);
  const std::string temporary = file + ".$$$";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out.good()) {
      out.close();
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), file.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool WriteType1FontFiles(const TType1Font& font, const std::string& mainFile,
                         const std::string& specialFile) {
  // The special file is tried even if the main one failed, and the result is true when both
  // succeeded or no special file was asked for.
  bool ok = WriteType1FontFile(font, font.FullName, mainFile, 0);
  if (!specialFile.empty())
    ok = WriteType1FontFile(font, "SonderZ. " + font.FullName, specialFile, 224) && ok;
  return ok;
}

namespace {

bool ReadFileBytes(const std::string& name, std::string& bytes, size_t limit) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0);
  // A file longer than the limit is cut, not refused, and the caller is not told.
  bytes.assign(size_t(std::min<std::streamoff>(size, std::streamoff(limit))), '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  bytes.resize(size_t(in.gcount()));
  return true;
}

}  // namespace

int16_t ConvertType1Font(const std::string& basePath, const std::string& mainFile,
                         const std::string& specialFile, const std::string& mappingFile,
                         TType1Font* keep) {
  TType1Font font;
  font.Result = 0;
  std::string mapping;
  // An empty name means a conversion without mapping, where the codes in the metrics decide the
  // slots.
  if (!mappingFile.empty()) {
    if (ReadFileBytes(mappingFile, mapping, kWindowBytes))
      font.Mapping = true;
    else
      font.Result = kType1NoMapping;
  }
  std::string pfb;
  // Both spellings of the extension are tried, for file systems that tell capitals from small
  // letters.
  if (!ReadFileBytes(basePath + ".PFB", pfb, kLargestFontFile) &&
      !ReadFileBytes(basePath + ".pfb", pfb, kLargestFontFile)) {
    font.Result = kType1NoFontFile;
    if (keep) *keep = font;
    return font.Result;
  }
  std::string metrics;
  const bool haveMetrics = ReadFileBytes(basePath + ".afm", metrics, kWindowBytes) ||
                           ReadFileBytes(basePath + ".AFM", metrics, kWindowBytes);
  ReadType1Metrics(font, font.Mapping ? &mapping : nullptr, haveMetrics ? &metrics : nullptr);
  if (font.Result >= 0) ReadType1Outlines(font, pfb);
  // Nothing is written after a negative result. A failed write sets its own code only if no other
  // result is already there.
  if (font.Result >= 0 && !WriteType1FontFiles(font, mainFile, specialFile) && font.Result == 0)
    font.Result = kType1NoMemory;
  // The caller receives the font after a failure too, with the lists of glyphs left out so far.
  if (keep) *keep = font;
  return font.Result;
}

void Type1TargetNames(const std::string& pfbPath, const std::string& folder, std::string& main,
                      std::string& special) {
  const size_t slash = pfbPath.find_last_of("/\\");
  std::string name = slash == std::string::npos ? pfbPath : pfbPath.substr(slash + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  // The names keep to eight characters: "GARAMOND3.PFB" gives "GARAMOND.ZZE" and "GARAMONS.ZZE",
  // while "ABC.PFB" gives "ABC.ZZE" and, filled up to seven, "ABC____S.ZZE".
  main = folder + name.substr(0, 8) + ".ZZE";
  std::string seven = name.substr(0, 7);
  while (seven.size() < 7) seven.push_back('_');
  special = folder + seven + "S.ZZE";
}

}  // namespace zarn
