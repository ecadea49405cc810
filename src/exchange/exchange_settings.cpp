/*
 * Translates between the raw bytes of four settings sections and the structs, strings and numbers
 * that callers use. The print options, recent formats and layer order fill only part of their
 * section, so their writers read the whole section, replace their own bytes and write it all back,
 * which keeps the neighbouring fields. The output layers are a section of their own and go over
 * unchanged.
 */
#include "exchange/exchange_settings.h"

#include <cmath>
#include <cstring>

#include "foundation/settings_file.h"

namespace zarn {

namespace {

// Byte offsets with no padding: the margin float fills bytes 68 to 71, and the four two-byte
// numbers from 73 on end at byte 80.
constexpr uint16_t kFitByte = 64;
constexpr uint16_t kRenderingByte = 65;
constexpr uint16_t kFrameByte = 66;
constexpr uint16_t kLabelByte = 67;
constexpr uint16_t kMarginByte = 68;
constexpr uint16_t kColoursByte = 72;
constexpr uint16_t kPenWidthByte = 73;
constexpr uint16_t kPictureWidthByte = 75;
constexpr uint16_t kPictureHeightByte = 77;
constexpr uint16_t kJpegQualityByte = 79;

// The layer order is a length byte at 25 with its characters from 26 to 280 at most, clear of the
// two triples of words at 285 and 291.
constexpr uint16_t kLayerOrderByte = 25;
constexpr uint16_t kRecentImportsByte = 285;
constexpr uint16_t kRecentExportsByte = 291;

// Low byte first, whatever the host's order: bytes 44 and 1 give 300, and 255 and 255 give -1.
int16_t GetWord(const uint8_t* p) {
  return int16_t(uint16_t(p[0] | (p[1] << 8)));
}
void PutWord(uint8_t* p, int16_t v) {
  p[0] = uint8_t(uint16_t(v) & 0xFF);
  p[1] = uint8_t(uint16_t(v) >> 8);
}

}  // namespace

TPrintOptions ReadPrintOptions() {
  uint8_t s[kDisplaySettingsSize];
  ReadSection(kDisplaySettingsSection, s, sizeof s);
  TPrintOptions o;
  o.FitToPage = char(s[kFitByte]);
  o.Rendering = char(s[kRenderingByte]);
  o.Frame = char(s[kFrameByte]);
  o.Label = char(s[kLabelByte]);
  // Copied bytewise because an offset in a byte buffer need not be aligned for a float.
  std::memcpy(&o.Margin, s + kMarginByte, 4);
  o.Colours = char(s[kColoursByte]);
  o.PenWidth = GetWord(s + kPenWidthByte);
  o.PictureWidth = GetWord(s + kPictureWidthByte);
  o.PictureHeight = GetWord(s + kPictureHeightByte);
  o.JpegQuality = GetWord(s + kJpegQualityByte);
  return o;
}

void WritePrintOptions(const TPrintOptions& o) {
  uint8_t s[kDisplaySettingsSize];
  ReadSection(kDisplaySettingsSection, s, sizeof s);
  s[kFitByte] = uint8_t(o.FitToPage);
  s[kRenderingByte] = uint8_t(o.Rendering);
  s[kFrameByte] = uint8_t(o.Frame);
  s[kLabelByte] = uint8_t(o.Label);
  std::memcpy(s + kMarginByte, &o.Margin, 4);
  s[kColoursByte] = uint8_t(o.Colours);
  PutWord(s + kPenWidthByte, o.PenWidth);
  PutWord(s + kPictureWidthByte, o.PictureWidth);
  PutWord(s + kPictureHeightByte, o.PictureHeight);
  PutWord(s + kJpegQualityByte, o.JpegQuality);
  WriteSection(kDisplaySettingsSection, s, sizeof s);
}

TOutputLayers ReadOutputLayers() {
  TOutputLayers layers{};
  ReadSection(kOutputLayersSection, layers.data(), kOutputLayerCount);
  return layers;
}

void WriteOutputLayers(const TOutputLayers& layers) {
  WriteSection(kOutputLayersSection, layers.data(), kOutputLayerCount);
}

TRecentFormats ReadRecentFormats() {
  uint8_t s[kRecentSettingsSize];
  ReadSection(kRecentSettingsSection, s, sizeof s);
  TRecentFormats r;
  for (int i = 0; i < 3; ++i) {
    r.Imports[size_t(i)] = GetWord(s + kRecentImportsByte + 2 * i);
    r.Exports[size_t(i)] = GetWord(s + kRecentExportsByte + 2 * i);
  }
  return r;
}

void WriteRecentFormats(const TRecentFormats& r) {
  uint8_t s[kRecentSettingsSize];
  ReadSection(kRecentSettingsSection, s, sizeof s);
  for (int i = 0; i < 3; ++i) {
    PutWord(s + kRecentImportsByte + 2 * i, r.Imports[size_t(i)]);
    PutWord(s + kRecentExportsByte + 2 * i, r.Exports[size_t(i)]);
  }
  WriteSection(kRecentSettingsSection, s, sizeof s);
}

int16_t RememberedExportCode() {
  return ReadRecentFormats().Exports[0];
}

std::string ReadLayerOrderString() {
  uint8_t s[kRecentSettingsSize];
  ReadSection(kRecentSettingsSection, s, sizeof s);
  // The length byte can't exceed 255, so the characters end at byte 280 at the latest, inside the
  // 560-byte buffer.
  return std::string(reinterpret_cast<const char*>(s + kLayerOrderByte + 1), s[kLayerOrderByte]);
}

void WriteLayerOrderString(const std::string& order) {
  uint8_t s[kRecentSettingsSize];
  ReadSection(kRecentSettingsSection, s, sizeof s);
  // One byte holds the length, so a longer string is cut to 255 characters. After a shorter one,
  // old characters stay behind it but lie outside the stored length.
  const size_t n = order.size() < 255 ? order.size() : 255;
  s[kLayerOrderByte] = uint8_t(n);
  std::memcpy(s + kLayerOrderByte + 1, order.data(), n);
  WriteSection(kRecentSettingsSection, s, sizeof s);
}

float ExportArcTolerance() {
  uint8_t general[153] = {};
  ReadSection(0, general, sizeof general);
  float t = 0;
  std::memcpy(&t, general + 27, sizeof t);
  return std::isfinite(t) ? t : 0.0f;
}

}  // namespace zarn
