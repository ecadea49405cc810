/*
 * Resolves the rows of a stamp strategy into tool data, checks the result with the user and moves
 * strategies to and from files. The block holds only tool numbers, which index a separate tool
 * copy, so most functions need both. CheckStrategy first has FillStrategyResults build one result
 * per row and then judges those results, not the rows. Loading checks everything in local copies
 * before it changes the block, the tool copy or the settings. It does not store the block in its
 * own settings section; that takes a call of WriteStrategyBlock.
 */
#include "machining/stamp_strategy.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "machining/tool_files.h"
#include "machining/tool_table.h"

namespace zarn {

namespace {

constexpr int16_t kToolSection = 15;
// Colour of the placeholder tool a row without a tool leaves in a file.
constexpr uint16_t kEmptyRowColour = 12;

// Guards the indexing of the tool copy by row.Tool; -1 and numbers beyond the table both count as
// no tool.
bool HasTool(const TStrategyRow& row) { return row.Tool >= 0 && row.Tool < kToolCount; }

// The width a row's tool works with; limited tells whether the width at
// the surface was cut to the shaft radius.
float RowWidth(const TToolRec& source, uint8_t reference, bool& limited) {
  limited = false;
  if (reference != 'S') return source.TipRadius;
  // The width is worked out on a copy, so the caller's tool keeps its stored WidthLimited. The
  // flag is read after the call because it belongs to this calculation.
  TToolRec tool = source;
  const float width = ToolWidthAtDepth(tool);
  limited = tool.WidthLimited != 0;
  return width;
}

bool Used(const TStrategyToolRec& r) { return r.Tool >= 0; }

// Whether the block of a file can be taken at all: numbers that are no
// numbers or tool numbers outside the table mark a damaged file.
bool PlausibleBlock(const TStrategyBlock& block) {
  for (float v : {block.ClearingStep, block.ClearingAngle, block.ClearingWidth, block.TipOffset})
    if (!std::isfinite(v)) return false;
  // -1 is valid and means a row without a tool. Roles, method and value ranges are not tested
  // here.
  for (const TStrategyRow& row : block.Rows)
    if (row.Tool < -1 || row.Tool >= kToolCount) return false;
  return true;
}

}  // namespace

void ReadStrategyBlock(TStrategyBlock& block) {
  ReadSection(kStrategySection, &block, sizeof block);
}

void WriteStrategyBlock(const TStrategyBlock& block) {
  WriteSection(kStrategySection, &block, sizeof block);
}

void ReadToolCopy(TToolCopy& tools) {
  // 200 tools of 140 bytes each. The size also has to stay below 65536, since the section calls
  // take it as a uint16_t.
  static_assert(sizeof(TToolCopy) == 28000);
  ReadSection(kToolSection, tools.data(), uint16_t(sizeof(TToolCopy)));
}

void WriteToolCopy(const TToolCopy& tools) {
  WriteSection(kToolSection, tools.data(), uint16_t(sizeof(TToolCopy)));
}

float LastToolWidth(const TStrategyBlock& block, const TToolCopy& tools) {
  for (int r = kStrategyRows - 1; r >= 0; --r) {
    if (!HasTool(block.Rows[r])) continue;
    bool limited = false;
    return RowWidth(tools[size_t(block.Rows[r].Tool)], block.WidthReference, limited);
  }
  return 0;
}

// With a width of 0.5 a step of 0.2 becomes 0.5 and one of 80 becomes 50. Without any tool the
// width is 0, so the step ends at 0.
void ClampClearingStep(TStrategyBlock& block, const TToolCopy& tools) {
  if (block.Method != 'C' && block.Method != 'D') return;
  const float width = LastToolWidth(block, tools);
  if (block.ClearingStep < width) block.ClearingStep = width;
  if (block.ClearingStep > 100 * width) block.ClearingStep = 100 * width;
}

int16_t ToolPageOf(int16_t firstTool) {
  // The integer division drops the units: tool 73 gives page 70. Tool 12 gives tens of 1, which is
  // raised to 5 and so to page 50.
  const int16_t page = int16_t(firstTool < 0 ? 0 : firstTool / 10);
  return int16_t((page < 5 ? 5 : page) * 10);
}

void FillToolPage(TStrategyBlock& block, const TToolCopy& tools, int16_t page) {
  for (TStrategyRow& row : block.Rows) row.Tool = -1;
  // The rows are already empty when a page is refused. The last page that fits starts at 190.
  if (page < 0 || page + kStrategyRows > kToolCount) return;
  int next = 0;
  for (int16_t n = page; n < page + kStrategyRows; ++n)
    if (tools[size_t(n)].Station != 0) block.Rows[next++].Tool = n;
  // No tool of the page has a station, so row 1 still gets one to start from.
  if (next == 0) block.Rows[0].Tool = page;
}

void FillStrategyResults(const TStrategyBlock& block, const TToolCopy& tools,
                         TStrategyResults& results, bool& widthLimited) {
  widthLimited = false;
  for (int r = 0; r < kStrategyRows; ++r) {
    TStrategyToolRec& out = results[size_t(r)];
    // Every row is reset first, so an unusable tool leaves no values of an earlier check behind.
    // Tool -1 is what Used tests later.
    out = TStrategyToolRec{};
    out.Tool = -1;
    out.Role = '3';
    const TStrategyRow& row = block.Rows[r];
    if (!HasTool(row)) continue;
    const TToolRec& tool = tools[size_t(row.Tool)];
    // Written as a negated "greater than" test so that a NaN depth or radius counts as unusable
    // too.
    if (!(tool.PlungeDepth > 0 && (tool.BallRadius > 0 || tool.TipRadius > 0))) continue;
    out.Tool = row.Tool;
    out.Colour = tool.Colour;
    out.PlungeDepth = tool.PlungeDepth;
    out.ClearanceHeight = tool.ClearanceHeight;
    out.TipRadius = tool.TipRadius;
    out.FlankAngle = tool.FlankAngle;
    out.BallRadius = tool.BallRadius;
    bool limited = false;
    out.Width = RowWidth(tool, block.WidthReference, limited);
    if (limited) widthLimited = true;
    out.Role = row.Role;
  }
}

// Any negative code refuses the strategy. The later steps depend on the earlier ones: order and
// roles are judged only while the code is 0, but the tip offset is tested whenever row 1 is used.
bool CheckStrategy(TStrategyBlock& block, const TToolCopy& tools, TStrategyResults& results) {
  bool widthLimited = false;
  FillStrategyResults(block, tools, results, widthLimited);
  int code = 0;
  if (!Used(results[0])) {
    ShowWarning(GetText(kTextNoFirstTool, -39));
    code = -1;
  } else if (Used(results[1])) {
    // Widths should grow from row to row; the walk stops at the first row
    // that is narrower than the one before, or at the end of the tools.
    size_t k = 1;
    // The bound on k + 1 is tested before results[k + 1] is read, which keeps the walk inside the
    // ten rows.
    while (!(results[k - 1].Width > results[k].Width) && k + 1 < size_t(kStrategyRows) &&
           Used(results[k + 1]))
      ++k;
    if (results[k - 1].Width >= results[k].Width) {
      bool yes = false;
      AskYesNoTwoLines(GetText(kTextWidthOrder, -39), GetText(kTextWidthOrderGoOn, -39), yes);
      if (!yes) code = -2;
    }
  }
  if (code == 0) {
    // The used rows in order; row 1 is one of them here.
    std::vector<size_t> used;
    // Rows may have gaps, so "next tool" means the next used row. A finishing tool with tip radius
    // 0.3 needs a following tip radius of at least 0.6; 0.5 gives -4.
    for (size_t r = 0; r < size_t(kStrategyRows); ++r)
      if (Used(results[r])) used.push_back(r);
    const size_t last = used.back();
    // A finishing tool leaves a rim that the next tool must be able to take.
    for (size_t i = 0; i + 1 < used.size() && code == 0; ++i)
      if (results[used[i]].Role == 'E' &&
          2 * results[used[i]].TipRadius > results[used[i + 1]].TipRadius)
        code = -4;
    // A finishing tool in the last row has no tool after it to take its rim.
    if (code == 0 && results[last].Role == 'E') code = -4;
    if (code == -4) {
      ShowWarning(GetText(kTextFinishTooWide, -39));
    } else if (results[last].Role == 'A' && block.Method != 'K') {
      ShowWarning(GetText(kTextLastRowClears, -39));
      code = -5;
    }
  }
  // This also runs after an earlier refusal and then replaces its code. With an offset of -0.5 and
  // a tip radius of 0.2 the offset becomes -0.2, which passes this test on the next check.
  if (Used(results[0]) && block.TipOffset < 0 && -block.TipOffset > results[0].TipRadius) {
    block.TipOffset = -results[0].TipRadius;
    ShowWarning(GetText(kTextTipOffsetCut, -39) + "\r\n" + GetText(kTextTipOffsetCutAfter, -39));
    code = -6;
  }
  // Only a notice: the strategy is accepted even though a width was cut.
  if (code >= 0 && widthLimited) ShowWarning(GetText(kTextWidthAtShaft, -39));
  return code >= 0;
}

bool WriteStrategyFile(const std::string& fileName, const TFileNote& note,
                       const TStrategyBlock& block, const TToolCopy& tools) {
  TStrategyFileRec file{};
  static_assert(sizeof file.Note == std::tuple_size_v<TFileNote>);
  std::memcpy(file.Note, note.data(), sizeof file.Note);
  // The block has 49 bytes and the file field 48. The last byte is Direction, which has its own
  // field in the file.
  std::memcpy(file.Block, &block, sizeof file.Block);
  file.Direction = block.Direction;
  // The correction settings come from the stored settings, not from a parameter, so they must be
  // up to date there before the file is written.
  ReadSection(kCorrectionSection, &file.Correction, sizeof file.Correction);
  for (int r = 0; r < kStrategyRows; ++r) {
    if (HasTool(block.Rows[r]))
      file.Tools[r] = tools[size_t(block.Rows[r].Tool)];
    else
      InitToolRec(file.Tools[r], kEmptyRowColour);
  }
  // The length is given explicitly because the record contains zero bytes, at which a plain C
  // string would end.
  const std::string content(reinterpret_cast<const char*>(&file), sizeof file);
  if (WriteFileAtomically(ExpandPath(fileName), content)) return true;
  PendingErrorCode = kErrRewrite;
  AppendLogLine(kErrRewrite, fileName);
  return false;
}

bool ReadStrategyFile(const std::string& fileName, TStrategyBlock& block, TToolCopy& tools) {
  TFileVar f;
  Assign(f, fileName);
  Reset(f, 1, 0);
  if (!f.IsOpen()) return false;
  TStrategyFileRec file{};
  // A file of another size is not read at all. The zeroed record then goes on to the common
  // refusal below.
  bool fits = FileSize(f) == kStrategyFileSize;
  if (fits) {
    uint32_t got = 0;
    BlockRdL(f, &file, sizeof file, got);
    if (got != sizeof file) {
      Close(f);
      return false;  // the read error is pending
    }
  }
  Close(f);
  TStrategyBlock loaded = block;
  std::memcpy(&loaded, file.Block, sizeof file.Block);
  loaded.Direction = file.Direction;
  // The checks cover all ten tool records, also those of rows without a tool, which is why the
  // writer fills such rows with an initialised placeholder.
  fits = fits && PlausibleBlock(loaded);
  for (const TToolRec& tool : file.Tools)
    if (tool.Version == 0 || tool.Version > kToolRecVersion) fits = false;
  if (!fits) {
    ShowWarning(GetText(kTextNotAStrategyFile, -39));
    return false;
  }
  block = loaded;
  WriteSection(kCorrectionSection, &file.Correction, sizeof file.Correction);
  for (int r = 0; r < kStrategyRows; ++r) {
    if (!HasTool(block.Rows[r])) continue;
    TToolRec tool = file.Tools[r];
    UpgradeToolRec(tool);
    // An implausible tool is skipped without refusing the file, and the tool copy keeps its own
    // entry at that number. If two rows name the same tool, the later row's record stays.
    if (!IsImplausibleTool(tool)) tools[size_t(block.Rows[r].Tool)] = tool;
  }
  WriteToolCopy(tools);
  return true;
}

void SaveStrategyFile(const TStrategyBlock& block, const TToolCopy& tools) {
  TFileNote note{};
  const std::string name = AskSaveName(note, kStrategyFileKind);
  if (name.empty()) return;
  // The folder is remembered before the write, so it is kept even if writing fails. The failure
  // itself is left in PendingErrorCode and the log.
  StoreToolFolder(name);
  WriteStrategyFile(name, note, block, tools);
}

bool LoadStrategyFile(TStrategyBlock& block, TToolCopy& tools) {
  const std::string name = AskOpenName(kStrategyFileKind);
  if (name.empty()) return false;
  StoreToolFolder(name);
  return ReadStrategyFile(name, block, tools);
}

}  // namespace zarn
