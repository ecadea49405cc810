/*
 * Builds the element file of a job by walking a list of drawing layers. BuildMachiningFile refuses
 * a list that holds a torn block, opens the text-line file and the output, and then copies
 * existing toolpaths or, in machining mode, puts a tool header before converted contours and
 * rendered text lines. TMachiningRun carries the state between these steps; its BlockOpen tells
 * whether a header is still needed and whether CloseBlock has to patch one. A PendingErrorCode
 * above 0 stops the walk, while run.Abort ends it at once through EndRunOnAbort.
 */
#include "toolpaths/machining_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/toolpath_files.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "machining/tool_list.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "platform/canvas.h"
#include "toolpaths/layer_to_job.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/info_panel.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

constexpr uint16_t kCopyBlock = 5000;
constexpr size_t kUsedStationsMax = 50;
constexpr int16_t kToolQuestionTitle = 1495;
constexpr int16_t kToolListTitle = 1509;
constexpr int16_t kTextTornBlock = 10470;
constexpr int16_t kTextTornBlockOutput = 10471;
constexpr uint16_t kOptionByte = 104;
// The work mode whose tool list the layer-tool question opens: milling,
// which lists the infeed passes.
constexpr uint8_t kMachiningWorkMode = 0;

int32_t FileEnd(const TMachiningRun& run) { return FileSize(ElementFiles[run.Handle]); }

// An empty list leaves written at 0 and the file untouched. CopyToolpathLayer relies on that: a
// block of nothing but pauses gives 0 written for 0 kept, and its loop goes on.
void WriteOut(TMachiningRun& run, const TElementRec* recs, uint32_t n, uint32_t& written) {
  written = 0;
  if (n == 0) return;
  SeekElementFileEnd(run.Handle);
  BlockWrL(ElementFiles[run.Handle], recs, n, written);
}

// BlockEnd is read before the patch, while the file still ends with the block's last record. The
// patch works on the header further up, so the position is then put back for the next append.
void CloseBlock(TMachiningRun& run) {
  run.BlockEnd = FileEnd(run);
  PatchElementFileHeader(run.Handle, WorkArea, run.Header, run.BlockStart, run.BlockEnd);
  SeekElementFileEnd(run.Handle);
}

void WriteHeader(int16_t layer, int16_t tool, TMachiningRun& run) {
  SeekElementFileEnd(run.Handle);
  WriteElementFileHeader(uint16_t(layer), run.Handle, run.Tools[size_t(tool)],
                         KindBits(kKindMachiningFile), run.Header, run.BlockStart, run.BlockEnd);
  run.BlockOpen = true;
}

// The three buttons of both tool questions.
int16_t AskToolQuestion(const std::string& text) {
  int16_t answer = 0;
  ButtonMessageBox(GetText(kToolQuestionTitle, -39), text, GetText(609, -39), "Abbruch",
                   GetText(1493, -39), "OK", GetText(1494, -39), "Werkzeug", 2, 3, answer);
  return answer;
}

// The tool step of layer n in machining mode: a header for a tool with a
// changer station, else the question.
void ToolStep(int16_t layer, TMachiningRun& run) {
  if (run.Tools[size_t(layer)].Station > 0) {
    WriteHeader(layer, layer, run);
    CheckToolStation(layer, run);
  } else {
    AskLayerTool(layer, run);
  }
}

// The first listed layer that holds a torn block, or -1.
int16_t LayerWithTornBlock(const uint8_t (&order)[kLayerOrderSize]) {
  // Stops and skips by the same tests as the walk in BuildMachiningFile, so a layer the job would
  // not visit cannot cause a refusal.
  for (size_t i = 0; i < kLayerOrderSize; ++i) {
    const int16_t layer = order[i];
    if (layer == kLayerOrderEnd) break;
    if (layer > HighestLayer) continue;
    std::string name;
    LayerFileName(layer, name);
    if (TornToolpathBlock(LoadRecordList(name)) >= 0) return layer;
  }
  return -1;
}

// Leaves the output as far as it was written, its last block unpatched, and gives back what
// BuildMachiningFile took: both files and the record buffer.
void EndRunOnAbort(TMachiningRun& run) {
  PendingErrorCode = 1;
  CloseFile(run.Handle);
  run.Handle = 0;
  if (run.HaveTextFile) Close(run.TextFile);
  run.HaveTextFile = false;
  AllocRecordBuffer(1, 0);
}

}  // namespace

// Compares tool n with the first tool noted for its station. Sharing is accepted while tip radius,
// flank angle and ball radius agree bit for bit; tools 3 and 7 on station 2 with different tip
// radii raise the question. Answer 2 carries on, and the others set Abort.
void CheckToolStation(int16_t n, TMachiningRun& run) {
  const TToolRec& tool = run.Tools[size_t(n)];
  bool known = false;
  int16_t conflict = -1;
  for (int16_t u : run.UsedStations) {
    const TToolRec& other = run.Tools[size_t(u)];
    if (other.Station != tool.Station) continue;
    known = true;
    if (std::memcmp(&other.TipRadius, &tool.TipRadius, 4) != 0 ||
        std::memcmp(&other.FlankAngle, &tool.FlankAngle, 4) != 0 ||
        std::memcmp(&other.BallRadius, &tool.BallRadius, 4) != 0)
      conflict = u;
  }
  // The size is tested before the push, so the list can reach 51 entries; later stations are
  // compared but not noted.
  if (!known && run.UsedStations.size() <= kUsedStationsMax) run.UsedStations.push_back(n);
  if (conflict < 0) return;
  const int16_t answer =
      AskToolQuestion(GetText(1511, -10) + ": " + std::to_string(conflict) + " + " + std::to_string(n) + "\r\n" +
                      GetText(1496, -39) + "\r\n" + GetText(1497, -39));
  if (answer == 2) return;
  if (answer == 3) {
    int16_t current = n;
    if (ShowToolList(GetText(kToolListTitle, -39), run.Tools.data(), current, kListPasses,
                     HighestLayer) &&
        current >= 0 && current < kToolCount && run.Tools[size_t(current)].Station > 0) {
      WriteSection(15, run.Tools.data(), uint16_t(run.Tools.size() * sizeof(TToolRec)));
    }
    ShowWarning(GetText(1498, -39) + "\r\n" + GetText(1499, -39));
  }
  // Also reached after the tool list was edited, because headers already in the file carry the
  // earlier values.
  run.Abort = true;
}

// Asks until the matter is settled: 2 goes on without a header, 3 opens the tool list, the rest
// abort. The table is saved and the header written only when the list was confirmed and tool n has
// a station above 0; otherwise the question comes back.
void AskLayerTool(int16_t n, TMachiningRun& run) {
  for (;;) {
    const int16_t answer =
        AskToolQuestion(GetText(1511, -10) + ": " + std::to_string(n) + "  " + GetText(508, -39));
    if (answer == 2) return;
    if (answer != 3) {
      run.Abort = true;
      return;
    }
    int16_t current = n;
    const bool confirmed = ShowToolList(GetText(kToolListTitle, -39), run.Tools.data(), current,
                                        ToolListModeForWork(kMachiningWorkMode), HighestLayer);
    if (confirmed && run.Tools[size_t(n)].Station > 0) {
      WriteSection(15, run.Tools.data(), uint16_t(run.Tools.size() * sizeof(TToolRec)));
      WriteHeader(n, n, run);
      if (current >= 0 && current < kToolCount) CheckToolStation(current, run);
      return;
    }
  }
}

void CopyToolpathLayer(int16_t layer, TMachiningRun& run) {
  // Starting from the work area, the box can only grow past it, so WarnOutsideWorkArea finds a
  // difference just for records lying outside.
  run.LayerBox = WorkArea;
  std::string name;
  LayerFileName(layer, name);
  TFileVar f;
  Assign(f, name);
  Reset(f, kElementRecSize, 0);
  if (!f.IsOpen()) return;
  SetColorMode(platform::kRop2CopyPen, LayerColour(layer));
  std::vector<TElementRec> block(kCopyBlock), kept;
  kept.reserve(kCopyBlock);
  // Kept across the reads, so a move ending one block still joins a draw that starts the next.
  TElementRec previous{};
  uint32_t got = 0, written = 0;
  auto draw = [&](const TElementRec& r) {
    DrawElementRecord(r);
    WidenBox(run.LayerBox, r.X, r.Y);
  };
  auto header = [&](uint8_t op) -> TElementRec* {
    if (op == kOpHeader6) return &run.Header.Records[2];
    if (op == kOpHeader7) return &run.Header.Records[3];
    if (op >= kOpToolFirst && op <= kOpToolLast) return &run.Header.Records[4 + (op - kOpToolFirst)];
    return nullptr;
  };
  // A short read marks the end: 12000 records come as 5000, 5000 and 2000, and the third pass is
  // the last. A short write ends the loop too.
  do {
    got = 0;
    BlockRdL(f, block.data(), kCopyBlock, got);
    kept.clear();
    for (uint32_t i = 0; i < got; ++i) {
      TElementRec r = block[i];
      switch (r.Op) {
        case kOpBoxMin:
          // Begins a new header, so nothing of the previous block's records stays behind. Slots 0,
          // 1 and 12 get just their op; the others are copied whole below.
          run.Header = TElementFileHeader{};
          run.Header.Records[0].Op = kOpBoxMin;
          run.Header.Records[12].Op = kOpBlockEnd;
          break;
        case kOpBoxMax:
          run.Header.Records[1].Op = kOpBoxMax;
          break;
        case kOpBlockEnd:
          run.BlockOpen = false;
          break;
        case kOpDraw:
          // A move is drawn when a draw follows it, so one followed by another move does not widen
          // the box. It is still written to the file.
          if (previous.Op == kOpMove) draw(previous);
          if (r.Z <= -10000.0f) {
            r.Op = kOpMove;
            r.Z = 0.0f;
          }
          draw(r);
          break;
        case kOpDraw3D:
          if (previous.Op == kOpMove) draw(previous);
          draw(r);
          break;
        case kOpMove3D:
          draw(r);
          break;
        case kOpPause:
          continue;
        default:
          break;
      }
      if (r.Op == kOpHeader6 || r.Op == kOpHeader7 || (r.Op >= kOpToolFirst && r.Op <= kOpToolLast)) {
        if (r.Op == kOpToolFirst + 1) r.Y = 0.0f;
        *header(r.Op) = r;
      }
      // Keeps the record as read: a draw at Z -10000 was already drawn as a move, and remembering
      // it as one would make the next draw repeat it.
      previous = block[i];
      kept.push_back(r);
    }
    WriteOut(run, kept.data(), uint32_t(kept.size()), written);
  } while (got == kCopyBlock && written == kept.size());
  Close(f);
}

void WriteTextLineToJob(int16_t k, int16_t layer, TMachiningRun& run) {
  TTextLineRec line;
  ReadTextLine(run.TextFile, k, line);
  TTextFrameRec frame{};
  ClearTextLineExtra(frame);
  const int16_t colour = LayerColour(layer);
  TextLineFrame(SignHeader, line, frame, true, platform::kRop2CopyPen, colour);
  SetColorMode(platform::kRop2CopyPen, colour);
  SeekElementFileEnd(run.Handle);
  TextLineToElements(SignHeader, line, frame, run.Handle);
  for (const TFramePoint& c : frame.Corners) WidenBox(run.LayerBox, c.X, c.Y);
}

void WriteLayerMark(int16_t layer, TMachiningRun& run) {
  const TElementRec mark{kOpLayer, float(layer), 0.0f, 0.0f};
  uint32_t written = 0;
  WriteOut(run, &mark, 1, written);
}

// Rounds each overhang to thousandths so that float noise does not warn: against a right edge of
// 300, a box reaching 300.0004 passes and 300.002 warns.
void WarnOutsideWorkArea(TMachiningRun& run) {
  auto r = [](double d) { return std::nearbyint(d * 1000.0) / 1000.0; };
  const double left = r(double(run.LayerBox.Min.X) - WorkArea.Min.X);
  const double bottom = r(double(run.LayerBox.Min.Y) - WorkArea.Min.Y);
  const double right = r(double(run.LayerBox.Max.X) - WorkArea.Max.X);
  const double top = r(double(run.LayerBox.Max.Y) - WorkArea.Max.Y);
  if (left < 0 || bottom < 0 || right > 0 || top > 0)
    ShowWarning(GetText(1505, -39) + "\r\n" + GetText(1973, -39));
}

void BuildMachiningFile(const std::string& textLineFile, const std::string& machiningFile,
                        const uint8_t (&order)[kLayerOrderSize], bool machining, bool layerMarks) {
  const int16_t torn = LayerWithTornBlock(order);
  if (torn >= 0) {
    CreateEmptyFile(machiningFile);
    ShowErrorText(GetText(kTextTornBlock, -39) + " " + std::to_string(torn) + "\r\n" +
                  GetText(kTextTornBlockOutput, -39));
    PendingErrorCode = kMachiningFileTorn;
    return;
  }
  TMachiningRun run;
  std::vector<uint8_t> section0(kSectionSizes[0]);
  ReadSection(0, section0.data(), uint16_t(section0.size()));
  run.Options = section0.size() > kOptionByte ? section0[kOptionByte] : 0;
  // From here on each way out must give the buffer back with (1, 0): the failed open, the aborts
  // and the normal end.
  AllocRecordBuffer(1, 1);
  PendingErrorCode = 0;

  // The text lines and the layer of each; a missing or short file has none.
  std::vector<int16_t> lineLayers;
  int16_t lineCount = 0;
  if (FileExists(textLineFile) && GetFileSize(textLineFile) >= kSignHeaderSize) {
    Assign(run.TextFile, textLineFile);
    Reset(run.TextFile, 1, 2);
    run.HaveTextFile = run.TextFile.IsOpen();
  }
  if (run.HaveTextFile) {
    TDrawingHeaderRec header{};
    uint32_t got = 0;
    BlockRdL(run.TextFile, &header, kSignHeaderSize, got);
    if (got == uint32_t(kSignHeaderSize)) {
      SignHeader = header;
      const int16_t stored = header.LineCount;
      // Pulled into range before it sizes the list; a stored -3 becomes 0, and the job runs
      // without text lines.
      lineCount = std::clamp<int16_t>(stored, 0, kMaxTextLines);
      SignHeader.LineCount = lineCount;
      lineLayers.assign(size_t(lineCount) + 1, -1);
      ReadTextLineLayers(run.TextFile, lineCount, lineLayers.data());
    }
  }
  // Clears what reading the text lines may have set, since a code above 0 would keep the layer
  // loop from starting.
  PendingErrorCode = 0;

  OpenElementFile(machiningFile, 2, run.Handle, 0);
  if (run.Handle == 0) {
    if (run.HaveTextFile) Close(run.TextFile);
    AllocRecordBuffer(1, 0);
    return;
  }
  run.Tools.resize(kToolCount);
  ReadSection(15, run.Tools.data(), uint16_t(run.Tools.size() * sizeof(TToolRec)));

  for (size_t i = 0; i < kLayerOrderSize && PendingErrorCode <= 0; ++i) {
    const int16_t layer = order[i];
    if (layer == kLayerOrderEnd) break;
    if (layer > HighestLayer) continue;  // no such drawing layer
    int16_t k = lineCount > 0 ? TakeLayerEntry(layer, lineCount, lineLayers.data()) : -1;
    std::string name;
    LayerFileName(layer, name);
    const int32_t records = CountElementRecords(name);
    // CloseBlock leaves the flag set; without this reset a following layer with nothing but text
    // lines would skip its tool step.
    run.BlockOpen = false;
    if (records <= 0 && k <= 0) continue;
    const bool toolpathLayer = records > 0 && IsToolpathFile(name);
    if (!machining && layerMarks && !toolpathLayer) WriteLayerMark(layer, run);
    if (records > 0) {
      if (!machining) {
        CopyToolpathLayer(layer, run);
      } else if (toolpathLayer) {
        // The layer brings its own headers, so the block counts as open only until an op-9 record
        // is copied. Its text lines are taken off the list unrendered, which also skips the text
        // loop below.
        run.BlockStart = run.BlockEnd = FileEnd(run);
        run.BlockOpen = true;
        while (k > 0) k = TakeLayerEntry(layer, lineCount, lineLayers.data());
        CopyToolpathLayer(layer, run);
      } else {
        ToolStep(layer, run);
        if (run.Abort) {
          EndRunOnAbort(run);
          return;
        }
        SeekElementFileEnd(run.Handle);
        // The engines of the conversion take and free the shared buffer
        // themselves; the text lines need it again afterwards.
        AllocRecordBuffer(1, 0);
        ConvertLayerToJob(layer, run.Handle, run.LayerBox, run.Options, run.Tools.data());
        AllocRecordBuffer(1, 1);
      }
    } else {
      run.LayerBox = WorkArea;
    }
    // A block opened for the contours is still open here, so the text joins it; a layer with text
    // alone gets its tool step now.
    while (k > 0 && PendingErrorCode <= 0) {
      if (machining && !run.BlockOpen) {
        ToolStep(layer, run);
        if (run.Abort) {
          EndRunOnAbort(run);
          return;
        }
      }
      WriteTextLineToJob(k, layer, run);
      TTextLineRec line;
      ReadTextLine(run.TextFile, k, line);
      ApplySignCounter(run.TextFile, line, k);
      k = TakeLayerEntry(layer, lineCount, lineLayers.data());
      // Esc leaves this loop but not the function: an open block is still patched below, and the
      // code ends the layer walk.
      if (CheckEscAbort()) {
        PendingErrorCode = 1;
        break;
      }
    }
    // Set in machining mode alone, so a plain copy gets neither the warning nor a patched header.
    if (run.BlockOpen) {
      WarnOutsideWorkArea(run);
      CloseBlock(run);
    }
  }
  const int32_t size = FileEnd(run);
  CloseFile(run.Handle);
  if (size == 0) PendingErrorCode = kMachiningFileEmpty;
  if (run.HaveTextFile) Close(run.TextFile);
  AllocRecordBuffer(1, 0);
  FlushPolylineBuffer();
  ResetStatusLine();
}

}  // namespace zarn
