// The sign layout file (see layout_file.h).
#include "signs/layout/layout_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "drawing/undo.h"
#include "fonts/text_line_file.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "signs/layout/layout_lines.h"
#include "signs/layout/sign_matrix.h"
#include "ui/file_selection.h"
#include "ui/picture_menus.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// The section holds the folder as a length byte followed by up to 255 characters, 256 bytes in
// all.
constexpr int16_t kFolderSection = 73;
constexpr uint16_t kTextNoData = 42;
// One length byte, which must be 8, and the eight characters of a name from kMagics.
constexpr size_t kMagicSize = 9;
// The fixed part of a row template in bytes, before its row entries. It must change together with
// PutRowTemplate and GetRowTemplate.
constexpr size_t kRowBlock = 74;
constexpr size_t kTableBlock = 97;
// The sheet, spacing, border and sign count that end a kind M file. The template readers get this
// size as their tail.
constexpr size_t kMatrixBlock = 40;
// The largest file there can be: a matrix over 4000 rows.
constexpr int64_t kLargestFile = 9 + 2 + 74 + 14 * 4000 + 40;

// The index is the kind: 0 for S, 1 for K, 2 for M. BuildLayoutFile and the "SKM" lookup in
// ParseLayoutFile both rely on this order, and each name must stay eight characters long because
// eight bytes are written and compared.
const char* const kMagics[] = {"VORNEK_S", "VORNEK_K", "VORNEK_M"};

// Appends values as they lie in memory, so the field types, the packing of the records and the
// byte order of the machine are the file format. Changing the type of a written field changes the
// file.
class Writer {
 public:
  // By value: the fields of the packed records are not aligned.
  template <typename T>
  void Put(T v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
  }
  void Raw(const uint8_t* p, size_t n) { bytes.insert(bytes.end(), p, p + n); }
  std::vector<uint8_t> bytes;
};

// A cursor over the bytes that refuses any read past the end. It keeps a reference, so the vector
// must outlive it. A refused read leaves both the cursor and the target untouched.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& b) : bytes_(b) {}
  template <typename T>
  bool Get(T& v) {
    if (at_ + sizeof v > bytes_.size()) return false;
    std::memcpy(&v, bytes_.data() + at_, sizeof v);
    at_ += sizeof v;
    return true;
  }
  bool Raw(uint8_t* p, size_t n) {
    if (at_ + n > bytes_.size()) return false;
    std::memcpy(p, bytes_.data() + at_, n);
    at_ += n;
    return true;
  }
  // Cannot wrap below zero, because at_ moves only after its read was checked against the size.
  size_t Left() const { return bytes_.size() - at_; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

// The field order is the file's order and must match GetPlate.
void PutPlate(Writer& w, const TSignLayoutRec& s) {
  w.Put(s.PlateWidth);
  w.Put(s.PlateHeight);
  w.Put(s.MarginLeft);
  w.Put(s.MarginBottom);
  w.Put(s.MarginRight);
  w.Put(s.MarginTop);
}

void PutRowTemplate(Writer& w, const TSignLayoutRec& s, const TLayoutRowRec* rows) {
  PutPlate(w, s);
  w.Put(s.RowCount);
  w.Put(s.Percent);
  w.Put(s.Alignment);
  w.Raw(s.FontName, sizeof s.FontName);
  // The lists in the layout state count from 1, so entry 0 is left out of the file. The parser's
  // vectors count from 0.
  for (int32_t i = 1; i <= s.RowCount; ++i) w.Put(rows[i]);
}

// Row height and gap come in as parameters because they are kept in the layout state and not in
// the settings.
void PutTableTemplate(Writer& w, const TSignLayoutRec& s, const TLayoutColumnRec* columns,
                      float rowHeight, float rowGap) {
  PutPlate(w, s);
  w.Put(s.ColumnCount);
  w.Put(s.TableRows);
  w.Put(s.HeaderHeight);
  w.Put(s.HeaderGap);
  w.Put(s.FooterGap);
  w.Put(s.FooterHeight);
  w.Put(rowHeight);
  w.Put(rowGap);
  w.Raw(s.FontName, sizeof s.FontName);
  for (int32_t i = 1; i <= s.ColumnCount; ++i) w.Put(columns[i]);
}

// Reads into a field of a packed record through an aligned copy; the
// enclosing function fails on a short read.
#define ZARN_GET(reader, field)                                  \
  do {                                                           \
    std::remove_reference_t<decltype(field)> value_{};           \
    if (!(reader).Get(value_)) return false;                     \
    (field) = value_;                                            \
  } while (0)

// Both limits are allowed. NaN and infinity are refused, so later arithmetic gets only finite
// numbers.
bool In(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

bool Letter(char c) { return c == 'L' || c == 'Z' || c == 'R'; }

// The fields are stored first and checked afterwards, so a refusal leaves refused values in s.
// This works because the parser fills a separate TLayoutFileData and not the stored settings.
bool GetPlate(Reader& r, TSignLayoutRec& s) {
  ZARN_GET(r, s.PlateWidth);
  ZARN_GET(r, s.PlateHeight);
  ZARN_GET(r, s.MarginLeft);
  ZARN_GET(r, s.MarginBottom);
  ZARN_GET(r, s.MarginRight);
  ZARN_GET(r, s.MarginTop);
  return In(s.PlateWidth, 1, 10000) && In(s.PlateHeight, 1, 10000) && In(s.MarginLeft, 0, 1000) &&
         In(s.MarginBottom, 0, 1000) && In(s.MarginRight, 0, 1000) && In(s.MarginTop, 0, 1000);
}

// The first byte of FontName is its length, and more than 40 is refused.
bool GetFont(Reader& r, TSignLayoutRec& s) {
  return r.Raw(s.FontName, sizeof s.FontName) && s.FontName[0] <= 40;
}

// The row block and its entries; the size the file must have is checked by
// the caller from what is left.
bool GetRowTemplate(Reader& r, TLayoutFileData& d, size_t tail) {
  TSignLayoutRec& s = d.Settings;
  if (!GetPlate(r, s)) return false;
  ZARN_GET(r, s.RowCount);
  ZARN_GET(r, s.Percent);
  ZARN_GET(r, s.Alignment);
  if (!GetFont(r, s)) return false;
  if (s.RowCount < 1 || s.RowCount > kLayoutMaxRows || !In(s.Percent, 10, 99) ||
      !Letter(s.Alignment))
    return false;
  // The rest of the file must fit exactly. With three rows of 14 bytes, 42 bytes must be left for
  // kind S, and 82 for kind M, where the 40 bytes of the matrix block follow.
  if (r.Left() != size_t(s.RowCount) * sizeof(TLayoutRowRec) + tail) return false;
  // Sized only after the count was checked against the bytes that are there, so a wrong count
  // cannot ask for a large list.
  d.Rows.resize(size_t(s.RowCount));
  for (TLayoutRowRec& row : d.Rows) {
    if (!r.Get(row)) return false;
    if (!In(row.Weight, 0, 1e6f) || !In(row.Height, 0, s.PlateHeight) ||
        !In(row.Gap, 0, s.PlateHeight) || row.HeightLocked > 1 || row.GapLocked > 1)
      return false;
  }
  return true;
}

// Works like GetRowTemplate, but row height and gap go into d beside the settings, from where the
// caller moves them into the layout state.
bool GetTableTemplate(Reader& r, TLayoutFileData& d, size_t tail) {
  TSignLayoutRec& s = d.Settings;
  if (!GetPlate(r, s)) return false;
  ZARN_GET(r, s.ColumnCount);
  ZARN_GET(r, s.TableRows);
  ZARN_GET(r, s.HeaderHeight);
  ZARN_GET(r, s.HeaderGap);
  ZARN_GET(r, s.FooterGap);
  ZARN_GET(r, s.FooterHeight);
  ZARN_GET(r, d.RowHeight);
  ZARN_GET(r, d.RowGap);
  if (!GetFont(r, s)) return false;
  // Header, footer and their gaps may each take up to half the plate height.
  const float half = s.PlateHeight / 2;
  // ColumnCount is tested for less than 1 before it divides. The division limits the number of
  // fields, rows times columns: a limit of 4000 with 3 columns allows 1333 rows. The row gap may
  // be negative, unlike the other measures.
  if (s.ColumnCount < 1 || s.ColumnCount > kLayoutMaxColumns || s.TableRows < 1 ||
      s.TableRows > kLayoutMaxRows / s.ColumnCount || !In(s.HeaderHeight, 0, half) ||
      !In(s.HeaderGap, 0, half) || !In(s.FooterGap, 0, half) || !In(s.FooterHeight, 0, half) ||
      !In(d.RowHeight, 0, s.PlateHeight) || !In(d.RowGap, -s.PlateHeight, s.PlateHeight))
    return false;
  if (r.Left() != size_t(s.ColumnCount) * sizeof(TLayoutColumnRec) + tail) return false;
  d.Columns.resize(size_t(s.ColumnCount));
  for (TLayoutColumnRec& c : d.Columns) {
    if (!r.Get(c)) return false;
    if (!In(c.Width, 0, s.PlateWidth) || !In(c.Gap, 0, s.PlateWidth) || c.WidthLocked > 1 ||
        c.GapLocked > 1 || !Letter(c.Alignment))
      return false;
  }
  return true;
}

// The last block of a kind M file, so it also demands that nothing is left behind it.
bool GetMatrix(Reader& r, TSignLayoutRec& s) {
  ZARN_GET(r, s.SheetWidth);
  ZARN_GET(r, s.SheetHeight);
  ZARN_GET(r, s.SheetLeft);
  ZARN_GET(r, s.SheetBottom);
  ZARN_GET(r, s.SheetRight);
  ZARN_GET(r, s.SheetTop);
  ZARN_GET(r, s.SpacingX);
  ZARN_GET(r, s.SpacingY);
  ZARN_GET(r, s.BorderKind);
  ZARN_GET(r, s.BorderLayer);
  ZARN_GET(r, s.SignCount);
  return In(s.SheetWidth, 1, 10000) && In(s.SheetHeight, 1, 10000) && In(s.SheetLeft, 0, 1000) &&
         In(s.SheetBottom, 0, 1000) && In(s.SheetRight, 0, 1000) && In(s.SheetTop, 0, 1000) &&
         In(s.SpacingX, 0, 1000) && In(s.SpacingY, 0, 1000) && s.BorderKind >= 0 &&
         s.BorderKind <= 4 && s.BorderLayer >= 0 && s.BorderLayer < kLayerTableSize &&
         s.SignCount >= 1 && s.SignCount <= 4000 && r.Left() == 0;
}

// Makes the plate, with its lower left corner at the origin, both the work area and the plate box
// of the layout state.
void ApplyPlateBox(const TSignLayoutRec& s) {
  TBoxRec box{};
  box.Min.Op = 1;
  box.Max.Op = 5;
  box.Max.X = s.PlateWidth;
  box.Max.Y = s.PlateHeight;
  WorkArea = box;
  LayoutState->PlateBox = box;
}

}  // namespace

std::vector<uint8_t> BuildLayoutFile(char kind, const TSignLayoutRec& s) {
  InitLayoutState();
  // Kinds S and K name their template themselves. A matrix takes the kind remembered in the layout
  // state, which reading a kind M file also sets.
  const int16_t templateKind = kind == 'S' ? 0 : kind == 'K' ? 1 : LayoutState->MatrixKind;
  if (templateKind == 0 ? !LayoutState->Rows : !LayoutState->Columns) return {};
  Writer w;
  const char* magic = kMagics[kind == 'S' ? 0 : kind == 'K' ? 1 : 2];
  w.Put(uint8_t(8));
  w.Raw(reinterpret_cast<const uint8_t*>(magic), 8);
  // Only kind M carries the template kind, since its name does not tell which template follows.
  if (kind == 'M') w.Put(templateKind);
  if (templateKind == 0)
    PutRowTemplate(w, s, LayoutState->Rows.get());
  else
    PutTableTemplate(w, s, LayoutState->Columns.get(), LayoutState->TableRowHeight,
                     LayoutState->TableRowGap);
  if (kind == 'M') {
    w.Put(s.SheetWidth);
    w.Put(s.SheetHeight);
    w.Put(s.SheetLeft);
    w.Put(s.SheetBottom);
    w.Put(s.SheetRight);
    w.Put(s.SheetTop);
    w.Put(s.SpacingX);
    w.Put(s.SpacingY);
    w.Put(s.BorderKind);
    w.Put(s.BorderLayer);
    w.Put(s.SignCount);
  }
  return w.bytes;
}

// An unknown start gives NotALayout, and any error after a known start gives Damaged. The parser
// writes into d as it goes, so d may be used only after Ok. Settings the file does not hold keep
// the values d came with.
LayoutFileCheck ParseLayoutFile(const std::vector<uint8_t>& bytes, TLayoutFileData& d) {
  if (bytes.size() < kMagicSize || bytes[0] != 8) return LayoutFileCheck::NotALayout;
  int kind = -1;
  for (int i = 0; i < 3; ++i)
    if (std::memcmp(bytes.data() + 1, kMagics[i], 8) == 0) kind = i;
  if (kind < 0) return LayoutFileCheck::NotALayout;
  d.Kind = "SKM"[kind];
  Reader r(bytes);
  uint8_t magic[kMagicSize];
  r.Raw(magic, kMagicSize);
  bool ok = true;
  if (kind == 0) {
    d.TemplateKind = 0;
    ok = r.Left() >= kRowBlock && GetRowTemplate(r, d, 0);
  } else if (kind == 1) {
    d.TemplateKind = 1;
    ok = r.Left() >= kTableBlock && GetTableTemplate(r, d, 0);
  } else {
    // The template kind decides which reader runs, so any value but 0 or 1 is refused first.
    ok = r.Get(d.TemplateKind) && (d.TemplateKind == 0 || d.TemplateKind == 1);
    if (ok && d.TemplateKind == 0)
      ok = r.Left() >= kRowBlock + kMatrixBlock && GetRowTemplate(r, d, kMatrixBlock);
    else if (ok)
      ok = r.Left() >= kTableBlock + kMatrixBlock && GetTableTemplate(r, d, kMatrixBlock);
    ok = ok && GetMatrix(r, d.Settings);
  }
  ok = ok && r.Left() == 0;
  return ok ? LayoutFileCheck::Ok : LayoutFileCheck::Damaged;
}

void ChooseLayoutFileName(std::string& name, int16_t mode) {
  name.clear();
  uint8_t folder[256] = {};
  ReadSection(kFolderSection, folder, sizeof folder);
  // The length byte sets the end of the string, no terminating zero is needed.
  std::string start(reinterpret_cast<const char*>(folder) + 1, folder[0]);
  // A remembered folder that is gone (or the one the settings are created
  // with, before it exists) starts in the working folder.
  if (!start.empty() && !PathFolderExists(start)) start = WorkFolder;
  SelectFileName(start, ".SLA", 10, uint8_t(mode), name);
  if (name.empty()) return;
  // The folder keeps its closing slash: "D:/signs/a.SLA" gives "D:/signs/". A name without a slash
  // stores an empty folder.
  const size_t slash = name.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  std::memset(folder, 0, sizeof folder);
  // The length must fit in one byte, so a longer folder is cut at 255 characters.
  folder[0] = uint8_t(std::min<size_t>(+dir.size(), 255));
  std::memcpy(folder + 1, dir.data(), folder[0]);
  WriteSection(kFolderSection, folder, sizeof folder);
}

// Takes the stored settings, so changes must have gone through WriteLayoutSettings before they can
// reach the file.
bool WriteLayoutFile(char kind, const std::string& path) {
  TSignLayoutRec s;
  ReadLayoutSettings(s);
  const std::vector<uint8_t> bytes = BuildLayoutFile(kind, s);
  if (bytes.empty()) {
    ShowError(kTextNoData);
    return false;
  }
  return ReplaceFileBytes(path, bytes);
}

namespace {

// The list is looked for before the dialog opens, so nobody picks a name for a layout that does
// not exist.
void WriteLayoutAsked(char kind) {
  InitLayoutState();
  const int16_t templateKind = kind == 'S' ? 0 : kind == 'K' ? 1 : LayoutState->MatrixKind;
  if (templateKind == 0 ? !LayoutState->Rows : !LayoutState->Columns) {
    ShowError(kTextNoData);
    return;
  }
  std::string name;
  ChooseLayoutFileName(name, 1);
  if (!name.empty()) WriteLayoutFile(kind, name);
}

}  // namespace

void WriteLayoutS() { WriteLayoutAsked('S'); }
void WriteLayoutK() { WriteLayoutAsked('K'); }
void WriteLayoutM() { WriteLayoutAsked('M'); }

bool ReadSignLayoutFileAt(const std::string& path, int32_t& madeFlags) {
  std::vector<uint8_t> bytes;
  const int64_t size = GetFileSize(path);
  // The limit comes to 56125 bytes. From 56126 on only the first nine bytes are read, which is
  // enough to tell a damaged layout from some other file.
  if (size > kLargestFile) {
    // Too large for any layout: only its start tells whether to say so.
    bytes.resize(kMagicSize);
    if (!ReadFileHead(path, bytes.data(), uint16_t(kMagicSize))) return false;
    bytes.push_back(0);
  } else {
    bytes = ReadFileBytes(path);
  }
  TSignLayoutRec s;
  // The stored settings are the base for the merge. A row template thus leaves the table and sheet
  // fields as they were.
  ReadLayoutSettings(s);
  TLayoutFileData d;
  d.Settings = s;
  // An oversized file with a known start counts as damaged whatever else the parser finds.
  const LayoutFileCheck check = size > kLargestFile && ParseLayoutFile(bytes, d) !=
                                    LayoutFileCheck::NotALayout
                                    ? LayoutFileCheck::Damaged
                                    : ParseLayoutFile(bytes, d);
  // Refused without a message, while a damaged layout gets a warning.
  if (check == LayoutFileCheck::NotALayout) return false;
  if (check == LayoutFileCheck::Damaged) {
    ShowWarning(GetText(kTextLayoutFileDamaged, -39));
    return false;
  }
  // The layout state and the settings change only from here on, after the whole file was accepted.
  InitLayoutState();
  s = d.Settings;
  if (d.TemplateKind == 0) {
    // The list must exist before the copy. The copy goes one entry further on because the state's
    // list counts from 1.
    EnsureLayoutRows();
    std::copy(d.Rows.begin(), d.Rows.end(), LayoutState->Rows.get() + 1);
    LayoutState->RowsNeedInit = 0;
  } else {
    EnsureLayoutColumns();
    std::copy(d.Columns.begin(), d.Columns.end(), LayoutState->Columns.get() + 1);
    LayoutState->ColumnsNeedInit = 0;
    LayoutState->TableRowHeight = d.RowHeight;
    LayoutState->TableRowGap = d.RowGap;
  }
  WriteLayoutSettings(s);
  if (d.Kind == 'S') {
    // The flags are replaced and not added to, so a layout made earlier no longer counts as made.
    // A matrix over a table template gives 128 + 4 + 2 = 134.
    madeFlags = kMadeRows;
    WriteRowLayoutLines(LayoutState->Rows.get(), s);
  } else if (d.Kind == 'K') {
    madeFlags = kMadeTable;
    WriteTableLayoutLines(LayoutState->Columns.get(), s, d.RowGap, d.RowHeight);
  } else {
    LayoutState->MatrixKind = d.TemplateKind;
    madeFlags = kMadeMatrixFileRead | kMadeMatrix | (d.TemplateKind == 0 ? kMadeRows : kMadeTable);
  }
  if (d.Kind == 'M') {
    DrawSignMatrixPreview(s);
  } else {
    // The view is fitted to the plate first because the preview converts plate measures to screen
    // points with it.
    ApplyPlateBox(s);
    FitViewToBox(WorkArea);
    if (d.Kind == 'S')
      DrawRowLayoutPreview(LayoutState->Rows.get(), s);
    else
      DrawTableLayoutPreview(LayoutState->Columns.get(), s, d.RowGap, d.RowHeight);
  }
  return true;
}

void ReadSignLayoutFile(int32_t& madeFlags) {
  std::string name;
  ChooseLayoutFileName(name, 0);
  if (!name.empty()) ReadSignLayoutFileAt(name, madeFlags);
}

void SignLayoutFileMenu(int32_t& madeFlags) {
  TMenuRec menu;
  InitMenuAtPointer(menu, 3816);
  menu.Items[1] = GetText(3817, -39);
  menu.Icons[1] = "OEFFNEN";
  const int16_t texts[] = {3818, 3819, 3820};
  // Entries 2 to 4 save kinds S, K and M. Bit i of the flags is kMadeRows, kMadeTable and
  // kMadeMatrix in turn, so the order of the texts must follow the values 1, 2 and 4.
  for (int i = 0; i < 3; ++i) {
    menu.Items[size_t(i + 2)] = GetText(texts[i], -39);
    menu.Icons[size_t(i + 2)] = "SpeichUnter";
    // Not offered until its layout was made.
    if ((madeFlags & (1 << i)) == 0) menu.Colours[size_t(i + 2)] = 0x03;
  }
  RunMenu(menu);
  switch (menu.Selected) {
    case 1:
      ReadSignLayoutFile(madeFlags);
      // The lines may hold kept texts of any length, so their widths are fitted after the reading.
      FitLayoutTexts(false);
      break;
    case 2:
      // The colour alone does not keep an entry from being chosen, so the flag is tested again
      // here and for the two entries below.
      if (madeFlags & kMadeRows) WriteLayoutS();
      break;
    case 3:
      if (madeFlags & kMadeTable) WriteLayoutK();
      break;
    case 4:
      if (madeFlags & kMadeMatrix) WriteLayoutM();
      break;
    default:
      break;
  }
}

}  // namespace zarn
