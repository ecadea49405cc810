// Scale work file and scale parameter files (see scale_files.h).
#include "signs/scale/scale_files.h"

#include <cmath>
#include <cstring>

#include "fonts/text_line_file.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_commands.h"
#include "shell/side_menu.h"
#include "signs/scale/scale_generator.h"
#include "signs/scale/scale_geometry.h"
#include "ui/file_selection.h"

namespace zarn {

namespace {

// The line count sits 35 bytes into the header, which itself follows the 121-byte parameter
// record.
constexpr int32_t kHeaderCountByte = 121 + 35;

std::string WorkPath() { return WorkFolder + kScaleWorkFile; }

// The finite test comes first, so NaN and infinity fail whatever the limits are.
bool Within(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// Looks at a local copy of the record, so a refused file leaves the current scale alone. An
// interval of exactly 0 passes, while values between 0 and 0.001 do not.
bool ParamsValid(const TScaleParamsRec& s) {
  if (!std::isfinite(s.OriginX) || !std::isfinite(s.OriginY) || std::fabs(s.OriginX) > 1e6f ||
      std::fabs(s.OriginY) > 1e6f)
    return false;
  if (!Within(s.Length, 1, 9999.999f) || !Within(s.Angle, -360, 360) ||
      !Within(s.Radius, 0, 9999.999f) || !Within(s.StartAngle, -360, 360) ||
      !Within(s.EndAngle, -360, 360) || !Within(s.TextOffset, -100, 100))
    return false;
  for (const TScaleLevelRec& l : s.Levels) {
    // The dialog keeps three decimals: a positive interval below 0.001
    // would only make the tick loop crawl.
    if (!Within(l.Interval, 0, 180.999f) || (l.Interval > 0 && l.Interval < 0.001f)) return false;
    if (!Within(l.TickLength, 0, 99.999f) || !Within(l.TickWidth, 0, 9.999f) || l.Shape > 5)
      return false;
  }
  if (s.NumberStart < -99999999 || s.NumberStart > 99999999 || s.NumberStep < -99999999 ||
      s.NumberStep > 99999999)
    return false;
  return (s.Mapping == 0 || s.Mapping == 1) && s.ArcsineSteps >= 0 && s.ArcsineSteps <= 9999;
}

bool LineNumbersFinite(const TTextLineRec& l) {
  const float v[] = {l.X,         l.Y,          l.Height,    l.WidthFactor, l.FrameWidth,
                     l.SlantAngle, l.CharSpacing, l.ArcRadius, l.Angle,       l.LineSpacing};
  for (float f : v)
    if (!std::isfinite(f)) return false;
  // Besides the numbers, the first byte of Text is held to at most 100.
  return l.Text[0] <= 100;
}

void DefaultScaleLine(TTextLineRec& line) {
  // Clearing must come before the font is set, or it would wipe the font again. It also gives a
  // definite value to every byte of a record that is later written to disk as it stands.
  std::memset(&line, 0, sizeof line);
  SetTextLineFont(line, "G1500010.ZZE");
  line.CaseMode = 'K';
  line.Height = 10.0f;
  line.FrameType = 'V';
  line.WidthFactor = 1.0f;
  line.CharSpacing = 2.5f;
  line.Alignment = 76;
  line.ArcSide = 'P';
}

// Builds the file image and, on the way, stores the current kind and format mark back into
// ScaleParams. The count is limited before it goes into the header copy, so header and appended
// lines agree as ScaleFileBytesValid demands; three lines give 500 + 3 x 160 = 980 bytes.
std::vector<uint8_t> WorkFileBytes() {
  std::vector<uint8_t> bytes(sizeof(TScaleParamsRec) + sizeof(TDrawingHeaderRec));
  TScaleParamsRec s = ScaleParams;
  s.Kind = ScaleKind;
  s.FormatMark = 440;
  ScaleParams = s;
  std::memcpy(bytes.data(), &s, sizeof s);
  const int16_t n =
      ScaleImage ? std::clamp<int16_t>(int16_t(ScaleImage->Header.LineCount), 0, kMaxScaleTexts) : 0;
  // Without a text image the header stays zeroed and no lines follow, which is still a complete
  // 500-byte file.
  TDrawingHeaderRec header{};
  if (ScaleImage) header = ScaleImage->Header;
  header.LineCount = n;
  std::memcpy(bytes.data() + sizeof s, &header, sizeof header);
  for (int16_t i = 0; i < n; ++i) {
    const auto* p = reinterpret_cast<const uint8_t*>(&ScaleImage->Lines[i]);
    bytes.insert(bytes.end(), p, p + sizeof(TTextLineRec));
  }
  return bytes;
}

void RefuseScaleFile() { ShowErrorText(GetText(kTextBadScaleFile, -39)); }

// Takes checked bytes into the parameters and the image.
void TakeScaleBytes(const std::vector<uint8_t>& bytes) {
  std::memcpy(&ScaleParams, bytes.data(), sizeof ScaleParams);
  if (!ScaleImage) return;
  std::memcpy(&ScaleImage->Header, bytes.data() + sizeof(TScaleParamsRec),
              sizeof(TDrawingHeaderRec));
  const int16_t n = ScaleImage->Header.LineCount;
  for (int16_t i = 0; i < n; ++i) {
    TTextLineRec& line = ScaleImage->Lines[i];
    std::memcpy(&line, bytes.data() + kScaleFileHead + size_t(kScaleFileLine) * size_t(i),
                sizeof line);
    // The arc side is set to 'P' whatever the file holds.
    line.ArcSide = 'P';
  }
}

}  // namespace

bool ScaleFileBytesValid(const std::vector<uint8_t>& bytes) {
  // The size test must precede reading the count, which lies inside the head. Afterwards the size
  // has to match exactly: with n = 2 only 820 bytes pass, so both cut files and files with
  // trailing bytes are refused.
  if (bytes.size() < size_t(kScaleFileHead)) return false;
  int16_t n = 0;
  std::memcpy(&n, bytes.data() + kHeaderCountByte, sizeof n);
  if (n < 0 || n > kMaxScaleTexts) return false;
  if (bytes.size() != size_t(kScaleFileHead) + size_t(kScaleFileLine) * size_t(n)) return false;
  TScaleParamsRec s;
  std::memcpy(&s, bytes.data(), sizeof s);
  if (!ParamsValid(s)) return false;
  for (int16_t i = 0; i < n; ++i) {
    TTextLineRec line;
    // Each line is copied into a local record because the byte buffer promises no alignment for
    // it.
    std::memcpy(&line, bytes.data() + kScaleFileHead + size_t(kScaleFileLine) * size_t(i),
                sizeof line);
    if (!LineNumbersFinite(line)) return false;
  }
  return true;
}

void ResetScaleTextImage() {
  if (!ScaleImage) ScaleImage = std::make_unique<TScaleTextImage>();
  DefaultScaleLine(ScaleImage->Lines[0]);
  for (int i = 1; i < kMaxScaleTexts; ++i) ScaleImage->Lines[i] = ScaleImage->Lines[0];
  ReadSignHeader(ScaleImage->Header);
  // Set after the header has been filled, so the image starts with no lines whatever count the
  // header brought.
  ScaleImage->Header.LineCount = 0;
}

bool SyncScaleWorkFile(uint8_t write) {
  // Any value other than 1 reads.
  if (write == 1) return ReplaceFileBytes(WorkPath(), WorkFileBytes());
  if (!FileExists(WorkPath())) {
    CreateEmptyFile(WorkPath());
    return true;
  }
  const std::vector<uint8_t> bytes = ReadFileBytes(WorkPath());
  if (bytes.size() < size_t(kScaleFileHead)) return true;  // an empty work file holds no scale
  if (!ScaleFileBytesValid(bytes)) {
    RefuseScaleFile();
    return false;
  }
  TakeScaleBytes(bytes);
  return true;
}

bool CopyFileBlockwise(const std::string& source, const std::string& target) {
  // A missing source ends here, before the target is touched.
  if (!FileExists(source)) return false;
  return ReplaceFileBytes(target, ReadFileBytes(source));
}

bool OpenScaleFile(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  if (!ScaleFileBytesValid(bytes)) {
    RefuseScaleFile();
    return false;
  }
  // The reset comes after the check, so a refused file changes nothing, and before the bytes are
  // taken, so an image exists to receive the lines and slots beyond the file's count hold the
  // default line.
  ResetScaleTextImage();
  if (!ReplaceFileBytes(WorkPath(), bytes)) return false;
  TakeScaleBytes(bytes);
  return true;
}

void ScaleFileCommand(uint8_t mode) {
  std::string chosen;
  const std::string folder = ReadFolderSection(kScaleFolderSection);
  if (mode == 0) {
    SelectFileName(folder, ".SKA", 0, 0, chosen);
    if (chosen.empty()) return;
    StoreFolderSection(kScaleFolderSection, chosen);
    if (!OpenScaleFile(chosen)) return;
    // Kind 1 selects the straight scale and anything else the circular one; the page is switched
    // only when the current kind differs.
    if (ScaleParams.Kind == 1) {
      if (ScaleKind != 1) SetScaleKind(kStraightScalePage, 1);
    } else if (ScaleKind != 2) {
      SetScaleKind(kCircularScalePage, 2);
    }
    RedrawScalePreview();
    ScaleGeneratorPage = SideMenuPage;
  } else if (mode == 1) {
    SelectFileName(folder, ".SKA", 0, 1, chosen);
    if (chosen.empty()) return;
    StoreFolderSection(kScaleFolderSection, chosen);
    // Saving refreshes the work file first and copies it only if that succeeded, so the chosen
    // file receives the current scale and not an older state.
    if (SyncScaleWorkFile(1)) CopyFileBlockwise(WorkPath(), chosen);
  } else {
    SelectFileName(folder, ".SKA", 0, 2, chosen);
    if (!chosen.empty()) StoreFolderSection(kScaleFolderSection, chosen);
  }
}

}  // namespace zarn
