/*
 * Turns a file of element records into DXF text. ExportDxf gets the target and has the options
 * stored in the settings; ExportDxfRemembered reads them back and hands them to WriteDxfFile,
 * which streams the records in blocks through DxfWriter into the buffered DxfOut. The writer
 * carries the layer, the pen position and the open polyline from one record to the next, so
 * records must arrive in file order. End has to follow the last record and come before the closing
 * lines, and Flush must come before the file is closed.
 */
#include "exchange/dxf_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "exchange/exchange_files.h"
#include "geometry/arc_fitting.h"
#include "ui/choice_lists.h"
#include "ui/field_dialogs.h"
#include "exchange/exchange_settings.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"

namespace zarn {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int16_t kExportOptionsSection = 21;
constexpr size_t kDecimalsByte = 281;
constexpr size_t kFormByte = 282;
constexpr int16_t kTextWriteError = 8;
constexpr int16_t kTextDecimals = 1890;
constexpr int16_t kTextForm = 1891;
constexpr int16_t kTextTitle = 1892;
// The DXF import keeps its texts under this same name, so an export must not run between the steps
// of an import.
constexpr const char* kFittedFile = "VekAR2.TMP";
constexpr size_t kBlock = 5000;
constexpr size_t kBufferSize = 10000;

// The text goes out through a buffer of 10000 bytes; a short write is kept
// as a failure.
class DxfOut {
 public:
  // The FILE stays the caller's: nothing here closes it, and no destructor flushes, so text still
  // buffered is lost unless Flush is called.
  explicit DxfOut(std::FILE* f) : f_(f) { buffer_.reserve(kBufferSize); }
  void Line(const std::string& s) {
    if (buffer_.size() + s.size() + 2 > kBufferSize) Flush();
    buffer_ += s;
    buffer_ += "\r\n";
  }
  // The buffer is emptied even after a short write; the failure survives in failed, which ends the
  // read loop of WriteDxfFile.
  void Flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), f_) != buffer_.size())
      failed = true;
    buffer_.clear();
  }
  bool failed = false;

 private:
  std::FILE* f_;
  std::string buffer_;
};

// Rounds and keeps the low byte, so 257 becomes 1 and -1 becomes 255. The test comes first because
// converting NaN or an infinity to an integer is undefined; such values give layer 0.
uint8_t LayerByte(float v) {
  if (!std::isfinite(v) || std::fabs(v) > 1e9f) return 0;
  return uint8_t(int64_t(std::nearbyint(double(v))) & 0xFF);
}

class DxfWriter {
 public:
  // Arcs get at least four decimals even when three are chosen for lines. Entities before the
  // first layer record go to the current layer.
  DxfWriter(DxfOut& out, int decimals, uint8_t form)
      : out_(out), decimals_(decimals), arcDecimals_(std::max(decimals, 4)), form_(form),
        layer_(LayerByte(float(CurrentLayer))) {}

  // Layer changes are taken for both forms; a kOpToolLast record carries its layer in Z, not X. A
  // form other than the two known ones writes no entities at all.
  void Take(const TElementRec& r) {
    if (r.Op == kOpLayer) {
      layer_ = LayerByte(r.X);
      return;
    }
    if (r.Op == kOpToolLast) {
      layer_ = LayerByte(r.Z);
      return;
    }
    if (form_ == kDxfFormLines) TakeLines(r);
    else if (form_ == kDxfFormPolylines) TakePolyline(r);
  }

  // A polyline is otherwise closed only by the next move, so one still open after the last record
  // needs its SEQEND here.
  void End() {
    if (form_ == kDxfFormPolylines && last_ == Last::Draw) SeqEnd();
  }

 private:
  // Draw means a polyline is open; Move means a start point is remembered in x_, y_ but nothing
  // has been written for it yet.
  enum class Last { None, Move, Draw };

  std::string N(double v) const { return FormatDxfNumber(v, decimals_); }
  std::string A(double v) const { return FormatDxfNumber(v, arcDecimals_); }
  std::string Layer() const { return std::to_string(int(layer_)); }

  void TakeLines(const TElementRec& r) {
    switch (r.Op) {
      case kOpMove:
        x_ = r.X;
        y_ = r.Y;
        break;
      case kOpDraw:
      case kOpDraw3D:
        if (afterArc_) {
          afterArc_ = false;
          // The first draw after an arc that only repeats the arc's end, within 0.001 on both
          // axes, would give a LINE of no length and is dropped.
          if (std::fabs(r.X - x_) <= 0.001 && std::fabs(r.Y - y_) <= 0.001) break;
        }
        for (const std::string& s : {std::string("  0"), std::string("LINE"), std::string("  8"), Layer(),
                                     std::string(" 10"), N(x_), std::string(" 20"), N(y_), std::string(" 11"),
                                     N(r.X), std::string(" 21"), N(r.Y)})
          out_.Line(s);
        x_ = r.X;
        y_ = r.Y;
        break;
      case 13: {
        const double radius = r.X, s = r.Y, w = r.Z;
        // The record holds the radius, the start angle and the signed sweep in radians; the centre
        // follows from the pen position. Pen at (10, 0), radius 5, start 0 gives centre (5, 0),
        // and a sweep of a quarter turn ends at (5, 5).
        const double cx = x_ - radius * std::cos(s), cy = y_ - radius * std::sin(s);
        double a = s * 180 / kPi, b = (s + w) * 180 / kPi;
        // A DXF ARC runs counterclockwise from code 50 to code 51, so a negative sweep is written
        // from its other end: start 90, sweep -90 becomes 0 to 90.
        if (a > b) std::swap(a, b);
        // Takes one full turn off both angles together, which keeps the sweep: 350 to 380 becomes
        // -10 to 20.
        if (a >= 360 || b > 360) {
          a -= 360;
          b -= 360;
        }
        for (const std::string& l : {std::string("  0"), std::string("ARC"), std::string("  8"), Layer(),
                                     std::string(" 10"), A(cx), std::string(" 20"), A(cy), std::string(" 30"),
                                     std::string("0.0"), std::string(" 40"), A(radius), std::string(" 50"),
                                     A(a), std::string(" 51"), A(b)})
          out_.Line(l);
        // The end comes from the unswapped angles, so the pen stands where the travel really ends,
        // clockwise arcs included.
        x_ = cx + radius * std::cos(s + w);
        y_ = cy + radius * std::sin(s + w);
        afterArc_ = true;
        break;
      }
      default:
        break;
    }
  }

  void Vertex(double x, double y, const std::string& z) {
    for (const std::string& s : {std::string("  0"), std::string("VERTEX"), std::string("  8"), Layer(),
                                 std::string(" 10"), N(x), std::string(" 20"), N(y), std::string(" 30"), z})
      out_.Line(s);
  }

  void SeqEnd() {
    out_.Line("  0");
    out_.Line("SEQEND");
    out_.Line("  8");
    out_.Line(Layer());
  }

  // A move writes no entity, it only closes an open polyline and notes the start; several moves in
  // a row therefore leave no empty polylines.
  void TakePolyline(const TElementRec& r) {
    switch (r.Op) {
      case kOpDraw:
      case kOpDraw3D:
        // A draw with no move before it opens its polyline too, so that no
        // vertex stands outside one.
        if (last_ != Last::Draw) {
          // Code 66 with 1 announces that VERTEX entities follow up to the SEQEND.
          for (const std::string& s : {std::string("  0"), std::string("POLYLINE"), std::string("  8"), Layer(),
                                       std::string(" 66"), std::string("1"), std::string(" 10"),
                                       std::string("0.0"), std::string(" 20"), std::string("0.0"),
                                       std::string(" 30"), std::string("0.0")})
            out_.Line(s);
          if (last_ == Last::Move) Vertex(x_, y_, "0.0");
        }
        Vertex(r.X, r.Y, N(r.Z));
        last_ = Last::Draw;
        break;
      case kOpMove:
        if (last_ == Last::Draw) SeqEnd();
        x_ = r.X;
        y_ = r.Y;
        last_ = Last::Move;
        break;
      default:
        break;
    }
  }

  DxfOut& out_;
  int decimals_, arcDecimals_;
  uint8_t form_;
  uint8_t layer_;
  double x_ = 0, y_ = 0;
  bool afterArc_ = false;
  Last last_ = Last::None;
};

// Loads the whole section, not just the two bytes, because DxfExportDialog writes it back whole
// and must keep the other settings.
void ReadOptions(std::vector<uint8_t>& section) {
  section.assign(kSectionSizes[kExportOptionsSection], 0);
  ReadSection(kExportOptionsSection, section.data(), uint16_t(section.size()));
}

}  // namespace

// Pads to 15 places, cuts at 20 characters, then strips the leading blanks: 12.5 with 3 decimals
// gives "12.500". NaN and infinities are written as zero. The buffer holds even the largest double
// with 15 decimals.
std::string FormatDxfNumber(double value, int decimals) {
  decimals = std::clamp(decimals, 0, 15);
  char text[400];
  std::snprintf(text, sizeof text, "%15.*f", decimals, std::isfinite(value) ? value : 0.0);
  std::string s(text);
  if (s.size() > 20) s.resize(20);
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

bool WriteDxfFile(const std::string& source, const std::string& target, uint8_t decimals, uint8_t form) {
  std::FILE* f = std::fopen(target.c_str(), "wb");
  if (!f) {
    ShowError(kTextWriteError);
    return false;
  }
  std::string from = source;
  // Only the lines form can write arcs, as TakePolyline passes over arc records, so fitting runs
  // for it alone and the writer then reads the fitted file. A tolerance of zero or less exports
  // the source directly.
  if (form == kDxfFormLines) {
    const float tolerance = ExportArcTolerance();
    if (tolerance > 0) {
      NormaliseAndFitArcs(source, kFittedFile, kFitFormArcs, float(2 * kPi), tolerance, 10000);
      from = kFittedFile;
    }
  }
  std::ifstream in(from, std::ios::binary);
  if (!in) {
    std::fclose(f);  // the target stays empty
    return true;
  }
  DxfOut out(f);
  for (const char* s : {"  0", "SECTION", "  2", "ENTITIES"}) out.Line(s);
  DxfWriter writer(out, decimals, form);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  OpenProgressBar(int32_t(std::min<std::streamoff>(size / std::streamoff(sizeof(TElementRec)), INT32_MAX)));
  std::vector<TElementRec> block(kBlock);
  int32_t done = 0;
  while (!out.failed) {
    in.read(reinterpret_cast<char*>(block.data()), std::streamsize(kBlock * sizeof(TElementRec)));
    // The division drops an incomplete record at the end of the file.
    const size_t n = size_t(in.gcount()) / sizeof(TElementRec);
    if (n == 0) break;
    for (size_t i = 0; i < n; ++i) writer.Take(block[i]);
    done += int32_t(n);
    AdvanceProgressBar(done);
    // Esc ends only the reading; the closing lines below are still written, so the shortened file
    // is complete DXF and counts as a success.
    if (CheckEscAbort()) break;
  }
  writer.End();
  for (const char* s : {"  0", "ENDSEC", "  0", "EOF"}) out.Line(s);
  out.Flush();
  // The C library may write its last bytes only on closing, so a full disk can first show here.
  if (std::fclose(f) != 0) out.failed = true;
  if (out.failed) ShowError(kTextWriteError);
  return !out.failed;
}

bool DxfExportDialog() {
  std::vector<uint8_t> section;
  ReadOptions(section);
  TFieldDescArray fields;
  fields[0].Label = GetText(kTextDecimals, -29);
  fields[0].Kind = 'I';
  fields[0].Value = section[kDecimalsByte];
  fields[0].Min = 3;
  fields[0].Max = 8;
  fields[0].Width = 2;
  fields[1].Label = GetText(kTextForm, -29);
  fields[1].Kind = 'A';
  NewChoiceList(fields[1].List);
  // The index of an entry is the stored form value, so the entries must stay in step with
  // kDxfFormLines and kDxfFormPolylines.
  fields[1].List->Entries[1] = "LINE/CIR";
  fields[1].List->Entries[2] = "POLYLINE";
  fields[1].Value = section[kFormByte];
  fields[1].Min = 1;
  fields[1].Max = 2;
  fields[1].Width = 8;
  RunFieldDialogPicture(GetText(kTextTitle, -29), fields, 2, "", 0, 0);
  // A 3 in the last field record means the dialog was cancelled; returning before WriteSection
  // leaves the settings as they were.
  if (fields[kFieldRecordCount - 1].Decimals == 3) return false;
  // Clamped before the cast, since converting a float outside the byte's range is undefined.
  section[kDecimalsByte] = uint8_t(std::clamp(std::nearbyint(fields[0].Value), 0.0f, 255.0f));
  section[kFormByte] = uint8_t(std::clamp(std::nearbyint(fields[1].Value), 0.0f, 255.0f));
  WriteSection(kExportOptionsSection, section.data(), uint16_t(section.size()));
  return true;
}

// The result can be dropped here because WriteDxfFile has already shown its error.
void ExportDxfRemembered(const std::string& source, const std::string& target) {
  std::vector<uint8_t> section;
  ReadOptions(section);
  WriteDxfFile(source, target, section[kDecimalsByte], section[kFormByte]);
}

// Both questions come before the target is opened, so cancelling either leaves an existing file
// untouched.
void ExportDxf(const std::string& source) {
  const std::string chosen = ChooseExchangeFile(kLastExportFolderSection, ".DXF", kFileModeSave);
  if (chosen.empty() || !DxfExportDialog()) return;
  ExportDxfRemembered(source, chosen);
}

}  // namespace zarn
