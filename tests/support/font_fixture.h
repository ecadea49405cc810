// Hand-built stroke fonts for the font tests: glyph records are put
// together byte by byte, so a test states exactly what the file holds.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fonts/font_file.h"
#include "fonts/font_format.h"
#include "fonts/text_line_file.h"
#include "fonts/text_records.h"
#include "foundation/element_records.h"
#include "foundation/settings_file.h"
#include "support/build_paths.h"

namespace zarn::testing {

// Glyph record bytes.
inline std::string Compact(uint8_t code, int16_t x100, int16_t y100) {
  std::string s(1, char(code));
  for (int16_t v : {x100, y100}) {
    s.push_back(char(uint16_t(v) & 0xFF));
    s.push_back(char(uint16_t(v) >> 8));
  }
  return s;
}
inline void PutFloat(std::string& s, float v) {
  char b[4];
  std::memcpy(b, &v, 4);
  s.append(b, 4);
}
inline std::string FloatRecord(uint8_t code, float x, float y) {
  std::string s(1, char(code));
  PutFloat(s, x);
  PutFloat(s, y);
  return s;
}
inline std::string FloatArc(float radius, float start, float sweep) {
  std::string s(1, char(13));
  PutFloat(s, radius);
  PutFloat(s, start);
  PutFloat(s, sweep);
  return s;
}
inline std::string CompactArc(uint8_t code, uint16_t radius100, uint16_t start100,
                              uint16_t sweep100) {
  std::string s(1, char(code));
  for (uint16_t v : {radius100, start100, sweep100}) {
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
  }
  return s;
}

// The element records of an element file's bytes.
inline std::vector<TElementRec> DecodeElementRecords(const std::string& bytes) {
  std::vector<TElementRec> out(bytes.size() / kElementRecSize);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = DecodeElementRec(reinterpret_cast<const uint8_t*>(bytes.data()) + kElementRecSize * i);
  return out;
}

struct FontFixture {
  std::map<int, std::string> glyphs;  // code -> glyph bytes
  std::map<int, int16_t> widths;      // code -> stored width (hundredths)
  std::string name = "Fixture";
  std::string classTable;             // appended behind the glyph data when not empty

  std::string Bytes() const {
    TFontFileHeaderRec h = DefaultFontHeader();
    SetHeaderString(h.FontName, sizeof h.FontName, name);
    std::string data;
    for (int c = 32; c <= 256; ++c) {
      SetCharOffset(h, c, int32_t(data.size()));
      if (auto w = widths.find(c); w != widths.end()) SetCharWidthStored(h, c, w->second);
      if (auto g = glyphs.find(c); g != glyphs.end() && c < 256) data += g->second;
    }
    std::string out(reinterpret_cast<const char*>(&h), sizeof h);
    return out + data + classTable;
  }

  void Write(const std::string& path) const {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << Bytes();
  }
};

// A straight text line of the font at (x, y): left-aligned on its
// baseline, free frame, as written.
inline TTextLineRec FixtureTextLine(const std::string& font, const std::string& text, float height,
                                    float x = 10.0f, float y = 10.0f) {
  TTextLineRec l{};
  SetTextLineFont(l, font);
  l.CaseMode = 'K';
  l.X = x;
  l.Y = y;
  l.Height = height;
  l.FrameType = 'V';
  l.WidthFactor = 1.0f;
  l.FrameWidth = 1.0f;
  l.CharSpacing = 2.5f;
  l.Alignment = 76;  // left, baseline
  l.ArcSide = 'P';
  l.LineSpacing = height * 1.5f;
  SetTextLineText(l, text);
  return l;
}

// A new sign in the current folder, with the shipped default font beside
// it: the line holds the text line defaults (settings section 38), the
// text and the layer; the caller stores it.
inline TTextLineRec NewSignWithShippedFont(const std::string& text, int16_t layer) {
  InitFontUnit();
  std::filesystem::copy_file(std::filesystem::path(ZARN_SHIPPED) / "G1500010.ZZE",
                             "G1500010.ZZE");
  TTextLineRec line{};
  ReadSection(38, &line, sizeof line);
  SetTextLineText(line, text);
  line.Layer = layer;
  NewSign();
  return line;
}

}  // namespace zarn::testing
