/*
 * Exchanges element records with three engraving formats: VN3 and DIG in both directions, .3 for
 * export only. An export asks for a target, then a Write function converts the loaded records in
 * memory and saves them in one go. An import reads the whole file into memory, translates it to
 * element records, draws these, appends them to the layer file and then refreshes the layer counts
 * and the view. The VN3 and DIG readers refuse a file whose size is not a whole number of records
 * before they draw or append anything.
 */
#include "exchange/machines/baublys_formats.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "drawing/drawing_file.h"
#include "exchange/exchange_files.h"
#include "exchange/machines/sor_exchange.h"
#include "exchange/vectors/vector_text.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/platform_helpers.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/record_lists.h"
#include "platform/files.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/file_selection.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr int16_t kTextWriteError = 8;
constexpr int16_t kTextUnreadable = 28;
constexpr int16_t kTextNoSpace = 59;
constexpr int16_t kText2D = 557;
constexpr int16_t kText3D = 558;
constexpr int16_t kTextDialect = 1891;
constexpr int16_t kTextDepthsLost = 2485;
constexpr int16_t kTextDamaged = 5501;

// VN3 ops.
constexpr uint8_t kVn3Kind = 0, kVn3Low = 1, kVn3High = 2, kVn3Depths = 3, kVn3Tool = 4,
                  kVn3Shape = 5, kVn3Move = 10, kVn3Draw = 11, kVn3Draw3D = 20;
// A DIG record is a letter, X and Y as four-byte integers at bytes 1 and 5, and a pen byte at 29;
// the writer leaves the bytes between at zero.
constexpr size_t kDigRecord = 30;
constexpr float kBoundStart = 9999.999f;

bool Finite(const TElementRec& r) {
  return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Z);
}

// The whole file's bytes; false, with the error box, when it cannot be read.
bool ReadAll(const std::string& name, std::vector<uint8_t>& bytes) {
  const std::string found = platform::FindFileCaseInsensitive(platform::ToHostPath(name));
  std::ifstream in;
  if (!found.empty()) in.open(found, std::ios::binary);
  if (found.empty() || !in) {
    ShowError(kTextWriteError);
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.bad()) return true;
  ShowError(kTextWriteError);
  return false;
}

// The export's target, when its folder has room for the file; empty when
// none was chosen or there is no room (the error box then says so).
std::string ChooseTargetWithSpace(const std::string& ext, int64_t bytes) {
  const std::string target = ChooseExchangeFile(kLastExportFolderSection, ext, kFileModeSave, 0);
  // An empty target means a cancelled choice and returns before the space check, so no error box
  // appears for it.
  if (target.empty() || EnoughFreeSpaceFor(target, bytes)) return target;
  ShowError(kTextNoSpace);
  return {};
}

// Draws the records in the current layer's colour and appends them.
bool AppendImported(const std::string& layerFileName, const std::vector<TElementRec>& records) {
  // Drawing comes first, so the records are on the screen even when appending them then fails.
  for (const TElementRec& r : records) DrawElementRecord(r);
  if (AppendRecordsSafely(layerFileName, records)) return true;
  ShowError(kTextWriteError);
  return false;
}

void FinishImport() {
  UpdateAllLayerCounts();
  ZoomToExtents("", kViewDrawing);
}

std::vector<uint8_t> RecordBytes(const std::vector<TElementRec>& records) {
  std::vector<uint8_t> bytes(records.size() * kElementRecSize);
  for (size_t i = 0; i < records.size(); ++i) EncodeElementRec(records[i], bytes.data() + i * kElementRecSize);
  return bytes;
}

// Works in double and rounds to the nearest whole number, so 12.34 gives 1234 and -1.5 gives -150.
// A value that is not finite gives 0, and one beyond the 32-bit range is held at its limit, since
// converting it directly would be undefined.
int32_t Hundredths(float v) {
  const double d = std::nearbyint(double(v) * 100.0);
  return int32_t(std::clamp(std::isfinite(d) ? d : 0.0, double(INT32_MIN), double(INT32_MAX)));
}

}  // namespace

bool EnoughFreeSpaceFor(const std::string& targetName, int64_t bytes) {
  std::string folder;
  GetPathPart(targetName, 'D', folder);
  // A target without a folder part lies in the current directory.
  if (folder.empty()) folder = ".";
  struct statvfs st {};
  // A folder that can't be queried counts as having no room.
  if (::statvfs(platform::ToHostPath(folder).c_str(), &st) != 0) return false;
  // Counts the blocks open to ordinary users, not the reserved ones, and widens both factors to 64
  // bits before multiplying.
  return int64_t(st.f_bavail) * int64_t(st.f_frsize) >= bytes;
}

// --- VN3 -------------------------------------------------------------------------------

bool WriteVn3File(const std::string& elementFileName, const std::string& vn3FileName) {
  const std::vector<TElementRec> source = LoadRecordList(elementFileName);
  // The first three records are the header: kind, low corner and high corner. Their places are
  // reserved now because the corners are known only after the loop.
  std::vector<TElementRec> out(3, TElementRec{0, 0, 0, 0});
  out[0] = TElementRec{kVn3Kind, HasDepthRecords(elementFileName) ? 1.0f : 0.0f, 0, 0};
  float low[3] = {kBoundStart, kBoundStart, kBoundStart};
  float high[3] = {-kBoundStart, -kBoundStart, -kBoundStart};
  // Remembers the last tool written so that a repeated selection is dropped: tools 2, 2, 3 leave
  // two records.
  float lastTool = -1.0f;
  OpenProgressBar(int32_t(std::min<size_t>(source.size(), INT32_MAX)));
  for (size_t i = 0; i < source.size(); ++i) {
    const TElementRec& r = source[i];
    // Copies a point under its VN3 op and stretches the bounds by it. Moves count as well as
    // draws, so the corners also enclose travel without cutting.
    auto widen = [&](uint8_t op) {
      const float v[3] = {r.X, r.Y, r.Z};
      for (int k = 0; k < 3; ++k) {
        low[k] = std::min(low[k], v[k]);
        high[k] = std::max(high[k], v[k]);
      }
      out.push_back(TElementRec{op, r.X, r.Y, r.Z});
    };
    // Ops without a branch here are left out of the file. Shape and depth records shift their Y
    // and Z into the first two fields, and ImportVn3 shifts them back.
    if (r.Op == kOpDraw) widen(kVn3Draw);
    else if (r.Op == kOpMove) widen(kVn3Move);
    else if (r.Op == kOpDraw3D) widen(kVn3Draw3D);
    else if (r.Op == 150) out.push_back(TElementRec{kVn3Shape, r.Y, r.Z, 0});
    else if (r.Op == 156) out.push_back(TElementRec{kVn3Depths, r.Y, r.Z, 0});
    else if (r.Op == 157 && r.Z != lastTool) {
      out.push_back(TElementRec{kVn3Tool, r.Z, 0, 0});
      lastTool = r.Z;
    }
    if ((i + 1) % 5000 == 0) AdvanceProgressBar(int32_t(i + 1));
  }
  // With no points at all the bounds still hold their start values; the header then gets 0 instead
  // of 9999.999.
  for (int k = 0; k < 3; ++k) {
    if (low[k] == kBoundStart) low[k] = 0;
    if (high[k] == -kBoundStart) high[k] = 0;
  }
  out[1] = TElementRec{kVn3Low, low[0], low[1], low[2]};
  out[2] = TElementRec{kVn3High, high[0], high[1], high[2]};
  const bool ok = WriteFileSafely(vn3FileName, RecordBytes(out));
  if (!ok) ShowError(kTextWriteError);
  ClearStatusLine();
  return ok;
}

void ExportBaublysVn3(const std::string& elementFileName, uint8_t) {
  const int32_t count = CountElementRecords(elementFileName);
  if (count < 2) return;
  ShowInputPrompt(GetText(HasDepthRecords(elementFileName) ? kText3D : kText2D, -39));
  const std::string target = ChooseTargetWithSpace(".VN3", int64_t(count) * int64_t(kElementRecSize));
  // On a cancelled choice the prompt is cleared here; otherwise WriteVn3File clears it when it is
  // done.
  if (target.empty()) ClearStatusLine();
  else WriteVn3File(elementFileName, target);
}

bool ImportVn3(const std::string& vn3FileName, const std::string& layerFileName) {
  std::vector<uint8_t> bytes;
  if (!ReadAll(vn3FileName, bytes)) return false;
  std::vector<TElementRec> out;
  // The flag also ends the loop below, and nothing is drawn or appended until the whole file has
  // been decoded, so a damaged file leaves the layer file untouched.
  bool damaged = bytes.size() % kElementRecSize != 0;
  int16_t layer = 0;
  SetColorMode(platform::kRop2CopyPen, CurrentLayerColour());
  for (size_t at = 0; !damaged && at + kElementRecSize <= bytes.size(); at += kElementRecSize) {
    const TElementRec r = DecodeElementRec(bytes.data() + at);
    // Only ops that yield element records are checked for finite numbers. The header records 0 to
    // 2 and unknown ops are skipped by the switch, so their contents don't matter.
    if (r.Op == kVn3Draw || r.Op == kVn3Move || r.Op == kVn3Draw3D || r.Op == kVn3Shape ||
        r.Op == kVn3Depths || r.Op == kVn3Tool) {
      if (!Finite(r)) damaged = true;
    }
    switch (r.Op) {
      case kVn3Draw: out.push_back({kOpDraw, r.X, r.Y, 0}); break;
      case kVn3Move: out.push_back({kOpMove, r.X, r.Y, 0}); break;
      case kVn3Draw3D: out.push_back({kOpDraw3D, r.X, r.Y, r.Z}); break;
      case kVn3Shape: out.push_back({150, 0, r.X, r.Y}); break;
      case kVn3Depths:
        // Each depth record opens the next layer, and the layer switch must precede the depths for
        // them to belong to it. Three depth records give layers 0, 1 and 2; past HighestLayer the
        // count starts again at 0.
        out.push_back({kOpLayer, float(layer), 0, 0});
        if (++layer > HighestLayer) layer = 0;
        out.push_back({156, 10.0f, r.X, r.Y});
        break;
      case kVn3Tool: out.push_back({157, r.X, 0, 0}); break;
      default: break;
    }
  }
  if (damaged) {
    ShowErrorText(GetText(kTextDamaged, -39));
    return false;
  }
  // The colour follows the layer switches as the records are drawn.
  for (const TElementRec& r : out) {
    if (r.Op == kOpLayer) SetColorMode(platform::kRop2CopyPen, LayerColour(int16_t(r.X)));
    DrawElementRecord(r);
  }
  const bool ok = AppendRecordsSafely(layerFileName, out);
  if (!ok) ShowError(kTextWriteError);
  FinishImport();
  return ok;
}

void ImportBaublysVn3(const std::string& layerFileName) {
  const std::string chosen = ChooseExchangeFile(kLastImportFolderSection, ".VN3", kFileModeOpen, 0);
  if (chosen.empty()) return;
  ImportVn3(chosen, layerFileName);
}

// --- DIG -------------------------------------------------------------------------------

bool WriteDigFile(const std::string& elementFileName, const std::string& digFileName) {
  const std::vector<TElementRec> source = LoadRecordList(elementFileName);
  std::vector<uint8_t> bytes;
  // A start point far outside usual coordinates, so that the first real point is not taken for a
  // repeat.
  TElementRec last{0, -kBoundStart, -kBoundStart, 0};
  bool spatial = false;
  OpenProgressBar(int32_t(std::min<size_t>(source.size(), INT32_MAX)));
  for (const TElementRec& r : source) {
    if (r.Op != kOpDraw && r.Op != kOpMove && r.Op != kOpDraw3D) continue;
    // Compares with the last point written, whatever its op: a move to a point followed by a draw
    // to the same point leaves just the move.
    if (SamePoint(r, last)) continue;
    uint8_t entry[kDigRecord] = {};
    entry[0] = 'G';
    // Stored low byte first in hundredths; negative values go out in two's complement.
    StoreUInt32LE(entry + 1, uint32_t(Hundredths(r.X)));
    StoreUInt32LE(entry + 5, uint32_t(Hundredths(r.Y)));
    entry[29] = r.Op == kOpMove ? 1 : 0;
    // A DIG record has no field for Z here, so a 3D draw is written as a flat one and noted for
    // the warning after a successful write.
    if (r.Op == kOpDraw3D) spatial = true;
    bytes.insert(bytes.end(), entry, entry + kDigRecord);
    last = r;
  }
  // The closing record has full length, which keeps the file size a multiple of 30 as ImportDig
  // demands.
  uint8_t closing[kDigRecord] = {};
  closing[0] = '#';
  bytes.insert(bytes.end(), closing, closing + kDigRecord);
  const bool ok = WriteFileSafely(digFileName, bytes);
  if (!ok) ShowError(kTextWriteError);
  else if (spatial) ShowWarning(GetText(kTextDepthsLost, -39));
  return ok;
}

void ExportBaublysDig(const std::string& elementFileName) {
  const int32_t count = CountElementRecords(elementFileName);
  if (count < 2) return;
  const std::string target = ChooseTargetWithSpace(".DIG", int64_t(count) * int64_t(kDigRecord));
  if (!target.empty()) WriteDigFile(elementFileName, target);
}

bool ImportDig(const std::string& digFileName, const std::string& layerFileName) {
  std::vector<uint8_t> bytes;
  if (!ReadAll(digFileName, bytes)) return false;
  if (bytes.size() % kDigRecord != 0) {
    ShowErrorText(GetText(kTextDamaged, -39));
    return false;
  }
  std::vector<TElementRec> out;
  for (size_t at = 0; at < bytes.size(); at += kDigRecord) {
    const uint8_t* e = bytes.data() + at;
    // Accepts either case of the letter; everything else is passed over, including the closing '#'
    // record.
    if (e[0] != 'G' && e[0] != 'g') continue;
    // The cast to a signed integer restores negative values: 0xFFFFFF6A is -150 and becomes -1.5.
    const float x = float(double(int32_t(LoadUInt32LE(e + 1))) / 100.0);
    const float y = float(double(int32_t(LoadUInt32LE(e + 5))) / 100.0);
    // Any non-zero pen byte makes a move, although WriteDigFile writes only 1.
    out.push_back({e[29] == 0 ? kOpDraw : kOpMove, x, y, 0});
  }
  SetColorMode(platform::kRop2CopyPen, CurrentLayerColour());
  const bool ok = AppendImported(layerFileName, out);
  FinishImport();
  return ok;
}

void ImportBaublysDig(const std::string& layerFileName) {
  const std::string chosen = ChooseExchangeFile(kLastImportFolderSection, ".DIG", kFileModeOpen, 0);
  if (chosen.empty()) return;
  ImportDig(chosen, layerFileName);
}

// --- .3 --------------------------------------------------------------------------------

bool WriteDotThreeFile(const std::string& elementFileName, const std::string& targetName,
                       uint8_t dialect) {
  // Checked first so that a missing element file is reported and no target is written for it.
  if (!FileExists(elementFileName)) {
    ShowError(kTextUnreadable);
    return false;
  }
  const std::vector<TElementRec> source = LoadRecordList(elementFileName);
  std::string name;
  GetPathPart(targetName, 'N', name);
  // The literal is split because a hex escape takes in every hex digit that follows; unsplit, the
  // 3 would become part of the escape. The same holds for the 0 in the closing line.
  std::string s = "\xC2" "3 " + name;
  const std::string intro = "\x1C\xC7";
  auto number = [](float v) { return FormatShortNumber(v); };
  // A move is held back until a draw needs it. Of moves to (0,0) and (5,5) before a draw to (9,5)
  // only (5,5) is written, and moves after the last draw are dropped.
  bool moved = false;
  TElementRec move{};
  OpenProgressBar(int32_t(std::min<size_t>(source.size(), INT32_MAX)));
  size_t done = 0;
  for (const TElementRec& r : source) {
    if (++done % 5000 == 0) AdvanceProgressBarTimed(int32_t(done));
    if (r.Op == kOpMove) {
      move = r;
      moved = true;
      continue;
    }
    if (r.Op != kOpDraw && r.Op != kOpDraw3D) continue;
    if (moved) {
      s += intro + "EAO " + number(move.X) + " " + number(move.Y);
      // Dialect 1 repeats the start point as a DA entry of its own before the first drawn point.
      if (dialect == 1) s += intro + "DA " + number(move.X) + " " + number(move.Y) + " 0";
      moved = false;
    }
    // Neither dialect writes Z. Dialect 1 still marks the difference in its last field, 0 for a
    // flat draw and -1 for a 3D draw, while dialect 2 writes both alike.
    if (dialect == 1)
      s += intro + "DA " + number(r.X) + " " + number(r.Y) + (r.Op == kOpDraw ? " 0" : " -1");
    else
      s += intro + "EA " + number(r.X) + " " + number(r.Y);
  }
  s += "\x1C\xA3" "0\x1C\xFF\x1A\r\n";
  const bool ok = WriteFileSafely(targetName, std::vector<uint8_t>(s.begin(), s.end()));
  if (!ok) ShowError(kTextWriteError);
  return ok;
}

void ExportBaublys3(const std::string& elementFileName) {
  TMenuRec menu;
  InitMenuAtPointer(menu, kTextDialect);
  menu.Title = GetText(kTextDialect, -29);
  // The item number is passed on as the dialect, so the order matters: item 1 selects the DA form
  // and item 2 the EA form in WriteDotThreeFile.
  menu.Items[1] = "DC";
  menu.Items[2] = "SMAT";
  menu.Icons[1] = menu.Icons[2] = "EXPORTFR";
  menu.Selected = 1;
  RunMenu(menu);
  // Any other value means that neither dialect was picked, and the export ends before asking for a
  // file.
  if (menu.Selected != 1 && menu.Selected != 2) return;
  const std::string target = ChooseExchangeFile(kLastExportFolderSection, ".3", kFileModeSave, 0);
  if (target.empty()) return;
  WriteDotThreeFile(elementFileName, target, uint8_t(menu.Selected));
}

}  // namespace zarn
