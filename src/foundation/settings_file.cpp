#include "foundation/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/short_strings.h"
#include "foundation/sound_events.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "ui/screen_palette.h"

namespace zarn {

TSettingsBlock SettingsBlock{};

const char* const kSettingsFileName = "ZARN.PAR";
const char* const kSettingsBackupFileName = "ZARNBak.PAR";
const char* const kSettingsPreviousFileName = "ZARNAlt.PAR";

std::function<void(std::vector<uint8_t>&)> SettingsReadBackHook;

int16_t ArcStepFactor = 26;
uint8_t CurveQuality = 10;
float ArcStepsMin = float(12.0 / std::numbers::pi);
float ArcStepsMax = 80.0f;

float GridX = 0.0f;
float GridY = 0.0f;
uint8_t GridActive = 0;
uint8_t BackgroundFlags = 0;
int16_t PictureBrightness = 10;
uint8_t Ask3DPointsOption = 0;
uint8_t AskToolRecordsOption = 0;
uint8_t ShowHandles = 0;
TBoxRec WorkArea{{0, 0.0f, 0.0f}, {0, 100.0f, 100.0f}};
TBoxRec WorkMargins{};
float ToolRadius = 0.0f;
uint16_t ToolRadiusPx = 0;
float ScaleX = 1.0f;
uint16_t ToolBoxHalfSize = 0;
int16_t SnapLayerSelector = -1;
uint8_t LayoutMode = 2;
uint8_t ZWarning = 0;
int16_t ReliefDrawingLayer = 15;
uint8_t PointSymbolMode = 0;
uint8_t HelpLineSnapActive = 0;
int32_t FastPathPixelLimit = 16000;
int32_t PolylineRunLimit = 8000;
int16_t LanguageIndex = 0;

namespace {

constexpr int32_t SectionBytes() {
  int32_t sum = 0;
  for (uint16_t size : kSectionSizes) sum += size;
  return sum;
}
static_assert(SectionBytes() == 66724 && kSettingsHeaderSize + SectionBytes() == kSettingsSize,
              "the sections must fill the image after its header");

// Save attempts before the save gives up.
constexpr int kSaveTries = 3;
// Bytes moved per block when the previous settings are copied.
constexpr uint32_t kCopyChunk = 65536;

std::string WorkPath(const char* name) { return WorkFolder + name; }

// Little-endian fields of a section image.
int16_t WordAt(const uint8_t* p) { return int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8); }
int32_t LongAt(const uint8_t* p) { return int32_t(LoadUInt32LE(p)); }
TBoxRec BoxAt(const uint8_t* p) {
  return TBoxRec{DecodeProfilePointRec(p), DecodeProfilePointRec(p + 9)};
}

// A pixel count from a float: rounded halves to even, not a number gives 0,
// the rest is held to 0 .. 65535.
uint16_t PixelCount(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 65535.0) return 65535;
  return uint16_t(std::nearbyint(v));
}

// Pushes the written data to the disk before the file is put in place, so
// that a crash right after the rename cannot leave a name without its data.
void FlushToDisk(const TFileVar& f) {
  if (f.IsOpen()) ::fsync(f.fd);
}

// Makes the renames in the working folder durable.
void FlushFolder() {
  std::string folder = platform::ToHostPath(WorkFolder);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string found = platform::FindFileCaseInsensitive(folder);
  const int fd = ::open(found.empty() ? "." : found.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// One save attempt: the image to ZARNBak.PAR, read back and compared.
bool WriteAndVerifyBackup(const std::string& backup) {
  const uint32_t n = uint32_t(kSettingsSize);
  TFileVar f;
  Assign(f, backup);
  Rewrite(f, 1);
  uint32_t written = 0;
  BlockWrL(f, SettingsBlock.bytes, n, written);
  FlushToDisk(f);
  Close(f);

  std::vector<uint8_t> copy(n, 0);
  uint32_t read = 0;
  TFileVar g;
  Assign(g, backup);
  Reset(g, 1, 0);
  BlockRdL(g, copy.data(), n, read);
  Close(g);

  if (SettingsReadBackHook) SettingsReadBackHook(copy);
  // A short write or read is no match even when the missing bytes would
  // compare equal to the zeros of the copy.
  return written == n && read == n && copy.size() == n &&
         std::memcmp(copy.data(), SettingsBlock.bytes, n) == 0;
}

// Copies the file to `target` through a temporary file in the same folder,
// which is renamed over the target only when every byte was copied. False
// on any failure; the failure is on record through the checked wrappers.
bool CopyFileReplacing(const std::string& source, const std::string& target,
                       const std::string& temporary) {
  TFileVar in;
  Assign(in, source);
  Reset(in, 1, 0);
  if (!in.IsOpen()) return false;
  const int64_t size = FileSize(in);
  TFileVar out;
  Assign(out, temporary);
  Rewrite(out, 1);
  const bool opened = out.IsOpen();
  int64_t copied = 0;
  if (opened) {
    std::vector<uint8_t> chunk(kCopyChunk);
    for (;;) {
      uint32_t got = 0;
      BlockRdL(in, chunk.data(), kCopyChunk, got);
      if (got == 0) break;
      uint32_t put = 0;
      BlockWrL(out, chunk.data(), got, put);
      copied += put;
      if (put != got || got < kCopyChunk) break;
    }
    FlushToDisk(out);
  }
  Close(in);
  Close(out);
  bool ok = opened && copied == size;
  if (ok) {
    ReNameFile(temporary, target);
    ok = !IsFilePresent(temporary);
  }
  if (!ok && IsFilePresent(temporary)) ::unlink(platform::ToHostPath(temporary).c_str());
  return ok;
}

}  // namespace

int32_t GetSectionOffset(int16_t section) {
  if (section < 0) return 0;
  if (section >= kSettingsSectionCount) return kSettingsSize;
  int32_t offset = kSettingsHeaderSize;
  for (int16_t i = 0; i < section; ++i) offset += kSectionSizes[size_t(i)];
  return offset;
}

void ReadSection(int16_t section, void* destination, uint16_t count) {
  if (destination == nullptr || count == 0) return;
  const int32_t offset = GetSectionOffset(section);
  const int32_t available = std::clamp<int32_t>(kSettingsSize - offset, 0, count);
  auto* out = static_cast<uint8_t*>(destination);
  std::memcpy(out, SettingsBlock.bytes + offset, size_t(available));
  std::memset(out + available, 0, size_t(count - available));
}

void WriteSection(int16_t section, const void* source, uint16_t count) {
  if (source == nullptr || count == 0) return;
  const int32_t offset = GetSectionOffset(section);
  const int32_t available = std::clamp<int32_t>(kSettingsSize - offset, 0, count);
  std::memcpy(SettingsBlock.bytes + offset, source, size_t(available));
}

namespace {

// A settings file of the wrong size may still hold the user's values: it is
// moved aside under a free name before the defaults take its place.
// The copies are numbered; once all numbers are taken the last is replaced.
constexpr int kDamagedSettingsCopies = 9;

void KeepDamagedSettings(const std::string& path, int64_t size) {
  std::string name;
  for (int n = 1; n <= kDamagedSettingsCopies; ++n) {
    name = "ZARN-damaged-" + std::to_string(n) + ".PAR";
    if (!IsFilePresent(WorkPath(name.c_str()))) break;
  }
  const std::string kept = WorkPath(name.c_str());
  if (IsFilePresent(kept)) ::unlink(platform::ToHostPath(kept).c_str());
  const int32_t pending = PendingErrorCode;
  PendingErrorCode = 0;
  ReNameFile(path, kept);
  const bool moved = PendingErrorCode == 0 && IsFilePresent(kept);
  PendingErrorCode = pending;
  AppendLogLine(0, std::string(kSettingsFileName) + " damaged (" + std::to_string(size) +
                       " bytes): " + (moved ? "kept as " + name : std::string("not kept")) +
                       "; defaults written");
}

}  // namespace

void LoadOrSaveSettings(uint8_t flag) {
  if (flag == 1) {
    std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
    TFileVar f;
    Assign(f, WorkPath(kSettingsFileName));
    Reset(f, 1, 0);
    uint32_t read = 0;
    BlockRdL(f, SettingsBlock.bytes, uint32_t(kSettingsSize), read);
    Close(f);
  } else if (flag == 0) {
    SaveSettings();
    std::memset(SettingsBlock.bytes, 0, sizeof SettingsBlock.bytes);
  }
}

void LoadSettings() {
  const std::string path = WorkPath(kSettingsFileName);
  bool good = false;
  int64_t size = -1;
  TSearchRec search;
  if (SearchFirst(path, kAttrReadOnly | kAttrArchive | kAttrHidden | kAttrSystem, search) == 0) {
    TFileVar f;
    Assign(f, path);
    Reset(f, 1, 0);
    if (f.IsOpen()) size = FileSize(f);
    good = f.IsOpen() && size == kSettingsSize;
    Close(f);
  }
  SearchClose(search);
  if (good) {
    LoadOrSaveSettings(1);
  } else {
    if (size >= 0) KeepDamagedSettings(path, size);
    // Missing or damaged: the file stays empty until the next save, the
    // image gets the defaults.
    TFileVar f;
    Assign(f, path);
    Rewrite(f, 1);
    Close(f);
    LoadOrSaveSettings(1);
    WriteDefaultSettings();
  }
  ApplySettings();
}

bool SaveSettings() {
  const std::string settings = WorkPath(kSettingsFileName);
  const std::string backup = WorkPath(kSettingsBackupFileName);
  bool verified = false;
  for (int attempt = 0; attempt < kSaveTries && !verified; ++attempt)
    verified = WriteAndVerifyBackup(backup);

  if (!verified) {
    // The current settings stay as they are; the failed copy goes.
    if (IsFilePresent(backup)) ::unlink(platform::ToHostPath(backup).c_str());
    ShowWarning(GetText(3129, -39) + "\r\n" + GetText(3130, -39));
    return false;
  }
  // The old settings are copied, never moved, so ZARN.PAR exists at every
  // moment; the verified copy then replaces it in one rename.
  if (IsFilePresent(settings))
    CopyFileReplacing(settings, WorkPath(kSettingsPreviousFileName),
                      WorkPath("ZARNAlt.NEW"));
  ReNameFile(backup, settings);
  FlushFolder();
  return true;
}

void ApplySettings() {
  uint8_t display[122];
  ReadSection(3, display, sizeof display);
  GridX = LoadFloatLE(display + 0);
  GridY = LoadFloatLE(display + 4);
  GridActive = 0;
  ArcStepFactor = display[8];
  CurveQuality = display[9];
  SetArcStepLimits(CurveQuality);
  BackgroundFlags = display[10] & uint8_t(~0x30);
  PictureBrightness = WordAt(display + 11);
  SoundMode = display[13];
  Ask3DPointsOption = display[82];
  AskToolRecordsOption = display[83];
  ShowHandles = display[84];
  WorkArea = BoxAt(display + 14);
  WorkMargins = BoxAt(display + 32);
  // The layer count gives the last layer; the layer tables end at 49.
  HighestLayer = int16_t(std::clamp(int(display[60]) - 1, 0, kLayerTableSize - 2));
  ToolRadius = LoadFloatLE(display + 53);
  ToolRadiusPx = PixelCount(double(ToolRadius) * double(ScaleX));
  ToolBoxHalfSize = display[57];
  SnapLayerSelector = WordAt(display + 58);
  LayoutMode = display[63];
  ZWarning = display[81];
  ReliefDrawingLayer = WordAt(display + 88);
  PointSymbolMode = display[102];

  uint8_t helpLines[443];
  ReadSection(1, helpLines, sizeof helpLines);
  HelpLineSnapActive = helpLines[440] != 0 && helpLines[441] != 0 ? 1 : 0;

  uint8_t general[153];
  ReadSection(0, general, sizeof general);
  FastPathPixelLimit = LongAt(general + 95);
  PolylineRunLimit = LongAt(general + 99);
  LanguageIndex = WordAt(general + 151);

  // The "W" of number entries measures along the rotary axis's circumference.
  uint8_t output[12];
  ReadSection(14, output, sizeof output);
  RotaryDiameter = LoadFloatLE(output + 8);
}

void SetArcStepLimits(uint8_t curveQuality) {
  // Steps per radian for a step angle in degrees.
  const auto steps = [](double degrees) { return float(180.0 / (std::numbers::pi * degrees)); };
  const int q = curveQuality;
  switch (q) {
    case 3: ArcStepsMin = steps(45.0); break;
    case 4: ArcStepsMin = steps(40.0); break;
    case 5: ArcStepsMin = steps(35.0); break;
    case 6: ArcStepsMin = steps(30.0); break;
    case 7: ArcStepsMin = steps(22.0); break;
    default: ArcStepsMin = steps(15.0); break;
  }
  double degrees = 0.0;
  if (q == 3 || q == 4) degrees = 10.0;
  else if (q == 5 || q == 6) degrees = 9.0;
  else if (q == 7 || q == 8) degrees = 8.0;
  else if (q == 9) degrees = 7.0;
  else if (q == 10) degrees = 6.5;
  else if (q == 11) degrees = 6.0;
  else if (q == 12) degrees = 5.0;
  else if (q == 13 || q == 14) degrees = 4.5;
  else if (q == 15) degrees = 4.0;
  else if (q == 16) degrees = 3.5;
  else if (q == 17) degrees = 3.0;
  else if (q == 18 || q == 19) degrees = 2.5;
  else if (q >= 20 && q <= 24) degrees = 2.0;
  else if (q >= 25 && q <= 29) degrees = 1.5;
  else if (q >= 30 && q <= 39) degrees = 1.25;
  else if (q >= 40 && q <= 49) degrees = 1.0;
  else if (q >= 50 && q <= 59) degrees = 0.9;
  else if (q >= 60 && q <= 69) degrees = 0.8;
  else if (q >= 70 && q <= 80) degrees = 0.7;
  ArcStepsMax = degrees > 0.0 ? steps(degrees) : 80.0f;
}

uint8_t GetOutputTarget() {
  uint8_t target = 0;
  ReadSection(69, &target, 1);
  return target;
}

void SetOutputTarget(uint8_t target) { WriteSection(69, &target, 1); }

int16_t GetContrastColour() { return BackgroundColour == 274 ? 15 : 8; }

}  // namespace zarn
