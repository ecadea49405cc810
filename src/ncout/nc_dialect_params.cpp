/*
 * Turns the stored settings of one controller dialect into dialog fields and writes the edited
 * values back. FieldsOf describes each field once, with its label, limits, storage type and byte
 * offset, and both BuildDialectParamFields and StoreDialectParamFields walk that list, so field i
 * is the same setting in both directions. Numbers pass through ReadSlot and WriteSlot, which
 * address the setup record as raw bytes. DialectParameterDialog runs build, dialog and store in
 * that order on the record it is given; saving that record is left to the caller.
 */
#include "ncout/nc_dialect_params.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/main_window.h"
#include "foundation/short_strings.h"
#include "foundation/texts.h"
#include "ui/choice_fields.h"

namespace zarn {

namespace {

// Where a field's value lives in section 14, and how it is stored.
enum class TSlotType : uint8_t { Byte, Int16, UInt16, Float, Text, PerMille };

// The helpers below fill these members by position, so moving a member here means changing the
// brace lists of Choice, YesNo, Number and Text as well.
struct TParamField {
  char kind;  // 'A' choice, 'B' yes/no, 'S' number, 'I' integer, 'T' text
  int16_t label;
  const char* labelSuffix;
  std::vector<std::string> entries;  // choice entries, "#n" a text number
  float min, max;
  uint8_t width, decimals;
  TSlotType type;
  size_t offset;    // in section 14
  size_t capacity;  // of a text
};

constexpr size_t kRecordBase = offsetof(TExternalSetupRec, DialectParams);
// Counts from the start of the whole setup record, so the result can stand beside plain offsetof
// values. The dialect is not checked here: FieldsOf returns before computing an offset when
// ParamDialogKind gives None, as it does for numbers outside the slots.
size_t RecordOffset(int32_t dialect, size_t byte) {
  return kRecordBase + kDialectParamSize * size_t(dialect) + byte;
}

// The stored value is the entry number counted from 1, so three entries give the range 1 to 3. The
// count is taken before the entries are moved away, as the vector may be empty afterwards.
TParamField Choice(int16_t label, std::vector<std::string> entries, size_t offset,
                   TSlotType type = TSlotType::Byte, const char* suffix = "") {
  const float n = float(entries.size());
  return {'A', label, suffix, std::move(entries), 1.0f, n, 8, 0, type, offset, 0};
}
// Stores 1 for the first entry and 2 for the second, whereas YesNo stores 0 or 1. Exchanging the
// two helpers would change what existing settings mean.
TParamField YesNoChoice(int16_t label, size_t offset) {
  return Choice(label, {"   #100", "   #101"}, offset);
}
TParamField YesNo(int16_t label, size_t offset, TSlotType type = TSlotType::Byte) {
  return {'B', label, "", {}, 0.0f, 1.0f, 5, 0, type, offset, 0};
}
TParamField Number(int16_t label, float min, float max, uint8_t decimals, size_t offset,
                   TSlotType type = TSlotType::Float) {
  return {'S', label, "", {}, min, max, 8, decimals, type, offset, 0};
}
TParamField Text(int16_t label, size_t capacity, size_t offset) {
  return {'T', label, "", {}, 0.0f, 0.0f, uint8_t(capacity), 0, TSlotType::Text, offset, capacity};
}

bool TwoToolChangeCodes(int32_t d) { return d == 25 || d == 81 || d == 113; }

TParamField ToolChangeField(int32_t d, bool fourAlways) {
  // The same byte reads differently by dialect: a stored 2 picks the second of two entries here,
  // but M66 in the list of four.
  if (!fourAlways && TwoToolChangeCodes(d))
    return Choice(946, {"#3475", "#1580"}, RecordOffset(d, 0));
  return Choice(946, {"M6", "M66", "#1862", "M00"}, RecordOffset(d, 0));
}

// The fields of one dialect in the order the dialog lists them.
std::vector<TParamField> FieldsOf(int32_t d) {
  std::vector<TParamField> f;
  const TParamDialogKind kind = ParamDialogKind(d);
  if (kind == TParamDialogKind::None) return f;
  if (kind == TParamDialogKind::ToolChangeOnly) {
    f.push_back(ToolChangeField(d, true));
    return f;
  }
  if (kind == TParamDialogKind::Axis) {
    f.push_back(ToolChangeField(d, true));
    // The two signs are floats of four bytes, so the second starts where the first ends.
    // StoreDialectParamFields treats every field after the first of this dialog as a sign, so
    // another kind of field added here would be stored as +1 or -1.
    f.push_back(Number(2835, -1.0f, 1.0f, 3, RecordOffset(d, 9)));
    f.push_back(Number(2836, -1.0f, 1.0f, 3, RecordOffset(d, 13)));
    return f;
  }
  f.push_back(ToolChangeField(d, false));
  f.push_back(Choice(1863, {"A", "B", "C", "#269"}, RecordOffset(d, 1)));
  f.push_back(Choice(2015, {"X", "Y", "#269"}, RecordOffset(d, 2)));
  const std::vector<std::string> arcEntries = {"#336", "#337"};
  const std::vector<std::string> endEntries = {"M30", "M99"};
  // Fields placed with RecordOffset belong to this dialect alone, those placed with offsetof are
  // shared. CoolantCode, for one, is edited by dialects 7, 55, 77 and 88, so a change made for one
  // of them shows in the others.
  switch (d) {
    case 0:
      f.push_back(YesNoChoice(3292, RecordOffset(d, 23)));
      f.push_back(Text(3746, 16, offsetof(TExternalSetupRec, StartLine)));
      f.push_back(Choice(3139, arcEntries, offsetof(TExternalSetupRec, ArcFormat)));
      f.push_back(Text(3747, 16, offsetof(TExternalSetupRec, EndLine)));
      f.push_back(Text(600, 3, offsetof(TExternalSetupRec, Dialect0Extension)));
      break;
    case 5:
      f.push_back(Number(3023, 0.0f, 60.0f, 1, RecordOffset(d, 17)));
      f.push_back(Number(1807, -1000.0f, 1000.0f, 3, offsetof(TExternalSetupRec, Dialect5Value)));
      f.push_back(Choice(3024, {"#269", "G41", "G42"}, RecordOffset(d, 4)));
      break;
    case 7:
      f.push_back(Choice(3118, {"M8", "M7"}, offsetof(TExternalSetupRec, CoolantCode)));
      f.push_back(Number(3879, 0.0f, 99.999f, 3, offsetof(TExternalSetupRec, Dialect7Value)));
      break;
    case 9:
    case 106:
      // Stored as a factor and shown in thousandths: 1.0 reads as 1000, and the limits 100 to
      // 100000 stand for 0.1 to 100.
      f.push_back(Number(4023, 100.0f, 100000.0f, 0, offsetof(TExternalSetupRec, RotaryScale),
                         TSlotType::PerMille));
      break;
    case 25:
    case 113:
      f.push_back(YesNoChoice(3292, RecordOffset(d, 23)));
      break;
    case 81:
      f.push_back(YesNoChoice(3292, RecordOffset(d, 23)));
      f.push_back(Choice(3024, {"#269", "G41", "G42"}, RecordOffset(d, 4)));
      break;
    case 37:
      f.push_back(YesNoChoice(3340, RecordOffset(d, 24)));
      f.push_back(Choice(3747, endEntries, offsetof(TExternalSetupRec, ProgramEndCode),
                         TSlotType::Byte, " M30/M99"));
      break;
    case 41:
    case 58:
    case 107:
    case 110:
    case 112:
      f.push_back(Choice(3139, arcEntries, offsetof(TExternalSetupRec, ArcFormat)));
      break;
    case 55:
      f.push_back(Number(2528, 1.0f, 999.0f, 0, offsetof(TExternalSetupRec, ProgramNumber),
                         TSlotType::UInt16));
      f.back().kind = 'I';
      f.back().width = 3;
      f.push_back(Choice(3118, {"M8", "M7"}, offsetof(TExternalSetupRec, CoolantCode)));
      // The slot type decides how many bytes are written, two for Int16 and one for the default
      // Byte, so it must match the size of the member.
      f.push_back(YesNo(3275, offsetof(TExternalSetupRec, SkipRotaryOffsetLine), TSlotType::Int16));
      f.push_back(YesNo(3483, offsetof(TExternalSetupRec, LiftBeforeRapid)));
      break;
    case 97:
      f.push_back(Number(2528, 1.0f, 999.0f, 0, offsetof(TExternalSetupRec, ProgramNumber),
                         TSlotType::UInt16));
      f.back().kind = 'I';
      f.back().width = 3;
      break;
    case 57:
      f.push_back(YesNo(921, RecordOffset(d, 21)));
      f.push_back(YesNo(922, RecordOffset(d, 22)));
      break;
    case 77:
      f.push_back(Choice(3949, {"   Laser", "#9809", "#269"},
                         offsetof(TExternalSetupRec, AuxDevice), TSlotType::Int16));
      f.push_back(Choice(3118, {"M8", "M7"}, offsetof(TExternalSetupRec, CoolantCode)));
      f.push_back(Choice(3950, {"  G59 P3", " ;G59 P3", "  G54 P1"},
                         offsetof(TExternalSetupRec, ZeroOffsetChoice), TSlotType::Byte,
                         " G54/G59"));
      f.push_back(Choice(3747, endEntries, offsetof(TExternalSetupRec, ProgramEndCode),
                         TSlotType::Byte, " M30/M99"));
      break;
    case 88:
      f.push_back(Choice(3118, {"M8", "M7", "M50"}, offsetof(TExternalSetupRec, CoolantCode)));
      break;
    default:
      break;
  }
  return f;
}

// The width of a label: most are cut to 29 characters, a few shorter.
int16_t LabelWidth(int16_t text) {
  switch (text) {
    case 2015:
    case 3118:
    case 2528: return 20;
    case 3139: return 21;
    case 2835:
    case 2836: return 19;
    default: return 29;
  }
}

std::string EntryText(const std::string& entry) {
  if (entry.find('#') == std::string::npos) return PadLeft(entry, 8);
  const size_t hash = entry.find('#');
  // Text before the '#' stays in front of the text looked up, so "   #100" gives three blanks and
  // text 100. std::stoi throws when no number follows the '#'.
  const std::string text = entry.substr(0, hash) + GetText(int16_t(std::stoi(entry.substr(hash + 1))), -20);
  return PadLeft(text, 8);
}

float ReadSlot(const TExternalSetupRec& setup, const TParamField& f) {
  // The values are copied bytewise from here because an offset such as byte 9 of a record need not
  // be aligned for a float.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&setup) + f.offset;
  switch (f.type) {
    case TSlotType::Byte: return float(*p);
    case TSlotType::Int16: {
      int16_t v;
      std::memcpy(&v, p, sizeof v);
      return float(v);
    }
    case TSlotType::UInt16: {
      uint16_t v;
      std::memcpy(&v, p, sizeof v);
      return float(v);
    }
    case TSlotType::Float:
    case TSlotType::PerMille: {
      float v;
      std::memcpy(&v, p, sizeof v);
      return f.type == TSlotType::PerMille ? v * 1000.0f : v;
    }
    case TSlotType::Text: return 0.0f;
  }
  return 0.0f;
}

// A number entry as a whole value within the field's range (NaN gives the least).
int32_t Whole(float v, const TParamField& f) {
  // Infinities end here as well. A NaN would pass through the clamp, and converting it to an
  // integer is undefined.
  if (!std::isfinite(v)) return int32_t(f.min);
  // The bounds are stretched to take in 0 and 1, so a choice of 1 to 3 admits 0 to 3, and a 5
  // becomes 3. In the default rounding mode a half goes to the even neighbour: 2.5 gives 2.
  return int32_t(std::nearbyint(std::clamp(v, std::min(f.min, 0.0f), std::max(f.max, 1.0f))));
}

void WriteSlot(TExternalSetupRec& setup, const TParamField& f, const TFieldDescRec& field) {
  uint8_t* p = reinterpret_cast<uint8_t*>(&setup) + f.offset;
  switch (f.type) {
    case TSlotType::Byte: *p = uint8_t(Whole(field.Value, f)); break;
    case TSlotType::Int16: {
      const int16_t v = int16_t(Whole(field.Value, f));
      std::memcpy(p, &v, sizeof v);
      break;
    }
    case TSlotType::UInt16: {
      const uint16_t v = uint16_t(Whole(field.Value, f));
      std::memcpy(p, &v, sizeof v);
      break;
    }
    // Goes in as typed; the limits of the field are not applied to the float types.
    case TSlotType::Float: std::memcpy(p, &field.Value, sizeof(float)); break;
    case TSlotType::PerMille: {
      const float v = field.Value / 1000.0f;
      std::memcpy(p, &v, sizeof v);
      break;
    }
    case TSlotType::Text: StoreShortString(p, f.capacity, field.Text.substr(0, f.capacity)); break;
  }
}

}  // namespace

TParamDialogKind ParamDialogKind(int32_t dialect) {
  switch (dialect) {
    case 39:
    case 108: return TParamDialogKind::Axis;
    case 100: return TParamDialogKind::ToolChangeOnly;
    case 74:
    case 75:
    case 101:
    case 102:
    case 103: return TParamDialogKind::None;
    default:
      // Numbers outside the slots, such as -1, get None and so an empty field list.
      return dialect >= 0 && dialect < kDialectSlots ? TParamDialogKind::Common
                                                     : TParamDialogKind::None;
  }
}

int BuildDialectParamFields(const TExternalSetupRec& setup, int32_t dialect,
                            TFieldDescArray& fields) {
  const std::vector<TParamField> list = FieldsOf(dialect);
  for (size_t i = 0; i < list.size(); ++i) {
    const TParamField& f = list[i];
    TFieldDescRec& field = fields[i];
    field = TFieldDescRec{};
    field.Label = GetText(f.label, int16_t(-LabelWidth(f.label))) + f.labelSuffix;
    field.Kind = f.kind;
    field.Width = f.width;
    field.Decimals = f.decimals;
    field.Min = f.min;
    field.Max = f.max;
    if (f.kind == 'T') {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(&setup) + f.offset;
      field.Text = StoredShortString(p, f.capacity);
    } else {
      field.Value = ReadSlot(setup, f);
    }
    if (f.kind == 'A') {
      NewChoiceList(field.List);
      // List entries count from 1 like the stored value, so the first string goes to Entries[1].
      for (size_t e = 0; e < f.entries.size(); ++e) field.List->Entries[e + 1] = EntryText(f.entries[e]);
      // A wrapped axis of 0 reads as Y; an auxiliary device below 1 as the laser.
      if (f.offset == RecordOffset(dialect, 2) && field.Value == 0.0f) field.Value = 2.0f;
      // Both corrections touch the field, not the setup, which changes when the fields are stored.
      if (f.offset == offsetof(TExternalSetupRec, AuxDevice) && field.Value < 1.0f) field.Value = 1.0f;
    }
  }
  return int(list.size());
}

// Builds the list anew from the dialect number, so it needs the same dialect as the
// BuildDialectParamFields call that filled the fields; another one would send values to the wrong
// slots.
void StoreDialectParamFields(TExternalSetupRec& setup, int32_t dialect,
                             const TFieldDescArray& fields) {
  const std::vector<TParamField> list = FieldsOf(dialect);
  const bool axis = ParamDialogKind(dialect) == TParamDialogKind::Axis;
  for (size_t i = 0; i < list.size(); ++i) {
    // Field 0 is the tool-change choice and takes the ordinary way through WriteSlot. The others
    // keep just their sign: 0 and 0.25 give +1, -0.25 gives -1.
    if (axis && i > 0) {
      // The signs are stored as +1 or -1.
      const float sign = fields[i].Value >= 0.0f ? 1.0f : -1.0f;
      std::memcpy(reinterpret_cast<uint8_t*>(&setup) + list[i].offset, &sign, sizeof sign);
      continue;
    }
    WriteSlot(setup, list[i], fields[i]);
  }
}

void DialectParameterDialog(TExternalSetupRec& setup) {
  const int32_t dialect = setup.CurrentDialect;
  TFieldDescArray fields;
  const int count = BuildDialectParamFields(setup, dialect, fields);
  if (count == 0) return;
  const int16_t previous = CommandCode;
  // Set for the run of the dialog and put back before the cancel test, so both ways out leave
  // CommandCode as it was.
  CommandCode = ParamDialogKind(dialect) == TParamDialogKind::Axis ? 7805 : 7800;
  RunFieldDialogPicture(GetText(1864, -29), fields, uint16_t(count), "", 0, 0);
  CommandCode = previous;
  // The dialog reports how it ended in the last record of the array, where 3 means cancel, so that
  // record must stay free of fields.
  if (fields[kFieldRecordCount - 1].Decimals == 3) return;
  StoreDialectParamFields(setup, dialect, fields);
}

}  // namespace zarn
