// The records of the sign's text lines: the 379-byte header of the
// text-line file (which the drawing file reuses), the 160-byte text line
// (also the defaults for new lines in settings section 38) and the 59-byte
// frame stored behind each line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

#pragma pack(push, 1)

struct TDrawingHeaderRec {
  TBoxRec WorkArea;
  float MarginLeft;
  float MarginTop;
  float MarginRight;
  float MarginBottom;
  uint8_t MarginFlags;
  int16_t LineCount;
  // The text parameters of the control codes, percentages in percent and
  // angles in degrees.
  float LargePercent;
  float SmallPercent;
  float RaisePercent;
  float LowerPercent;
  float WidePercent;
  float ExtraSlant;
  float WordSpacing;
  float Reserved65;
  float SpacingPercent;
  float ShearAngle;
  int32_t SectionOffsets[4];
  int32_t RunningNumber;
  int32_t Reserved97[18];
  float Reserved169;
  uint8_t Reserved173;
  uint8_t FormatVersion;
  uint8_t Notes[4][51];
};

struct TTextLineRec {
  float X;
  float Y;
  uint8_t FontFile[13];  // short string of at most 12 characters
  char CaseMode;         // "G" lower case as small capitals, "K" as written
  float Height;
  char FrameType;        // "B" fit to the frame, "T" squeeze into it, "V" free
  float WidthFactor;
  float FrameWidth;
  float SlantAngle;      // degrees
  float CharSpacing;
  uint8_t Alignment;     // 12 left, 18 right, 26 centre + 64 baseline, 128 middle, 192 top
  float ArcRadius;
  float Angle;           // degrees
  char ArcSide;          // "N" or "P"
  float LineSpacing;
  uint8_t Text[101];     // short string of at most 100 characters
  int16_t Layer;
};

struct TFramePoint {
  float X;
  float Y;
};

struct TTextFrameRec {
  float Radius1;  // the arc on which the characters stand
  float Start1;   // radians
  float Sweep1;
  float Radius2;
  float Start2;
  float Sweep2;
  TFramePoint Corners[4];
  uint8_t ArcFlag;
  uint8_t Reserved[2];
};

#pragma pack(pop)

static_assert(sizeof(TDrawingHeaderRec) == 379);
static_assert(offsetof(TDrawingHeaderRec, LineCount) == 35);
static_assert(offsetof(TDrawingHeaderRec, LargePercent) == 37);
static_assert(offsetof(TDrawingHeaderRec, ShearAngle) == 73);
static_assert(offsetof(TDrawingHeaderRec, RunningNumber) == 93);
static_assert(offsetof(TDrawingHeaderRec, FormatVersion) == 174);
static_assert(offsetof(TDrawingHeaderRec, Notes) == 175);
static_assert(sizeof(TTextLineRec) == 160);
static_assert(offsetof(TTextLineRec, CaseMode) == 21);
static_assert(offsetof(TTextLineRec, Alignment) == 43);
static_assert(offsetof(TTextLineRec, ArcSide) == 52);
static_assert(offsetof(TTextLineRec, Text) == 57);
static_assert(offsetof(TTextLineRec, Layer) == 158);
static_assert(sizeof(TTextFrameRec) == 59);
static_assert(offsetof(TTextFrameRec, Corners) == 24);
static_assert(offsetof(TTextFrameRec, ArcFlag) == 56);

// The short strings of a text line.
std::string TextLineText(const TTextLineRec& line);
void SetTextLineText(TTextLineRec& line, const std::string& text);
std::string TextLineFont(const TTextLineRec& line);
void SetTextLineFont(TTextLineRec& line, const std::string& font);

}  // namespace zarn
