/*
 * Keeps one stroke font current and lets the rest of the program read and change it. LoadFontFile
 * picks the file, and ReadFontFile fills the shared state from it in a fixed order: header first,
 * then glyph data and class table, whose places are computed from the header's offsets. Glyph
 * lookups go through GlyphRange, which refuses offsets the file cannot back, and GlyphRecordReader
 * then walks the records from the cache or from the file. ReplaceGlyph works on the file itself
 * and reloads afterwards, while widths and kerning are changed in memory and written back by their
 * own steps. An empty CurrentFontFile means that no font is current.
 */
#include "fonts/font_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/platform_helpers.h"
#include "foundation/short_strings.h"
#include "foundation/texts.h"

namespace zarn {

std::string CurrentFontFile;
TFontFileHeaderRec CurrentFontHeader = DefaultFontHeader();
std::unique_ptr<std::vector<uint8_t>> GlyphCache;
std::unique_ptr<TKerningClassTable> KerningClasses;

namespace {

// Twelve name characters plus the four of ".ZZE".
constexpr size_t kFontFileNameMax = 16;
constexpr int32_t kElementGroup = 200;
// Glyph bytes from the current file: what the file really holds behind the
// header, which may be less than its character table claims.
int32_t GlyphDataAvailable = 0;
// The damaged font last reported, so that a text drawn line by line does
// not repeat the report for every line.
std::string LastDamagedFont;

// Only a to z change; bytes of accented letters pass through as they are.
std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return s;
}

// The part of a path behind its last folder separator.
std::string WithoutFolder(const std::string& path) {
  const size_t slash = path.find_last_of("/\\:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Allocates the block zeroed on first use. The class map is refilled on every call, but the table
// and Present of an existing block stay, so callers set those themselves.
void EnsureClassBlock() {
  if (!KerningClasses) {
    KerningClasses = std::make_unique<TKerningClassTable>();
    std::memset(KerningClasses->ClassTable, 0, sizeof KerningClasses->ClassTable);
    KerningClasses->Present = 0;
  }
  for (int32_t i = 0; i < kFontCharEntries; ++i)
    KerningClasses->ClassMap[i] = KerningClassOf(i + kFirstFontChar);
}

// Step 6 of loading: the empty font in memory and on disk.
void WriteEmptyFont(const std::string& fileName) {
  CurrentFontHeader = DefaultFontHeader();
  TFileVar f;
  Assign(f, fileName);
  Rewrite(f, 1);
  if (f.IsOpen()) {
    uint16_t written = 0;
    BlockWrite(f, &CurrentFontHeader, uint16_t(kFontHeaderSize), written);
    Close(f);
  }
  // An empty vector rather than null, because null tells GlyphRecordReader to fetch glyph bytes
  // from the file.
  GlyphCache = std::make_unique<std::vector<uint8_t>>();
  GlyphDataAvailable = 0;
  EnsureClassBlock();
  KerningClasses->Present = 0;
}

// The glyph data (and the class table behind it) of the open file, whose
// position is just behind the header.
void CacheGlyphData(TFileVar& f) {
  // GlyphDataEnd reads CurrentFontHeader, so the header of this file must already be in place.
  const int32_t end = GlyphDataEnd();
  const int32_t inFile = std::max<int32_t>(0, FileSize(f) - kFontHeaderSize);
  // If the header claims 5000 bytes and only 3000 follow it, 3000 are available, and GlyphRange
  // then refuses a glyph that ends at 3200.
  GlyphDataAvailable = end < 0 ? 0 : std::min(end, inFile);
  // The limit is tested on the size the header claims, not on the bytes found. Without a cache,
  // each GlyphRecordReader opens the font file itself.
  if (end > kGlyphCacheSize || end < 0) {
    GlyphCache.reset();
  } else {
    if (!GlyphCache) GlyphCache = std::make_unique<std::vector<uint8_t>>();
    GlyphCache->assign(size_t(GlyphDataAvailable), 0);
    uint32_t got = 0;
    if (GlyphDataAvailable > 0) BlockRdL(f, GlyphCache->data(), uint32_t(GlyphDataAvailable), got);
    // After a short read the cache and the available count shrink together; GlyphRange relies on
    // the count to keep Refill inside the cache.
    GlyphCache->resize(got);
    GlyphDataAvailable = int32_t(got);
  }
  LoadKerningClassTable(f);
}

// Reads the header of the named file and caches its data; false when the
// file holds no complete header.
bool ReadFontFile(const std::string& fileName) {
  TFileVar f;
  Assign(f, fileName);
  Reset(f, 1, 0);
  if (!f.IsOpen()) return false;
  // Read into a local first, so that a file too short for a header leaves the current header
  // untouched.
  TFontFileHeaderRec header;
  uint16_t got = 0;
  BlockRead(f, &header, uint16_t(kFontHeaderSize), got);
  if (got < kFontHeaderSize) {
    Close(f);
    return false;
  }
  CurrentFontHeader = header;
  CacheGlyphData(f);
  Close(f);
  return true;
}

// Every call is logged, but the warning appears only when the name differs from the one last
// reported.
void ReportDamagedFont(const std::string& fileName) {
  AppendLogLine(0, "Font " + fileName + " : " + GetText(1234, -39));
  if (LastDamagedFont == fileName) return;
  LastDamagedFont = fileName;
  ShowWarning(fileName + "\r\n" + GetText(1234, -39));
}

void WriteCurrentHeader() {
  TFileVar f;
  Assign(f, CurrentFontFile);
  // Reset keeps the contents of the file, so only the header at its start is overwritten and the
  // glyph data behind it survives.
  Reset(f, 1, 2);
  if (!f.IsOpen()) return;
  uint16_t written = 0;
  BlockWrite(f, &CurrentFontHeader, uint16_t(kFontHeaderSize), written);
  Close(f);
}

int32_t PairValue(uint8_t first, uint8_t second) {
  // A negative slot means the pair has no place in the header's table; it counts as kerning 0.
  const int32_t slot = KerningPairIndex(first, second);
  return slot < 0 ? 0 : int32_t(CurrentFontHeader.PairKerning[slot]);
}

int32_t ClassIndex(uint8_t first, uint8_t second) {
  if (!KerningClasses) return -1;
  const uint8_t a = KerningClassOf(first);
  const uint8_t b = KerningClassOf(second);
  // Class 0 marks a character without class kerning. Classes count from 1, so with 80 classes a =
  // 2 and b = 5 give 80 + 5 = 85, and index 0 is not used.
  if (a == 0 || b == 0) return -1;
  return (a - 1) * kKerningClasses + b;
}

// The range is symmetric: 200 becomes 127 and -200 becomes -127, so -128 is never stored.
int8_t ClampKerning(int32_t v) { return int8_t(std::clamp(v, -127, 127)); }

// A float read from a glyph: not finite or beyond 100000 counts as damaged.
float CheckedCoordinate(float v, int32_t& damaged) {
  if (!std::isfinite(v) || std::fabs(v) > 100000.0f) {
    // The value is replaced by 0 and counted, so the rest of the glyph can still be read and the
    // caller can report once for all of them.
    ++damaged;
    return 0.0f;
  }
  return v;
}

void PutFloatBytes(std::string& out, float v) {
  uint8_t b[4];
  StoreFloatLE(b, v);
  out.append(reinterpret_cast<const char*>(b), 4);
}

// The glyph records for the element records of a file (9- and 13-byte
// forms; with `layerRecords` also op 128 as a 5-byte record).
void ConvertElementRecord(const TElementRec& r, bool layerRecords, std::string& out) {
  // Ops that match none of the branches add nothing, so such elements are absent from the stored
  // glyph.
  if (const uint8_t code = FloatGlyphCode(r.Op); code != 0) {
    out.push_back(char(code));
    PutFloatBytes(out, r.X);
    PutFloatBytes(out, r.Y);
  } else if (r.Op == 13) {
    out.push_back(char(13));
    PutFloatBytes(out, r.X);
    PutFloatBytes(out, r.Y);
    PutFloatBytes(out, r.Z);
  } else if (r.Op == kOpLayer && layerRecords) {
    AppendCompactRecord(out, kGlyphLayer, r.X, r.Y);
  }
}

// The glyph of an element file as glyph bytes; false when the file cannot
// be read.
bool GlyphBytesFromElementFile(const std::string& elementFile, bool layerRecords,
                               std::string& out) {
  // The bytes are appended to out, which is not cleared here; callers pass an empty string.
  TFileVar f;
  Assign(f, elementFile);
  Reset(f, kElementRecSize, 0);
  if (!f.IsOpen()) return false;
  TElementRec group[kElementGroup];
  for (uint16_t got = 0;;) {
    BlockRead(f, group, kElementGroup, got);
    for (uint16_t i = 0; i < got; ++i) ConvertElementRecord(group[i], layerRecords, out);
    // A block that is not full marks the end: 450 records come as 200, 200 and 50, while 400 need
    // a third read that returns 0.
    if (got < kElementGroup) break;
  }
  Close(f);
  return true;
}

bool WriteWholeFile(const std::string& name, const std::string& bytes) {
  TFileVar f;
  Assign(f, name);
  Rewrite(f, 1);
  if (!f.IsOpen()) return false;
  uint32_t written = 0;
  BlockWrL(f, bytes.data(), uint32_t(bytes.size()), written);
  Close(f);
  // True only if every byte was written and no I/O error is pending after closing; ReplaceGlyph
  // puts the new file in place of the font on the strength of this.
  return written == bytes.size() && LastIOResult == 0;
}

bool ReadWholeFile(const std::string& name, std::string& bytes) {
  TFileVar f;
  Assign(f, name);
  Reset(f, 1, 0);
  if (!f.IsOpen()) return false;
  bytes.assign(size_t(std::max(0, FileSize(f))), '\0');
  uint32_t got = 0;
  BlockRdL(f, bytes.data(), uint32_t(bytes.size()), got);
  Close(f);
  // A short read still returns true with fewer bytes, so the caller has to check the size it
  // needs.
  bytes.resize(got);
  return true;
}

}  // namespace

// --- Names and loading --------------------------------------------------------------

std::string FontFileName(const std::string& name) {
  // The folder is never taken over: a font is always a file of the program
  // folder, whatever a text line names.
  std::string part = WithoutFolder(name);
  // The last extension goes first, then everything from the first remaining dot: "Text.v2.txt"
  // becomes "Text.v2", then "Text", and gives "Text.ZZE". A bare ".ZZE" leaves nothing and gives
  // the default font.
  if (name.find('.') != std::string::npos) {
    const size_t dot = part.rfind('.');
    if (dot != std::string::npos) part.resize(dot);
  }
  if (part.empty()) return kDefaultFontFile;
  if (const size_t dot = part.find('.'); dot != std::string::npos) part.resize(dot);
  if (part.empty()) return kDefaultFontFile;
  if (part.size() > kFontFileNameLength) part.resize(kFontFileNameLength);
  return part + ".ZZE";
}

void LoadFontFile(const std::string& name) {
  std::string fileName = FontFileName(name);
  if (fileName.size() > kFontFileNameMax) fileName.resize(kFontFileNameMax);
  // A font that is already current is not read again, even if its file has changed;
  // ReloadCurrentFont is the way to pick up such changes.
  if (fileName == CurrentFontFile) return;
  CurrentFontFile = fileName;
  if (!IsFilePresent(fileName)) {
    // Twelve characters are eight plus ".ZZE": a missing "ABCDEFGH.ZZE" is created as an empty
    // font, while a missing file with a longer name leaves no current font.
    if (fileName.size() <= 12 && UpperAscii(fileName.substr(fileName.size() - 4)) == ".ZZE") {
      WriteEmptyFont(fileName);
    } else {
      NoCurrentFont();
      CurrentFontFile.clear();
    }
    return;
  }
  if (!ReadFontFile(fileName)) {
    // A file too short for a header is not a font; it stays as it is.
    ReportDamagedFont(fileName);
    // Clearing the name lets a later call try the file again. Header, cache and byte count go with
    // it, or GlyphRange would go on answering from the previous font.
    CurrentFontFile.clear();
    CurrentFontHeader = DefaultFontHeader();
    GlyphCache.reset();
    GlyphDataAvailable = 0;
  }
}

// Reads the file even though its name has not changed, which LoadFontFile would not do;
// ReplaceGlyph needs this after rewriting the font.
void ReloadCurrentFont() {
  if (CurrentFontFile.empty()) {
    NoCurrentFont();
    return;
  }
  if (!ReadFontFile(CurrentFontFile)) {
    ReportDamagedFont(CurrentFontFile);
    ResetCurrentFont();
  }
}

// Only the name changes. Header and glyph data in memory stay those of the earlier font until
// ReloadCurrentFont runs, and LoadFontFile with the same name would return at once.
void SetCurrentFontFile(const std::string& path) {
  std::string name = WithoutFolder(path);
  if (name.size() > kFontFileNameMax) name.resize(kFontFileNameMax);
  CurrentFontFile = name;
  if (name.empty() || !IsFilePresent(name)) {
    CurrentFontFile.clear();
    NoCurrentFont();
  }
}

std::string GetCurrentFontFile() { return CurrentFontFile; }

void ResetCurrentFont() {
  CurrentFontFile.clear();
  CurrentFontHeader = DefaultFontHeader();
}

// The header stays in memory; with no available bytes GlyphRange finds no glyph in it.
void FreeFontData() {
  GlyphCache.reset();
  KerningClasses.reset();
  GlyphDataAvailable = 0;
  CurrentFontFile.clear();
}

void InitFontUnit() {
  GlyphCache.reset();
  KerningClasses.reset();
  GlyphDataAvailable = 0;
  CurrentFontFile.clear();
  // Forgetting the last report makes the next damaged font show its warning again, even if it is
  // the same one.
  LastDamagedFont.clear();
}

// Has no effect of its own: stopping is up to the caller, and ReadGlyphToElementFile carries on
// after calling it.
void NoCurrentFont() {}

// --- Characters -----------------------------------------------------------------------

int32_t GlyphDataEnd() { return CharOffset(CurrentFontHeader, 256); }

bool GlyphRange(int32_t ch, int32_t& start, int32_t& length) {
  // Both results are 0 whenever the function returns false; GlyphRecordReader relies on this for
  // its count of remaining bytes.
  start = length = 0;
  if (ch < kFirstFontChar || ch > 255) return false;
  const int32_t a = CharOffset(CurrentFontHeader, ch);
  // A glyph ends where the next one starts, and the entry of code 256 closes the glyph of 255.
  // Offsets 120 and 165 give start 120 and length 45; equal offsets mean an empty glyph and return
  // false.
  const int32_t b = CharOffset(CurrentFontHeader, ch + 1);
  const int32_t end = GlyphDataEnd();
  if (a < 0 || a >= b || b > end || b > GlyphDataAvailable) return false;
  start = a;
  length = b - a;
  return true;
}

bool CharDefined(int32_t ch) {
  int32_t start = 0;
  int32_t length = 0;
  return GlyphRange(ch, start, length);
}

float CharAdvance(int32_t ch) {
  if (ch < kFirstFontChar || ch > 255) return 0.0f;
  // Widths are stored in hundredths of a font unit, so 1250 reads as 12.5.
  return float(CharWidthStored(CurrentFontHeader, ch)) / 100.0f;
}

void SetCharAdvance(int32_t ch, float width) {
  if (CurrentFontFile.empty()) {
    NoCurrentFont();
    return;
  }
  if (ch < kFirstFontChar || ch > 255) return;
  double stored = std::nearbyint(double(width) * 100.0);
  // The negated comparison also catches NaN, which would pass a plain "less than" test and reach
  // the integer conversion. Widths outside about -327.68 to 327.67 end at the limits.
  if (!(stored >= -32768.0)) stored = -32768.0;
  stored = std::min(stored, 32767.0);
  SetCharWidthStored(CurrentFontHeader, ch, int16_t(stored));
  WriteCurrentHeader();
}

// --- Kerning ----------------------------------------------------------------------------

void SetPairKerning(uint8_t first, uint8_t second, int32_t value) {
  const int32_t slot = KerningPairIndex(first, second);
  // Changes the header in memory only. It reaches the file when SetCharAdvance next writes the
  // header; ReplaceGlyph starts from the header on disk and reloads it, so a value not yet written
  // is lost there.
  if (slot >= 0) CurrentFontHeader.PairKerning[slot] = ClampKerning(value);
}

// Switches GetKerning and SetKerning from the pair table to an all-zero class table. This stays in
// memory until SaveKerningClassTable, and without an allocated block nothing happens.
void EnableClassKerning() {
  if (!KerningClasses) return;
  KerningClasses->Present = 1;
  std::memset(KerningClasses->ClassTable, 0, sizeof KerningClasses->ClassTable);
}

int32_t KerningTableIndex(bool useClasses, uint8_t first, uint8_t second) {
  if (!useClasses) return KerningPairIndex(first, second);
  // strchr also finds the terminating zero of the list, so code 0 is excluded explicitly. The
  // listed punctuation gets no class index as first character.
  if (std::strchr("!,./:;=?", char(first)) != nullptr && first != 0) return -1;
  return ClassIndex(first, second);
}

int32_t GetKerning(uint8_t first, uint8_t second) {
  if (!KerningClasses || !KerningClasses->Present) return PairValue(first, second);
  const int32_t at = ClassIndex(first, second);
  // While class kerning is on, the pair table is not consulted, not even for characters without a
  // class; these get 0.
  return at < 0 ? 0 : int32_t(KerningClasses->ClassTable[at]);
}

void SetKerning(uint8_t first, uint8_t second, int32_t value) {
  if (KerningClasses && KerningClasses->Present) {
    const int32_t at = ClassIndex(first, second);
    if (at >= 0) KerningClasses->ClassTable[at] = ClampKerning(value);
    return;
  }
  SetPairKerning(first, second, value);
}

void LoadKerningClassTable(TFileVar& file) {
  EnsureClassBlock();
  const int32_t end = GlyphDataEnd();
  // A class table is recognised by file length alone. The sum is made in 64 bits because end comes
  // from the file and could overflow 32 bits.
  if (end >= 0 && int64_t(FileSize(file)) >= int64_t(kFontHeaderSize) + end + kClassTableSize) {
    Seek(file, kFontHeaderSize + end);
    uint16_t got = 0;
    BlockRead(file, KerningClasses->ClassTable, uint16_t(kClassTableSize), got);
    if (got == kClassTableSize) {
      KerningClasses->Present = 1;
      return;
    }
  }
  // Reached without a table or after a partial read; clearing keeps the previous font's class
  // values from being applied to this one.
  std::memset(KerningClasses->ClassTable, 0, sizeof KerningClasses->ClassTable);
  KerningClasses->Present = 0;
}

void SaveKerningClassTable() {
  if (!KerningClasses || !KerningClasses->Present || CurrentFontFile.empty()) return;
  TFileVar f;
  Assign(f, CurrentFontFile);
  Reset(f, 1, 2);
  if (!f.IsOpen()) return;
  // The table goes right behind the glyph data, where LoadKerningClassTable looks for it; a font
  // that had none grows by its size.
  Seek(f, kFontHeaderSize + GlyphDataEnd());
  uint16_t written = 0;
  BlockWrite(f, KerningClasses->ClassTable, uint16_t(kClassTableSize), written);
  Close(f);
}

std::string NewFontFileName(const std::string& name) {
  std::string part = NameWithoutExt(WithoutFolder(name));
  if (part.size() > 12) part.resize(12);
  const std::string fileName = part + ".ZZE";
  if (!IsFilePresent(fileName)) return fileName;
  if (!AskYesNo(fileName + "\r\n" + GetText(2244, 39) + "\r\n" + GetText(122, 19))) return "";
  // The old font is deleted as soon as the user agrees, before the caller has written anything
  // under the name.
  DeleteFileIfExists(fileName);
  return fileName;
}

// --- Glyph records -------------------------------------------------------------------

int16_t GlyphInt16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }
uint16_t GlyphUInt16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
float GlyphFloat(const uint8_t* p) { return LoadFloatLE(p); }

GlyphRecordReader::GlyphRecordReader(int32_t ch) {
  int32_t start = 0;
  // GlyphRange writes straight into remaining_; on false it is 0, so the first Next returns false
  // without touching a file.
  if (!GlyphRange(ch, start, remaining_)) return;
  next_ = start;
  if (!GlyphCache) {
    if (CurrentFontFile.empty()) {
      remaining_ = 0;
      return;
    }
    Assign(file_, CurrentFontFile);
    Reset(file_, 1, 0);
    if (!file_.IsOpen()) {
      remaining_ = 0;
      return;
    }
    // Offsets count from the start of the glyph data, hence the header size is added for the file
    // position.
    Seek(file_, kFontHeaderSize + start);
    fromFile_ = true;
  }
}

GlyphRecordReader::~GlyphRecordReader() {
  if (file_.IsOpen()) Close(file_);
}

// Moves what is left of the block to its front and fills the rest.
bool GlyphRecordReader::Refill() {
  if (remaining_ <= 0) return false;
  const int32_t keep = filled_ - pos_;
  // With 6 unread bytes left, these move to the front and up to kGlyphBlockSize - 6 new ones
  // follow. The areas can overlap, so memmove is needed, and the move is why a record from Next is
  // valid only until the next call.
  std::memmove(block_, block_ + pos_, size_t(keep));
  pos_ = 0;
  filled_ = keep;
  const int32_t want = std::min(remaining_, kGlyphBlockSize - keep);
  int32_t got = 0;
  if (fromFile_) {
    uint16_t n = 0;
    BlockRead(file_, block_ + keep, uint16_t(want), n);
    got = n;
  } else {
    std::memcpy(block_ + keep, GlyphCache->data() + next_, size_t(want));
    got = want;
  }
  if (got <= 0) {
    // A read that brings nothing ends the glyph for good, so callers do not keep retrying.
    remaining_ = 0;
    return false;
  }
  next_ += got;
  remaining_ -= got;
  filled_ += got;
  return true;
}

bool GlyphRecordReader::Next(const uint8_t*& record) {
  if (pos_ >= filled_ && !Refill()) return false;
  const int32_t size = GlyphRecordSize(block_[pos_]);
  // Size 0 marks a code that ends the glyph. The position stays on it, so further calls return
  // false as well.
  if (size == 0) return false;
  while (pos_ + size > filled_)
    if (!Refill()) return false;  // a record cut by the end of the glyph
  // Taken only after the loop, because Refill moves the record to the front of the block and sets
  // pos_ to 0.
  record = block_ + pos_;
  pos_ += size;
  return true;
}

void ReadGlyphToElementFile(const std::string& elementFile, int32_t ch) {
  TFileVar out;
  Assign(out, elementFile);
  // The file is created before the glyph is looked up, so an undefined character leaves an empty
  // element file.
  Rewrite(out, kElementRecSize);
  if (!out.IsOpen()) return;
  if (CurrentFontFile.empty() && !GlyphCache) NoCurrentFont();
  int32_t damaged = 0;
  TElementRec group[kElementGroup];
  uint16_t n = 0;
  auto flush = [&] {
    uint16_t written = 0;
    if (n > 0) BlockWrite(out, group, n, written);
    n = 0;
  };
  GlyphRecordReader reader(ch);
  for (const uint8_t* r = nullptr; reader.Next(r);) {
    TElementRec e{GlyphRecordOp(r[0]), 0.0f, 0.0f, 0.0f};
    const int32_t size = GlyphRecordSize(r[0]);
    if (r[0] == kGlyphArcCompact || r[0] == kGlyphArcCompactNeg) {
      // Compact arcs hold unsigned hundredths, with the angles in degrees: 250, 0, 9000 become X
      // 2.5, Y 0 and Z 1.5708 radians. As the fields have no sign, a negative Z is expressed by
      // the record code.
      constexpr float kDegree = float(3.14159265358979323846 / 180.0);
      e.X = GlyphUInt16(r + 1) / 100.0f;
      e.Y = GlyphUInt16(r + 3) / 100.0f * kDegree;
      e.Z = GlyphUInt16(r + 5) / 100.0f * kDegree;
      if (r[0] == kGlyphArcCompactNeg) e.Z = -e.Z;
    } else if (r[0] == kGlyphArc) {
      e.X = CheckedCoordinate(GlyphFloat(r + 1), damaged);
      e.Y = CheckedCoordinate(GlyphFloat(r + 5), damaged);
      e.Z = CheckedCoordinate(GlyphFloat(r + 9), damaged);
    } else if (size == 9) {
      e.X = CheckedCoordinate(GlyphFloat(r + 1), damaged);
      e.Y = CheckedCoordinate(GlyphFloat(r + 5), damaged);
    } else {
      // The remaining records hold signed hundredths: -325 becomes -3.25.
      e.X = GlyphInt16(r + 1) / 100.0f;
      e.Y = GlyphInt16(r + 3) / 100.0f;
    }
    group[n++] = e;
    if (n == kElementGroup) flush();
  }
  // Writes the last group, which is usually not full; with nothing collected it does nothing.
  flush();
  Close(out);
  if (damaged > 0) ShowWarning(std::to_string(damaged) + "\r\n" + GetText(1234, 39));
}

void WriteGlyphFromElementFile(const std::string& elementFile, TFileVar& target, int32_t ch,
                               int32_t& byteCount) {
  if (ch < kFirstFontChar) return;
  std::string bytes;
  // Layer records are left out here, whereas ReplaceGlyph keeps them.
  if (!GlyphBytesFromElementFile(elementFile, false, bytes)) return;
  // Written in pieces of at most 4082 bytes plus the record that crossed it.
  for (size_t at = 0; at < bytes.size();) {
    const size_t n = std::min<size_t>(bytes.size() - at, kGlyphBlockSize);
    uint16_t written = 0;
    BlockWrite(target, bytes.data() + at, uint16_t(n), written);
    // Added to the caller's count rather than set, so it can run on over several characters; the
    // caller provides the starting value.
    byteCount += written;
    at += n;
  }
}

void ReplaceGlyph(const std::string& elementFile, int32_t ch) {
  if (CurrentFontFile.empty()) {
    NoCurrentFont();
    return;
  }
  if (ch < kFirstFontChar || ch > 255) return;
  std::string old;
  if (!ReadWholeFile(CurrentFontFile, old) || old.size() < size_t(kFontHeaderSize)) return;
  std::string glyph;
  if (!GlyphBytesFromElementFile(elementFile, true, glyph)) return;

  // The header is taken from the file and not from memory, so offsets and glyph bytes belong
  // together.
  TFontFileHeaderRec header;
  std::memcpy(&header, old.data(), kFontHeaderSize);
  const int32_t dataSize = int32_t(old.size()) - kFontHeaderSize;
  const int32_t end = CharOffset(header, 256);
  const int32_t a = CharOffset(header, ch);
  // Unlike GlyphRange, the check below accepts equal offsets, so a character without a glyph can
  // receive its first one.
  const int32_t b = CharOffset(header, ch + 1);
  // Offsets out of order or beyond the file: the font cannot be edited.
  if (a < 0 || a > b || b > end || end > dataSize) {
    ReportDamagedFont(CurrentFontFile);
    return;
  }
  const char* data = old.data() + kFontHeaderSize;
  // If a glyph of 40 bytes is replaced by one of 65, delta is 25: the entries from ch + 1 to 256
  // move up by 25, while the start of ch itself stays.
  const int32_t delta = int32_t(glyph.size()) - (b - a);
  for (int32_t c = ch + 1; c <= 256; ++c) SetCharOffset(header, c, CharOffset(header, c) + delta);

  std::string fresh(reinterpret_cast<const char*>(&header), kFontHeaderSize);
  fresh.append(data, size_t(a));
  fresh.append(glyph);
  fresh.append(data + b, size_t(end - b));
  // The class table is carried over only when it is complete; other bytes behind the glyph data
  // are dropped.
  if (dataSize - end >= kClassTableSize) fresh.append(data + end, size_t(kClassTableSize));

  // The new file is written beside the old one and then takes its name.
  const std::string temporary = CurrentFontFile + ".$$$";
  if (!WriteWholeFile(temporary, fresh)) {
    DeleteFileIfExists(temporary);
    return;
  }
  ReNameFile(temporary, CurrentFontFile);
  if (PendingErrorCode == kErrRename) {
    DeleteFileIfExists(temporary);
    return;
  }
  // Memory still holds the old offsets and glyph bytes, which no longer fit the new file.
  ReloadCurrentFont();
}

// --- Conversions for the outline import -------------------------------------------

std::string TabField(const std::string& text, int32_t n) {
  // In "a", tab, "b", tab, "c", field 0 is "a" and field 1 is "b", but field 2 is empty because no
  // tab follows it.
  if (n < 0) return "";
  size_t start = 0;
  for (int32_t i = 0; i < n; ++i) {
    const size_t tab = text.find('\t', start);
    if (tab == std::string::npos) return "";
    start = tab + 1;
  }
  const size_t tab = text.find('\t', start);
  if (tab == std::string::npos) return "";
  return text.substr(start, tab - start);
}

int32_t TabFieldInt(const std::string& text, int32_t n) {
  int32_t error = 0;
  const int32_t v = ParseInt(TabField(text, n), error);
  // Missing or unreadable fields give 0 and cannot be told from a real zero.
  return error == 0 ? v : 0;
}

// The fraction always adds upwards, also for negative numbers: Value -2 with Fract 49152 is -2 +
// 0.75 = -1.25.
float FixedToFloat(TFixed f) { return float(f.Value) + float(f.Fract) / 65536.0f; }

void PointFxToFloats(const TPointFx& p, float& x, float& y) {
  x = FixedToFloat(p.X);
  y = FixedToFloat(p.Y);
}

namespace {

TFixed FloatToFixed(float v) {
  double d = std::isfinite(v) ? std::clamp(double(v), -32768.0, 32767.0) : 0.0;
  // floor instead of truncation keeps the fraction from going negative, matching FixedToFloat:
  // -1.25 splits into -2 and 0.75, stored as 49152. Values that are not finite have become 0
  // before this.
  const double whole = std::floor(d);
  return TFixed{uint16_t(std::trunc((d - whole) * 65536.0)), int16_t(whole)};
}

}  // namespace

void FloatsToPointFx(TPointFx& p, float x, float y) {
  p.X = FloatToFixed(x);
  p.Y = FloatToFixed(y);
}

}  // namespace zarn
