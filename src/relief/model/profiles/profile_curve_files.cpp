/*
 * Turns the five curve parameters into points and moves them to and from profile files.
 * BuildProfileCurve sets up the end points and control arms and fills the point list, which
 * WriteCurveRecords stores behind an optional four-record header. ReadProfileHeader and
 * ParseProfileHeader take the parameters back out of that header, so a saved curve can be edited
 * again. BuildProfileHeader and ParseProfileHeader must agree on op codes and field order. The
 * naming functions pick a free default or ask for a new name before a write.
 */
#include "relief/model/profiles/profile_curve_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "foundation/element_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "relief/model/raster/relief_command_support.h"
#include "ui/file_selection.h"
#include "ui/number_fields.h"

namespace zarn {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr uint8_t kProfileFileKind = 5;
// The lead-in points, the Bezier points and the closing point must all fit in here; at most two
// points are added to what the generator writes.
constexpr int32_t kCurveBufferRecords = 1003;

// Names whose files hold 9-byte point records. The last dot decides and the comparison is
// case-sensitive.
bool IsPointForm(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string ext = name.substr(dot);
  return ext == ".PLI" || ext == ".Z2R";
}

// Names whose files hold full element records, with a fourth value behind X and Y.
// ReadProfileHeader skips names that fit neither form.
bool IsElementForm(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string ext = name.substr(dot);
  return ext == ".LG1" || ext == ".TMP";
}

// Copies the record's memory as it is, so the layout of Rec is the file format. A changed or
// padded record type would make existing files unreadable.
template <typename Rec>
void AppendBytes(std::string& out, const Rec& r) {
  out.append(reinterpret_cast<const char*>(&r), sizeof r);
}

// Kinds 1 and 3 share type 2, which is why a curve saved under kind 1 can be read back by a kind 3
// dialog.
float HeaderType(int32_t kind) { return kind == 0 ? 1.0f : 2.0f; }

// Builds the curve and writes header and points; 9-byte records when
// pointForm. False when the curve could not be built.
bool WriteCurveRecords(const TCurveParams& params, int32_t curveKind, int32_t headerKind,
                       bool withHeader, bool pointForm, const std::string& name) {
  TProfilePointRec P0, P1, P2, P3;
  uint8_t status = 0;
  float armX = 0;
  int32_t count = 0;
  std::vector<TElementRec> points;
  BuildProfileCurve(curveKind, P0, P1, P2, P3, status, armX, count, points, params[0], params[1],
                    params[2], params[3], params[4]);
  // Leaving before the write keeps an existing file intact when there is no curve.
  if (status != kCurveBuilt) return false;
  std::string bytes;
  if (withHeader) {
    TCurveHeader header;
    BuildProfileHeader(params, headerKind, header);
    for (const TProfilePointRec& h : header) {
      if (pointForm)
        AppendBytes(bytes, h);
      else
        AppendBytes(bytes, TElementRec{h.Op, h.X, h.Y, 0});
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    const TElementRec& p = points[size_t(i)];
    if (pointForm)
      AppendBytes(bytes, TProfilePointRec{p.Op, p.X, p.Y});
    else
      AppendBytes(bytes, p);
  }
  // The content is gathered in memory first and handed over in one piece, so no partly built curve
  // reaches the file.
  return WriteFileAtomically(name, bytes);
}

}  // namespace

// Replaceable hook for the file dialog: ChooseNewProfileName calls through it, and
// ResetProfileFileDialog restores the standard one.
std::function<void(const std::string&, const std::string&, uint8_t, uint8_t, std::string&)>
    ProfileFileDialog = SelectFileName;

void ResetProfileFileDialog() { ProfileFileDialog = SelectFileName; }

// Builds a cubic Bezier from P0 to P3 plus the straight pieces that join it to the axes. An
// unknown kind returns with status not built and a count of 0, leaving the P points unset.
void BuildProfileCurve(int32_t kind, TProfilePointRec& P0, TProfilePointRec& P1,
                       TProfilePointRec& P2, TProfilePointRec& P3, uint8_t& status,
                       float& armX, int32_t& count, std::vector<TElementRec>& points,
                       float p0, float p1, float p2, float p3, float p4) {
  status = kCurveNotBuilt;
  count = 0;
  points.assign(kCurveBufferRecords, TElementRec{});
  // An arm is a third of the diagonal, but no longer than the extent it covers. With p0 = 3, p1 =
  // 2 and p2 = 4 the third is 5 / 3 = 1.67, so armX is 1.67 and armY is limited to 3 - 2 = 1.
  const float m = float(std::sqrt(double(p0) * p0 + double(p2) * p2) / 3.0);
  armX = p2 < m ? p2 : m;
  const float armY = (p0 - p1) < m ? p0 - p1 : m;
  float base = 0;
  switch (kind) {
    case 0:
      P0 = {kOpMove, 0, p1};
      P3 = {kOpDraw, p2, p0};
      base = p0;
      break;
    case 1:
      P0 = {kOpMove, p1, p0};
      P3 = {kOpDraw, p2, 0};
      base = 0;
      break;
    case 2:
      P0 = {kOpMove, 0, p0};
      P3 = {kOpDraw, p2, p1};
      base = p1;
      break;
    default:
      return;
  }
  const double a3 = double(p3) * kDegree, a4 = double(p4) * kDegree;
  // The angles turn the arms, which have separate X and Y lengths. In kind 1, p3 = -90 puts P1
  // straight below P0, and p4 = 90 puts P2 straight above the end point.
  P1 = {kOpDraw, float(P0.X + armX * std::cos(a3)), float(P0.Y + armY * std::sin(a3))};
  P2 = {kOpDraw, float(p2 - armX * std::cos(a4)), float(base + armY * std::sin(a4))};
  auto add = [&](float x, float y, uint8_t op) {
    points[size_t(count++)] = TElementRec{op, x, y, 0};
  };
  // Straight lead-in before the curve: kind 0 rises from the origin to p1, kind 1 runs level at
  // height p0 as far as p1. With p1 = 0 the piece would have no length and is left out.
  switch (kind) {
    case 0:
      add(0, 0, kOpMove);
      if (p1 > 0) add(0, p1, kOpDraw);
      break;
    case 1:
      add(0, p0, kOpMove);
      if (p1 > 0) add(p1, p0, kOpDraw);
      break;
    default:
      add(0, p0, kOpMove);
      break;
  }
  uint16_t n = 0;  // the generator writes from the start of the span it gets
  AppendCubicBezier({P0.X, P0.Y}, {P1.X, P1.Y}, {P2.X, P2.Y}, {P3.X, P3.Y}, kCurveSegments,
                    std::span<TElementRec>(points.data() + count, points.size() - size_t(count)),
                    n);
  count += n;
  // Kind 2 ends at height p1, so a vertical line closes it down to zero.
  if (kind == 2 && p1 > 0) add(p2, 0, kOpDraw);
  if (count > 2) status = kCurveBuilt;
}

// Replaces only an empty name, the standard name or one ending in .000; any other name stays as
// the caller gave it.
void DefaultProfileName(std::string& name, int32_t maxLength, int32_t prefixKind) {
  const size_t dot = name.find_last_of('.');
  const bool standard =
      name.empty() || name == "Standard.LG1" ||
      (dot != std::string::npos && name.substr(dot) == ".000" &&
       name.find_first_of("/\\", dot) == std::string::npos);
  if (!standard) return;
  const std::string prefix = ProjectFolder() + (prefixKind == 0 ? "SPIE" : "LINE");
  // Takes the first number whose file does not exist, such as LINE0003.PLI when 1 and 2 are taken.
  // The search ends at 10000, and that name is used even if its file exists.
  for (int32_t i = 1; i <= 10000; ++i) {
    std::string digits;
    LongToZeroText(i, 4, digits);
    name = prefix + digits + ".PLI";
    if (i == 10000 || !FileExistsQuiet(name)) break;
  }
  if (maxLength >= 0 && name.size() > size_t(maxLength)) name.resize(size_t(maxLength));
}

// Spreads the parameters over four records in the order the parser expects. Parameters 10, 2, 20,
// -45, 30 with kind 1 give (135, 7, 2), (136, 10, 20), (138, 2, -45) and (139, 30, 0).
void BuildProfileHeader(const TCurveParams& params, int32_t kind, TCurveHeader& header) {
  const float type = HeaderType(kind);
  header[0] = {135, 7.0f, type};
  header[1] = {136, params[0], params[2]};
  header[2] = {uint8_t(type == 1.0f ? 137 : 138), params[1], params[3]};
  header[3] = {139, params[4], 0};
}

// Goes by op code and not by position. Records with other ops are passed over, so a parameter
// without a record keeps the value it came in with.
void ParseProfileHeader(TCurveParams& params, int32_t kind, bool& valid,
                        const TCurveHeader& header) {
  const bool known = kind == 0 || kind == 1 || kind == 3;
  for (const TProfilePointRec& r : header) {
    if (r.Op >= 135 && r.Op <= 139 && !(std::isfinite(r.X) && std::isfinite(r.Y))) {
      valid = false;  // a damaged header gives no parameters
      return;
    }
    switch (r.Op) {
      case 135:
        if (!(r.X >= 7.0f)) {
          valid = false;
          return;
        }
        // A curve of the other type is refused with a warning, because its parameters would mean a
        // different shape here.
        if (!known || r.Y != HeaderType(kind)) {
          ShowWarning(GetText(kWrongCurveWarning, -39));
          valid = false;
          return;
        }
        break;
      case 136:
        params[0] = r.X;
        params[2] = r.Y;
        break;
      case 137:
      case 138:
        params[1] = r.X;
        params[3] = r.Y;
        break;
      case 139:
        params[4] = r.X;
        break;
      default:
        break;
    }
  }
  valid = true;
}

// A missing file or an unread extension leaves both params and valid as they were, so the caller
// must set them beforehand.
void ReadProfileHeader(TCurveParams& params, int32_t kind, bool& valid, const std::string& name) {
  if (!FileExistsQuiet(name)) return;
  TCurveHeader header{};
  if (IsPointForm(name)) {
    // A shorter file leaves the missing records at op 0.
    const int32_t size = GetFileSizeQuiet(name);
    const uint16_t n = uint16_t(std::clamp<int32_t>(size, 0, int32_t(sizeof header)));
    if (n > 0) ReadFileHead(name, header.data(), n);
  } else if (IsElementForm(name)) {
    std::array<TElementRec, 4> records{};
    const int32_t size = GetFileSizeQuiet(name);
    const uint16_t n = uint16_t(std::clamp<int32_t>(size, 0, int32_t(sizeof records)));
    if (n > 0) ReadFileHead(name, records.data(), n);
    // Element records are reduced to op, X and Y, which lets one parser serve both file forms.
    for (size_t i = 0; i < 4; ++i) header[i] = {records[i].Op, records[i].X, records[i].Y};
  } else {
    return;
  }
  ParseProfileHeader(params, kind, valid, header);
}

void ChooseNewProfileName(std::string& name, int32_t maxLength) {
  std::string chosen = name;
  ProfileFileDialog(ProjectFolder(), ".PLI", kProfileFileKind, kFileModeSave, chosen);
  // Removing the old file here means that a following WriteProfileCurve finds none and does not
  // ask again.
  if (!chosen.empty() && FileExistsQuiet(chosen)) DeleteFileIfExists(chosen);
  if (maxLength >= 0 && chosen.size() > size_t(maxLength)) chosen.resize(size_t(maxLength));
  name = chosen;
}

void WriteProfileCurve(const TCurveParams& params, int32_t kind, bool withHeader,
                       int32_t maxLength, std::string& name) {
  if (name.empty()) return;
  if (FileExistsQuiet(name)) {
    const std::string question = GetText(120, -39) + "\r\n" + GetText(121, -39) + "\r\n" +
                                 GetText(122, -39);
    // Declining leads to a new name, which is handed back through name; if that is empty, nothing
    // is written.
    if (!AskYesNo(question)) {
      std::string other = name;
      ChooseNewProfileName(other, maxLength);
      if (other.empty()) return;
      name = other;
    }
  }
  WriteCurveRecords(params, kind, kind, withHeader, true, name);
}

void WriteProfileCurveAny(const TCurveParams& params, int32_t curveKind, bool withHeader,
                          const std::string& name) {
  if (name.empty()) return;
  // The extension selects the record form. Point files get the header regardless of withHeader,
  // element files only on request.
  const bool pointForm = FileKindByExtension(name) == 3;
  WriteCurveRecords(params, curveKind, curveKind, pointForm || withHeader, pointForm, name);
}

}  // namespace zarn
