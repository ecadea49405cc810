/*
 * Shows the set-up pages of the machine window and carries their entries into the machine record.
 * A table-driven page fills a Page from FieldDef rows chosen by a mask for the machine type, runs
 * the dialog, takes the shown fields back and writes the record to its settings section when
 * something changed. The serial and axis letter pages build their fields by hand and come up again
 * after a bad entry. Dialogs, menus and the position input are called through one shared routine
 * table, so a caller can replace them. Exit code and change mark are valid only after the dialog
 * has run.
 */
#include "machine/machine_setup_pages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/settings_defaults.h"
#include "foundation/texts.h"
#include "machine/drivers/vav_driver.h"
#include "machine/jog_window.h"
#include "machine/machine_dispatch.h"
#include "machine/name_box.h"
#include "relief/model/files/relief_commands.h"
#include "ui/file_selection.h"
#include "ui/view_direction_panel.h"

namespace zarn {

namespace {

constexpr uint8_t kExitCancel = 3;
constexpr uint8_t kExitF2 = 9;
// Shows every row of a table: the longest has 15 rows and the mask has 16 bits.
constexpr uint16_t kAll = 0xFFFF;
constexpr int16_t kParamFolderSection = 11;

// One record field as a page shows it. Store: 'f' float32, 'i' int16,
// 'b' byte, 'c' option char. Unit: a length shown divided by the length
// unit factor.
struct FieldDef {
  // Byte offset into the packed TMachineRec. The store letter has to match the member at that
  // offset, because ReadValue and WriteValue copy raw bytes without any further check.
  uint16_t offset;
  char store;
  int16_t text;
  char kind;
  uint8_t width;
  uint8_t decimals;
  // Limits are in stored units; AddMachineFields converts them together with the value.
  float min, max;
  bool unit;
};

// The position of a row is its bit in the page mask, so inserting or moving a row means changing
// the masks in MachinePageMask too. A mask of 0x3C07, for example, shows rows 0 to 2 and 10 to 13,
// which ends with ToolMeasuring at offset 2.
constexpr FieldDef kGeneralFields[] = {
    {269, 'i', 857, 'I', 3, 0, 0, 100, false},
    {271, 'f', 858, 'S', 7, 3, 0.1f, 999.999f, true},
    {275, 'f', 859, 'S', 7, 3, 0.1f, 999.999f, true},
    {279, 'i', 860, 'I', 2, 0, 1, 99, false},
    {281, 'i', 861, 'I', 5, 0, 200, 32767, false},
    {283, 'f', 862, 'S', 6, 0, 100, 999999, false},
    {287, 'f', 863, 'S', 6, 0, 0, 999999, false},
    {298, 'c', 2595, 'B', 5, 0, 0, 1, false},
    {291, 'c', 864, 'B', 5, 0, 0, 1, false},
    {292, 'c', 865, 'B', 5, 0, 0, 1, false},
    {293, 'c', 866, 'B', 5, 0, 0, 1, false},
    {294, 'f', 867, 'S', 6, 3, 0.001f, 99.999f, true},
    {3, 'i', 2043, 'I', 4, 0, 100, 2000, false},
    {2, 'b', 1994, 'I', 3, 0, 0, 100, false},
    {299, 'f', 3004, 'S', 5, 3, 0.001f, 0.5f, false},
};

constexpr FieldDef kAxesFields[] = {
    {303, 'f', 869, 'S', 8, 3, 10, 9999.999f, true},
    {307, 'f', 870, 'S', 8, 3, 10, 9999.999f, true},
    {311, 'f', 871, 'S', 8, 3, 10, 9999.999f, true},
    {315, 'f', 872, 'S', 8, 3, 10, 9999.999f, false},
    {319, 'f', 873, 'S', 8, 6, 0.000001f, 0.999f, true},
    {323, 'f', 874, 'S', 8, 6, 0.000001f, 0.999f, true},
    {327, 'f', 875, 'S', 8, 6, 0.000001f, 0.999f, true},
    {331, 'f', 876, 'S', 10, 6, 0.001f, 999.999f, false},
    {335, 'c', 2524, 'B', 5, 0, 0, 1, false},
};
constexpr int kFirstFactorField = 4;  // X, Y, Z and A factor: fields 4 to 7

// EditParkPage relies on this order: row 0 is the option, rows 1 to 4 are X, Y, Z and A in the
// order of the axis flag bits, and row 5 is taken last.
constexpr FieldDef kParkFields[] = {
    {344, 'c', 878, 'B', 5, 0, 0, 1, false},
    {345, 'f', 879, 'S', 8, 3, 0, 9999.999f, true},
    {349, 'f', 880, 'S', 8, 3, 0, 9999.999f, true},
    {353, 'f', 881, 'S', 8, 3, 0, 9999.999f, true},
    {357, 'f', 882, 'S', 7, 3, 0, 360.999f, false},
    {361, 'f', 883, 'S', 7, 3, 0, 999.999f, true},
};

constexpr FieldDef kToolProbeFields[] = {
    {395, 'b', 933, 'A', 8, 0, 1, 3, false},
    {396, 'c', 3177, 'B', 5, 0, 0, 1, false},
    {429, 'i', 934, 'I', 2, 0, 1, 99, false},
    {397, 'f', 935, 'S', 8, 3, 0, 9999.999f, true},
    {401, 'f', 936, 'S', 7, 3, 0, 999.999f, true},
    {405, 'f', 937, 'S', 6, 3, 0, 99.999f, true},
    {409, 'c', 832, 'B', 5, 0, 0, 1, false},
    {410, 'f', 938, 'S', 8, 3, 0, 9999.999f, true},
    {414, 'f', 939, 'S', 8, 3, 0, 9999.999f, true},
    {418, 'f', 940, 'S', 8, 3, 0, 9999.999f, true},
    {422, 'f', 941, 'S', 7, 3, 0, 999.999f, true},
};
// Indexes into kToolProbeFields: rows 7 to 9 are the probe's X, Y and Z, row 10 is the length
// reference. They have to move with the rows.
constexpr int kProbeXField = 7, kReferenceField = 10;

// StepRepeat has to stay in row 0, since EditStepRepeatPage takes that row before the others.
constexpr FieldDef kStepRepeatFields[] = {
    {3894, 'c', 904, 'B', 5, 0, 0, 1, false},
    {3895, 'f', 905, 'S', 8, 3, 0, 9999.999f, true},
    {3899, 'f', 906, 'S', 8, 3, 0, 9999.999f, true},
    {3903, 'i', 907, 'I', 3, 0, 1, 100, false},
    {3905, 'i', 908, 'I', 3, 0, 1, 100, false},
    {3907, 'b', 909, 'I', 1, 0, 0, 3, false},
    {3908, 'i', 910, 'I', 3, 0, 0, 199, false},
    {3910, 'c', 911, 'B', 5, 0, 0, 1, false},
    {3911, 'i', 912, 'I', 3, 0, 0, 999, false},
};

// The option texts of the outputs page whose numbers other dialogs of the
// program use with another meaning have their own numbers here.
constexpr FieldDef kOutputFields[] = {
    {3925, 'c', 5850, 'B', 5, 0, 0, 1, false},
    {3926, 'c', 5851, 'B', 5, 0, 0, 1, false},
    {3927, 'c', 923, 'B', 5, 0, 0, 1, false},
    {3928, 'f', 972, 'S', 6, 3, 0, 20, false},
    {3942, 'f', 2301, 'S', 4, 0, 500, 4000, false},
    {3932, 'c', 924, 'B', 5, 0, 0, 1, false},
    {3933, 'c', 5852, 'B', 5, 0, 0, 1, false},
    {3934, 'c', 926, 'B', 5, 0, 0, 1, false},
    {3935, 'c', 927, 'B', 5, 0, 0, 1, false},
    {3936, 'f', 928, 'S', 6, 3, 0, 99.999f, true},
    {3940, 'c', 3025, 'B', 5, 0, 0, 1, false},
    {3941, 'c', 930, 'B', 5, 0, 0, 1, false},
    {3946, 'f', 2324, 'S', 9, 3, -1000, 1000, true},
};

constexpr FieldDef kPreviewFields[] = {
    {3913, 'c', 916, 'B', 5, 0, 0, 1, false},
    {3914, 'c', 917, 'B', 5, 0, 0, 1, false},
    {3915, 'c', 918, 'B', 5, 0, 0, 1, false},
};

// Titles and texts of the pages; those whose numbers carry another
// meaning elsewhere have their own numbers.
constexpr int16_t kTextGeneralTitle = 868, kTextAxesTitle = 877, kTextParkTitle = 884,
                  kTextLettersTitle = 721, kTextSerialTitle = 891, kTextProbeTitle = 942,
                  kTextStepTitle = 913, kTextPreviewTitle = 5853, kTextOutputsTitle = 5854;
constexpr int16_t kTextLetterLabels[4] = {722, 723, 724, 885};
constexpr int16_t kTextFactorMenu = 2523;
constexpr int16_t kTextStepWarning1 = 914, kTextStepWarning2 = 915;
constexpr int16_t kTextPreviewAngles = 919;
constexpr int16_t kTextParams = 1456, kTextParamFile = 1681, kTextSaveAs = 739,
                  kTextDelete = 134, kTextMachineParams = 1256, kTextResetQuestion = 1019,
                  kTextKuhlmannParams = 5855, kTextKuhlmannTitle = 2525, kTextWrongCount = 1610;
constexpr int16_t kTextMeasureTitle = 932, kTextNoLength1 = 1238, kTextNoLength2 = 1239,
                  kTextGoOn = 5856, kTextNotWritten = 5858;
constexpr int16_t kTextPort = 143, kTextBaud = 886, kTextParity = 887, kTextStopBits = 888,
                  kTextDataBits = 889, kTextHandshake = 890, kTextByteDelay = 1077;

// Gives the divisor between stored and shown values. With a LengthUnit of 25.4 a stored 254 is
// shown as 10. A factor that is zero, negative or not finite counts as 1, which keeps the division
// in AddMachineFields harmless.
float Scale(const TMachineRec& rec, const FieldDef& d) {
  if (!d.unit) return 1.0f;
  const float u = rec.LengthUnit;
  return std::isfinite(u) && u > 0 ? u : 1.0f;
}

uint8_t* At(TMachineRec& rec, uint16_t offset) { return reinterpret_cast<uint8_t*>(&rec) + offset; }
const uint8_t* At(const TMachineRec& rec, uint16_t offset) {
  return reinterpret_cast<const uint8_t*>(&rec) + offset;
}

// Members of the packed record may lie unaligned, hence the memcpy. A float that is not finite is
// shown as 0. Option characters do not pass through here; AddMachineFields turns them into 1 or 0
// itself.
float ReadValue(const TMachineRec& rec, const FieldDef& d) {
  const uint8_t* p = At(rec, d.offset);
  switch (d.store) {
    case 'f': {
      float v;
      std::memcpy(&v, p, 4);
      return std::isfinite(v) ? v : 0.0f;
    }
    case 'i': {
      int16_t v;
      std::memcpy(&v, p, 2);
      return float(v);
    }
    case 'b': return float(*p);
    default: return 0.0f;
  }
}

// Whole numbers are rounded and limited to the range of the member before narrowing, so 300 for a
// byte is stored as 255 instead of wrapping to 44.
void WriteValue(TMachineRec& rec, const FieldDef& d, float value) {
  uint8_t* p = At(rec, d.offset);
  switch (d.store) {
    case 'f': std::memcpy(p, &value, 4); break;
    case 'i': {
      const int16_t v = int16_t(std::clamp(std::lround(value), -32768L, 32767L));
      std::memcpy(p, &v, 2);
      break;
    }
    case 'b': *p = uint8_t(std::clamp(std::lround(value), 0L, 255L)); break;
    default: break;
  }
}

// Three letters are read as yes, but TakeFieldBit writes back only 'J' or 'N', so taking a shown
// option turns an 'O' or 'Y' into 'J'.
bool IsYes(char c) { return c == 'J' || c == 'O' || c == 'Y'; }

// A page's fields in the dialog: which definition went to which field.
struct Page {
  TFieldDescArray fields;
  int count = 0;
  // The array bounds the table length: AddMachineFields writes one entry for each definition,
  // shown or not, so a table may have at most 20 rows.
  int fieldOf[20];  // definition index -> field index (0-based), -1 hidden
};

// Adds the definitions whose mask bit is set, in order, the mask shifted by
// one bit per definition whether or not it was added.
void AddMachineFields(Page& page, const FieldDef* defs, int n, uint16_t mask,
                      const TMachineRec& rec, int16_t labelWidth = 29) {
  // With mask 0x177 rows 3 and 7 are hidden, so fieldOf becomes 0, 1, 2, -1, 3, 4, 5, -1, 6 for
  // nine rows. Field numbers are therefore no row numbers, and later code has to go through
  // fieldOf.
  for (int i = 0; i < n; ++i, mask >>= 1) {
    page.fieldOf[i] = -1;
    // A row that no longer fits the dialog is treated like a masked one: it keeps -1 and its
    // member stays unchanged.
    if (!(mask & 1) || page.count >= kMaxDialogFields) continue;
    const FieldDef& d = defs[i];
    TFieldDescRec& f = page.fields[size_t(page.count)];
    const float scale = Scale(rec, d);
    f.Label = GetText(d.text, int16_t(-labelWidth));
    f.Kind = d.kind;
    f.Width = d.width;
    f.Decimals = d.decimals;
    // The limits are divided by the same factor as the value; otherwise a converted length would
    // be checked against millimetre limits.
    f.Max = d.max / scale;
    f.Min = d.min / scale;
    if (d.store == 'c') f.Value = IsYes(char(*At(rec, d.offset))) ? 1.0f : 0.0f;
    else f.Value = ReadValue(rec, d) / scale;
    page.fieldOf[i] = page.count++;
  }
}

// Takes definition i back from its field when it was shown.
void TakeFieldBit(Page& page, const FieldDef* defs, int i, TMachineRec& rec) {
  const int k = page.fieldOf[i];
  // A hidden row leaves its member as stored.
  if (k < 0) return;
  const FieldDef& d = defs[i];
  const TFieldDescRec& f = page.fields[size_t(k)];
  if (d.store == 'c') {
    *At(rec, d.offset) = f.Value == 1.0f ? 'J' : 'N';
    return;
  }
  // An entry that is not finite becomes 0. The multiplication undoes the division made for
  // display, and the whole-number kinds 'I' and 'A' are then rounded, so 2.6 is stored as 3.
  float v = std::isfinite(f.Value) ? f.Value : 0.0f;
  v *= Scale(rec, d);
  if (d.kind == 'I' || d.kind == 'A') v = float(std::lround(v));
  WriteValue(rec, d, v);
}

void TakeAll(Page& page, const FieldDef* defs, int n, TMachineRec& rec) {
  for (int i = 0; i < n; ++i) TakeFieldBit(page, defs, i, rec);
}

void RunPage(const std::string& title, Page& page, const std::string& picture = {},
             int16_t w = 0, int16_t h = 0) {
  // The field count travels in the flags word together with the mode bit. The call goes through
  // the routine table, so a replaced dialog serves the pages that use this function.
  MachinePageRoutines().RunDialog(title, page.fields, uint16_t(page.count) | kClickOutsideMode,
                                  picture, w, h);
}

// The last record of the field array is not an input field here: after the dialog its Decimals
// hold the exit code, and its Width is 1 when something was changed.
uint8_t ExitOf(const Page& page) { return page.fields[kFieldRecordCount - 1].Decimals; }
bool ChangedIn(const Page& page) { return page.fields[kFieldRecordCount - 1].Width == 1; }
// True when the page was left with F2 on this field. Both the page's exit code and the field's own
// Decimals must say so. No table row uses 9 decimals, so the number format cannot be mistaken for
// the mark. A hidden field gives false.
bool F2On(const Page& page, int definition) {
  const int k = page.fieldOf[definition];
  return k >= 0 && ExitOf(page) == kExitF2 && page.fields[size_t(k)].Decimals == kExitF2;
}

// The usual end of a page: written when accepted with a change.
void WriteWhenChanged(const Page& page, const TMachineRec& rec) {
  if (ExitOf(page) != kExitCancel && ChangedIn(page)) WriteMachineRec(rec);
}

// Tells which types open the position input. For other types the park and probe pages keep the
// typed positions, and MeasureReference gives up.
bool PositionInputType(uint8_t type) {
  return type == 0 || type == 2 || type == 5 || type == 6 || type == 7;
}

// Probe mode 1 for the position input: the window may read probe points.
uint8_t FollowMode(TMachineRec& rec) {
  return rec.ReadProbePoints == 'J' && MachineCanDo(rec, 1) ? 1 : 0;
}

// The pointer belongs to the job's vector and is good only while that job stays in place; without
// a job it is null.
const TToolRec* JobTools(TMachineWindowRec& window) {
  return window.Job ? window.Job->Tools.data() : nullptr;
}

// Supplies the last argument of RunFieldDialogEx, so that the function fits the RunDialog entry of
// the table.
void RealRunDialog(const std::string& title, TFieldDescArray& fields, uint16_t flags,
                   const std::string& picture, int16_t w, int16_t h) {
  RunFieldDialogEx(title, fields, flags, picture, w, h, 0);
}

TMachinePageRoutines& Table() {
  static TMachinePageRoutines table;
  return table;
}
bool TableFilled = false;

}  // namespace

TMachinePageRoutines& MachinePageRoutines() {
  // The table is filled on first use, before the reference is handed out. Entries replaced through
  // that reference therefore stay until ResetMachinePageRoutines puts the standard ones back.
  if (!TableFilled) ResetMachinePageRoutines();
  return Table();
}

void ResetMachinePageRoutines() {
  TMachinePageRoutines& r = Table();
  r.RunDialog = RealRunDialog;
  r.RunMenu = [](TMenuRec& menu) { zarn::RunMenu(menu); };
  r.PositionInput = RunPositionInput;
  r.ViewAnglePanel = RunViewAnglePanel;
  r.SelectFile = SelectFileName;
  r.AskYesNo = [](const std::string& text) { return zarn::AskYesNo(text); };
  r.Warning = [](const std::string& text) { ShowWarning(text); };
  r.AskName = AskNameBox;
  r.VavInit = RequestVavInit;
  TableFilled = true;
}

uint16_t MachinePageMask(MachinePage page, uint8_t type) {
  // Types from 11 on have no column in the table, so this return also keeps the index below within
  // 0 to 10.
  if (type >= 11 || type == 6 || type == 7) return kAll;
  // Columns: types 0, 1, 2, 3, 4, 5, (6, 7), 8, 9, 10.
  static constexpr uint16_t kMasks[7][11] = {
      {0x3C07, 0x0C04, 0x2E7F, 0x0C04, 0x6C64, 0x2CE6, kAll, kAll, 0x4C64, 0x4C64, 0x0064},
      {0x177, 0x107, 0x177, 0x107, 0x177, 0x177, kAll, kAll, 0x177, 0x177, 0x133},
      {7, 15, 15, 15, 7, 7, kAll, kAll, 7, 7, 7},
      {3, 7, 7, 7, 7, 7, kAll, kAll, 7, 7, 3},
      {0x7E5, 0, 0x7E7, 0, kAll, 0x7ED, kAll, kAll, kAll, kAll, kAll},
      {0x17F, 0x17F, 0xFF7F, 0x17F, 0xFF7F, 0xFF7F, kAll, kAll, kAll, 0xFF7F, 0xFF7F},
      {0x64, 0x27, 0x107F, 0x22, 0x467, 0x7F, kAll, kAll, 0x464, 0x464, 0x464},
  };
  // The page's enum value is used directly as the row, so the rows have to follow the order of
  // MachinePage.
  return kMasks[size_t(page)][type];
}

bool ParseAxisLetter(const std::string& text, char& letter) {
  // On failure the letter stays blank, which EditAxisLettersPage uses to show a refused field
  // empty. "+x" gives 'X' and "-y" gives 'y'; characters after the second are ignored.
  letter = ' ';
  if (text.size() < 2) return false;
  const char sign = text[0];
  const char axis = char(std::toupper(static_cast<unsigned char>(text[1])));
  // strchr also finds the terminating zero of its string, so a zero character has to be excluded
  // separately.
  if ((sign != '+' && sign != '-') || std::strchr("XYZA", axis) == nullptr || axis == 0)
    return false;
  letter = sign == '+' ? axis : char(std::tolower(static_cast<unsigned char>(axis)));
  return true;
}

// The reverse of ParseAxisLetter: 'y' becomes "-Y". An unknown letter becomes a single blank,
// which ParseAxisLetter refuses because it is shorter than two characters.
std::string AxisLetterText(char letter) {
  const char upper = char(std::toupper(static_cast<unsigned char>(letter)));
  if (std::strchr("XYZA", upper) == nullptr || upper == 0) return " ";
  return std::string(1, letter == upper ? '+' : '-') + upper;
}

// Compares without the sign, so 'X' and 'x' together count as a duplicate. Two axes may use only X
// and Y, three not A, and four need all different letters. The count must not exceed 4, and the
// letters have to come out of ParseAxisLetter first, as unknown ones are not refused here.
bool AxisLettersValid(const char* letters, int count) {
  char up[4];
  for (int i = 0; i < count; ++i) {
    up[i] = char(std::toupper(static_cast<unsigned char>(letters[i])));
    if (count == 2 && (up[i] == 'Z' || up[i] == 'A')) return false;
    if (count == 3 && up[i] == 'A') return false;
    for (int j = 0; j < i; ++j)
      if (up[j] == up[i]) return false;
  }
  return true;
}

// Some types have one fixed factor, types 2 and 5 ask through a menu, and the remaining ones
// return the current factor unchanged.
float StandardAxisFactor(uint8_t type, float current) {
  switch (type) {
    case 0: case 8: case 9: case 10: return 0.01f;
    case 4: return 0.001f;
    case 2: case 5: break;
    default: return current;
  }
  // The MCG's spindle pitch and steps per turn; the Kuhlmann's motor kind
  // and its steps.
  static const char* const kMcgPitches[] = {"5 mm / ", "8 mm / ", "10 mm / ", "25 mm / "};
  // Each factor is the pitch divided by the steps per turn, in the order of the menu: 5 / 6400 =
  // 0.00078125, then 5 / 3200 = 0.0015625, up to 25 / 3200 = 0.0078125.
  static constexpr float kMcgFactors[] = {0.00078125f, 0.0015625f, 0.00125f,    0.0025f,
                                          0.0015625f,  0.003125f,  0.00390625f, 0.0078125f};
  const std::string kKuhlmannItems[] = {GetText(9762, -20) + " (200)", "DCServo (250)",
                                        "ACServo (204,8)", "DCServo " + GetText(9763, -20) + " (125)"};
  // One divided by the number in the matching item text, for example 1 / 204.8 = 0.0048828125.
  // Items and factors have to keep the same order.
  static constexpr float kKuhlmannFactors[] = {0.005f, 0.004f, 0.0048828125f, 0.008f};
  const bool mcg = type == 2;
  const int n = mcg ? 8 : 4;
  TMenuRec menu;
  InitMenuAtPointer(menu, kTextFactorMenu);
  for (int i = 0; i < n; ++i)
    menu.Items[size_t(i + 1)] = mcg ? kMcgPitches[i / 2] + std::string(i % 2 == 0 ? "6400 " : "3200 ") +
                                          GetText(9761, -20)
                                    : kKuhlmannItems[i];
  menu.Selected = 1;
  MachinePageRoutines().RunMenu(menu);
  // Menu items count from 1 while the factor arrays count from 0. A selection outside the list
  // keeps the current factor.
  if (menu.Selected < 1 || menu.Selected > n) return current;
  return mcg ? kMcgFactors[menu.Selected - 1] : kKuhlmannFactors[menu.Selected - 1];
}

void EditGeneralPage(TMachineRec& rec, TMachineWindowRec& window) {
  Page page;
  const int n = int(std::size(kGeneralFields));
  AddMachineFields(page, kGeneralFields, n, MachinePageMask(MachinePage::General, window.Type), rec);
  RunPage(GetText(kTextGeneralTitle, -39), page);
  if (ExitOf(page) == kExitCancel || !ChangedIn(page)) return;
  // Kept before the fields are taken, because the block below must run only when measuring goes
  // from on to off. With measuring already off, later edits leave the station table alone.
  const uint8_t before = rec.ToolMeasuring;
  TakeAll(page, kGeneralFields, n, rec);
  if (before != 0 && rec.ToolMeasuring == 0) {
    // Without tool measuring the lengths come from the table, all zero.
    rec.ToolLengthMode = 3;
    // The loop starts at 1 because slot 0 is the changer's safe Z, which must not be cleared.
    for (int s = 1; s <= 99; ++s) SetStationToolLength(rec, s, 0.0f);
    rec.ToolChanger = 'N';
  }
  WriteMachineRec(rec);
}

void EditAxesPage(TMachineRec& rec, TMachineWindowRec& window) {
  // The state a cancel returns to.
  WriteMachineRec(rec);
  const int n = int(std::size(kAxesFields));
  const uint16_t mask = MachinePageMask(MachinePage::Axes, window.Type);
  bool changed = false, factorSet = false;
  uint8_t exitCode = 0;
  // Each F2 on a factor field ends the dialog, sets that factor and opens the page again with a
  // newly built Page, so the new value is on view.
  for (;;) {
    Page page;
    AddMachineFields(page, kAxesFields, n, mask, rec);
    RunPage(GetText(kTextAxesTitle, -39), page);
    exitCode = ExitOf(page);
    if (exitCode == kExitCancel) break;
    // The mark covers one run of the dialog only, so it is collected over the rounds.
    changed = changed || ChangedIn(page);
    // The entries are taken before a factor is replaced; otherwise what was typed in the other
    // fields would be lost when the page opens again.
    TakeAll(page, kAxesFields, n, rec);
    int factor = -1;
    for (int i = kFirstFactorField; i < kFirstFactorField + 4; ++i)
      if (F2On(page, i)) factor = i - kFirstFactorField;
    if (factor < 0) break;
    rec.AxisFactor[factor] = StandardAxisFactor(window.Type, rec.AxisFactor[factor]);
    factorSet = true;
  }
  // A cancel in a later round also undoes the earlier ones, since the record is read back as it
  // was on entry.
  if (exitCode != kExitCancel && (changed || factorSet)) WriteMachineRec(rec);
  else ReadMachineRec(rec);
}

void EditParkPage(TMachineRec& rec, TMachineWindowRec& window) {
  Page page;
  const int n = int(std::size(kParkFields));
  AddMachineFields(page, kParkFields, n, MachinePageMask(MachinePage::Park, window.Type), rec);
  RunPage(GetText(kTextParkTitle, -39), page);
  // Bits 0 to 3 stand for X, Y, Z and A and tell the position input which axes the page shows. F2
  // on one of them adds kJogEnabled.
  uint8_t flags = 0;
  for (int axis = 0; axis < 4; ++axis) {
    const int i = 1 + axis;
    // An axis not shown for this type is set to 0, so no position left from another type remains
    // in the record. With mask 7, for instance, X and Y are taken, the flags become 3, and Z and A
    // are cleared.
    if (page.fieldOf[i] < 0) {
      WriteValue(rec, kParkFields[i], 0.0f);
      continue;
    }
    TakeFieldBit(page, kParkFields, i, rec);
    flags |= uint8_t(1 << axis);
    if (F2On(page, i)) flags |= kJogEnabled;
  }
  TakeFieldBit(page, kParkFields, 0, rec);
  // This runs after the axis fields are taken, so the position input starts from the typed values.
  // It is called without F2 as well, then without kJogEnabled in the flags.
  if (PositionInputType(window.Type)) {
    // The record is packed: the position input works on copies.
    float x = rec.ParkX, y = rec.ParkY, z = rec.ParkZ, a = rec.ParkA;
    MachinePageRoutines().PositionInput(GetText(kTextParkTitle, -39), "",
                                        uint8_t(flags + kJogCheckStation), FollowMode(rec), x, y,
                                        z, a, 0.0f, rec, JobTools(window), 0);
    rec.ParkX = x, rec.ParkY = y, rec.ParkZ = z, rec.ParkA = a;
  }
  TakeFieldBit(page, kParkFields, 5, rec);
  // With F2 the position input may have changed the values although no field was edited, so the
  // record is then written in any case.
  if ((ExitOf(page) != kExitCancel && ChangedIn(page)) || (flags & kJogEnabled))
    WriteMachineRec(rec);
}

void EditAxisLettersPage(TMachineRec& rec, TMachineWindowRec& window) {
  const uint16_t mask = MachinePageMask(MachinePage::AxisLetters, window.Type);
  int shown[4], count = 0;
  char letters[4];
  // The rounds work on this copy, and the record receives letters only once all shown ones are
  // valid. A refused page therefore never leaves half a set behind.
  std::memcpy(letters, rec.AxisLetters, 4);
  for (;;) {
    Page page;
    count = 0;
    uint16_t m = mask;
    // The shown array maps each dialog field back to its machine axis, because hidden axes leave
    // gaps.
    for (int i = 0; i < 4; ++i, m >>= 1) {
      if (!(m & 1)) continue;
      TFieldDescRec& f = page.fields[size_t(count)];
      f.Label = GetText(kTextLetterLabels[i], -29);
      f.Kind = 'T';
      f.Width = 2;
      f.Text = AxisLetterText(letters[i]);
      shown[count++] = i;
    }
    page.count = count;
    RunPage(GetText(kTextLettersTitle, -39), page);
    // A cancel leaves the record as it was, whatever it held.
    if (ExitOf(page) == kExitCancel) return;
    bool good = true;
    char taken[4];
    for (int k = 0; k < count; ++k) {
      std::string text = page.fields[size_t(k)].Text;
      // All fields are parsed even after a bad one. A bad text puts a blank into the working copy,
      // so the next round shows that field empty and the good ones as entered.
      if (!ParseAxisLetter(text, letters[shown[k]])) good = false;
      taken[k] = letters[shown[k]];
    }
    // The check covers only the shown letters; those of hidden axes stay as stored and may repeat
    // one of them.
    if (good && !AxisLettersValid(taken, count)) good = false;
    if (!good) continue;
    if (ChangedIn(page)) {
      for (int k = 0; k < count; ++k) rec.AxisLetters[shown[k]] = taken[k];
      WriteMachineRec(rec);
    }
    return;
  }
}

void EditSerialPage(TMachineRec& rec, TMachineWindowRec& window) {
  const uint8_t type = window.Type;
  // The record's type decides the presets; the window's type the fields.
  const uint8_t stored = rec.Type;
  rec.Type = type;
  ApplySerialPresets(rec);
  rec.Type = stored;
  enum { kPortF, kBaudF, kParityF, kStopF, kDataF, kHandshakeF, kDelayF };
  // Lists the fields a type offers; position k in this list is field k of the dialog, both when
  // building and when reading back. Types 5 and 6 offer no rate, and the 115200 preset of type 6
  // would lie above the rate field's limit of 57600.
  std::vector<int> kinds;
  switch (type) {
    case 0: kinds = {kPortF, kBaudF, kParityF, kStopF, kDataF, kHandshakeF, kDelayF}; break;
    case 2: case 7: case 4: case 8: case 9: case 10: kinds = {kPortF, kBaudF, kDelayF}; break;
    case 5: case 6: kinds = {kPortF, kDelayF}; break;
    default: return;
  }
  // These types may be set to port 0, which means no port; for the others the dialog starts at 1.
  const bool portZero = type == 4 || type >= 8;
  for (;;) {
    Page page;
    page.count = int(kinds.size());
    for (size_t k = 0; k < kinds.size(); ++k) {
      TFieldDescRec& f = page.fields[k];
      f.Kind = 'I';
      switch (kinds[k]) {
        case kPortF:
          f.Label = GetText(kTextPort, -29), f.Width = 1;
          f.Min = portZero ? 0 : 1, f.Max = 4, f.Value = rec.ComPort;
          break;
        case kBaudF:
          f.Label = GetText(kTextBaud, -29), f.Width = 6, f.Min = 1200, f.Max = 57600;
          f.Value = float(rec.Baud);
          break;
        case kParityF:
          f.Label = GetText(kTextParity, -29), f.Kind = 'T', f.Width = 1;
          f.Text = std::string(1, rec.Parity);
          break;
        case kStopF:
          f.Label = GetText(kTextStopBits, -29), f.Width = 1, f.Min = 1, f.Max = 2;
          f.Value = rec.StopBits;
          break;
        case kDataF:
          f.Label = GetText(kTextDataBits, -29), f.Width = 1, f.Min = 7, f.Max = 8;
          f.Value = rec.DataBits;
          break;
        case kHandshakeF:
          f.Label = GetText(kTextHandshake, -29), f.Width = 1, f.Min = 1, f.Max = 3;
          f.Value = rec.Handshake;
          break;
        default:
          f.Label = GetText(kTextByteDelay, -29), f.Width = 3, f.Min = 0, f.Max = 255;
          f.Value = rec.ByteDelay;
          break;
      }
    }
    RunPage(GetText(kTextSerialTitle, -39), page);
    if (ExitOf(page) == kExitCancel) return;
    // Rounds and then limits the entry before it is narrowed to the member. A value that is not
    // finite becomes the lower limit.
    const auto whole = [](float v, long lo, long hi) {
      return std::clamp(std::isfinite(v) ? std::lround(v) : lo, lo, hi);
    };
    bool good = true;
    for (size_t k = 0; k < kinds.size(); ++k) {
      const TFieldDescRec& f = page.fields[k];
      switch (kinds[k]) {
        case kPortF: rec.ComPort = uint8_t(whole(f.Value, 0, 4)); break;
        case kBaudF: rec.Baud = int32_t(whole(f.Value, 1200, 57600)); break;
        case kParityF: {
          // An empty text counts as a blank, and a blank is refused like any letter other than E,
          // N and O. Small letters are accepted.
          const char c = f.Text.empty() ? ' ' : char(std::toupper(static_cast<unsigned char>(f.Text[0])));
          if (c == 'E' || c == 'N' || c == 'O') rec.Parity = c;
          else good = false;
          break;
        }
        case kStopF: rec.StopBits = uint8_t(whole(f.Value, 1, 2)); break;
        case kDataF: rec.DataBits = uint8_t(whole(f.Value, 7, 8)); break;
        case kHandshakeF: rec.Handshake = uint8_t(whole(f.Value, 1, 3)); break;
        default: rec.ByteDelay = uint8_t(whole(f.Value, 0, 255)); break;
      }
    }
    // The next round is built from the record, so the other entries of this round stay on view
    // while the parity shows its last valid letter.
    if (!good) continue;
    WriteWhenChanged(page, rec);
    return;
  }
}

void ParameterFileMenu(TMachineWindowRec& window) {
  TMachinePageRoutines& r = MachinePageRoutines();
  TMachineRec& rec = *window.Machine;
  const std::string params = GetText(kTextParams, -39);
  TMenuRec menu;
  InitMenu(menu);
  // Places the menu near the screen centre: with 1023 as the last column, X is 512 - 60 = 452.
  menu.X = int16_t((ScreenLastColumn + 1) / 2 - 60);
  menu.Y = int16_t((ScreenLastRow + 1) / 2 - 64);
  menu.Items[1] = params + " " + GetText(kTextParamFile, -39);
  menu.Icons[1] = "OEFFNEN";
  menu.Items[2] = params + " " + GetText(kTextSaveAs, -39);
  menu.Icons[2] = "SpeichUnter";
  menu.Items[3] = params + " " + GetText(kTextDelete, -39);
  menu.Icons[3] = "LOESCHEN";
  // Item 4 exists only for types 4 and 5, and the switch below asks for the type again before
  // acting on it.
  if (window.Type == 4) {
    menu.Items[4] = "vav-" + params + " INI";
    menu.Icons[4] = "AnwendungsDaten";
  } else if (window.Type == 5) {
    menu.Items[4] = GetText(kTextKuhlmannParams, -39);
    menu.Icons[4] = "Parameter";
  }
  menu.Selected = 1;
  r.RunMenu(menu);
  std::string chosen;
  switch (menu.Selected) {
    case 1:
      r.SelectFile(ReadFolderSection(kParamFolderSection), ".PAM", 0, 0, chosen);
      if (chosen.empty()) return;
      // The chosen path is stored before the file is tried, so the folder is remembered even when
      // loading fails.
      StoreFolderSection(kParamFolderSection, chosen);
      // The result is not needed: the loader shows its own warning and writes the section in both
      // cases. Saving stays silent, so its failure is reported here.
      LoadMachineParamFile(chosen, rec);
      return;
    case 2:
      r.SelectFile(ReadFolderSection(kParamFolderSection), ".PAM", 0, 1, chosen);
      if (chosen.empty()) return;
      StoreFolderSection(kParamFolderSection, chosen);
      if (!SaveMachineParamFile(chosen, rec)) r.Warning(GetText(kTextNotWritten, -39));
      return;
    case 3:
      if (!r.AskYesNo(GetText(kTextMachineParams, -39) + "\r\n" +
                      GetText(kTextResetQuestion, -39)))
        return;
      // The order matters: the section is initialised first and then read into the record. Without
      // the read, the window would go on with the old values and its next write would put them
      // back.
      InitMachineSection();
      ReadMachineRec(rec);
      return;
    case 4:
      if (window.Type == 4) {
        r.VavInit();
      } else if (window.Type == 5) {
        // The first byte is the length and is limited to the 15 characters that follow it in the
        // field.
        std::string text(reinterpret_cast<const char*>(rec.KuhlmannParams + 1),
                         std::min<size_t>(rec.KuhlmannParams[0], 15));
        r.AskName(GetText(kTextKuhlmannTitle, -39), GetText(kTextKuhlmannParams, -39), text, 15,
                  15);
        if (text.size() > 15) text.resize(15);
        // Clearing the whole field first keeps characters of a longer old text from remaining
        // behind a shorter one.
        std::memset(rec.KuhlmannParams, 0, sizeof rec.KuhlmannParams);
        rec.KuhlmannParams[0] = uint8_t(text.size());
        std::memcpy(rec.KuhlmannParams + 1, text.data(), text.size());
        if (text.size() != 15) r.Warning(GetText(kTextWrongCount, -39));
      }
      return;
    default: return;
  }
}

namespace {

// Measures the length reference on the tool-length probe; true when it
// changed.
bool MeasureReference(TMachineRec& rec, TMachineWindowRec& window) {
  TMachinePageRoutines& r = MachinePageRoutines();
  // Mode 2 needs both the probe as the chosen way of measuring and a machine that reports this
  // ability; otherwise the mode is 0.
  const uint8_t mode = rec.ToolLengthMode == 1 && MachineCanDo(rec, 2) ? 2 : 0;
  const float length = StationToolLength(rec, rec.ToolInUse);
  // Written as a negation so that a length that is not a number also leads to the question. A tool
  // number outside 0 to 99 reads as length 0 and asks too.
  if (!(length > 0) &&
      !r.AskYesNo(GetText(kTextNoLength1, -39) + "\r\n" + GetText(kTextNoLength2, -39) + "\r\n" +
                  GetText(kTextGoOn, -39)))
    return false;
  if (!PositionInputType(window.Type)) return false;
  // Z starts at 0, so a value above 0 afterwards shows that a position was taken. Anything else
  // leaves the reference unchanged.
  float x = rec.ToolProbeX, y = rec.ToolProbeY, z = 0.0f, a = rec.ParkA;
  r.PositionInput(GetText(kTextMeasureTitle, -39), "", uint8_t(kJogZ + kJogEnabled + kJogCheckStation),
                  mode, x, y, z, a, length, rec, JobTools(window), 1);
  if (!(z > 0)) return false;
  const float before = rec.LengthReference;
  // The reverse of the rule tool length = reference - measured Z. A tool of length 30 measured at
  // Z 42.5 gives 72.5; a tool later measured at Z 40 then has length 32.5.
  rec.LengthReference = z + length;
  return rec.LengthReference != before;
}

}  // namespace

void EditToolProbePage(TMachineRec& rec, TMachineWindowRec& window) {
  Page page;
  const int n = int(std::size(kToolProbeFields));
  AddMachineFields(page, kToolProbeFields, n, MachinePageMask(MachinePage::ToolProbe, window.Type),
                   rec);
  if (page.fieldOf[0] >= 0) {
    TFieldDescRec& f = page.fields[size_t(page.fieldOf[0])];
    NewChoiceList(f.List);
    f.List->Width = 8;
    // Probe, by hand, station table.
    f.List->Entries[1] = GetText(1579, 8);
    f.List->Entries[2] = GetText(9764, 8);
    f.List->Entries[3] = GetText(1581, 8);
    // A stored mode outside 1 to 3 is brought into the range of the list, so 0 selects the first
    // entry. Value and Selected have to name the same entry, and TakeFieldBit later stores that
    // number as the mode.
    f.Value = float(std::clamp<int>(rec.ToolLengthMode, 1, 3));
    f.List->Selected = int16_t(f.Value);
  }
  for (int i = 0; i < page.count; ++i) {
    page.fields[size_t(i)].Picture = "WerkzeugAntast";
    page.fields[size_t(i)].PictureWidth = 79;
    page.fields[size_t(i)].PictureHeight = 208;
  }
  RunPage(GetText(kTextProbeTitle, -39), page, "WerkzeugAntast", 79, 208);
  // Takes the rows before the probe position; the position and the reference need their own
  // handling below.
  for (int i = 0; i < kProbeXField; ++i) TakeFieldBit(page, kToolProbeFields, i, rec);
  uint8_t flags = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const int i = kProbeXField + axis;
    if (page.fieldOf[i] < 0) {
      // As on the park page, an axis the type does not show is cleared and its flag bit stays
      // unset.
      WriteValue(rec, kToolProbeFields[i], 0.0f);
      continue;
    }
    TakeFieldBit(page, kToolProbeFields, i, rec);
    flags |= uint8_t(1 << axis);
    if (F2On(page, i)) flags |= kJogEnabled;
  }
  if (PositionInputType(window.Type)) {
    // Z starts at 0 here instead of the stored value, so the test after the call can tell a
    // position really taken from none. The A angle is shared with the park position, as the record
    // has no separate one for the probe.
    float x = rec.ToolProbeX, y = rec.ToolProbeY, z = 0.0f, a = rec.ParkA;
    MachinePageRoutines().PositionInput(GetText(kTextProbeTitle, -39), "",
                                        uint8_t(flags + kJogCheckStation), FollowMode(rec), x, y,
                                        z, a, 0.0f, rec, JobTools(window), 1);
    rec.ToolProbeX = x, rec.ToolProbeY = y, rec.ParkA = a;
    // Without a positive Z from the position input, the value typed on the page stays.
    if (z > 0) rec.ToolProbeZ = z;
  }
  bool measured = false;
  // The reference comes after the position input because MeasureReference starts from the probe X
  // and Y that have just been accepted.
  if (page.fieldOf[kReferenceField] >= 0) {
    TakeFieldBit(page, kToolProbeFields, kReferenceField, rec);
    if (F2On(page, kReferenceField)) measured = MeasureReference(rec, window);
  }
  // A position input with F2 or a new reference is saved even when no field was edited.
  if ((ExitOf(page) != kExitCancel && ChangedIn(page)) || measured || (flags & kJogEnabled))
    WriteMachineRec(rec);
}

void EditStepRepeatPage(TMachineRec& rec, TMachineWindowRec& window) {
  Page page;
  const int n = int(std::size(kStepRepeatFields));
  AddMachineFields(page, kStepRepeatFields, n,
                   MachinePageMask(MachinePage::StepRepeat, window.Type), rec);
  RunPage(GetText(kTextStepTitle, -39), page);
  TakeFieldBit(page, kStepRepeatFields, 0, rec);
  // Switching step and repeat on drops the stored repeat count. A shown count field is taken
  // afterwards, so a positive count on the page still leads to the conflict below, where the count
  // wins and step and repeat goes off.
  if (rec.StepRepeat == 'J') rec.RepeatCount = 0;
  for (int i = 1; i < n; ++i) TakeFieldBit(page, kStepRepeatFields, i, rec);
  if (rec.RepeatCount > 0 && rec.StepRepeat == 'J') {
    // Step and repeat and a repeat count do not go together.
    rec.StepRepeat = 'N';
    MachinePageRoutines().Warning(GetText(kTextStepWarning1, -39) + "\r\n" +
                                  GetText(kTextStepWarning2, -39));
  }
  WriteWhenChanged(page, rec);
}

void EditPreviewPage(TMachineRec& rec) {
  Page page;
  const int n = int(std::size(kPreviewFields));
  // Mask 11 is binary 1011: rows 0 and 1 are shown and row 2 is hidden, so PreviewKind keeps its
  // value. Bit 3 lies beyond the three rows of the table.
  AddMachineFields(page, kPreviewFields, n, 11, rec, 39);
  // The angles option belongs to no record member. It takes index 3, just past the table, so
  // TakeAll with n = 3 does not touch it; setting it to yes opens the angle panel.
  page.fieldOf[3] = page.count;
  TFieldDescRec& angles = page.fields[size_t(page.count++)];
  angles.Label = GetText(kTextPreviewAngles, -39);
  angles.Kind = 'B';
  angles.Width = 5;
  angles.Max = 1;
  angles.Value = 0.0f;
  RunPage(GetText(kTextPreviewTitle, -39), page);
  if (ExitOf(page) == kExitCancel) return;
  bool changed = ChangedIn(page);
  TakeAll(page, kPreviewFields, n, rec);
  if (page.fields[size_t(page.fieldOf[3])].Value == 1.0f) {
    // The panel changes its arguments in place, so it works on copies. They also allow the
    // comparison with the old values that decides about writing.
    float turn = rec.PreviewTurn, tilt = rec.PreviewTilt;
    int16_t projection = -1;
    uint8_t style = rec.PreviewLineStyle, exitState = 0;
    MachinePageRoutines().ViewAnglePanel(turn, tilt, projection, style, exitState);
    if (exitState == kExitCancel) return;
    if (turn != rec.PreviewTurn || tilt != rec.PreviewTilt || style != rec.PreviewLineStyle)
      changed = true;
    rec.PreviewTurn = turn;
    rec.PreviewTilt = tilt;
    rec.PreviewLineStyle = style;
  }
  if (changed) WriteMachineRec(rec);
}

void EditOutputsPage(TMachineRec& rec, TMachineWindowRec& window) {
  Page page;
  const int n = int(std::size(kOutputFields));
  AddMachineFields(page, kOutputFields, n, MachinePageMask(MachinePage::Outputs, window.Type), rec);
  RunPage(GetText(kTextOutputsTitle, -39), page);
  // Leaving before the fields are taken keeps the record in memory unchanged on a cancel.
  if (ExitOf(page) == kExitCancel) return;
  TakeAll(page, kOutputFields, n, rec);
  WriteWhenChanged(page, rec);
}

}  // namespace zarn
