/*
 * Carries tool data between TToolRec and the header records 150 to 157 of toolpath files.
 * ReadToolFromHeader takes in one record and is the shared step of the readers, which get their
 * records from a named file, an array or an open handle. WriteToolIntoHeader goes the other way
 * and overwrites eight records in place, at a record number such as CollectFileTools delivers.
 * FormatToolLine turns a tool into a line of text.
 */
#include "machining/header_tools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/element_files.h"
#include "foundation/texts.h"
#include "machining/toolpath_header.h"
#include "ui/element_display.h"
#include "ui/number_fields.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

// A header value taken as a byte: rounded when 0 <= v < 256, else 0.
uint8_t HeaderByte(float v) {
  // Written as a negated range so that NaN gives 0 as well.
  if (!(v >= 0.0f && v < 256.0f)) return 0;
  const float r = std::nearbyint(v);
  // A value such as 255.6 rounds to 256, which would not fit the byte.
  return r > 255.0f ? 255 : uint8_t(r);
}

// A station from a float: rounded, NaN 0, limited to what the field holds.
uint16_t StationOf(float v) {
  if (!(v > 0.0f)) return 0;
  const float r = std::nearbyint(v);
  return r >= 65535.0f ? 65535 : uint16_t(r);
}

uint8_t* DataBytes(TElementRec& r) { return reinterpret_cast<uint8_t*>(&r) + 1; }

// A short string of at most ten characters of the name, from character
// `first` (0-based), over the first data bytes of a name record.
void PutNamePiece(TElementRec& r, const TToolRec& tool, size_t first) {
  // A name of 14 characters gives pieces of 10 and 4; one of 7 gives an empty second piece with
  // length byte 0. Bytes behind the piece keep what they held.
  const size_t length = std::min<size_t>(tool.Name[0], 40);
  const size_t n = length > first ? std::min<size_t>(length - first, 10) : 0;
  uint8_t* data = DataBytes(r);
  data[0] = uint8_t(n);
  std::memcpy(data + 1, tool.Name + 1 + first, n);
}

}  // namespace

void ReadToolFromHeader(const TElementRec& record, TToolRec& tool) {
  switch (record.Op) {
    case 150:
      tool.ShaftRadius = record.X;
      tool.TipRadius = record.Y;
      tool.FlankAngle = record.Z;
      break;
    case 151:
      tool.BallRadius = record.X;
      tool.Colour = uint16_t(RgbToColourNumber(ElementRecRawZ(record)));
      break;
    case 152:
    case 153: {
      uint8_t text[10];
      uint8_t length = 0;
      NamePieceOfRecord(record, text, length);
      // Op 152 starts the name afresh and op 153 adds to it, so 152 has to come first: pieces of
      // 10 and 4 make a length of 14. The total is held to 40 characters.
      size_t at = record.Op == 152 ? 0 : std::min<size_t>(tool.Name[0], 40);
      const size_t n = std::min<size_t>(length, 40 - at);
      std::memcpy(tool.Name + 1 + at, text, n);
      tool.Name[0] = uint8_t(at + n);
      break;
    }
    case 155:
      tool.MachiningKind = HeaderByte(record.X);
      tool.DepthPassMarker = HeaderByte(record.Y);
      tool.PlungeFeed = record.Z;
      break;
    case 156:
      tool.FeedXY = record.X;
      tool.PlungeDepth = record.Y;
      tool.ClearanceHeight = record.Z;
      break;
    case 157:
      tool.SpindleSpeed = record.X;
      tool.ToolLife = record.Y;
      tool.Station = StationOf(record.Z);
      tool.WidthLimited = 0;
      break;
    default:
      break;
  }
}

// The defaults remain when the file does not open or has no such records. Reading stops at the
// first op 157, so later headers have no effect.
void ReadToolFromFileHeader(const std::string& fileName, TToolRec& tool) {
  InitToolRec(tool, 0);
  TFileVar f;
  Assign(f, fileName);
  Reset(f, kElementRecSize, 0);
  if (!f.IsOpen()) return;
  std::vector<TElementRec> block(kElementBlock);
  uint16_t count = 0;
  do {
    BlockRead(f, block.data(), kElementBlock, count);
    for (uint16_t i = 0; i < count; ++i) {
      const TElementRec& r = block[i];
      if (r.Op < 150 || r.Op > 157) continue;
      ReadToolFromHeader(r, tool);
      if (r.Op == 157) {
        Close(f);
        return;
      }
    }
  } while (count == kElementBlock);
  Close(f);
}

// The caller must supply kEmptyBlockRecords readable records unless an op 157 comes earlier.
void ReadToolFromHeaderRecords(const TElementRec* records, TToolRec& tool) {
  InitToolRec(tool, 0);
  for (int i = 0; i < kEmptyBlockRecords; ++i) {
    const TElementRec& r = records[i];
    if (r.Op >= 150 && r.Op <= 157) ReadToolFromHeader(r, tool);
    if (r.Op == 157) break;
  }
  // The name is cut at its first zero byte, so that padding inside the counted length is not taken
  // as text.
  const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(tool.Name + 1, 0, tool.Name[0]));
  if (nul != nullptr) tool.Name[0] = uint8_t(nul - (tool.Name + 1));
}

// `at` is the record number of the op 150. The eight records are read first because some of their
// contents are kept.
void WriteToolIntoHeader(TFileVar& file, int32_t at, const TToolRec& tool) {
  TElementRec r[8];
  uint16_t done = 0;
  Seek(file, at);
  BlockRead(file, r, 8, done);
  if (done != 8) return;  // no whole header there: nothing to rewrite
  r[0] = MakeElementRec(150, tool.ShaftRadius, tool.TipRadius, tool.FlankAngle);
  r[1].Op = 151;
  r[1].X = tool.BallRadius;
  r[1].Y = 0.0f;
  SetElementRecRawZ(r[1], int32_t(ColourNumberToRgb(tool.Colour)));
  r[2].Op = 152;
  PutNamePiece(r[2], tool, 0);
  r[3].Op = 153;
  PutNamePiece(r[3], tool, 10);
  r[4] = MakeElementRec(154, tool.ShaftRadius, tool.TipRadius, tool.FlankAngle);
  // X and Y, the machining kind and the depth-pass marker, stay as the file has them; the tool's
  // own values for these are not written.
  r[5].Op = 155;
  r[5].Z = tool.PlungeFeed;
  r[6] = MakeElementRec(156, tool.FeedXY, tool.PlungeDepth, tool.ClearanceHeight);
  r[7] = MakeElementRec(157, tool.SpindleSpeed, tool.ToolLife, float(tool.Station));
  // The read moved the position past the eight records, so it is set back before writing.
  Seek(file, at);
  BlockWrite(file, r, 8, done);
}

void WriteToolIntoHeaderByHandle(int16_t handle, int32_t at, const TToolRec& tool) {
  if (handle < 1 || handle > kElementHandles) return;
  WriteToolIntoHeader(ElementFiles[handle], at, tool);
}

// The handle's file must already be open. A handle out of range gives a count of 0.
void CollectFileTools(TToolArray& tools, TRecordNumbers& records, uint16_t& count, int16_t handle) {
  WriteStatusLine(1, GetText(554, -39), kStatusWhite, kStatusBlack);
  count = 0;
  if (handle >= 1 && handle <= kElementHandles) {
    TFileVar& f = ElementFiles[handle];
    std::vector<TElementRec> block(kElementBlock);
    int32_t running = 0;
    uint16_t n = 0;
    Seek(f, 0);
    do {
      BlockRead(f, block.data(), kElementBlock, n);
      for (uint16_t i = 0; i < n; ++i) {
        const TElementRec& r = block[i];
        if (r.Op < 150 || r.Op > 157) continue;
        // `running` holds the records of the earlier blocks, which makes this a position in the
        // whole file, as WriteToolIntoHeader needs it.
        if (r.Op == 150) records[count] = running + i;
        ReadToolFromHeader(r, tools[count]);
        // Op 157 completes a tool. The count stops at kToolCount - 1, so further headers reuse
        // that slot instead of raising the index.
        if (r.Op == 157 && count < kToolCount - 1) ++count;
      }
      running += n;
    } while (n == kElementBlock);
  }
  ClearStatusLine();
}

void FormatToolLine(const TToolRec& tool, std::string& text) {
  auto number = [](float v) {
    std::string t;
    RealToText(0, 3, t, v);
    return t;
  };
  text = "T" + std::to_string(tool.Station) + " FrS=" + number(tool.TipRadius);
  if (tool.BallRadius > 0.0f) text += " FrK=" + number(tool.BallRadius);
  // The name is stored with a length byte and not ended by a zero, so its length is passed along,
  // held to 40.
  text += " FWi=" + number(tool.FlankAngle) + " SnR=" + number(tool.ShaftRadius) +
          " FEt=" + number(tool.PlungeDepth) + "  " +
          std::string(reinterpret_cast<const char*>(tool.Name + 1), std::min<size_t>(tool.Name[0], 40));
}

}  // namespace zarn
