/*
 * Handles the start of the sign's text-line file as raw bytes at fixed offsets, without decoding
 * the text lines behind it. Starting an empty sign and clearing the notes both read the header
 * first and write the whole block back, so the fields they do not touch keep their values. The
 * check of the defaults works on a settings section instead and shares the layout of a text-line
 * record with the file.
 */
#include "fonts/sign_header.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fonts/text_line_file.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"

namespace zarn {

namespace {

std::string SignFile() { return WorkFolder + kTextLineFileName; }

void PutFloat(TSignHeaderBytes& h, size_t at, float v) { StoreFloatLE(h.data() + at, v); }

float GetFloat(const uint8_t* p, size_t at) { return LoadFloatLE(p + at); }

// The work area and the margins of the margin record (left, top, right,
// bottom in percent of the work area).
void PutWorkArea(TSignHeaderBytes& h) {
  EncodeProfilePointRec(WorkArea.Min, h.data());
  EncodeProfilePointRec(WorkArea.Max, h.data() + 9);
  PutFloat(h, 18, WorkMargins.Min.X);
  PutFloat(h, 22, WorkMargins.Max.Y);
  PutFloat(h, 26, WorkMargins.Max.X);
  PutFloat(h, 30, WorkMargins.Min.Y);
}

// The header bytes of the file, false when it holds fewer.
bool ReadHeader(TSignHeaderBytes& h) {
  std::ifstream in(SignFile(), std::ios::binary);
  if (!in) return false;
  in.read(reinterpret_cast<char*>(h.data()), kSignHeaderSize);
  return in.gcount() == kSignHeaderSize;
}

}  // namespace

TSignHeaderBytes DefaultSignHeader() {
  TSignHeaderBytes h{};
  PutWorkArea(h);
  h[34] = 7;  // margin flags
  // The ten values fill bytes 37 to 76, four bytes each: the last one, index 9, starts at 37 + 36
  // = 73.
  const float textParameters[10] = {150, 75, 50, 50, 150, 10, 1, 110, 150, 10};
  for (size_t i = 0; i < 10; ++i) PutFloat(h, 37 + 4 * i, textParameters[i]);
  StoreUInt32LE(h.data() + 93, 1);  // running number
  PutFloat(h, 169, 3.0f);
  h[174] = 8;  // format version of a text-line file
  return h;
}

void ClearSignTitles() {
  const std::string name = SignFile();
  std::fstream f(name, std::ios::binary | std::ios::in | std::ios::out);
  if (!f) return;
  TSignHeaderBytes h{};
  f.read(reinterpret_cast<char*>(h.data()), kSignHeaderSize);
  if (f.gcount() != kSignHeaderSize) return;
  // Four notes of 51 bytes from offset 175 end exactly at 379, the size of the header.
  std::memset(h.data() + kSignNotesOffset, 0, kSignNoteSize * kSignNoteCount);
  // A stream that was just read has to be repositioned before it is written; the write then
  // replaces the header in place and leaves the lines behind it.
  f.clear();
  f.seekp(0);
  f.write(reinterpret_cast<const char*>(h.data()), kSignHeaderSize);
}

void NewSign() {
  TSignHeaderBytes h{};
  if (!ReadHeader(h)) h = DefaultSignHeader();
  PutWorkArea(h);
  h[kSignLineCountOffset] = 0;
  h[kSignLineCountOffset + 1] = 0;
  {
    std::ofstream out(SignFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(h.data()), kSignHeaderSize);
  }
  CreateEmptyFile(WorkFolder + "VekAR2.TMP");
}

bool TextLineInvalid(const uint8_t* r) {
  // NaN and infinity fail this test, so damaged float bytes make the record invalid.
  auto within = [](float v, float low, float high) {
    return std::isfinite(v) && v >= low && v <= high;
  };
  const float x = GetFloat(r, 0), y = GetFloat(r, 4), height = GetFloat(r, 22);
  const float width = GetFloat(r, 27), frame = GetFloat(r, 31), slant = GetFloat(r, 35);
  const float spacing = GetFloat(r, 39);
  // Twelve characters fill bytes 9 to 20, right up to the case mode in byte 21.
  const uint8_t fontLength = r[8];
  const char caseMode = char(r[21]), frameType = char(r[26]);
  return !within(std::fabs(x), 0, 10000) || !within(std::fabs(y), 0, 10000) ||
         fontLength > 12 || (caseMode != 'G' && caseMode != 'K') ||
         !within(height, 0.01f, 10000) ||
         (frameType != 'B' && frameType != 'T' && frameType != 'V') ||
         !within(std::fabs(width), 0.01f, 10000) || !within(std::fabs(frame), 0.001f, 10000) ||
         !within(std::fabs(slant), 0, 50) || !within(std::fabs(spacing), 0, 10000);
}

void CheckTextDefaults() {
  uint8_t record[160];
  ReadSection(38, record, sizeof record);
  if (TextLineInvalid(record)) InitFontSection();
}

}  // namespace zarn
