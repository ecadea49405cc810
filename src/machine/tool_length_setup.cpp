/*
 * Guides the operator through the tool length set-up as a small state machine: a loop calls the
 * step that the number `step` names, and the step itself sets the next number. Going back lowers
 * it, 0 ends the set-up, and a step that returns without changing it runs again. Results pass from
 * step to step in the machine record: the reference tool's length, entered early, is added later
 * to measured heights to give the length reference and the clamping height.
 */
#include "machine/tool_length_setup.h"

#include <cmath>
#include <string>

#include "foundation/texts.h"
#include "machine/jog_window.h"
#include "machine/machine_dispatch.h"
#include "machine/serial_link.h"
#include "ui/field_dialogs.h"
#include "ui/info_panel.h"
#include "ui/number_fields.h"

namespace zarn {

namespace {

// Captions of the step boxes: next, back, end; and of the park question.
constexpr int16_t kTextNext = 5932, kTextEnd = 5933, kTextBack = 5938;
constexpr int16_t kTextPark = 5939, kTextNoPark = 5940;
// Shown when a machine fault ended the set-up.
constexpr int16_t kTextMachineFault = 5936;
// What a field dialog leaves in Decimals of the array's last record when it was cancelled.
constexpr int16_t kCancelled = 3;

std::string Lines(int16_t first, int16_t last) {
  std::string text;
  for (int16_t n = first; n <= last; ++n) {
    if (!text.empty()) text += "\r\n";
    text += GetText(n, -39);
  }
  return text;
}

// The step box: 1 the step's action, 2 back, 0 or 3 end.
int16_t AskStep(int16_t title, const std::string& text) {
  int16_t answer = 0;
  ButtonMessageBox(GetText(title, -39), text, GetText(kTextNext, -16), "OK",
                   GetText(kTextBack, -16), "LOESCHEN", GetText(kTextEnd, -16), "Abbruch", 1, 2,
                   answer);
  return answer;
}

// Moves the step for an answer other than 1; true when the step's action
// should run.
bool StepAnswer(int16_t& step, int16_t answer) {
  if (answer == 1) return true;
  // Back from step 1 gives 0, which ends the set-up just as the end button does.
  step = answer == 2 ? int16_t(step - 1) : int16_t(0);
  return false;
}

uint8_t FollowMode(TMachineRec& m) {
  return m.ReadProbePoints == 'J' && MachineCanDo(m, 1) ? kJogFollowMode : 0;
}

float ToolInUseLength(const TMachineRec& m) { return StationToolLength(m, m.ToolInUse); }

// A field of the step dialogs: kind, label text, range and value; numbers
// of kind S with three decimals.
void SetField(TFieldDescRec& f, char kind, int16_t label, float min, float max, float value) {
  f.Label = GetText(label, -39);
  f.Kind = kind;
  f.Width = kind == 'A' ? 12 : 8;
  f.Decimals = kind == 'S' ? 3 : 0;
  f.Min = min;
  f.Max = max;
  f.Value = value;
}

}  // namespace

// Asks only while park is still 0 and the Z travel is below 150. A yes stays in force for the
// later steps; a no leaves 0, so the next measuring step asks again. The end answer is reported
// only through step = 0, which callers must test before they start the position input.
void AskParkBeforeMeasure(int16_t& step, TMachineRec& machine, int16_t& park) {
  if (park != 0 || machine.TravelZ >= 150) return;
  int16_t answer = 0;
  ButtonMessageBox(GetText(1926, -39), GetText(1927, -39) + "\r\n" + GetText(1928, -39),
                   GetText(kTextPark, -16), "OK", GetText(kTextNoPark, -16), "Abbruch",
                   GetText(kTextEnd, -16), "Abbruch", 1, 2, answer);
  if (answer == 1) park = kParkAroundMeasure;
  else if (answer == 2) park = 0;
  else step = 0;
}

void ToolLengthStepIntro(int16_t& step, TMachineRec&) {
  if (StepAnswer(step, AskStep(1559, Lines(1560, 1565)))) step = 2;
}

void ToolLengthStepReference(int16_t& step, TMachineRec& machine) {
  if (!StepAnswer(step, AskStep(1568, Lines(1569, 1572)))) return;
  TFieldDescArray f;
  SetField(f[0], 'I', 934, 1, 99,
           float(machine.ToolInUse >= 1 && machine.ToolInUse <= 99 ? machine.ToolInUse : 1));
  // The length starts at 0 and not at a stored value, so it has to be entered each time.
  SetField(f[1], 'S', 943, 0, 9999, 0);
  RunFieldDialogPicture(GetText(1568, -39), f, 2, "WERKZEUGANTAST", 79, 208);
  if (f[kFieldRecordCount - 1].Decimals == kCancelled) {
    --step;
    return;
  }
  const int16_t tool = int16_t(std::lround(f[0].Value));
  machine.ToolInUse = machine.StationInSpindle = tool;
  SetStationToolLength(machine, tool, f[1].Value);
  // step is left alone here, so the loop runs this step again; the tool number and the too short
  // length are already in the record.
  if (f[1].Value <= 0.001f) {
    ShowWarning(GetText(1238, -39) + "\r\n" + GetText(1573, -39));
    return;
  }
  step = 3;
}

void ToolLengthStepMode(int16_t& step, TMachineRec& machine) {
  if (!StepAnswer(step, AskStep(1574, Lines(1575, 1578)))) return;
  TFieldDescArray f;
  SetField(f[0], 'A', 933, 1, 3,
           float(machine.ToolLengthMode >= 1 && machine.ToolLengthMode <= 3 ? machine.ToolLengthMode
                                                                            : 1));
  NewChoiceList(f[0].List);
  f[0].List->Width = 12;
  // Entries count from 1 to match the mode numbers 1 to 3; their texts are 1579 to 1581.
  for (int i = 1; i <= 3; ++i) f[0].List->Entries[size_t(i)] = GetText(int16_t(1578 + i), -12);
  RunFieldDialogPlain(GetText(1574, -39), f, 1);
  if (f[kFieldRecordCount - 1].Decimals == kCancelled) {
    --step;
    return;
  }
  machine.ToolLengthMode = uint8_t(std::lround(f[0].Value));
  step = 4;
}

void ToolLengthStepProbePosition(int16_t& step, TMachineRec& machine, int16_t& park) {
  // With lengths from the station table there is no probe to place.
  if (machine.ToolLengthMode >= 3) {
    step = 5;
    return;
  }
  if (!StepAnswer(step, AskStep(1582, Lines(1583, 1587)))) return;
  AskParkBeforeMeasure(step, machine, park);
  if (step == 0) return;
  machine.ToolProbeZ = 0;
  // The record is packed: the position goes through copies.
  float x = machine.ToolProbeX, y = machine.ToolProbeY, z = 0, a = 0;
  // park is added to the mode number, so a yes to the park question selects a different mode of
  // the position input.
  RunPositionInput(GetText(942, -39), "", uint8_t(119 + park), FollowMode(machine), x, y, z, a, 0,
                   machine, nullptr, 1);
  machine.ToolProbeX = x;
  machine.ToolProbeY = y;
  machine.ToolProbeZ = z;
  step = 5;
}

void ToolLengthStepLengthReference(int16_t& step, TMachineRec& machine, int16_t& park) {
  // Modes 1 and 2 measure the reference on the machine; mode 3 has it typed in.
  const bool typed = machine.ToolLengthMode > 2;
  std::string text = typed ? Lines(1593, 1596) : Lines(1588, 1590);
  if (!typed && machine.Type == 2) text += "\r\n" + GetText(1591, -39);
  if (!StepAnswer(step, AskStep(1592, text))) return;
  if (typed) {
    TFieldDescArray f;
    SetField(f[0], 'S', 941, 0, 999, machine.LengthReference);
    RunFieldDialogPlain(GetText(1592, -39), f, 1);
    if (f[kFieldRecordCount - 1].Decimals == kCancelled) {
      --step;
      return;
    }
    machine.LengthReference = f[0].Value;
    step = 6;
    return;
  }
  AskParkBeforeMeasure(step, machine, park);
  if (step == 0) return;
  float x = machine.ToolProbeX, y = machine.ToolProbeY, z = 0, a = 0;
  const uint8_t mode = machine.ToolLengthMode == 1 && MachineCanDo(machine, 2) ? kJogMeasureMode : 0;
  RunPositionInput(GetText(932, -39), "", uint8_t(116 + park), mode, x, y, z, a, 0, machine,
                   nullptr, 1);
  // The tool in use has a known length, which is added to the measured height: z = 40 and a length
  // of 55.5 give a reference of 95.5. A z of 0 or less keeps the earlier reference.
  if (z > 0) machine.LengthReference = z + ToolInUseLength(machine);
  step = 6;
  std::string reference;
  RealToText(0, 3, reference, machine.LengthReference);
  int16_t answer = 0;
  ButtonMessageBox(GetText(1592, -39),
                   GetText(2152, -39) + "\r\n" + GetText(2153, -39) + " " + reference + "mm " +
                       GetText(2154, -39),
                   GetText(kTextNext, -16), "OK", GetText(kTextBack, -16), "LOESCHEN",
                   GetText(kTextEnd, -16), "Abbruch", 1, 2, answer);
  // Back repeats this same step for a new measurement and does not return to the step before it;
  // the answer 1 keeps the 6 set above.
  if (answer == 2) step = 5;
  else if (answer != 1) step = 0;
}

void ToolLengthStepClamp(int16_t& step, TMachineRec& machine) {
  if (!StepAnswer(step, AskStep(1597, Lines(1598, 1600)))) return;
  TClampPosRec& c = *MachineClamp(machine, 1);
  float x = c.X, y = c.Y, z = 0, a = 0;
  RunPositionInput(GetText(1597, -39), "", 119, FollowMode(machine), x, y, z, a, 0, machine,
                   nullptr, 0);
  c.X = x;
  c.Y = y;
  // X and Y are taken over in any case, Z only when the height is above 0.
  if (z > 0) c.Z = z + ToolInUseLength(machine);
  step = 7;
}

void ToolLengthStepDone(int16_t& step, TMachineRec&) {
  ShowWarning(Lines(1601, 1603));
  step = 8;
}

void RunToolLengthSetup(TMachineRec& machine) {
  MachineErrorWord = 0;
  if (machine.Type != 0 && machine.Type != 2) {
    ShowWarning(GetText(1604, -39) + "\r\n" + GetText(1605, -39));
    return;
  }
  int16_t step = 1, park = 0;
  while (step >= 1 && step <= 7 && MachineErrorWord == 0) {
    switch (step) {
      case 1: ToolLengthStepIntro(step, machine); break;
      case 2: ToolLengthStepReference(step, machine); break;
      case 3: ToolLengthStepMode(step, machine); break;
      case 4: ToolLengthStepProbePosition(step, machine, park); break;
      case 5: ToolLengthStepLengthReference(step, machine, park); break;
      case 6: ToolLengthStepClamp(step, machine); break;
      default: ToolLengthStepDone(step, machine); break;
    }
  }
  // Reached however the loop ended, so after a fault or an early end the record keeps what the
  // steps had already set. A machine of another type has returned above without being written.
  WriteMachineRec(machine);
  CloseMcgDisplay(machine);
  if (MachineErrorWord != 0) ShowWarning(GetText(kTextMachineFault, -39));
}

}  // namespace zarn
