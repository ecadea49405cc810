// The round-engraving scale list (see scale_list.h).
#include "signs/layout/scale_list.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>

#include "drawing/undo.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_commands.h"
#include "shell/dispatcher.h"
#include "signs/layout/serial_signs.h"
#include "signs/layout/spreadsheet_rows.h"
#include "signs/sign_settings.h"
#include "ui/field_dialogs.h"
#include "ui/file_selection.h"
#include "ui/line_editor.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

// Turns a tab-separated text list of angles and labels into the text lines of a round scale,
// unrolled into two columns. The import at the end drives the steps: it reads the entries, splits
// their labels, starts a new drawing, asks for the sizes and writes the line file. Reading leaves
// the raw first field in the main label, so splitting has to come before writing. Entry labels are
// length-prefixed and hold at most 10 characters; numbers that cannot be read become 0.
constexpr uint8_t kTitleAlignment = 90, kTickAlignment = 140, kLabelAlignment = 204;
constexpr int16_t kToolTableSection = 15;
constexpr size_t kToolTableBytes = 28000;

std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// The line template of every text of the list.
struct LineWriter {
  TDrawingHeaderRec header{};
  TTextLineRec line{};
  // The image of the whole file: room for the header, then for every line its record followed by a
  // zeroed frame record.
  std::vector<uint8_t> bytes;
  int16_t count = 0;

  void Put(const std::string& text, float x, float y, float height, int16_t layer,
           uint8_t alignment, char direction) {
    TTextLineRec l = line;
    SetTextLineFont(l, kScaleListFont);
    l.CaseMode = 'K';
    l.Height = height;
    l.FrameType = 'V';
    l.WidthFactor = 1.0f;
    l.FrameWidth = 1.0f;
    l.SlantAngle = 0;
    l.CharSpacing = 2.5f;
    l.Alignment = alignment;
    l.ArcRadius = 0;
    l.Angle = 0;
    l.ArcSide = direction;
    l.LineSpacing = 15.0f;
    SetTextLineText(l, text);
    l.Layer = layer;
    l.X = x;
    l.Y = y;
    const auto* p = reinterpret_cast<const uint8_t*>(&l);
    bytes.insert(bytes.end(), p, p + sizeof l);
    bytes.insert(bytes.end(), sizeof(TTextFrameRec), 0);
    ++count;
  }

  // The width the main label's line takes.
  float Width(const std::string& text, float height) const {
    TTextLineRec l = line;
    SetTextLineFont(l, kScaleListFont);
    l.CaseMode = 'K';
    l.Height = height;
    l.FrameType = 'V';
    l.WidthFactor = 1.0f;
    l.FrameWidth = 1.0f;
    l.SlantAngle = 0;
    l.CharSpacing = 2.5f;
    l.ArcRadius = 0;
    l.Angle = 0;
    SetTextLineText(l, text);
    float h = 0, w = 0;
    MeasureTextLine(header, l, h, w);
    return w;
  }
};

std::string TickText(const TScaleListEntryRec& e) {
  return std::string(1, char(e.TickMark == 1 ? kLongTickChar : kTickChar));
}

}  // namespace

bool EditScaleTextSizes(TSignSettingsRec& settings) {
  TFieldDescArray f;
  auto real = [](TFieldDescRec& d, int16_t label, float v, float min, float max) {
    d.Label = GetText(label, -31);
    d.Kind = 'S';
    d.Width = 8;
    d.Decimals = 3;
    d.Min = min;
    d.Max = max;
    d.Value = v;
  };
  real(f[0], 9946, settings.ScaleListLargeHeight, 1, 10);
  real(f[1], 9947, settings.ScaleListSmallHeight, 1, 10);
  real(f[2], 9948, settings.ScaleListDiameter, 10, 1000);
  uint8_t exit = 0;
  RunFieldDialog(GetText(1456, 20), f, 3, 0, exit);
  if (exit == kExitCancel) return false;
  settings.ScaleListLargeHeight = f[0].Value;
  settings.ScaleListSmallHeight = f[1].Value;
  settings.ScaleListDiameter = f[2].Value;
  // The sizes are stored at once, so the next dialog offers them again.
  WriteSignSettings(settings);
  return true;
}

namespace {

// False when the new drawing was cancelled: nothing was cleared.
bool KeepToolTableOverNewDrawing() {
  std::vector<uint8_t> tools(kToolTableBytes);
  // Read before ExitCheck, which starts the new drawing, and written back after it, so that the
  // tool table survives. The 28000 bytes fit the 16-bit length.
  ReadSection(kToolTableSection, tools.data(), uint16_t(tools.size()));
  const int16_t answer = DispatchRoutines().ExitCheck(0, 1);
  if (answer == 0 || answer == 3) return false;
  WriteSection(kToolTableSection, tools.data(), uint16_t(tools.size()));
  return true;
}

}  // namespace

std::string EntryLabel(const uint8_t (&label)[11]) {
  // Byte 0 is the length; limiting it to 10 keeps a damaged record from being read past its end.
  return std::string(reinterpret_cast<const char*>(label + 1), std::min<size_t>(label[0], 10));
}

void SetEntryLabel(uint8_t (&label)[11], const std::string& text) {
  std::memset(label, 0, sizeof label);
  label[0] = uint8_t(std::min<size_t>(text.size(), 10));
  std::memcpy(label + 1, text.data(), label[0]);
}

float ParseListReal(const std::string& text) {
  std::string t = Trimmed(text);
  // from_chars knows neither a decimal comma nor a leading plus, so both are adapted first: "12,5"
  // gives 12.5 and "+3" gives 3. Text left over after the number makes the result 0, as in "12,5
  // mm" or "1,2,3".
  if (const size_t comma = t.find(','); comma != std::string::npos) t[comma] = '.';
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return 0;
  return float(v);
}

int32_t ParseListInt(const std::string& text) {
  std::string t = Trimmed(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be an integer within 32 bits; "3.5" stops at the dot and gives 0.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return 0;
  return v;
}

std::vector<std::string> SplitAtTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  // At most six fields: what follows a sixth tab is dropped. An empty line still gives one empty
  // field.
  while (fields.size() < 6) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string::npos) {
      fields.push_back(line.substr(start));
      break;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  return fields;
}

std::vector<TScaleListEntryRec> ReadScaleList(const std::vector<std::string>& lines) {
  std::vector<TScaleListEntryRec> entries;
  bool started = false;
  for (const std::string& line : lines) {
    // Lines before the first that begins with "unendlich" are skipped; that line itself is the
    // first entry. Without it the result is empty.
    if (!started) started = line.compare(0, 9, "unendlich") == 0;
    if (!started || line.empty()) continue;
    if (entries.size() >= size_t(kMaxScaleListEntries)) break;
    const std::vector<std::string> f = SplitAtTabs(line);
    auto field = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
    TScaleListEntryRec e{};
    SetEntryLabel(e.MainLabel, field(0).substr(0, 10));
    e.Angle = ParseListReal(field(1));
    // Limited before narrowing, so 40000 becomes 32767 instead of wrapping to a negative number. A
    // missing field counts as 0.
    e.Kind = int16_t(std::clamp(ParseListInt(field(3)), -32768, 32767));
    e.TickMark = int16_t(std::clamp(ParseListInt(field(4)), -32768, 32767));
    entries.push_back(e);
  }
  return entries;
}

void SplitScaleLabels(std::vector<TScaleListEntryRec>& entries) {
  size_t first = 0;
  if (!entries.empty() && EntryLabel(entries[0].MainLabel) == "unendlich") {
    SetEntryLabel(entries[0].MainLabel, std::string(1, char(kInfinityChar)));
    first = 1;
  }
  for (size_t i = first; i < entries.size(); ++i) {
    TScaleListEntryRec& e = entries[i];
    std::string main = EntryLabel(e.MainLabel);
    // Characters of code 27 count once, quotation marks twice, as the list
    // format has it.
    const size_t c = size_t(std::count(main.begin(), main.end(), '\x1B')) +
                     2 * size_t(std::count(main.begin(), main.end(), '"'));
    if (c == 0) {
      SetEntryLabel(e.SecondLabel, "");
    } else if (c == 1) {
      // The single mark counted here is one character of code 27; the last character of the label
      // is taken off for it.
      main.pop_back();
      SetEntryLabel(e.MainLabel, main);
      SetEntryLabel(e.SecondLabel, "");
    } else {
      const size_t apostrophe = main.find('\'');
      // Splits behind the first apostrophe: 5'30" becomes 5' and 30". Without an apostrophe p is
      // 0, so 30" moves to the second label as a whole and the main label becomes empty.
      const size_t p = apostrophe == std::string::npos ? 0 : apostrophe + 1;
      SetEntryLabel(e.SecondLabel, main.substr(p, 10));
      SetEntryLabel(e.MainLabel, main.substr(0, p));
    }
  }
}

// The arc of a degrees on a circle of diameter d, pi * d * a / 360: 90 degrees on a diameter of
// 100 give 78.54.
double ScaleArcLength(double a, double d) { return a * d / (360.0 / std::numbers::pi); }

void WriteScaleTextLines(const std::vector<TScaleListEntryRec>& entries, float large,
                         float small, float diameter) {
  LineWriter w;
  InitDrawingHeader(w.header);
  DefaultTextLine(w.line);
  const float H = large, h = small;
  auto L = [&](double a) { return float(ScaleArcLength(a, diameter)); };
  // Reserves the header's place; it is filled in at the end, when the number of lines is known.
  w.bytes.assign(sizeof w.header, 0);

  w.Put("ft", -7.1f, L(15), H, 1, kTitleAlignment, 'P');
  for (const TScaleListEntryRec& e : entries) {
    const float y = -L(e.Angle);
    w.Put(TickText(e), -14.0f, y, H, 0, kTickAlignment, 'P');
    // Entries of another kind get their tick but no label.
    if (e.Kind != 4) continue;
    const std::string main = EntryLabel(e.MainLabel), second = EntryLabel(e.SecondLabel);
    w.Put(main, -10.0f, y + H / 2, H, 1, kLabelAlignment, 'P');
    // The second label starts where the measured main label ends, plus a quarter of the small
    // height: 0.5 for a height of 2.
    if (!second.empty())
      w.Put(second, -10.0f + w.Width(main, H) + 2.5f * h / 10, y + H / 2, h, 2, kLabelAlignment,
            'P');
  }
  w.Put("ft", -21.9f, L(200), H, 1, kTitleAlignment, 'N');
  for (const TScaleListEntryRec& e : entries) {
    // The same entry stands half a circumference above its place in the first column: at 90
    // degrees and diameter 100, 78.54 here against -78.54 there.
    const float y = L(180.0 - e.Angle);
    w.Put(TickText(e), -15.0f, y, H, 0, kTickAlignment, 'N');
    if (e.Kind != 4) continue;
    const std::string main = EntryLabel(e.MainLabel), second = EntryLabel(e.SecondLabel);
    w.Put(main, -19.0f, y - H / 2, H, 1, kLabelAlignment, 'N');
    // Mirrors the first column: this direction runs towards smaller x, so width and gap are
    // subtracted.
    if (!second.empty())
      w.Put(second, -19.0f - w.Width(main, H) - 2.5f * h / 10, y - H / 2, h, 2, kLabelAlignment,
            'N');
  }
  w.header.LineCount = w.count;
  std::memcpy(w.bytes.data(), &w.header, sizeof w.header);
  ReplaceFileBytes(WorkFolder + kTextLineFileName, w.bytes);
}

void ImportScaleList() {
  std::string chosen;
  SelectFileName(ReadFolderSection(kListFolderSection), ".TXT", 0, 0, chosen);
  if (chosen.empty()) return;
  StoreFolderSection(kListFolderSection, chosen);
  const std::vector<uint8_t> raw = ReadFileBytes(chosen);
  std::vector<TScaleListEntryRec> entries =
      ReadScaleList(SerialDataLines(std::string(raw.begin(), raw.end())));
  SplitScaleLabels(entries);
  // Comes after the list is parsed, so leaving the file selection empty does not touch the current
  // drawing.
  if (!KeepToolTableOverNewDrawing()) return;
  TSignSettingsRec settings = ReadSignSettings();
  if (!EditScaleTextSizes(settings)) return;
  SaveUndo(8);
  WriteScaleTextLines(entries, settings.ScaleListLargeHeight, settings.ScaleListSmallHeight,
                      settings.ScaleListDiameter);
  // The header in memory still belongs to the former lines and has to be loaded from the new file
  // before the redraw.
  LoadSignHeader();
  DispatchRoutines().RedrawDrawing(WorkFolder + "VekAR2.TMP", kViewDrawing);
}

}  // namespace zarn
