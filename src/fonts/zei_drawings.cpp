/*
 * Converts between ZEI characters and element-record files. An import walks the byte records of
 * one loaded character, turns arcs and splines into lines, places them and appends them through an
 * element-file handle; the project import also wraps each letter group in a toolpath block. An
 * export feeds element records to ZeiWriter, which packs them into an in-memory image holding a
 * single character and writes that as numbered files. The record layouts stand twice, in the
 * reader's switch and in the writer's Put calls, and must change together. The ZEI image and
 * ElementBuffer are shared state, which the import commands set up and release in order.
 */
#include "fonts/zei_drawings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "fonts/character_view.h"
#include "fonts/font_conversion.h"
#include "fonts/font_editor.h"
#include "fonts/zei_font.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/toolpath_header.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kDrawingIndex = 33;
constexpr size_t kFlushRecords = 4900;
// Limit for one spline run, counting the pen position that opens it and both handles.
constexpr size_t kSplineRecords = 100;
constexpr int32_t kMaxArcPoints = 10000;
// Fill level in data bytes past which a line or 3D record closes the file: 45000 itself still
// continues, 45001 splits.
constexpr int32_t kSplitAfterDraw = 45000;
constexpr int32_t kSplitBeforeMove = 40000;
constexpr int16_t kExportColour = 12;
constexpr int16_t kTextBadProject = 3;
constexpr int16_t kTextInsertDisk = 15, kTextDiskFull = 59;
constexpr uint16_t kTextShortWrite = 8;
constexpr int16_t kTextLongSpline1 = 5554, kTextLongSpline2 = 5555;
constexpr int16_t kTextImport = 2375;

std::string UpperCase(std::string s) {
  // The cast matters: toupper is undefined for a negative char, which a letter beyond ASCII can
  // be.
  for (char& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

std::string WithoutFolderPart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint8_t At(int64_t i) { return ZeiImageByte(i); }
uint16_t Word(int64_t i) { return ZeiImageWord(i); }
// Takes the place of the hundredths byte separately because it does not always follow its word: in
// types 3 and 101 one of the values has it in front.
double Signed(int64_t at, int64_t hundredthsAt) {
  return ZeiSignedValue(Word(at), At(hundredthsAt));
}

// Writes records through the handle, in blocks the shared buffer holds.
void WriteToHandle(int16_t handle, std::vector<TElementRec>& records) {
  // Needs ElementBuffer allocated. The vector is emptied at the end, so the caller can go on
  // filling it.
  for (size_t done = 0; done < records.size();) {
    const uint16_t n = uint16_t(std::min<size_t>(kElementBlock, records.size() - done));
    std::copy_n(records.begin() + std::ptrdiff_t(done), n, ElementBuffer);
    uint16_t written = 0;
    WriteElementRecords(handle, n, written);
    done += n;
  }
  records.clear();
}

std::string StatusName(const std::string& base, int32_t number) {
  return WithoutFolderPart(ZeiSeriesName(base, number)) + "  ";
}

}  // namespace

// 'S' is pulled forward to 11, so the alphabet runs around it: 12 to 28 give 'B' to 'R', 29 to 34
// give 'T' to 'Y'. Negative numbers and those from 35 up share 'Z'.
char ZeiBlockLetter(int32_t p) {
  if (p >= 0 && p <= 8) return char('1' + p);
  if (p == 9) return '0';
  if (p == 10) return 'A';
  if (p == 11) return 'S';
  if (p >= 12 && p <= 28) return char('B' + (p - 12));
  if (p >= 29 && p <= 34) return char('T' + (p - 29));
  return 'Z';
}

std::string ZeiSeriesName(const std::string& base, int32_t number) {
  char digits[8];
  // The clamp keeps the number at two digits, so names have a fixed length and fit the buffer: 7
  // gives "07", 120 gives "99".
  std::snprintf(digits, sizeof digits, "%02d", int(std::clamp(number, 0, 99)));
  return base + digits + ".ZEI";
}

// --- Reading -------------------------------------------------------------------------------

void ZeiToElements(int16_t handle, int32_t index, const TZeiPlacement& pl) {
  if (!ZeiCharPresent(index)) return;
  // The import commands allocate the buffer around their calls and keep it; only a buffer
  // allocated here is freed at the end.
  const bool ownsBuffer = ElementBuffer == nullptr;
  if (ownsBuffer) AllocRecordBuffer(1, 1);
  // Half the placed width, or 0 when not centred. Shear and rotation use it as their pivot before
  // it is subtracted, so centring does not change the shape.
  const double c = pl.Centre ? double(ZeiCharWidth(index)) * pl.Height * pl.WidthFactor / 2.0 : 0.0;
  const double ca = std::cos(pl.Rotation), sa = std::sin(pl.Rotation);
  std::vector<TElementRec> out;
  TElementRec prev{};
  bool havePrev = false;
  auto add = [&](uint8_t op, double x, double y, double z) {
    const TElementRec r{op, float(x), float(y), float(z)};
    // Repeats are detected in font units, before placement, and only for lines and moves; 3D
    // records pass even when nothing changes.
    if (havePrev && (op == 10 || op == 11) && r.Op == prev.Op && r.X == prev.X && r.Y == prev.Y)
      return;
    // Of several moves in a row only the last is kept. After a flush the earlier move is already
    // in the file, so there is nothing to take back and it stays.
    if (havePrev && op == 11 && prev.Op == 11 && !out.empty()) out.pop_back();
    prev = r;
    havePrev = true;
    double tx = x * pl.Height * pl.WidthFactor, ty = y * pl.Height;
    // Slant comes before the shear, which therefore sees the slanted X. With Height 2, Slant 0.5,
    // Factor 0.1 and no centring, point (10, 10) scales to (20, 20), slants to (30, 20) and shears
    // to (30, 23).
    tx += ty * pl.Slant;
    ty += (tx - c) * pl.Factor;
    if (pl.Rotation != 0.0f) {
      const double dx = tx - c;
      tx = c + dx * ca - ty * sa;
      ty = dx * sa + ty * ca;
    }
    const TElementRec t{op, float(tx - c + pl.OffsetX), float(ty + pl.OffsetY), float(z)};
    out.push_back(t);
    if (pl.Draw) DrawElementRecord(t);
    if (out.size() >= kFlushRecords) WriteToHandle(handle, out);
  };

  // Gives a character that begins with a line a defined start. If it begins with a move of its
  // own, add replaces this one or drops the repeat.
  add(11, 0.0, 0.0, 0.0);
  double cx = 0.0, cy = 0.0, cz = 0.0;
  std::vector<PointXY> run;  // a spline run: pen, handle, points, handle
  bool collecting = false, overflow = false;
  // A character ends where the next table entry starts; the cap stops a large table value from
  // leading the walk past the data area.
  const int64_t end = std::min<int64_t>(ZeiTableOffset(index + 1), kZeiDataSize);
  int64_t pos = ZeiTableOffset(index);
  while (pos < end) {
    const int64_t r = kZeiHeaderSize + pos;
    const uint8_t length = At(r), type = At(r + 1);
    // A zero length would never advance, so it counts as one byte and the loop is sure to end.
    pos += length == 0 ? 1 : length;
    bool stop = false;
    switch (type) {
      case 1:
        cx += Signed(r + 2, r + 4);
        cy += Signed(r + 6, r + 8);
        // Lifting the pen resets the depth, so the next type 101 record counts its Z from 0. The
        // writer resets its own depth at moves for the same reason.
        if (At(r + 5) != 'E') cz = 0.0;
        add(At(r + 5) == 'E' ? 10 : 11, cx, cy, 0.0);
        break;
      case 2: {
        const double x = Signed(r + 2, r + 4), y = Signed(r + 6, r + 8);
        // Between types 26 and 27 absolute points are gathered instead of drawn, whatever their
        // letter. run is never empty here, since type 26 puts the pen position in first.
        if (collecting) {
          const PointXY p{float(x), float(y)};
          if (run.size() >= kSplineRecords) overflow = true;
          else if (run.back().X != p.X || run.back().Y != p.Y) run.push_back(p);
          cx = x;
          cy = y;
          break;
        }
        cx = x;
        cy = y;
        if (At(r + 5) != 'E') cz = 0.0;
        add(At(r + 5) == 'E' ? 10 : 11, cx, cy, 0.0);
        break;
      }
      case 101:
        cx += Signed(r + 2, r + 4);
        cy += Signed(r + 6, r + 5);
        cz += Signed(r + 8, r + 10);
        add(12, cx, cy, cz);
        break;
      case 3: {
        // An arc stores radius, start angle and sweep in degrees but no centre; the centre is
        // worked back from the pen, which lies on the arc at the start angle.
        const double radius = double(Word(r + 2)) + double(At(r + 4) % 100) / 100.0;
        const double a0 = Signed(r + 6, r + 5) * kPi / 180.0;
        const double sweep = Signed(r + 8, r + 10) * kPi / 180.0;
        // Steps per radian grow with the radius. Within the limits, radius 50 and ArcResolution 2
        // give 20; a 90 degree sweep then has k = 31.4, so n = 31 and the loop adds points 1 to
        // 30.
        const double steps = std::clamp(std::fabs(radius) / 5.0 * pl.ArcResolution,
                                        double(ArcStepMin), double(ArcStepMax));
        const double k = std::fabs(sweep * steps);
        const double mx = cx - radius * std::cos(a0), my = cy - radius * std::sin(a0);
        if (k > 2.0) {
          const int32_t n = std::min<int32_t>(int32_t(std::nearbyint(k)), kMaxArcPoints);
          for (int32_t i = 1; i < n; ++i) {
            const double a = a0 + sweep * i / n;
            add(10, mx + radius * std::cos(a), my + radius * std::sin(a), 0.0);
          }
        }
        cx = mx + radius * std::cos(a0 + sweep);
        cy = my + radius * std::sin(a0 + sweep);
        // The end point is added outside the loop, so it is exact, and an arc too short for steps
        // becomes a single chord.
        add(10, cx, cy, 0.0);
        break;
      }
      case 26:
        run.assign(1, PointXY{float(cx), float(cy)});
        collecting = true;
        overflow = false;
        break;
      case 27:
        if (!collecting) break;
        collecting = false;
        // A run that is too long is dropped whole after the warning, but the pen has followed its
        // points, so later relative records still start from the right place.
        if (overflow) {
          ShowWarning(GetText(kTextLongSpline1, -39) + "\r\n" + GetText(kTextLongSpline2, -39));
          break;
        }
        // Five is the pen, the two handles and at least two points between them. A shorter run
        // draws nothing, yet the pen stays at its last point.
        if (run.size() >= 5) {
          SplineRun spline;
          // The curve comes back as lines through add, so it gets the same placement and repeat
          // check as everything else.
          const auto emit = [&](float x, float y) { add(10, x, y, 0.0); };
          spline.Start(run[0], run[1]);
          for (size_t i = 2; i + 1 < run.size(); ++i) spline.Add(run[i], CurveQuality, emit);
          spline.Close(run.back(), CurveQuality, emit);
          cx = run.back().X;
          cy = run.back().Y;
        }
        break;
      case 4:
      case 24: break;
      // An unknown type ends the character and keeps what was read before it. The flag is needed
      // because break only leaves the switch.
      default: stop = true; break;
    }
    if (stop) break;
  }
  WriteToHandle(handle, out);
  if (ownsBuffer) AllocRecordBuffer(1, 0);
}

// --- Writing -------------------------------------------------------------------------------

namespace {

// Collects records in image_ with pos_ as the fill level, and keeps in l_ the last point for
// relative records and for restarting after a split. number_ and error_ refer to the caller's
// variables, which must be set before construction and outlive the writer. Once error_ is set,
// nothing more is stored or written.
class ZeiWriter {
 public:
  ZeiWriter(const std::string& base, int32_t& number, bool& error)
      : base_(base), number_(number), error_(error) {
    Begin();
  }

  void Record(const TElementRec& r) {
    if (error_) return;
    switch (r.Op) {
      case 10:
        Draw(r.X, r.Y);
        Point('E', r.X, r.Y);
        // The order counts: while Point runs, l_ is still the old point, so a split inside Put
        // resumes where this line starts; the Split below must already see the new one.
        l_ = {r.X, r.Y, e_};
        if (pos_ > kSplitAfterDraw) Split();
        break;
      case 11:
        if (pos_ >= kSplitBeforeMove) {
          WriteFile();
          Begin();
        }
        MoveToWorld(r.X, r.Y);
        Point('A', r.X, r.Y);
        l_ = {r.X, r.Y, 0.0};
        break;
      case 12: {
        const double z = double(r.Z) + d_;
        Draw(r.X, r.Y);
        // Differences are taken from the position as written, not from the exact source, so
        // rounding does not add up. X values 0.333, 0.666 and 0.999 from 0 give steps 0.33, 0.34
        // and 0.33, ending at 1.00; rounding each source step alone would end at 0.99.
        const double dx = Hundredths(r.X - l_.x), dy = Hundredths(r.Y - l_.y),
                     dz = Hundredths(z - l_.z);
        Relative3D(dx, dy, dz);
        l_ = {l_.x + dx, l_.y + dy, l_.z + dz};
        if (pos_ > kSplitAfterDraw) {
          Split();
          // The split restarted with a move, which puts the reader's depth back to 0, so the full
          // depth is written again before further relative records.
          const double full = Hundredths(z);
          Relative3D(0.0, 0.0, full);
          l_.z = full;
        }
        break;
      }
      case 13: {
        uint16_t rw, sw, ww;
        uint8_t rh, sh, wh;
        ZeiValueFields(std::fabs(double(r.X)), rw, rh);
        ZeiValueFields(double(r.Y) * 180.0 / kPi, sw, sh);
        ZeiValueFields(double(r.Z) * 180.0 / kPi, ww, wh);
        // The hundredths of the start angle precede its word, as the reader's type 3 expects.
        Put({13, 3, Lo(rw), Hi(rw), rh, sh, Lo(sw), Hi(sw), Lo(ww), Hi(ww), wh, 101, 13});
        const double a0 = r.Y, a1 = double(r.Y) + r.Z;
        // Moves the last point to the arc's end: radius 10 from 0 to 90 degrees shifts it by (-10,
        // +10).
        l_.x += r.X * (std::cos(a1) - std::cos(a0));
        l_.y += r.X * (std::sin(a1) - std::sin(a0));
        break;
      }
      case 17:
        // The first 17 opens the run with type 26 ahead of its handle; the second writes its
        // handle and then closes with type 27. Each one flips splineOpen_.
        if (!splineOpen_) {
          Put({6, 26, 10, 0, 2, 6});
          Point('E', r.X, r.Y);
        } else {
          Point('E', r.X, r.Y);
          Put({3, 27, 3});
        }
        splineOpen_ = !splineOpen_;
        l_ = {r.X, r.Y, l_.z};
        break;
      case 18:
        Point('E', r.X, r.Y);
        l_ = {r.X, r.Y, l_.z};
        break;
      case 129:
        Put({4, 24, ByteOf(r.X), 4});
        break;
      case 156:
        // These offsets hold until the next 156: d_ is added to the depth of later 3D records, e_
        // becomes the depth remembered after a line.
        d_ = r.Z;
        e_ = double(r.Y) + r.Z;
        Put({4, 24, ByteOf(r.X), 4});
        break;
      default: break;
    }
  }

  void Finish() {
    // A source that yields no records leaves no file behind. After a split the new image already
    // holds its opening move, so it is written even if nothing follows.
    if (!error_ && pos_ > 0) WriteFile();
  }

 private:
  struct Point3 {
    double x, y, z;
  };
  static uint8_t Lo(uint16_t v) { return uint8_t(v & 0xFF); }
  static uint8_t Hi(uint16_t v) { return uint8_t(v >> 8); }
  static uint8_t ByteOf(float x) {
    const double v = std::isfinite(x) ? std::nearbyint(double(x)) : 0.0;
    return uint8_t(std::clamp(v, 0.0, 255.0));
  }
  static double Hundredths(double v) { return std::nearbyint(v * 100.0) / 100.0; }

  void Begin() {
    image_.assign(size_t(kZeiImageSize), 0);
    ResetZeiImage(image_.data());
    pos_ = 0;
  }
  // A record; one that would not fit before the image's last byte first
  // closes the file and continues the series from the last point.
  void Put(std::initializer_list<uint8_t> bytes) {
    if (error_) return;
    if (pos_ + int32_t(bytes.size()) >= kZeiDataSize) {
      // Split calls Put again for its opening move; that ends at once, because the image has just
      // been emptied.
      Split();
      if (error_) return;
    }
    std::copy(bytes.begin(), bytes.end(), image_.begin() + kZeiHeaderSize + pos_);
    pos_ += int32_t(bytes.size());
  }
  void Point(char letter, double x, double y) {
    uint16_t xw, yw;
    uint8_t xh, yh;
    ZeiValueFields(x, xw, xh);
    ZeiValueFields(y, yw, yh);
    // The length byte stands at both ends of the record, and the pen letter sits between the X and
    // Y fields: 'E' draws, 'A' moves.
    Put({10, 2, Lo(xw), Hi(xw), xh, uint8_t(letter), Lo(yw), Hi(yw), yh, 10});
  }
  void Relative3D(double dx, double dy, double dz) {
    uint16_t xw, yw, zw;
    uint8_t xh, yh, zh;
    ZeiValueFields(dx, xw, xh);
    ZeiValueFields(dy, yw, yh);
    ZeiValueFields(dz, zw, zh);
    Put({12, 101, Lo(xw), Hi(xw), xh, yh, Lo(yw), Hi(yw), Lo(zw), Hi(zw), zh, 12});
  }
  void Draw(float x, float y) {
    SetColorMode(platform::kRop2CopyPen, kExportColour);
    MoveToWorld(float(l_.x), float(l_.y));
    LineToWorld(x, y);
  }
  // The file is written and the next one starts with a move to the last point.
  void Split() {
    WriteFile();
    if (error_) return;
    // Advanced only after a successful write, so a failed file does not move the number on.
    ++number_;
    Begin();
    Point('A', l_.x, l_.y);
    l_.z = 0.0;
  }
  void WriteFile() {
    if (number_ <= 0 || number_ > 99) {
      error_ = true;
      return;
    }
    // Entries after the drawing's own get the end of the data as their offset. That closes
    // character 33, whose end is read from entry 34, and leaves the later characters empty.
    for (int32_t e = 34; e <= kZeiCharacters; ++e) {
      uint8_t* entry = image_.data() + kZeiTableStart + 6 * e;
      entry[4] = Lo(uint16_t(pos_));
      entry[5] = Hi(uint16_t(pos_));
    }
    const std::string name = ZeiSeriesName(base_, number_);
    // The file is cut after the used data plus one byte; Put keeps that byte free.
    const int64_t needed = int64_t(kZeiHeaderSize) + pos_ + 1;
    for (;;) {
      const int64_t free = DiskFreeBytes(0);
      // A negative answer is taken like enough space, and the write is tried. Otherwise the user
      // is asked again until there is room or they decline.
      if (free < 0 || free >= needed) break;
      bool yes = false;
      AskYesNoTwoLines(GetText(kTextInsertDisk, -39), GetText(kTextDiskFull, -39), yes);
      if (!yes) {
        error_ = true;
        return;
      }
    }
    const std::string bytes(reinterpret_cast<const char*>(image_.data()), size_t(needed));
    if (!WriteFileAtomically(name, bytes)) {
      PendingErrorCode = 1011;
      error_ = true;
    }
  }

  std::string base_;
  int32_t& number_;
  bool& error_;
  std::vector<uint8_t> image_;
  int32_t pos_ = 0;
  Point3 l_{0.0, 0.0, 0.0};
  double d_ = 0.0, e_ = 0.0;
  bool splineOpen_ = false;
};

}  // namespace

void ElementsToZei(const std::string& source, const std::string& base, int32_t& number,
                   bool& error) {
  number = 1;
  error = false;
  ZeiWriter writer(base, number, error);
  for (const TElementRec& r : LoadRecordList(source)) {
    // A NaN or infinite coordinate cannot be put into a word and hundredths, so such a record is
    // left out and the rest goes on.
    if (!std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Z)) continue;
    writer.Record(r);
    if (error) break;
  }
  writer.Finish();
  // Drawing the exported lines changed the colour mode.
  ResetWriteMode();
}

// --- Commands ------------------------------------------------------------------------------

namespace {

TZeiPlacement ImportPlacement() {
  TZeiPlacement pl;
  // With the default of 0, arcs would fall to the lower step limit.
  pl.ArcResolution = float(ArcResolution);
  return pl;
}

// The chosen name without ".ZEI", its file-name part cut to `keep` characters.
std::string SeriesBase(const std::string& chosen, size_t keep) {
  std::string base = chosen;
  if (base.size() >= 4 && UpperCase(base.substr(base.size() - 4)) == ".ZEI")
    base.resize(base.size() - 4);
  const size_t slash = base.find_last_of("/\\:");
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  if (base.size() - nameStart > keep) base.resize(nameStart + keep);
  return base;
}

void ShowSeriesStatus(const std::string& text) {
  WriteTextCellPlain(1, 2, text, kStatusBlack, kStatusWhite);
}

}  // namespace

void ZeiCharacterImport(const std::string& target) {
  ReleaseZeiBuffer();
  std::string file;
  ChooseZeiFile(file, false);
  if (file.empty()) return;
  LoadZeiFile(file);
  uint16_t code = 65;
  TFontEditState state;
  state.FontPath = file;  // the chooser names the file in its first row
  ChooseCharacter(2, state, code);
  // Characters start at code 32, so a lower code has no index and ends the import with the target
  // untouched.
  if (code < 32) {
    ReleaseZeiBuffer();
    return;
  }
  AllocRecordBuffer(1, 1);
  int16_t h = 0;
  OpenElementFile(target, 1, h, 2);
  if (h != 0) {
    // Appends behind the existing elements.
    SeekElementFileEnd(h);
    SetColorMode(platform::kRop2CopyPen, CurrentLayerColour());
    ZeiToElements(h, code - 32, ImportPlacement());
    CloseFile(h);
  }
  AllocRecordBuffer(1, 0);
  ReleaseZeiBuffer();
  UpdateAllLayerCounts();
  ZoomToExtents("", kViewDrawing);
}

void ZeiProjectImport(const std::string& target) {
  ReleaseZeiBuffer();
  std::string file;
  ChooseZeiFile(file, false);
  if (file.empty()) return;
  const size_t n = file.size();
  // The name must end in a group letter, two digits and ".ZEI", with at least one character before
  // them. "WORKS01.ZEI" passes and gives the base "WORK", from which every group's names are
  // built.
  const bool pattern = n >= 8 && UpperCase(file.substr(n - 4)) == ".ZEI" &&
                       std::string_view(kZeiProjectLetters).find(char(std::toupper(
                           static_cast<unsigned char>(file[n - 7])))) != std::string_view::npos &&
                       std::isdigit(static_cast<unsigned char>(file[n - 6])) &&
                       std::isdigit(static_cast<unsigned char>(file[n - 5]));
  if (!pattern) {
    ShowError(kTextBadProject);
    return;
  }
  const std::string base = file.substr(0, n - 7);
  const std::string scratch = WorkFolder + "VekAR1.TMP";
  TToolRec tool;
  InitToolRec(tool, uint16_t(CurrentLayerColour()));
  SetHeaderString(tool.Name, sizeof tool.Name, "ZEI Projekt");
  tool.ClearanceHeight = 0.0f;
  tool.ShaftRadius = 2.0f;
  tool.FeedXY = 2.0f;
  tool.PlungeFeed = 1.0f;
  tool.PlungeDepth = tool.TipRadius = tool.FlankAngle = tool.BallRadius = 0.0f;
  tool.SpindleSpeed = tool.ToolLife = 0.0f;
  int32_t b = 0;
  for (const char letter : std::string_view(kZeiProjectLetters)) {
    const std::string group = base + letter;
    // A missing group is skipped without raising b, so block numbers stay consecutive.
    if (!FileExists(ZeiSeriesName(group, 1))) continue;
    TElementFileHeader header;
    BuildElementFileHeader(uint16_t(b), tool, header, 0);
    TElementRec* hr = header.Records;
    hr[3].X = float(b);
    SetElementRecRawZ(hr[5], int32_t(DosColourToRGB(b % 16)));
    hr[11].Z = float(b + 1);
    // The scratch file begins with the header and the group's elements are appended behind it, so
    // it can be read back as one block once its extents are known.
    SaveRecordList(scratch, std::vector<TElementRec>(hr, hr + kHeaderRecords));
    AllocRecordBuffer(1, 1);
    int16_t h = 0;
    OpenElementFile(scratch, 1, h, 2);
    if (h != 0) {
      SeekElementFileEnd(h);
      // A group's files must be numbered without gaps from 01; the first missing number ends it.
      for (int32_t k = 1; k <= 99 && FileExists(ZeiSeriesName(group, k)); ++k) {
        LoadZeiFile(ZeiSeriesName(group, k));
        ShowSeriesStatus(GetText(kTextImport, -39) + " " + ZeiSeriesName(group, k) + "  ");
        SetColorMode(platform::kRop2CopyPen, CurrentLayerColour());
        ZeiToElements(h, kDrawingIndex, ImportPlacement());
      }
      CloseFile(h);
    }
    AllocRecordBuffer(1, 0);
    std::vector<TElementRec> block = LoadRecordList(scratch);
    if (block.size() < size_t(kHeaderRecords)) break;
    float lx = kEmptyBoxLow, ly = kEmptyBoxLow, hx = kEmptyBoxHigh, hy = kEmptyBoxHigh;
    float hz = kEmptyBoxHigh;
    for (size_t i = kHeaderRecords; i < block.size(); ++i) {
      const TElementRec& r = block[i];
      if (r.Op != 10 && r.Op != 11 && r.Op != 12) continue;
      lx = std::min(lx, float(r.X));
      ly = std::min(ly, float(r.Y));
      hx = std::max(hx, float(r.X));
      hy = std::max(hy, float(r.Y));
      hz = std::max(hz, float(r.Z));
    }
    // The start values are inverted, so a group without lines, moves or 3D records leaves hx below
    // lx and gets a box of zeros.
    if (hx < lx) lx = ly = hx = hy = hz = 0.0f;
    block.push_back(TElementRec{kOpBlockEnd, 0.0f, 0.0f, 0.0f});
    block[0].X = lx;
    block[0].Y = ly;
    // The count is stored as an integer in the Z field and includes the end record, which is why
    // that is appended first.
    SetElementRecRawZ(block[0], int32_t(block.size()));
    block[1].X = hx;
    block[1].Y = hy;
    block[1].Z = lx;
    block[3].Y = ly;
    block[10].Y = hz;
    // Each group is new content: one that cannot be written whole is taken
    // back, shown, and ends the import.
    if (!AppendRecordList(target, block)) {
      ShowError(kTextShortWrite);
      // Leaves the loop, not the function: groups already appended stay, and the buffer release
      // and refresh below still run.
      break;
    }
    ++b;
  }
  ReleaseZeiBuffer();
  UpdateAllLayerCounts();
  ZoomToExtents("", kViewDrawing);
}

void ZeiExport(const std::string& source) {
  if (RecordCountQuiet(source) < 2) return;
  std::string chosen;
  ChooseZeiFile(chosen, true);
  if (chosen.empty()) return;
  std::string file = source;
  const std::vector<TElementRec> records = LoadRecordList(source);
  // Arcs are fitted only to flat drawings; one 3D record is enough to export the source as it is.
  const bool depths = std::any_of(records.begin(), records.end(),
                                  [](const TElementRec& r) { return r.Op == 12; });
  if (!depths) {
    // The copy takes another name when the source is itself the scratch file, so reading and
    // writing never meet in one file.
    const std::string copy =
        WorkFolder + (WithoutFolderPart(source) == "VekAR2.TMP" ? "VekAR3.TMP" : "VekAR2.TMP");
    FitCharacterArcs(source, copy);
    file = copy;
  }
  const std::string base = SeriesBase(chosen, 6);
  int32_t number = 0;
  bool error = false;
  ElementsToZei(file, base, number, error);
  if (!error) ShowSeriesStatus(StatusName(base, number));
}

void ZeiBlockExport(const std::string& source) {
  // All records are in memory before the scratch file is written, so every block can reuse that
  // file.
  const std::vector<TElementRec> records = LoadRecordList(source);
  if (records.size() <= size_t(kEmptyBlockRecords)) return;
  std::string chosen;
  ChooseZeiFile(chosen, true);
  if (chosen.empty()) return;
  const std::string base = SeriesBase(chosen, 5);
  const std::string scratch = WorkFolder + "VekAR3.TMP";
  size_t at = 0;
  while (at < records.size()) {
    std::vector<TElementRec> block;
    int32_t p = 0;
    for (; at < records.size(); ++at) {
      block.push_back(records[at]);
      // The path number is the signed low half of the raw Z field: 0xFFFF reads as -1 and is
      // clamped to 0 below.
      if (records[at].Op == kOpHeader7) p = int16_t(ElementRecRawZ(records[at]) & 0xFFFF);
      if (records[at].Op == kOpBlockEnd) {
        // break skips the loop's own step, so the end record is passed here; otherwise the next
        // block would begin with it.
        ++at;
        break;
      }
    }
    // A remainder shorter than an empty block is not a block and ends the export.
    if (block.size() < size_t(kEmptyBlockRecords)) break;
    p = std::clamp<int32_t>(p, 0, std::max<int32_t>(HighestLayer, 0));
    SaveRecordList(scratch, block);
    const std::string series = base + ZeiBlockLetter(p);
    int32_t number = 0;
    bool error = false;
    ElementsToZei(scratch, series, number, error);
    if (error) break;
    ShowSeriesStatus(StatusName(series, number));
  }
}

}  // namespace zarn
