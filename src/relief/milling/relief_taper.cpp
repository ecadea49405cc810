#include "relief/milling/relief_taper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "machining/vector_optimisation.h"
#include "platform/files.h"
#include "relief/construct/relief_path.h"
#include "relief/filter/relief_limits.h"
#include "relief/filter/relief_mirror_menu.h"
#include "relief/filter/relief_resampling.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_parking.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/texture/relief_slicing.h"
#include "relief/tooling/relief_milling_helpers.h"
#include "relief/tooling/tool_shape_filter.h"
#include "ui/drawing_frame.h"
#include "ui/field_dialogs.h"
#include "ui/progress_bar.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr int16_t kTitle = 2337, kAngleText = 2338, kWallsText = 2339, kBaseText = 2341;
constexpr int16_t kSlopeText = 2342, kBorderText = 2343, kShapeQuestion = 2344,
                  kContinueText = 15;
constexpr const char* kSlopeProfile = "#Schraeg.LG1";
constexpr float kConeShaft = 5.0f;
constexpr uint16_t kTextWriteError = 8, kTextUnreadable = 28;

std::string Work(const char* name) { return WorkFolder + name; }

// The relief file whole: header and cells, top row first. Only a file of
// exactly its header's 16-bit cells is read: a short one (a full disk) or a
// float relief would give wrong heights.
bool ReadRelief(const std::string& name, TReliefHeader& h, std::vector<int16_t>& cells) {
  std::ifstream in(platform::FindFileCaseInsensitive(platform::ToHostPath(name)),
                   std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
  const size_t n = size_t(h.Columns) * size_t(h.Rows);
  if (h.Columns < 1 || h.Rows < 1 || !(h.HeightStep > 0) || !std::isfinite(h.HeightStep) ||
      !std::isfinite(h.ZOffset) || size != std::streamoff(sizeof h + n * 2))
    return false;
  cells.assign(n, 0);
  return bool(in.read(reinterpret_cast<char*>(cells.data()), std::streamsize(n * 2)));
}

bool WriteRelief(const std::string& name, const TReliefHeader& h,
                 const std::vector<int16_t>& cells) {
  return platform::WriteThroughTemporary(
      platform::ResolvePathForCreate(platform::ToHostPath(name)), [&](const std::string& t) {
        std::ofstream out(t, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(cells.data()),
                  std::streamsize(cells.size() * 2));
        return bool(out.flush());
      });
}

float Clamped(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

// The walls: the relief mirrored in Z, offset by the cone, mirrored back.
void TaperWalls(const TTaperValues& v) {
  MirrorRelief(CurrentReliefName(), 3);
  if (PendingErrorCode > 0) return;
  SaveReliefBackup();
  ToolShapeFilter(ReliefBackupName(), CurrentReliefName(), uint8_t(v.KernelKind), 0.0f, v.Angle,
                  0.0f, kConeShaft);
  const int32_t result = TakeReliefResult();
  if (result != 0) {
    ShowReliefResultMessage(result);
    DeleteFileIfExists(CurrentReliefName());
    RenameWorkFile(ReliefBackupName(), CurrentReliefName());
    PendingErrorCode = 10;
  } else if (!KeepReliefPassResult(true)) {
    PendingErrorCode = 10;
  }
  // After a failure the relief from before the command comes back whole:
  // no mirror back that could fail again.
  if (PendingErrorCode <= 0) MirrorRelief(CurrentReliefName(), 3);
}

// A step that wrote the current relief short (a full disk) fails with the
// write error; the command brings the relief from before it back.
void CheckStepWroteReliefWhole() {
  if (PendingErrorCode > 0 || ReliefFileComplete(CurrentReliefName())) return;
  ShowError(kTextWriteError);
  PendingErrorCode = 1;
}

void SlopeBaseWall(const TTaperValues& v, float z1) {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  const std::string outline = Work("VekAR1.TMP");
  SliceToContours(CurrentReliefName(), outline, h, z1 + h.HeightStep);
  if (PendingErrorCode > 0) return;
  const float x = h.CellX / 30.0f;
  OptimizeVectorFile(outline, 4, 1, 0.001f, 0.001f, 2 * x * x, x, x, 256);
  const float base = z1 - h.ZOffset;
  if (v.Border == 1) {
    const float w = float(std::tan(v.Angle * M_PI / 180.0) * v.BaseHeight);
    // The border is read from the relief moved to the backup: a relief
    // widened over itself would be read while it is rewritten.
    if (w > 0.0f) {
      SaveReliefBackup();
      ReliefState = 0;
      AddBorderToReliefFile('N', ReliefBackupName(), CurrentReliefName(), base, w);
      const bool bordered = ReliefState == 0;
      ReliefState = 0;
      if (!KeepReliefPassResult(bordered)) PendingErrorCode = 1;
    }
    if (PendingErrorCode > 0) return;
  }
  const std::string profile = Work(kSlopeProfile);
  WriteProfileShape(profile, 1, 1, v.BaseHeight, 0.0f, v.Angle, 0.0f, 10.0f, 0, 0, 0, 0, 0);
  // Both sides of the outline, round ends, standing (not hanging) on the
  // old floor, shown, and merged by the greater height so that the relief
  // itself is never lowered.
  ReliefAlongPath(profile, 0, 1, 0, 1, base, 1);  // along the outline in VekAR1.TMP
  DeleteFileIfExists(profile);
  CheckStepWroteReliefWhole();
}

}  // namespace

int32_t TaperShapeScore(const std::string& reliefName) {
  TReliefHeader h{};
  std::vector<int16_t> cells;
  if (!ReadRelief(reliefName, h, cells)) return -1;
  const int32_t d = h.MinHeight + (int32_t(h.MaxHeight) - h.MinHeight) / 10;
  const int32_t rows = h.Rows, columns = h.Columns;
  int32_t score = 0;
  for (int32_t k = 1; k <= 5; ++k) {
    const int16_t* row = cells.data() + size_t(std::min(rows * k / 6, rows - 1)) * size_t(columns);
    const int16_t first = row[0], last = row[columns - 1];
    if (first >= d || last >= d) continue;
    bool above = false;
    for (int32_t c = 1; c + 1 < columns; ++c)
      if (row[c] > first || row[c] > last) above = true;
    score += (columns <= 2 || !above) ? 1 : 2;
  }
  return score;
}

bool TaperShapeCheck(const std::string& reliefName) {
  if (TaperShapeScore(reliefName) >= 6) return true;
  return AskYesNo(GetText(kShapeQuestion, -39) + "\r\n" + GetText(kContinueText, -39));
}

bool TaperDialog(TTaperValues& v) {
  TFieldDescArray f;
  auto number = [&](int i, int16_t text, float value, float max, float min) {
    f[size_t(i)].Label = GetText(text, -39);
    f[size_t(i)].Kind = 'S';
    f[size_t(i)].Width = 8;
    f[size_t(i)].Decimals = 3;
    f[size_t(i)].Max = max;
    f[size_t(i)].Min = min;
    f[size_t(i)].Value = value;
  };
  auto yesNo = [&](int i, int16_t text, int16_t value) {
    f[size_t(i)].Label = GetText(text, -39);
    f[size_t(i)].Kind = 'B';
    f[size_t(i)].Width = 5;
    f[size_t(i)].Max = 1;
    f[size_t(i)].Value = value == 1 ? 1.0f : 0.0f;
  };
  number(0, kAngleText, Clamped(v.Angle, 0, 45), 45, 0);
  yesNo(1, kWallsText, v.Walls);
  number(2, kBaseText, Clamped(v.BaseHeight, 0, 1000), 1000, 0);
  yesNo(3, kSlopeText, v.Slope);
  yesNo(4, kBorderText, v.Border);
  RunFieldDialogPicture(GetText(kTitle, -39), f, 5, "ENTFSCHRAEGE", 64, 80);
  if (f[kFieldRecordCount - 1].Decimals == 3) return false;
  v.Angle = Clamped(f[0].Value, 0, 45);
  v.Walls = f[1].Value >= 0.5f ? 1 : 0;
  v.BaseHeight = Clamped(f[2].Value, 0, 1000);
  v.Slope = f[3].Value >= 0.5f ? 1 : 0;
  v.Border = f[4].Value >= 0.5f ? 1 : 0;
  v.KernelKind = 2;
  return true;
}

bool LowerReliefFloor(float h, float& z1) {
  TReliefHeader head{};
  std::vector<int16_t> cells;
  SaveReliefBackup();
  // Either way of failing renames the relief back, which needs no room.
  const auto fail = [](uint16_t text) {
    RenameWorkFile(ReliefBackupName(), CurrentReliefName());
    ShowError(text);
    PendingErrorCode = 1;
    return false;
  };
  if (!ReadRelief(ReliefBackupName(), head, cells)) return fail(kTextUnreadable);
  EnableZWarning();
  TElementRec frame[2];
  ReliefFrame(head, frame, ZWarning != 0);
  z1 = frame[0].Z;
  const double oldStep = head.HeightStep, oldOffset = head.ZOffset;
  const double lowest = double(frame[0].Z) - h;
  const double range = double(frame[1].Z) - lowest;
  const float step = HeightStepForRange(float(range / 2.0 * 1.2));
  const double offset = range / 2.0 + lowest;
  OpenProgressBar(head.Rows);
  int16_t lo = 32767, hi = -32767;
  for (size_t i = 0; i < cells.size(); ++i) {
    double g = cells[i] * oldStep + oldOffset;
    if (g < double(z1) + oldStep) g -= h;
    cells[i] = HeightToCount((g - offset) / step, -32767, 32767);
    lo = std::min(lo, cells[i]);
    hi = std::max(hi, cells[i]);
    if (head.Columns > 0 && i % head.Columns == 0) AdvanceProgressBar(int32_t(i / head.Columns));
  }
  FillReliefHeader(head, head.Rows, head.Columns, lo, hi, head.CellX, head.CellY, step,
                   head.OriginX, head.OriginY, float(offset), ReliefHeaderName(head));
  if (!WriteRelief(CurrentReliefName(), head, cells)) return fail(kTextWriteError);
  return true;
}

bool ReliefTaperCommand() {
  if (!ReliefPresent()) return false;
  PendingErrorCode = 0;
  if (!TaperShapeCheck(CurrentReliefName())) return false;
  TTaperValues v{};
  ReadSection(kTaperSection, &v, sizeof v);
  if (!TaperDialog(v)) return false;
  WriteSection(kTaperSection, &v, sizeof v);
  // The relief before is kept as a checked copy; a copy that fails (shown
  // as a write error) ends the command before anything is changed.
  const std::string before = MillingReliefBackupName();
  if (!HoldReliefCopy(before)) return false;
  DeleteReliefTempFiles();

  ModuleMode = -1;
  if (v.Angle > 0.0f && v.Walls == 1) TaperWalls(v);
  if (PendingErrorCode <= 0 && v.BaseHeight > 0.0f) {
    float z1 = 0.0f;
    LowerReliefFloor(v.BaseHeight, z1);
    if (PendingErrorCode <= 0 && v.Angle > 0.0f && v.Slope == 1) SlopeBaseWall(v, z1);
  }
  // A failure brings the relief back by rename, which needs no room; done,
  // it becomes the one-step backup.
  EndReliefCopy(before, PendingErrorCode > 0);
  // Every way out leaves the relief module's mode as it was.
  ModuleMode = 1;
  RedrawDrawing(CurrentReliefName(), kViewRelief);
  ClearProgressBar();
  return true;
}

}  // namespace zarn
