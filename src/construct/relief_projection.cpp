/*
 * Finds, shows and converts the drawing or toolpaths that are to be projected onto the relief. The
 * settings travel as the raw bytes of one section, patched at fixed offsets, and the mode byte
 * decides between the single source file ('H') and the sixteen layer files ('W').
 * CheckProjectionTool collects tool values and lets ProjectionValuesDialog change them; exit code
 * 3 from either means that the values are not to be used. The Z warning stands apart: its flag is
 * kept in the display settings and in ZWarning, and WarnIfZValues tests the latter.
 */
#include "construct/relief_projection.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "construct/view_rotation_panel.h"
#include "drawing/toolpath_files.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/record_streams.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "relief/model/files/relief_info.h"
#include "signs/sign_render.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/field_dialogs.h"
#include "ui/number_fields.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kLayerFiles = 16;
constexpr int16_t kTextClearance = 242;
constexpr int16_t kTextDepth = 243;
constexpr int16_t kTextBallRadius = 244;
constexpr int16_t kTextAskLine1 = 246;
constexpr int16_t kTextAskLine2 = 247;
constexpr int16_t kTextValuesTitle = 253;
constexpr int16_t kTextYesNo = 2059;
constexpr int16_t kTextZWarningLabel = 2045;
constexpr int16_t kTextZWarningTitle = 2046;
constexpr int16_t kTextZWarningFirst = 2047;  // .. 2050
constexpr int16_t kTextZOn = 8903;
constexpr int16_t kTextZOff = 8904;
constexpr uint8_t kOpDepth = 156;
constexpr size_t kDisplaySectionBytes = 122;

float FloatAt(const TReliefSettingsBytes& s, size_t at) {
  float v = 0;
  // The floats sit at odd offsets such as 17 and 21, so they are copied bytewise instead of being
  // read through a float pointer. A vector too short for the field gives 0.
  if (at + 4 <= s.size()) std::memcpy(&v, &s[at], 4);
  return v;
}

void SetFloatAt(TReliefSettingsBytes& s, size_t at, float v) {
  if (at + 4 <= s.size()) std::memcpy(&s[at], &v, 4);
}

std::string LayerName(bool pathLayers, int16_t n) {
  std::string name;
  if (pathLayers) {
    PathLayerFilePath(n, name);
  } else {
    ToolpathLayerFileName(n, name);
  }
  return name;
}

std::string RightAligned(const std::string& text, size_t width) {
  // The text is cut to the width first; otherwise width - t.size() would wrap round for a longer
  // text. "abc" at width 8 gets five spaces in front.
  std::string t = text.substr(0, width);
  return std::string(width - t.size(), ' ') + t;
}

}  // namespace

TReliefSettingsBytes ReadReliefSettings() {
  TReliefSettingsBytes s(kViewSettingsSize);
  ReadSection(kViewSettingsSection, s.data(), kViewSettingsSize);
  return s;
}

void PrepareReliefProjection(TReliefSettingsBytes& section5) {
  // The cleared fields change the caller's copy alone; nothing is written back to the settings
  // here.
  section5 = ReadReliefSettings();
  section5[kProjMade3DByte] = 0;
  section5[kProjClear1Byte] = 0;
  section5[kProjClear2Byte] = 0;
  SetFloatAt(section5, kProjClearFloatByte, 0);
  // The layer files are seen to before the source is shown, because mode 'W' draws them at once.
  for (int16_t n = 0; n < kLayerFiles; ++n) EnsureFileExists(LayerName(false, n));
  ShowProjectionSource(char(section5[kProjModeByte]));
}

void ShowProjectionSource(char letter) {
  FitViewToBox(WorkArea);
  DrawWorkArea(true);
  if (letter == 'H') {
    RenderSignToFile(kProjectionSourceFile, CurrentLayer);
  } else if (letter == 'W') {
    DrawToolpathLayers();
    TFileVar f;
    Assign(f, kProjectionSourceFile);
    // Opening for writing and closing again leaves the source file empty, so a sign rendered
    // earlier in mode 'H' does not linger in it.
    Rewrite(f, kElementRecSize);
    if (f.IsOpen()) Close(f);
  }
}

void ResetProjectionDefaults() {
  // The whole section is read and written back, so the bytes not set here keep their values.
  TReliefSettingsBytes s = ReadReliefSettings();
  SetFloatAt(s, kProjValue17Byte, 0.05f);
  SetFloatAt(s, kProjValue21Byte, 0.05f);
  s[kProjMake3DByte] = 0;
  s[kProjModeByte] = 'H';
  WriteSection(kViewSettingsSection, s.data(), kViewSettingsSize);
}

bool ProjectionSourceExists(bool pathLayers, char letter) {
  auto anyLayer = [](bool path) {
    for (int16_t n = 0; n < kLayerFiles; ++n) {
      if (FileExists(LayerName(path, n))) return true;
    }
    return false;
  };
  // pathLayers takes precedence: the letter counts only when it is false.
  if (pathLayers) return anyLayer(true);
  if (letter == 'H') return FileExists(kProjectionSourceFile);
  if (letter == 'W') return anyLayer(false);
  return false;
}

void DrawProjectionSource(char letter) {
  if (letter == 'H') {
    DrawElementFile(kProjectionSourceFile, platform::kRop2CopyPen, CurrentLayerColour(), 0);
  } else if (letter == 'W') {
    DrawToolpathLayers();
  }
  ResetWriteMode();
  SetColor(12);
  DrawBox(WorkArea);
}

void ShowZMax(float z) {
  ResetStatusLine();
  std::string value;
  RealToText(0, 3, value, z);
  SetColor(kStatusBlack);
  SetBackgroundColour(260);
  OutTextOpaque(8 * 1, 16 * 2, "ZMax=" + value);
}

void ProjectionValuesDialog(std::array<float, 4>& values, int16_t count, bool withYesNo,
                            uint8_t& exitCode) {
  TFieldDescArray fields;
  static constexpr int16_t kLabels[3] = {kTextClearance, kTextDepth, kTextBallRadius};
  // The yes/no field follows directly after the shown numbers, but its value always lives in
  // values[3]. With a count of 2 the numbers use fields 0 and 1, and field 2 is read back into
  // values[3].
  const int16_t shown = std::clamp<int16_t>(count, 0, 3);
  for (int16_t i = 0; i < shown; ++i) {
    TFieldDescRec& f = fields[size_t(i)];
    f.Label = GetText(kLabels[i], -39);
    f.Kind = 'R';
    f.Width = 8;
    f.Decimals = 3;
    f.Min = 0;
    f.Max = 9999;
    f.Value = values[size_t(i)];
  }
  uint16_t n = uint16_t(shown);
  if (withYesNo) {
    TFieldDescRec& f = fields[n];
    f.Label = GetText(kTextYesNo, -39);
    f.Kind = 'B';
    f.Width = 5;
    f.Max = 1;
    f.Value = values[3] == 1.0f ? 1.0f : 0.0f;
    ++n;
  }
  // With nothing to ask no dialog opens, and the code 2 keeps the caller from taking this for a
  // cancel, which is 3.
  if (n == 0) {
    exitCode = 2;
    return;
  }
  RunFieldDialog(GetText(kTextValuesTitle, -39), fields, n, 0, exitCode);
  if (exitCode == 3) return;
  for (int16_t i = 0; i < shown; ++i) values[size_t(i)] = std::fabs(fields[size_t(i)].Value);
  if (withYesNo) values[3] = fields[size_t(shown)].Value == 1.0f ? 1.0f : 0.0f;
}

void CheckProjectionTool(bool ask, std::array<float, 4>& values, int16_t& count,
                         uint8_t& exitCode, bool withYesNo) {
  // The question form sets the exit code and nothing else; values and count stay as the caller
  // passed them.
  if (ask) {
    bool yes = false;
    AskYesNoTwoLines(GetText(kTextAskLine1, -39), GetText(kTextAskLine2, -39), yes);
    exitCode = yes ? 0 : 3;
    return;
  }
  const TReliefSettingsBytes s = ReadReliefSettings();
  // Toolpaths take no values from the tool table. A count of 0 leaves the dialog with the yes/no
  // field at most.
  if (char(s[kProjModeByte]) != 'H' || IsToolpathFile(kProjectionSourceFile)) {
    values[0] = values[1] = values[2] = 0;
    count = 0;
  } else {
    TToolRec tool{};
    GetToolRec(tool, CurrentLayer);
    if (!CheckToolValues(tool, kNeedRadius | kNeedFeedXY | kNeedStation)) {
      exitCode = 3;
      return;
    }
    values[0] = tool.ClearanceHeight;
    values[1] = tool.PlungeDepth;
    values[2] = count == 3 ? tool.BallRadius : 0.0f;
  }
  ProjectionValuesDialog(values, count, withYesNo, exitCode);
  WaitMouseRelease();
}

void MakeDepthPath(const std::string& fileName, float retractZ, float startDepth) {
  if (GetFileSize(fileName) < 14) return;
  {
    // The inner braces end the life of source and sink before RenameWorkFile puts the work file in
    // place of the file being read.
    TRecordSource source(fileName, kElementBlock);
    if (!source.IsOpen()) return;
    TRecordSink sink(kDepthPathWorkFile, false, kElementBlock, false);
    float d = startDepth;
    TElementRec last{};
    bool haveLast = false;
    for (;;) {
      const std::vector<TElementRec>& block = source.Next();
      if (block.empty()) break;
      for (const TElementRec& r : block) {
        // With start depth 2 and retract Z -5, move (0,0), draw (10,0), move (20,0), draw (20,10)
        // becomes the same first move, then 3D lines to (0,0,2), (10,0,2), (10,0,-5), (20,0,-5),
        // (20,0,2) and (20,10,2). The first move has no line before it and is copied unchanged.
        switch (r.Op) {
          case kOpDraw:
            if (haveLast && last.Op == kOpMove) sink.Put({kOpDraw3D, last.X, last.Y, d});
            sink.Put({kOpDraw3D, r.X, r.Y, d});
            break;
          case kOpMove:
            if (haveLast && (last.Op == kOpDraw || last.Op == kOpDraw3D)) {
              sink.Put({kOpDraw3D, last.X, last.Y, retractZ});
              sink.Put({kOpDraw3D, r.X, r.Y, retractZ});
            } else {
              sink.Put(r);
            }
            break;
          case kOpDepth:
            // The new depth holds for the lines that follow, until the next such record; the
            // record itself is kept in the path.
            d = r.Y;
            sink.Put(r);
            break;
          default:
            sink.Put(r);
            break;
        }
        // This remembers the record that was read, not those written. A move turned into two 3D
        // lines must still count as a move, or the next draw would not plunge first.
        last = r;
        haveLast = true;
      }
      if (block.size() < kElementBlock) break;
    }
  }
  RenameWorkFile(kDepthPathWorkFile, fileName);
}

void MakeDepthPaths(const TReliefSettingsBytes& s, bool pathLayers) {
  if (s.size() < kViewSettingsSize || s[kProjMake3DByte] == 0) return;
  const float retract = -FloatAt(s, kProjHeightByte);
  const float start = FloatAt(s, kProjStartDepthByte);
  const char mode = char(s[kProjModeByte]);
  if (mode == 'H') {
    MakeDepthPath(pathLayers ? LayerName(true, 0) : std::string(kProjectionSourceFile), retract,
                  start);
  } else if (mode == 'W') {
    for (int16_t n = 0; n < kLayerFiles; ++n) MakeDepthPath(LayerName(pathLayers, n), retract, start);
  }
  // The stored section is read afresh so that just the flag changes there; other differences in
  // the caller's bytes are not saved along with it.
  TReliefSettingsBytes now = ReadReliefSettings();
  now[kProjMade3DByte] = 1;
  WriteSection(kViewSettingsSection, now.data(), kViewSettingsSize);
}

void WriteProjectionHeader(int16_t toolNumber, bool newFile, const std::string& fileName,
                           float ballRadius, float clearanceHeight, float plungeDepth,
                           uint32_t kind) {
  TToolRec tool{};
  GetToolRec(tool, toolNumber);
  if (tool.Name[0] == 0) {
    static constexpr char kName[] = "ZProjekt";
    // The name is stored with its length in front: Name[0] becomes 8 and the letters follow
    // without the closing null.
    tool.Name[0] = uint8_t(sizeof kName - 1);
    std::memcpy(&tool.Name[1], kName, sizeof kName - 1);
  }
  // These three values replace those in the local tool record, so they reach the file header but
  // not the tool table.
  tool.PlungeDepth = plungeDepth;
  tool.ClearanceHeight = clearanceHeight;
  tool.BallRadius = ballRadius;
  TElementFileHeader header{};
  BuildElementFileHeader(uint16_t(toolNumber), tool, header, kind);
  TRecordSink sink(fileName, !newFile, kHeaderRecords, false);
  for (int32_t i = 0; i < kHeaderRecords; ++i) sink.Put(header.Records[i]);
}

void SetZWarning(uint8_t on) {
  uint8_t display[kDisplaySectionBytes];
  ReadSection(3, display, sizeof display);
  display[kZWarningByte] = on;
  WriteSection(3, display, sizeof display);
  // The global has to follow the stored byte, since it is what WarnIfZValues and the dialog look
  // at.
  ZWarning = on;
}

void ZWarningDialog() {
  ShowCurrentReliefInfo(0);
  TFieldDescArray fields;
  TFieldDescRec& f = fields[0];
  f.Label = GetText(kTextZWarningLabel, -39);
  f.Kind = 'A';
  f.Width = 8;
  f.Min = 1;
  f.Max = 2;
  // The choice list counts from 1: entry 1 is off and entry 2 is on, and the answer is turned back
  // into 0 or 1 below.
  f.Value = ZWarning ? 2.0f : 1.0f;
  NewChoiceList(f.List);
  f.List->Width = 8;
  f.List->Entries[1] = RightAligned(GetText(kTextZOff, -8), 8);
  f.List->Entries[2] = RightAligned(GetText(kTextZOn, -8), 8);
  uint8_t exitCode = 0;
  RunFieldDialog(GetText(kTextZWarningTitle, -39), fields, 1, 0, exitCode);
  if (exitCode != 3) SetZWarning(std::lround(fields[0].Value) == 2 ? 1 : 0);
  CloseReliefInfo();
}

bool WarnIfZValues(const TBox3DRec& box) {
  // With ZWarning off a box at any height passes without a message.
  if (ZWarning && (box.Max.Z > 0 || box.Min.Z > 0)) {
    std::string text;
    for (int16_t n = kTextZWarningFirst; n < kTextZWarningFirst + 4; ++n) {
      if (!text.empty()) text += "\r\n";
      text += GetText(n, -39);
    }
    ShowWarning(text);
    return false;
  }
  return true;
}

}  // namespace zarn
