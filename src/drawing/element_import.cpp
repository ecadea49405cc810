/*
 * Reads an element or point file into the drawing's layer files. ImportElementFile loads the
 * records, which PrepareElementFile may first have regrouped into complete blocks, picks the first
 * record to use from the leading ops and feeds the rest in order to an Importer. The Importer
 * rewrites, expands or drops records by op, follows layer switches, draws if asked, and gathers
 * the extents and warnings. Its output is buffered per target layer, so Finish has to run after
 * the last record and before the layer counts are updated.
 */
#include "drawing/element_import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "drawing/drawing_file.h"
#include "drawing/drawing_layers.h"
#include "drawing/toolpath_files.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/info_panel.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/work_file_cleanup.h"

namespace zarn {

namespace {

constexpr size_t kElementSize = sizeof(TElementRec);
constexpr size_t kPointSize = sizeof(TProfilePointRec);
constexpr size_t kImportBlock = 2000;
constexpr uint32_t kToolpathNoticeMs = 4000;

// Brings both file formats to element records: any size other than kElementSize is read as point
// records and converted. The division drops an incomplete record at the end of the file.
std::vector<TElementRec> Records(const std::vector<uint8_t>& bytes, size_t size) {
  std::vector<TElementRec> out(bytes.size() / size);
  for (size_t i = 0; i < out.size(); ++i) {
    if (size == kElementSize) {
      std::memcpy(&out[i], bytes.data() + i * size, kElementSize);
    } else {
      TProfilePointRec p;
      std::memcpy(&p, bytes.data() + i * size, kPointSize);
      PointRecToElementRec(out[i], p);
    }
  }
  return out;
}

std::vector<uint8_t> Bytes(const std::vector<TElementRec>& records) {
  std::vector<uint8_t> out(records.size() * kElementSize);
  if (!records.empty()) std::memcpy(out.data(), records.data(), out.size());
  return out;
}

// The state of one import.
class Importer {
 public:
  Importer(bool draw, uint16_t arcOption, int16_t target) : draw_(draw), arcOption_(arcOption) {
    target_ = target;
    // The box starts inside out, so that an import without extents or points is recognised later
    // by Min being greater than Max.
    box_.Min = {1, 10000, 10000};
    box_.Max = {5, -10000, -10000};
    SetColor(LayerColour(target_));
  }

  TBoxRec& Box() { return box_; }
  bool DrawingBeforeSwitch() const { return drawingBeforeSwitch_; }
  bool ToolWarning() const { return toolWarning_; }

  void Import(TElementRec r) {
    const uint8_t op = r.Op;
    // Catches only a drawing record that comes before any op 128, since SwitchLayer clears
    // firstDrawing_ as well.
    if (firstDrawing_ && ((op >= 10 && op <= 14) || op == 17 || op == 18)) {
      ClearStatusLine();
      WriteStatusLine(1, GetText(200, -39), kStatusWhite, kStatusBlack);
      drawingBeforeSwitch_ = true;
      firstDrawing_ = false;
      SetColor(LayerColour(target_));
    }
    uint8_t previous = op;
    switch (op) {
      case 1: case 5:
        Widen(r);
        Store(r);
        break;
      case 6: case 7: case 150: case 151: case 154: case 156: case 157: case 158:
        Store(r);
        break;
      case 9:
        // A run of op 9 records shrinks to its first one. This also absorbs the second op 9 when
        // PrepareElementFile has put one behind an existing one.
        if (previousOp_ != 9) Store(r);
        break;
      case 10: case 12: case 17: case 18:
        Store(r);
        Line(r);
        Widen(r);
        break;
      case 11:
        Store(r);
        Move(r);
        moveSeen_ = true;
        break;
      case 13:
        // An arc record holds no start point of its own, so it is expanded only after an op 11 has
        // been seen. Otherwise, or when the option is 1, it is kept as a single op 27 record.
        if (moveSeen_ && arcOption_ != 1) {
          ExpandArc(r);
        } else {
          r.Op = 27;
          Store(r);
          Move(r);
        }
        break;
      case 14:
        r.Op = 10;
        Store(r);
        Line(r);
        Widen(r);
        previous = 10;
        break;
      case 128:
        SwitchLayer(r);
        break;
      case 152: case 153: {
        // A short string of at most 11 characters, cut at its first NUL.
        uint8_t text[12];
        std::memcpy(text, &r.X, sizeof text);
        // The text lies over the bytes of X, Y and Z, with its length in the first byte. A length
        // byte of 20 with a NUL at index 6 is first limited to 11 and then cut to 5.
        uint8_t length = std::min<uint8_t>(text[0], 11);
        for (uint8_t i = 1; i <= length; ++i)
          if (text[i] == 0) {
            length = uint8_t(i - 1);
            break;
          }
        text[0] = length;
        std::memcpy(&r.X, text, sizeof text);
        Store(r);
        break;
      }
      case 155:
        if (r.Z == 0) {
          r.Z = 0.5f;
          toolWarning_ = true;
        }
        Store(r);
        break;
      default:
        break;  // dropped
    }
    previousOp_ = previous;
  }

  // Writes the last, partly filled block. The result covers the whole import, because ok_ stays
  // false once an append has failed.
  bool Finish() { return Flush(); }

 private:
  void Widen(const TElementRec& r) {
    // Infinite or NaN coordinates are kept out of the box, and so out of the work area; the record
    // itself is still stored.
    if (!std::isfinite(r.X) || !std::isfinite(r.Y)) return;
    WidenBox(box_, r.X, r.Y);
  }
  void Line(const TElementRec& r) {
    if (!draw_) return;
    TElementRec d = r;
    // Drawn from a copy, so that ops 12, 17 and 18 show as plain lines while the stored record
    // keeps its op.
    d.Op = 10;
    DrawElementSimple(d);
  }
  void Move(const TElementRec& r) {
    if (!draw_) return;
    TElementRec d = r;
    d.Op = 11;
    DrawElementSimple(d);
  }
  void Store(const TElementRec& r) {
    // Flushing before the push keeps the buffer at 2000 records or fewer.
    if (buffer_.size() >= kImportBlock) Flush();
    buffer_.push_back(r);
    last_ = r;
  }
  bool Flush() {
    if (buffer_.empty()) return ok_;
    std::string name;
    // The file is chosen from target_ at this moment, so the buffer must be flushed before target_
    // changes.
    LayerFileName(target_, name);
    TElementArray a;
    a.Count = a.Capacity = int32_t(buffer_.size());
    a.Records = std::make_unique<TElementRec[]>(buffer_.size());
    std::memcpy(a.Records.get(), buffer_.data(), buffer_.size() * kElementSize);
    if (!FileExists(name)) CreateEmptyFile(name);
    uint32_t written = 0;
    if (!AppendElementArray(name, a, written)) ok_ = false;
    buffer_.clear();
    return ok_;
  }
  void SwitchLayer(const TElementRec& r) {
    firstDrawing_ = false;
    // NaN and infinity count as 0, and the clamp keeps the conversion to int32_t defined. A value
    // of -1 wraps to 65535 and ends as layer 49, while 65538 wraps to 2.
    double rounded = std::isfinite(r.X) ? std::nearbyint(r.X) : 0;
    // The layer is the rounded value as an unsigned 16-bit number.
    int32_t layer = int32_t(uint16_t(int32_t(std::clamp(rounded, -2.0e9, 2.0e9))));
    if (layer >= 50) layer = 49;
    if (layer > HighestLayer) {
      // Layers count from 0, so layer 7 needs a count of 8. The warning appears once per import,
      // however many layers are added.
      EnsureLayerCount(int16_t(layer + 1));
      if (layerWarning_) {
        ShowWarning(GetText(1513, -39) + "\r\n" + GetText(1514, -39));
        layerWarning_ = false;
      }
    }
    if (layer != target_) {
      Flush();
      target_ = int16_t(layer);
      SetColor(LayerColour(target_));
    }
  }
  void ExpandArc(const TElementRec& r) {
    // A copy is needed, because Store overwrites last_ with each new point while the loop still
    // reads the start's op and Z.
    const TElementRec start = last_;
    std::array<TElementRec, 1001> points;
    uint16_t count = 0;
    AppendArcPoints(start.X, start.Y, start.Z, r.X, r.X, r.Y, r.Z, std::span(points), count);
    for (uint16_t i = 0; i < count; ++i) {
      TElementRec p = points[i];
      p.Op = start.Op == 12 ? 12 : 10;
      // Every point takes the start's Z, since r.Z has already been used as an argument of the
      // arc.
      p.Z = start.Z;
      Store(p);
      Line(p);
      Widen(p);
    }
  }

  bool draw_;
  uint16_t arcOption_;
  int16_t target_ = 0;
  TBoxRec box_{};
  std::vector<TElementRec> buffer_;
  TElementRec last_{};
  uint8_t previousOp_ = 0;
  bool moveSeen_ = false;
  bool firstDrawing_ = true;
  bool drawingBeforeSwitch_ = false;
  bool layerWarning_ = true;
  bool toolWarning_ = false;
  bool ok_ = true;
};

}  // namespace

// Gives each op 150 its own block. Ops 1 5 6 7 150 10 150 10 9 become 1 5 6 7 150 10 9 1 5 6 7 150
// 10 9. If nothing needs regrouping or the write fails, nameToRead stays the original file.
void PrepareElementFile(const std::string& fileName, std::string& nameToRead) {
  nameToRead = fileName;
  std::string ext;
  GetPathPart(fileName, 'E', ext);
  if (ext != ".LG1") return;
  const std::vector<TElementRec> in = Records(ReadFileBytes(fileName), kElementSize);
  if (in.size() < 2 || in[0].Op != 1 || in[1].Op != 5) return;
  bool needed = false;
  for (size_t i = 0; i < in.size(); ++i)
    if (in[i].Op == 150 && (i == 0 || in[i - 1].Op != 7)) needed = true;
  if (!needed) return;
  std::vector<TElementRec> out;
  out.reserve(in.size() + in.size() / 4);
  TElementRec kept[4]{};  // the latest ops 1, 5, 6, 7
  for (size_t i = 0; i < in.size(); ++i) {
    const TElementRec& r = in[i];
    if (r.Op == 150 && (i == 0 || in[i - 1].Op != 7)) {
      out.push_back(TElementRec{9, 0, 0, 0});
      for (const TElementRec& k : kept) out.push_back(k);
    }
    if (r.Op == 1) kept[0] = r;
    if (r.Op == 5) kept[1] = r;
    if (r.Op == 6) kept[2] = r;
    if (r.Op == 7) kept[3] = r;
    out.push_back(r);
  }
  // Each block's op 1 carries the count of its records through its op 9.
  int64_t opened = -1;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i].Op == 1) opened = int64_t(i);
    if (out[i].Op == 9 && opened >= 0) {
      const int32_t count = int32_t(int64_t(i) - opened + 1);
      // The count is stored as raw integer bits in the float Z, so it must not be read as a number
      // there. In the example above, op 1 at index 0 and op 9 at index 6 give 7.
      std::memcpy(&out[size_t(opened)].Z, &count, sizeof count);
      opened = -1;
    }
  }
  const std::string repaired = WorkFolder + kCollectorSpillFile;
  if (WriteFileSafely(repaired, Bytes(out))) nameToRead = repaired;
}

// Flag 1 replaces the drawing and starts at layer 0 instead of the current layer, flag 4 draws
// while importing, and flag 16 leaves out only the closing toolpath notice, not errors or
// warnings.
bool ImportElementFile(const std::string& fileName, uint8_t flags) {
  const bool replace = flags & 1, draw = flags & 4, quiet = flags & 16;
  const uint8_t kind = FileKindByExtension(fileName);
  if (kind == 0) return false;
  if (kind != 1 && kind != 3) {
    ShowError(1);
    return false;
  }
  // The file is read whole before the drawing changes, so an unreadable
  // file leaves the drawing as it was.
  if (!FileExists(fileName)) {
    PendingErrorCode = 1001;
    AppendLogLine(0, "IOFehler(1) 1001 " + fileName);
    ShowError(1001);
    return false;
  }
  std::string name;
  PrepareElementFile(fileName, name);
  const size_t size = kind == 1 ? kElementSize : kPointSize;
  const std::vector<TElementRec> records = Records(ReadFileBytes(name), size);
  uint8_t section3[122];
  ReadSection(3, section3, sizeof section3);
  uint16_t arcOption = 0;
  std::memcpy(&arcOption, section3 + 106, sizeof arcOption);
  HideCursor();
  if (replace) ClearWorkFiles(kClearEverything);
  const bool toolpath = kind == 1 && IsToolpathFile(name);
  if (toolpath) WriteStatusLine(0, GetText(1081, -39), kStatusWhite, kStatusBlack);

  Importer importer(draw, arcOption, replace ? int16_t(0) : CurrentLayer);
  size_t first = 0;
  bool headerless = false;
  const auto ops = [&](std::initializer_list<uint8_t> want) {
    size_t i = 0;
    for (uint8_t op : want) {
      if (i >= records.size() || records[i].Op != op) return false;
      ++i;
    }
    return true;
  };
  if (toolpath) {
    // The first header block is skipped and the import begins at the second op 1.
    if (ops({1, 5, 6, 7, 1})) {
      headerless = true;
      first = 4;
    } else if (ops({1, 5, 128, 1, 5})) {
      // Beginning at the op 128 lets the layer switch take effect before the first block is
      // stored.
      first = 2;
    }
  } else if (ops({1, 5})) {
    importer.Box().Min.X = records[0].X;
    importer.Box().Min.Y = records[0].Y;
    importer.Box().Max.X = records[1].X;
    importer.Box().Max.Y = records[1].Y;
    // The two extent records are normally used up here. When an op 6 follows, they belong to a
    // block header and are imported with it.
    first = kind == 1 && records.size() > 2 && records[2].Op == 6 ? 0 : 2;
  }
  for (size_t i = first; i < records.size(); ++i) {
    importer.Import(records[i]);
    // Esc is polled once per kElementBlock records. After a break, Finish still writes what has
    // been gathered.
    if ((i + 1 - first) % kElementBlock == 0 && CheckEscAbort()) break;
  }
  const bool ok = importer.Finish();

  if (!ok) {
    ShowError(8);
  } else if (importer.ToolWarning()) {
    std::string text = GetText(3279, -39);
    if (headerless) text = GetText(3278, -39) + "\r\n" + text;
    ShowWarning(text);
  }
  if (replace) {
    const TBoxRec box = importer.Box();
    // A file without extents or points keeps the work area it found.
    if (box.Min.X <= box.Max.X && box.Min.Y <= box.Max.Y) {
      WorkArea.Min.X = box.Min.X;
      WorkArea.Min.Y = box.Min.Y;
      WorkArea.Max.X = box.Max.X;
      WorkArea.Max.Y = box.Max.Y;
    }
    WorkArea.Min.Op = 0;
    SaveWorkArea();
  }
  UpdateAllLayerCounts();
  ResetStatusLine();
  // The status lines shown during the import were reset just above, so they are put up again and
  // held for up to four seconds.
  if (!quiet && toolpath && importer.DrawingBeforeSwitch()) {
    WriteStatusLine(0, GetText(1081, -39), kStatusWhite, kStatusBlack);
    WriteStatusLine(1, GetText(200, -39), kStatusWhite, kStatusBlack);
    WaitEventOrTimeout(kToolpathNoticeMs);
  }
  return true;
}

}  // namespace zarn
