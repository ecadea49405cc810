/*
 * Builds a drawing file as one byte buffer and writes it through a temporary file; in the other
 * direction it checks such a file and spreads its sections over the work files, the settings
 * sections and the globals. Both directions share SignHeader, WorkArea, WorkMargins and the object
 * number list, which is allocated before the layers are handled and freed afterwards. When
 * reading, damage and missing fonts are settled first, because clearing the old drawing cannot be
 * taken back. After that the text lines, object properties and layers are written, followed on a
 * replace by tools, frame and machining data.
 */
#include "drawing/drawing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "drawing/drawing_layers.h"
#include "fonts/font_catalogue.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/property_store.h"
#include "machining/tool_table.h"
#include "platform/files.h"
#include "platform/file_stops.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/info_panel.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/work_file_cleanup.h"

namespace zarn {

namespace {

constexpr int32_t kHeaderSize = int32_t(sizeof(TDrawingHeaderRec));
constexpr int32_t kLineSize = int32_t(sizeof(TTextLineRec));
constexpr int32_t kRecordSize = int32_t(sizeof(TElementRec));
constexpr int32_t kToolSize = int32_t(sizeof(TToolRec));
constexpr uint16_t kHelpLinesSize = 443;
constexpr uint16_t kLayerMachiningSize = 2244;
constexpr int32_t kFrameMinimum = 40;
constexpr int32_t kMaxToolRecords = 51;
constexpr float kCoordinateLimit = 1000000.0f;
constexpr int64_t kFontDataMinimum = 1661;
// Beyond this many remembered replacements a choice still applies to its own line, but it is not
// recorded, so the same missing font is asked for again.
constexpr size_t kMaxSubstitutions = 100;

// Tool records are copied as raw bytes into and out of drawing files, so their size is part of the
// file format.
static_assert(sizeof(TToolRec) == 140);

// Ops kept in the layer section, written and read.
bool KeptOp(uint8_t op) {
  // Op 128, the layer switch, is deliberately absent: WriteDrawingLayers makes its own switches
  // and ReadDrawingLayers consumes them before it tests the op.
  switch (op) {
    case 1: case 5: case 6: case 7: case 9: case 10: case 11: case 12: case 17: case 18:
    case 27: case 131: case 132:
      return true;
    default:
      return op >= 150 && op <= 158;
  }
}

void Append(std::vector<uint8_t>& out, const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}

// A missing file, one that cannot be opened and an empty one all give an empty vector; a caller
// that must tell them apart has to ask for the size separately.
std::vector<uint8_t> WholeFile(const std::string& name) {
  std::vector<uint8_t> bytes;
  const std::string path = platform::FindFileCaseInsensitive(name);
  if (path.empty()) return bytes;
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return bytes;
}

// The first byte is the length, the text follows. The clamp to 50 keeps a damaged length byte from
// reading past the 51-byte array.
std::string NoteText(const uint8_t (&note)[51]) {
  return std::string(reinterpret_cast<const char*>(note + 1), std::min<size_t>(note[0], 50));
}

// Text beyond 50 characters is cut. Bytes behind the new text keep their old content, since the
// length byte alone says where the note ends.
void SetNoteText(uint8_t (&note)[51], const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), 50);
  note[0] = uint8_t(n);
  std::memcpy(note + 1, text.data(), n);
}

bool Finite(const TElementRec& r) {
  return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z);
}

// The layer files gather appended records and write each once at the end.
class LayerAppender {
 public:
  // Nothing reaches the disk here; records for one layer keep their order even when the drawing
  // switches away from that layer and back.
  void Add(int16_t layer, const TElementRec& r) { Append(pending_[layer], &r, sizeof r); }
  // A layer that cannot be opened or fully written makes the result false, but the remaining
  // layers are still tried. The gathered bytes are dropped in either case, so a second call does
  // not repeat the failed ones.
  bool Flush() {
    bool ok = true;
    for (auto& [layer, bytes] : pending_) {
      std::string name;
      LayerFileName(layer, name);
      TFileVar f;
      Assign(f, name);
      if (FileExists(name)) {
        // The unit of 1 makes size, seek and write count in bytes, so the new records land
        // directly behind the existing ones.
        Reset(f, 1, 2);
        if (f.IsOpen()) Seek(f, FileSize(f));
      } else {
        Rewrite(f, 1);
      }
      if (!f.IsOpen()) {
        ok = false;
        continue;
      }
      uint32_t put = 0;
      if (!bytes.empty()) BlockWrL(f, bytes.data(), uint32_t(bytes.size()), put);
      if (put != bytes.size()) ok = false;
      Close(f);
    }
    pending_.clear();
    return ok;
  }

 private:
  std::map<int16_t, std::vector<uint8_t>> pending_;
};

void ShowDamage(const std::string& fileName, DrawingFileDamage damage) {
  std::string shown = fileName;
  // A name over 39 characters keeps its last 36 behind three dots, 39 in all, so the file name at
  // the end stays visible.
  if (shown.size() > 39) shown = "..." + shown.substr(shown.size() - 36);
  // The damage value doubles as the number of the text that explains it, so a new enum value needs
  // a text under the same number.
  ShowWarning(GetText(kDamagedDrawingText, -39) + "\r\n" + shown + "\r\n" + GetText(damage, -39));
  AppendLogLine(0, "Zeichnung abgewiesen " + fileName + " " + std::to_string(int(damage)));
}

// The font of a text line is usable: a name, listed in the catalogue, and
// its file holds a font.
bool FontUsable(const std::string& font, const TFontCatalogue& catalogue) {
  std::string name;
  GetPathPart(font, 'N', name);
  if (name.empty() || name == " ") return false;
  // The catalogue entry must match in full length and letter by letter, ignoring case.
  const auto same = [&](const std::string& f) {
    if (f.size() != font.size()) return false;
    for (size_t i = 0; i < f.size(); ++i)
      if (std::toupper(uint8_t(f[i])) != std::toupper(uint8_t(font[i]))) return false;
    return true;
  };
  if (std::none_of(catalogue.Files.begin(), catalogue.Files.end(), same)) return false;
  return GetFileSize(ProgramFolder + font) > kFontDataMinimum;
}

struct FontSubstitution {
  std::string Old, New;
};

// Checks each line's font, asking for a replacement where it is missing.
// False when the user gave up.
bool CheckLineFonts(std::vector<TTextLineRec>& lines) {
  TFontCatalogue catalogue;
  ReadFontCatalogue(catalogue);
  std::vector<FontSubstitution> substitutions;
  bool shown = false;
  bool ok = true;
  for (TTextLineRec& line : lines) {
    std::string font = TextLineFont(line);
    // After a choice the loop tests the new font as well, so picking another unusable one brings
    // the question up again.
    while (!FontUsable(font, catalogue)) {
      const auto it = std::find_if(substitutions.begin(), substitutions.end(),
                                   [&](const FontSubstitution& s) { return s.Old == font; });
      // An answer given for an earlier line is reused, so a font missing in twenty lines is asked
      // for once.
      if (it != substitutions.end()) {
        font = it->New;
        break;
      }
      std::string text = TextLineText(line);
      if (text.size() > 100) text.resize(100);
      WriteStatusLine(0, text, kStatusWhite, kStatusBlack);
      WriteStatusLine(1, GetText(9890, -39) + " \"" + font + "\" " + GetText(1809, -39), kStatusWhite,
                      kStatusBlack);
      shown = true;
      SignalAttention();
      std::string chosen = font;
      ChooseFont(chosen, text);
      if (chosen.empty()) {
        // An empty choice means the font dialog was left without a font. Yes here gives up the
        // whole file; no returns to the same line and asks again.
        if (AskYesNo(GetText(29, -39))) {
          ok = false;
          break;
        }
        continue;
      }
      if (substitutions.size() < kMaxSubstitutions) substitutions.push_back({font, chosen});
      font = chosen;
    }
    if (!ok) break;
    SetTextLineFont(line, font);
  }
  if (shown) ClearStatusLine();
  return ok;
}

// A tool record names a tool when it has a name or any of its shape values.
bool NamesTool(const TToolRec& t) {
  return t.Name[0] != 0 || t.PlungeDepth != 0 || t.TipRadius != 0 || t.FlankAngle != 0 ||
         t.BallRadius != 0 || t.Station != 0;
}

}  // namespace

// --- Safe file replacement -----------------------------------------------------------

bool WriteFileSafely(const std::string& name, const std::vector<uint8_t>& bytes) {
  namespace fs = std::filesystem;
  // A file that exists under another spelling of upper and lower case is replaced under that
  // spelling; otherwise two files differing only in case would lie side by side.
  const std::string existing = platform::FindFileCaseInsensitive(name);
  const std::string target = existing.empty() ? name : existing;
  // The temporary file lies in the same folder as the target, so the rename stays on one file
  // system and swaps the file in a single step.
  const std::string temp = target + ".~new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool ok = fd >= 0;
  size_t done = 0;
  // One write call may take fewer bytes than asked, so the rest is offered again from where it
  // stopped. A result of zero or below counts as failure.
  while (ok && done < bytes.size()) {
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w <= 0) ok = false;
    else done += size_t(w);
  }
  if (fd >= 0) {
    // The data must be on the disk before the rename; otherwise a power loss could leave the new
    // name pointing at incomplete content.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
  }
  if (ok) {
    // What lies on the disk is what was meant to be written.
    std::ifstream in(temp, std::ios::binary);
    const std::vector<uint8_t> back{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    ok = back == bytes;
  }
  std::error_code ec;
  if (ok) {
    platform::BeforeFileChange("rename", target.c_str());
    fs::rename(temp, target, ec);
    ok = !ec;
  }
  // Up to a successful rename the old file has not been touched, so on failure it is enough to
  // remove the temporary one.
  if (!ok) {
    fs::remove(temp, ec);
    AppendLogLine(0, "IOFehler " + name);
  }
  return ok;
}

// --- Layers -----------------------------------------------------------------------------

void EnsureLayerCount(int16_t n) {
  // n is a count while HighestLayer is an index from zero: n = 5 gives HighestLayer 4. The count
  // is capped, and a drawing that already has enough layers is left as it is.
  n = std::min<int16_t>(n, kMaxHighestLayer + 1);
  if (n - 1 <= HighestLayer) return;
  const int16_t old = HighestLayer;
  HighestLayer = int16_t(n - 1);
  for (int16_t i = int16_t(old + 1); i <= HighestLayer; ++i) {
    std::string name;
    LayerFileName(i, name);
    CreateEmptyFile(name);
  }
  uint8_t section3[122];
  ReadSection(3, section3, sizeof section3);
  // The layer count occupies bytes 60 and 61 of section 3. The section is read first so that its
  // other bytes go back unchanged.
  std::memcpy(section3 + 60, &n, sizeof n);
  WriteSection(3, section3, sizeof section3);
}

// Appends one op 128 record per non-empty layer, followed by that layer's kept records. The
// records of `joined` go behind the current layer's own, so a selection is saved as part of that
// layer without being moved there.
bool WriteDrawingLayers(std::vector<uint8_t>& out, const std::string& joined) {
  // The files themselves count, not the kept counts, which a command may
  // not have refreshed yet.
  // A file's whole records; false when one that holds some cannot be read.
  const auto read = [](const std::string& name, std::vector<uint8_t>& bytes) {
    // A file smaller than one record counts as an empty layer, not as an error. From one record
    // upwards, a read that brings back less than a record makes the result false.
    if (name.empty() || GetFileSize(name) < kRecordSize) return true;
    const std::vector<uint8_t> whole = WholeFile(name);
    const size_t records = whole.size() / size_t(kRecordSize);
    bytes.insert(bytes.end(), whole.begin(), whole.begin() + ptrdiff_t(records * size_t(kRecordSize)));
    return whole.size() >= size_t(kRecordSize);
  };
  const auto bytesOf = [&](int16_t layer) {
    std::string name;
    LayerFileName(layer, name);
    std::vector<uint8_t> bytes;
    bool whole = read(name, bytes);
    if (layer == CurrentLayer) whole = read(joined, bytes) && whole;
    return std::make_pair(std::move(bytes), whole);
  };
  int64_t total = 0;
  for (int16_t layer = 0; layer <= HighestLayer; ++layer) {
    std::string name;
    LayerFileName(layer, name);
    total += std::max<int64_t>(GetFileSize(name), 0) / kRecordSize;
  }
  if (!joined.empty()) total += std::max<int64_t>(GetFileSize(joined), 0) / kRecordSize;
  if (total < 2) return true;
  bool ok = true;
  for (int16_t layer = 0; layer <= HighestLayer; ++layer) {
    const auto [bytes, whole] = bytesOf(layer);
    ok = ok && whole;
    if (bytes.size() < size_t(kRecordSize)) continue;
    // The layer number travels in X: layer 3 is written as op 128 with X = 3, and
    // ReadDrawingLayers directs the records that follow to layer 3.
    const TElementRec layerSwitch{128, float(layer), 0, 0};
    Append(out, &layerSwitch, sizeof layerSwitch);
    for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
      TElementRec r;
      std::memcpy(&r, bytes.data() + at, sizeof r);
      if (!KeptOp(r.Op)) continue;
      // These records carry an object number in Z. WriteDrawingFile allocates the number list
      // before this call and frees it after the property block has been built.
      if (r.Op == 11 && r.Z <= -1000) CollectObjectNumber(r.Z);
      Append(out, &r, sizeof r);
    }
  }
  return ok;
}

// Mode 1 writes the header and the raw element file; mode 2 adds help lines, tools, frame,
// properties and machining data. Modes above 2 add the text lines, and 255 takes the layers from
// the work files, with elementFile joined to the current layer.
bool WriteDrawingFile(const std::string& elementFile, const std::string& fileName, uint16_t mode) {
  AllocObjectNumberList();
  TDrawingHeaderRec header = SignHeader;
  bool ok = true;

  // The header with the work area and margins of now.
  header.WorkArea = WorkArea;
  header.MarginLeft = WorkMargins.Min.X;
  header.MarginTop = WorkMargins.Max.Y;
  header.MarginRight = WorkMargins.Max.X;
  header.MarginBottom = WorkMargins.Min.Y;
  if (WorkMargins.Min.Op > 7) WorkMargins.Min.Op = 7;
  header.MarginFlags = WorkMargins.Min.Op;
  header.FormatVersion = kDrawingFileVersion;

  // Room for the header is reserved first; its offsets and line count are known only once the
  // sections are in place, so it is copied in at the end.
  std::vector<uint8_t> out(kHeaderSize);

  // Text lines with text, as many as the text-line file's header counts.
  int16_t written = 0;
  if (mode > 2) {
    const std::vector<uint8_t> sign = WholeFile(WorkFolder + kTextLineFileName);
    int32_t count = header.LineCount;
    if (sign.size() >= size_t(kHeaderSize)) {
      TDrawingHeaderRec fileHeader;
      std::memcpy(&fileHeader, sign.data(), sizeof fileHeader);
      const int32_t fileCount = fileHeader.LineCount;
      // The larger of the two counts is used, since the one in memory and the one in the file may
      // differ; the check against the file's size below ends the loop in time.
      count = std::max(count, fileCount);
    }
    for (int32_t i = 0; i < count; ++i) {
      const size_t at = size_t(kHeaderSize) + size_t(i) * kTextSlotSize;
      if (at + kTextSlotSize > sign.size()) break;
      TTextLineRec line;
      // A slot in the work file is longer than a line record. Its first part alone goes into the
      // drawing, and ReadDrawingFile adds a cleared remainder again.
      std::memcpy(&line, sign.data() + at, sizeof line);
      std::string text = TextLineText(line);
      if (!TextLineHasText(text)) continue;
      Append(out, &line, sizeof line);
      ++written;
    }
  }
  header.LineCount = written;

  // The layer data by mode.
  header.SectionOffsets[0] = int32_t(out.size());
  if (mode == 255) {
    ok = WriteDrawingLayers(out, elementFile) && ok;
  } else if (mode == 1 || mode == 2) {
    const std::vector<uint8_t> bytes = WholeFile(elementFile);
    if (bytes.size() > 1) Append(out, bytes.data(), bytes.size());
  }

  header.SectionOffsets[1] = int32_t(out.size());
  if (mode > 1) {
    uint8_t help[kHelpLinesSize];
    ReadSection(1, help, sizeof help);
    Append(out, help, sizeof help);
  }
  header.SectionOffsets[2] = int32_t(out.size());
  if (mode > 1)
    for (int16_t i = 0; i <= HighestLayer; ++i) {
      TToolRec tool;
      GetToolRec(tool, i);
      Append(out, &tool, sizeof tool);
    }
  header.SectionOffsets[3] = int32_t(out.size());
  if (mode > 1) {
    const std::vector<uint8_t> frame = WholeFile(WorkFolder + kFrameFile);
    if (int32_t(frame.size()) < kFrameMinimum) {
      // Without a usable frame the section stays empty and the work area's op becomes 0, the same
      // marking ReadDrawingFile sets when it finds no frame.
      header.WorkArea.Min.Op = 0;
    } else {
      Append(out, frame.data(), frame.size() / kRecordSize * kRecordSize);
    }
  }
  header.Reserved97[0] = int32_t(out.size());
  if (mode > 1) {
    const std::string block = ObjectPropertiesBlock();
    Append(out, block.data(), block.size());
  }
  header.Reserved97[1] = int32_t(out.size());
  if (mode > 1) {
    uint8_t machining[kLayerMachiningSize];
    ReadSection(80, machining, sizeof machining);
    Append(out, machining, sizeof machining);
  }
  header.Reserved97[2] = int32_t(out.size());
  for (int i = 3; i < 18; ++i) header.Reserved97[i] = header.Reserved97[0];
  std::memcpy(out.data(), &header, sizeof header);
  FreeObjectNumberList();

  // If a layer could not be read, the file is not written at all, so an earlier complete drawing
  // is not replaced by a partial one.
  ok = ok && WriteFileSafely(fileName, out);
  if (!ok) {
    ShowError(8);
    return false;
  }
  // SignHeader follows only after a successful write. Its LineCount is left alone, because the
  // header's count covers just the lines with text while the work file still holds its empty
  // slots.
  SignHeader.WorkArea.Min.Op = header.WorkArea.Min.Op;
  SignHeader.MarginFlags = header.MarginFlags;
  SignHeader.FormatVersion = header.FormatVersion;
  std::memcpy(SignHeader.SectionOffsets, header.SectionOffsets, sizeof header.SectionOffsets);
  std::memcpy(SignHeader.Reserved97, header.Reserved97, sizeof header.Reserved97);
  return true;
}

// --- Reading --------------------------------------------------------------------------

DrawingFileDamage CheckDrawingFile(const std::vector<uint8_t>& bytes, TDrawingFileSections& s) {
  // Works on the bytes alone and changes nothing in the drawing, so a refusal here costs nothing.
  // The sections in `s` may be used only when the result is kDamageNone.
  s = TDrawingFileSections{};
  const int64_t size = int64_t(bytes.size());
  if (size < kHeaderSize) return kDamageShort;
  std::memcpy(&s.Header, bytes.data(), sizeof s.Header);
  TDrawingHeaderRec& h = s.Header;
  s.Version = h.FormatVersion;
  // Packed fields are copied: a reference to one may be misaligned.
  int32_t off[4];
  std::memcpy(off, h.SectionOffsets, sizeof off);
  const int32_t r0 = h.Reserved97[0], r1 = h.Reserved97[1], r2 = h.Reserved97[2];
  const int32_t fileSize = int32_t(std::min<int64_t>(size, INT32_MAX));
  const bool known = s.Version >= 4 && s.Version <= 10;
  // An offset beyond the end is pulled back to the file's size, while one that would place the
  // layers inside the header is refused.
  s.LayerStart = std::min(off[0], fileSize);
  if (s.LayerStart < kHeaderSize) return kDamageOffsets;

  s.TextStart = kHeaderSize;
  s.TextCount = h.LineCount;
  if (s.TextCount < 0 || s.TextCount > kMaxTextLines) {
    if (known) return kDamageTextLines;
    s.TextCount = 0;
  }
  // The text lines must fit between header and layer data. The product is formed in 64 bits so
  // that a large count cannot wrap round and pass.
  if (int64_t(kHeaderSize) + int64_t(s.TextCount) * kLineSize > s.LayerStart) {
    if (known) return kDamageTextLines;
    s.TextCount = 0;
  }

  if (!known) {
    // Only the layers, from offset 77 to the end, in whole records.
    s.WarnNewer = s.Version >= 11 && s.Version <= 20;
    s.TextCount = 0;
    s.LayerEnd = s.LayerStart + (fileSize - s.LayerStart) / kRecordSize * kRecordSize;
    // The later sections all begin at the file's end and so read as empty. Version 3, set below,
    // then sends ReadDrawingFile through its branches for old files.
    s.HelpStart = s.ToolStart = s.FrameStart = s.PropertyStart = s.MachiningStart = s.End = fileSize;
    h.Reserved97[0] = fileSize;
    h.WordSpacing = 1.0f;
    h.FormatVersion = 3;
    s.Version = 3;
    return kDamageNone;
  }

  // The sections of the known versions lie inside the file, in order.
  std::vector<int32_t> bounds{off[0], off[1], off[2]};
  // Version 4 has three section offsets in use; its remaining header fields are not consulted and
  // are filled in below.
  if (s.Version == 4) {
    bounds.push_back(fileSize);
  } else {
    bounds.insert(bounds.end(), {off[3], r0, r1, r2});
  }
  int32_t previous = s.LayerStart;
  for (int32_t b : bounds) {
    // Equal neighbours are allowed and mean an empty section. Offsets 900, 1500, 1400 are refused,
    // because the third lies before the second.
    if (b < previous || b > fileSize) return kDamageOffsets;
    previous = b;
  }
  s.LayerEnd = off[1];
  s.HelpStart = off[1];
  s.ToolStart = off[2];
  if (s.Version == 4) {
    s.FrameStart = s.PropertyStart = s.MachiningStart = s.End = fileSize;
    h.Reserved97[0] = fileSize;
    h.WordSpacing = 1.0f;
    h.Reserved169 = 3.0f;
  } else {
    s.FrameStart = off[3];
    s.PropertyStart = r0;
    s.MachiningStart = r1;
    s.End = r2;
    if (s.Version <= 7) h.Reserved169 = 3.0f;
  }
  // In the known versions a broken last record is damage, whereas the branch for unknown versions
  // has already cut its range to whole records.
  if ((s.LayerEnd - s.LayerStart) % kRecordSize != 0) return kDamageLayerRecords;
  return kDamageNone;
}

// Records before the first layer switch go to the current layer on insert and to layer 0
// otherwise. The result tells whether the layer files were written, not whether the reading ran to
// its end.
bool ReadDrawingLayers(const uint8_t* data, size_t size, bool insert) {
  int16_t target = insert ? CurrentLayer : int16_t(0);
  LayerAppender layers;
  bool warned = false;
  SetColor(LayerColour(target));
  size_t count = 0;
  for (size_t at = 0; at + kRecordSize <= size; at += kRecordSize) {
    TElementRec r;
    std::memcpy(&r, data + at, sizeof r);
    // Escape is looked for once per kElementBlock records. Stopping early still writes what has
    // been gathered so far.
    if (++count % kElementBlock == 0 && CheckEscAbort()) break;
    if (r.Op == 128) {
      if (!std::isfinite(r.X)) continue;
      const double rounded = std::nearbyint(r.X);
      // Layers above 50 and negative ones are not in the drawing: their
      // records stay in the layer before.
      if (rounded == target || rounded > 50 || rounded < 0) continue;
      // Layer 50 passes the test above and is folded into 49, the highest index used here: X =
      // 49.6 rounds to 50 and lands in 49, while 51 leaves the target as it was.
      target = int16_t(std::min(rounded, 49.0));
      if (target > HighestLayer) {
        EnsureLayerCount(int16_t(target + 1));
        // The notice about added layers comes once per file, however many layers have to be
        // created.
        if (!warned) {
          ShowWarning(GetText(1513, -39) + "\r\n" + GetText(1514, -39));
          warned = true;
        }
      }
      SetColor(LayerColour(target));
      continue;
    }
    // The limits apply to ops 10 to 12 only, and a coordinate of exactly 1000000 is already
    // dropped. A value that is not finite fails too.
    if (r.Op >= 10 && r.Op <= 12 &&
        (!Finite(r) || std::fabs(r.X) >= kCoordinateLimit || std::fabs(r.Y) >= kCoordinateLimit ||
         std::fabs(r.Z) >= kCoordinateLimit))
      continue;
    if (KeptOp(r.Op)) {
      // Inserted objects whose numbers were taken point at their new ones.
      if (insert && r.Op == 11) {
        const int32_t old = ObjectNumberFromZ(r.Z);
        if (old > 0) SetObjectTag(r, MergedObjectNumber(old));
      }
      layers.Add(target, r);
    }
    // Drawing is independent of keeping: a record whose op is not stored still appears on the
    // screen when its coordinates are finite.
    if (Finite(r)) DrawElementRecord(r);
  }
  return layers.Flush();
}

// Mode 1 inserts into the present drawing, other values replace it. False comes back only before
// the drawing is touched: for a damaged file or when the user gave up on a font.
bool ReadDrawingFile(const std::string& fileName, uint8_t mode) {
  const bool insert = mode == 1;
  std::vector<uint8_t> bytes;
  if (FileExists(fileName)) bytes = WholeFile(fileName);
  TDrawingFileSections s;
  DrawingFileDamage damage = FileExists(fileName) ? CheckDrawingFile(bytes, s) : kDamageUnreadable;
  if (damage != kDamageNone) {
    ShowDamage(fileName, damage);
    return false;
  }
  TDrawingHeaderRec header = s.Header;
  CheckDrawingHeader(header);
  if (s.Version < 9)
    for (auto& note : header.Notes) {
      std::string text = NoteText(note);
      OemToAnsiStr(text);
      SetNoteText(note, text);
    }
  if (s.WarnNewer) ShowWarning(GetText(1625, -39) + "\r\n" + GetText(1626, -39));

  // The text lines and their fonts, all before anything changes.
  std::vector<TTextLineRec> lines;
  for (int32_t i = 0; i < s.TextCount; ++i) {
    TTextLineRec line;
    std::memcpy(&line, bytes.data() + s.TextStart + size_t(i) * kLineSize, sizeof line);
    lines.push_back(line);
  }
  // A single empty line stands for a drawing without text and must not take up a slot.
  if (lines.size() == 1 && TextLineEmpty(lines[0])) lines.clear();
  if (!CheckLineFonts(lines)) return false;

  const auto section = [&](int32_t from, int32_t to) {
    // A range whose end lies before its start gives an empty vector instead of an invalid pair of
    // iterators.
    return std::vector<uint8_t>(bytes.begin() + from, bytes.begin() + std::max(from, to));
  };
  const std::vector<uint8_t> frame = section(s.FrameStart, s.PropertyStart);
  const std::vector<uint8_t> properties = section(s.PropertyStart, s.MachiningStart);
  const bool noFrame = frame.size() < 4;

  // The text-line file: a new one on replace, the current one continued on
  // insert.
  std::vector<uint8_t> sign;
  TDrawingHeaderRec signHeader = header;
  int32_t counter = 0;
  if (insert) {
    sign = WholeFile(WorkFolder + kTextLineFileName);
    if (sign.size() >= size_t(kHeaderSize)) {
      std::memcpy(&signHeader, sign.data(), sizeof signHeader);
      const int32_t stored = signHeader.LineCount;
      counter = std::clamp<int32_t>(stored, 0, kMaxTextLines);
      const size_t whole = (sign.size() - kHeaderSize) / kTextSlotSize;
      // The stored count is held to what the file really contains: a header that says 12 over nine
      // whole slots gives 9, so new lines follow the last real one.
      counter = std::min<int32_t>(counter, int32_t(whole));
    } else {
      signHeader = SignHeader;
      sign.assign(kHeaderSize, 0);
    }
    // Cuts off leftovers behind the counted slots; otherwise the appended lines would not sit at
    // the position their index stands for.
    sign.resize(size_t(kHeaderSize) + size_t(counter) * kTextSlotSize);
  } else {
    sign.assign(kHeaderSize, 0);
    if (s.Version < 5 || noFrame) signHeader.WorkArea.Min.Op = 0;
    if (s.Version < 7) signHeader.MarginFlags = 7;
  }
  TTextFrameRec extra;
  ClearTextLineExtra(extra);
  for (const TTextLineRec& line : lines) {
    // On insert the old and new lines together may exceed the limit; the lines beyond it are left
    // out.
    if (counter >= kMaxTextLines) break;
    Append(sign, &line, sizeof line);
    Append(sign, &extra, sizeof extra);
    ++counter;
  }
  signHeader.LineCount = int16_t(counter);
  std::memcpy(sign.data(), &signHeader, sizeof signHeader);

  // From here on the drawing changes.
  AllocObjectNumberList();
  if (!insert) {
    // Clearing has to come before the text lines and layers are written, since the layer records
    // are appended to whatever the files hold.
    ClearWorkFiles(kClearEverything);
    WorkArea = signHeader.WorkArea;
    WorkMargins.Min.X = signHeader.MarginLeft;
    WorkMargins.Max.Y = signHeader.MarginTop;
    WorkMargins.Max.X = signHeader.MarginRight;
    WorkMargins.Min.Y = signHeader.MarginBottom;
    WorkMargins.Min.Op = signHeader.MarginFlags;
    SaveWorkArea();
  }
  bool ok = ReplaceFileBytes(WorkFolder + kTextLineFileName, sign);
  SignHeader = signHeader;

  // Comes before the layers, because ReadDrawingLayers asks for the merged number of inserted
  // objects while it copies their records.
  ExtractObjectProperties(std::string(properties.begin(), properties.end()), insert);
  ok = ReadDrawingLayers(bytes.data() + s.LayerStart, size_t(s.LayerEnd - s.LayerStart), insert) && ok;

  if (!insert) {
    // Help lines of another length are ignored, so section 1 is not filled from a block of a
    // different layout.
    if (s.ToolStart - s.HelpStart == kHelpLinesSize)
      WriteSection(1, bytes.data() + s.HelpStart, kHelpLinesSize);
    uint8_t settings0[153];
    ReadSection(0, settings0, sizeof settings0);
    int32_t taken = 0;
    // The number of tools follows from the section's length, at most 51: 700 bytes give five
    // records, and an incomplete one at the end is ignored.
    for (int32_t i = 0; i < kMaxToolRecords && s.ToolStart + (i + 1) * kToolSize <= s.FrameStart;
         ++i) {
      TToolRec tool;
      std::memcpy(&tool, bytes.data() + s.ToolStart + size_t(i) * kToolSize, sizeof tool);
      UpgradeToolRec(tool);
      ++taken;
      if (i >= kLayerTools) continue;
      // A record that names no tool leaves the layer's present tool in place, unless byte 107 of
      // section 0 is 1; then empty records are stored too.
      if (settings0[107] != 1 && !NamesTool(tool)) continue;
      // The colour is taken from the layer as it is set up here, replacing the one stored in the
      // file.
      tool.Colour = uint16_t(LayerColour(int16_t(i)));
      SetToolRec(tool, int16_t(i));
    }
    (void)taken;
    if (noFrame) {
      WorkArea.Min.Op = 0;
      CreateEmptyFile(WorkFolder + kFrameFile);
    } else {
      std::vector<uint8_t> records(frame.begin(), frame.begin() + frame.size() / kRecordSize * kRecordSize);
      ok = WriteFileSafely(WorkFolder + kFrameFile, records) && ok;
    }
    const std::vector<uint8_t> machining = section(s.MachiningStart, s.End);
    // The section is initialised first, so a file without machining data does not leave the
    // previous drawing's values behind.
    InitLayerMachiningSection();
    if (machining.size() >= 4)
      WriteSection(80, machining.data(), uint16_t(std::min<size_t>(machining.size(), kLayerMachiningSize)));
    // Saved a second time because a missing frame may have changed the work area's op since the
    // first save.
    SaveWorkArea();
  }
  FreeObjectNumberList();
  UpdateAllLayerCounts();
  if (!ok) ShowError(8);
  // True even when a write failed and text 8 was shown: the old drawing is no longer as it was,
  // and false would tell the caller that it still is.
  return true;
}

}  // namespace zarn
