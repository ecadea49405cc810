/*
 * Lets the user edit one settings section in a dialog, stores it and writes two lines about it to
 * the log. BuildFields turns the record into dialog fields and ReadFields turns them back, both
 * relying on the same field numbers. The dialog repeats until the combination of settings is
 * accepted, and cancelling leaves the section and the log untouched. Logging reads the section
 * again, so it must follow the write.
 */
#include "geometry/correction_settings.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/checked_files.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "ui/choice_lists.h"
#include "ui/field_dialogs.h"
#include "ui/number_fields.h"

namespace zarn {

namespace {

// Has to equal the last number of the Field enum, or the dialog would show too few or too many
// fields.
constexpr int kFieldCount = 14;
constexpr size_t kLabelWidth = 29;
constexpr size_t kEntryWidth = 8;
constexpr size_t kLogLineWidth = 80;

// The fields in the order the dialog shows them.
enum Field : int {
  // Numbers start at 1 and F subtracts 1 for the array, so kA2 is element 0. A field inserted in
  // the middle renumbers those after it, which also shifts the limit of 5 in Label.
  kA2 = 1, kA3, kGL, kUZ, kUO, kPN, kDC, kBL, kSI, kAZ, kAV, kAN, kKeepApart, kRounding,
};

TFieldDescRec& F(TFieldDescArray& fields, int n) { return fields[size_t(n - 1)]; }

std::string Cut(std::string s, size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

// The first five labels keep their blanks so the values line up as they
// always did; the others are trimmed.
std::string Label(int field, int16_t text) {
  return field <= 5 ? GetText(text, int16_t(kLabelWidth)) : GetText(text, -int16_t(kLabelWidth));
}

void NumberField(TFieldDescRec& f, int field, int16_t text, float value, uint8_t width, float min,
                 float max) {
  f.Label = Label(field, text);
  f.Kind = 'S';
  f.Width = width;
  f.Decimals = 0;
  f.Value = value;
  f.Min = min;
  f.Max = max;
}

void YesNoField(TFieldDescRec& f, int field, int16_t text, uint8_t value) {
  f.Label = Label(field, text);
  f.Kind = 'B';
  f.Width = 5;
  f.Value = value != 0 ? 1.0f : 0.0f;
}

// The value is a choice number from 1 to count, and entries[0] therefore goes to list entry 1. The
// array always has six texts; those from count onwards are ignored.
void ChoiceField(TFieldDescRec& f, int field, int16_t text, uint8_t value,
                 const std::string (&entries)[6], int count) {
  f.Label = Label(field, text);
  f.Kind = 'A';
  f.Width = uint8_t(kEntryWidth);
  f.Value = float(value);
  f.Min = 1.0f;
  f.Max = float(count);
  // The list has to exist before its width and entries are set.
  NewChoiceList(f.List);
  f.List->Width = int16_t(kEntryWidth);
  for (int i = 0; i < count; ++i) f.List->Entries[size_t(i + 1)] = Cut(entries[i], kEntryWidth);
}

std::string RightAligned(int32_t n) {
  std::string text;
  LongToText(n, int16_t(kEntryWidth), text);
  return text;
}

void BuildFields(const TCorrectionSettingsRec& s, TFieldDescArray& fields) {
  // The fields are cleared on every round, because the dialog can run again and would otherwise
  // meet the lists and exit code of the round before.
  for (auto& f : fields) f = TFieldDescRec{};
  NumberField(F(fields, kA2), kA2, 515, s.CornerAngle, 3, 5.0f, 180.0f);
  NumberField(F(fields, kA3), kA3, 516, s.CentreCornerAngle, 3, 5.0f, 180.0f);
  YesNoField(F(fields, kGL), kGL, 517, s.Side);
  NumberField(F(fields, kUZ), kUZ, 518, s.HatchOverlap, 2, 0.0f, 90.0f);
  NumberField(F(fields, kUO), kUO, 519, s.RingOverlap, 2, 0.0f, 90.0f);
  // The setting holds the position in this list, not the number shown: 3 stands for 200 and 6 for
  // 999999. Reordering the entries would change the meaning of stored settings.
  const std::string reduction[6] = {RightAligned(50),  RightAligned(100), RightAligned(200),
                                    RightAligned(500), GetText(269, -int16_t(kEntryWidth)),
                                    RightAligned(999999)};
  ChoiceField(F(fields, kPN), kPN, 2839, s.PointReduction, reduction, 6);
  YesNoField(F(fields, kDC), kDC, 1521, s.CrossingCheck);
  // The blanks are added before the cut to 8 characters, so at most 5 characters of this text
  // remain. The empty texts only fill the array.
  const std::string grouping[6] = {"   " + GetText(101, -int16_t(kEntryWidth)),
                                   GetText(2482, -int16_t(kEntryWidth)),
                                   GetText(2483, -int16_t(kEntryWidth)), "", "", ""};
  ChoiceField(F(fields, kBL), kBL, 2225, s.GroupingMode, grouping, 3);
  const std::string levels[6] = {GetText(2783, -int16_t(kEntryWidth)),
                                 GetText(2784, -int16_t(kEntryWidth)),
                                 GetText(2785, -int16_t(kEntryWidth)), "", "", ""};
  ChoiceField(F(fields, kSI), kSI, 2484, s.OrderLevels, levels, 3);
  YesNoField(F(fields, kAZ), kAZ, 1522, s.MergeOrder);
  YesNoField(F(fields, kAV), kAV, 1929, s.AlwaysLinkRings);
  YesNoField(F(fields, kAN), kAN, 1866, s.TravelSort);
  YesNoField(F(fields, kKeepApart), kKeepApart, 2449, s.KeepClearingApart);
  YesNoField(F(fields, kRounding), kRounding, 2618, s.CornerRounding);
}

// Rounds and limits before converting, since a float outside the byte's range has no defined
// conversion: 2.6 gives 3, -1 gives 0 and 300 gives 255.
uint8_t ChoiceByte(float v) {
  const float r = std::nearbyint(v);
  if (!(r >= 0.0f)) return 0;  // also NaN
  return r > 255.0f ? uint8_t(255) : uint8_t(r);
}
uint8_t YesNoByte(float v) { return v != 0.0f ? 1 : 0; }

// The counterpart of BuildFields: a setting added to one has to be added to the other, or the
// user's edit of it is lost.
void ReadFields(TFieldDescArray& fields, TCorrectionSettingsRec& s) {
  s.CornerAngle = F(fields, kA2).Value;
  s.CentreCornerAngle = F(fields, kA3).Value;
  s.Side = YesNoByte(F(fields, kGL).Value);
  s.HatchOverlap = F(fields, kUZ).Value;
  s.RingOverlap = F(fields, kUO).Value;
  s.PointReduction = ChoiceByte(F(fields, kPN).Value);
  s.CrossingCheck = YesNoByte(F(fields, kDC).Value);
  s.GroupingMode = ChoiceByte(F(fields, kBL).Value);
  s.OrderLevels = ChoiceByte(F(fields, kSI).Value);
  s.MergeOrder = YesNoByte(F(fields, kAZ).Value);
  s.AlwaysLinkRings = YesNoByte(F(fields, kAV).Value);
  s.TravelSort = F(fields, kAN).Value == 1.0f ? 1 : 0;
  s.KeepClearingApart = F(fields, kKeepApart).Value == 1.0f ? 1 : 0;
  s.CornerRounding = YesNoByte(F(fields, kRounding).Value);
}

std::string JoinTexts(std::initializer_list<int16_t> numbers) {
  std::string text;
  for (int16_t n : numbers) {
    if (!text.empty()) text += "\r\n";
    text += GetText(n, -39);
  }
  return text;
}

std::string Angle(float v) {
  std::string text;
  RealToText(0, 3, text, v);
  return text;
}

}  // namespace

void EditCorrectionSettings(uint8_t options, int16_t mode) {
  TCorrectionSettingsRec s;
  ReadSection(kCorrectionSection, &s, kCorrectionSectionSize);
  const std::string title = GetText(514, -39);
  TFieldDescArray fields;
  uint8_t exitCode = 0;
  for (;;) {
    BuildFields(s, fields);
    // Field count and options share one number. 14 already has bits 1 to 3 set, so an option with
    // bit 0 would turn it into 15 fields.
    RunFieldDialogEx(title, fields, uint16_t(kFieldCount | options), "", 0, 0, mode);
    exitCode = fields[kFieldRecordCount - 1].Decimals;
    if (exitCode == 3) return;  // cancelled: nothing written, nothing logged
    // The edits go into s before any check, so after a No the next round shows what the user
    // entered, not the stored values.
    ReadFields(fields, s);
    // The travel sort and keeping the clearing apart exclude each other
    // unless the user insists; No lets the values be edited again.
    if (s.TravelSort == 1 && s.KeepClearingApart == 1) {
      if (!AskYesNo(JoinTexts({1505, 2450, 2451, 2452, 2453}))) continue;
      // Yes keeps the clearing apart and switches the travel sort off.
      s.TravelSort = 0;
    }
    break;
  }
  // Keeping the clearing apart also rules out corner rounding, but here the user is only told. The
  // check follows the loop, when the first of the two settings is final.
  if (s.KeepClearingApart == 1 && s.CornerRounding != 0) {
    ShowWarning(JoinTexts({3877, 3878, 2452}));
    s.CornerRounding = 0;
  }
  WriteSection(kCorrectionSection, &s, kCorrectionSectionSize);
  LogCorrectionSettings();
}

std::string CorrectionLogLine1(const TCorrectionSettingsRec& s) {
  // "\x9A" is the capital U umlaut of the log's code page.
  const std::string line = "AKor A2=" + Angle(s.CornerAngle) + " A3=" + Angle(s.CentreCornerAngle) +
                           " GL=" + std::to_string(s.Side != 0 ? 1 : 0) + " \x9AZ=" +
                           Angle(s.HatchOverlap) + " \x9AO=" + Angle(s.RingOverlap);
  return Cut(line, kLogLineWidth);
}

std::string CorrectionLogLine2(const TCorrectionSettingsRec& s) {
  // Yes/no settings are logged as 0 or 1 whatever byte is stored, while the three choices below
  // appear as their list positions. Keeping the clearing apart and corner rounding are in neither
  // line.
  auto flag = [](uint8_t b) { return std::to_string(b != 0 ? 1 : 0); };
  const std::string line = "AKor DC=" + flag(s.CrossingCheck) + " AZ=" + flag(s.MergeOrder) +
                           " AV=" + flag(s.AlwaysLinkRings) + " AN=" + flag(s.TravelSort) +
                           " PN=" + std::to_string(s.PointReduction) +
                           " BL=" + std::to_string(s.GroupingMode) +
                           " SI=" + std::to_string(s.OrderLevels);
  return Cut(line, kLogLineWidth);
}

void LogCorrectionSettings() {
  TCorrectionSettingsRec s;
  ReadSection(kCorrectionSection, &s, kCorrectionSectionSize);
  AppendLogLine(kCorrectionLogLine1, CorrectionLogLine1(s));
  AppendLogLine(kCorrectionLogLine2, CorrectionLogLine2(s));
}

}  // namespace zarn
