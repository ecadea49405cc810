// The set-up pages of the machine window: one field dialog per page whose
// fields are fields of the machine record. Which fields a page shows
// depends on the machine type through a bit mask per page and type, so one
// set of pages serves every machine. A page writes the record to settings
// section 22 when its dialog ends accepted with a changed value, unless a
// page says otherwise. The parameter-file menu loads, saves and resets the
// whole record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "machine/machine_job.h"
#include "machine/machine_record.h"
#include "ui/field_dialogs.h"
#include "ui/picture_menus.h"

namespace zarn {

// What the pages need of the open machine window: its machine type (which
// chooses the masks; it stays the type at opening, or after the last type
// change, also when a loaded file brings another) and its job (handed to the
// position input).
struct TMachineWindowRec {
  TMachineRec* Machine = nullptr;
  uint8_t Type = 0;
  TMachineJobRec* Job = nullptr;
  std::string FileName;      // the machining file, for the view commands
  std::string FileNameCopy;
};

// The pages and their masks.
enum class MachinePage : uint8_t {
  General,
  Axes,
  Park,
  AxisLetters,
  ToolProbe,
  StepRepeat,
  Outputs,
};
// The mask of a page for a machine type; bit 0 is the page's first field.
uint16_t MachinePageMask(MachinePage page, uint8_t type);

// The routines the pages call outside themselves, with the real ones as
// defaults (tests replace the dialogs, menus and the position input).
#define ZARN_MACHINE_PAGE_ROUTINES(X)                                                        \
  X(RunDialog, void(const std::string&, TFieldDescArray&, uint16_t, const std::string&,     \
                    int16_t, int16_t))                                                       \
  X(RunMenu, void(TMenuRec&))                                                                \
  X(PositionInput, void(const std::string&, const std::string&, uint8_t, uint8_t, float&,   \
                        float&, float&, float&, float, TMachineRec&, const TToolRec*,        \
                        uint8_t))                                                            \
  X(ViewAnglePanel, void(float&, float&, int16_t&, uint8_t&, uint8_t&))                      \
  X(SelectFile, void(const std::string&, const std::string&, uint8_t, uint8_t, std::string&)) \
  X(AskYesNo, bool(const std::string&))                                                      \
  X(Warning, void(const std::string&))                                                       \
  X(AskName, void(const std::string&, const std::string&, std::string&, int16_t, int16_t))   \
  X(VavInit, void())

struct TMachinePageRoutines {
#define ZARN_MACHINE_PAGE_MEMBER(name, signature) std::function<signature> name;
  ZARN_MACHINE_PAGE_ROUTINES(ZARN_MACHINE_PAGE_MEMBER)
#undef ZARN_MACHINE_PAGE_MEMBER
};
TMachinePageRoutines& MachinePageRoutines();
void ResetMachinePageRoutines();

// Axis letters: "+X" gives 'X', "-X" gives 'x', and so on for Y, Z and A
// (the sign's letter is taken in either case); anything else gives ' ' and
// false.
bool ParseAxisLetter(const std::string& text, char& letter);
// The shown form of a stored letter: "+X" for 'X', "-X" for 'x'.
std::string AxisLetterText(char letter);
// The rule of the shown axes: two axes may not be Z or A and must differ;
// three may not be A and must differ; four must all differ (compared
// upper-cased).
bool AxisLettersValid(const char* letters, int count);

// The machine's standard axis factor, given the current factor (times the
// unit factor): types 0, 8, 9, 10 0.01; type 4 0.001; types 2 and 5 a menu
// of their drive kinds; the current value otherwise and when no item is
// chosen.
float StandardAxisFactor(uint8_t type, float current);

void EditGeneralPage(TMachineRec& rec, TMachineWindowRec& window);
void EditAxesPage(TMachineRec& rec, TMachineWindowRec& window);
void EditParkPage(TMachineRec& rec, TMachineWindowRec& window);
void EditAxisLettersPage(TMachineRec& rec, TMachineWindowRec& window);
void EditSerialPage(TMachineRec& rec, TMachineWindowRec& window);
void ParameterFileMenu(TMachineWindowRec& window);
void EditToolProbePage(TMachineRec& rec, TMachineWindowRec& window);
void EditStepRepeatPage(TMachineRec& rec, TMachineWindowRec& window);
void EditPreviewPage(TMachineRec& rec);
void EditOutputsPage(TMachineRec& rec, TMachineWindowRec& window);

}  // namespace zarn
