// The parameter dialog of a controller dialect: the tool-change code and
// the rotary axis of the dialect's parameter record, and the few settings
// only some dialects read (start and end lines, arc format, coolant code,
// program number...). Three field-descriptor dialogs share the work; which
// one a dialect gets, and its fields, are data built here, so the dialog's
// content can be checked without a screen.
#pragma once

#include <cstdint>

#include "ncout/nc_settings.h"
#include "ui/field_dialogs.h"

namespace zarn {

enum class TParamDialogKind : uint8_t {
  None,            // dialects 74, 75, 101, 102, 103
  Common,          // the common three fields and the dialect's own
  Axis,            // dialects 39 and 108: tool change and two direction signs
  ToolChangeOnly,  // dialect 100
};
TParamDialogKind ParamDialogKind(int32_t dialect);

// Fills records 1..n of `fields` for the dialect from the setup; n, 0 for
// a dialect without a dialog.
int BuildDialectParamFields(const TExternalSetupRec& setup, int32_t dialect,
                            TFieldDescArray& fields);
// Stores the edited fields back: record fields into the dialect's record,
// the others into the setup; numbers as typed, choices and yes/no rounded.
void StoreDialectParamFields(TExternalSetupRec& setup, int32_t dialect,
                             const TFieldDescArray& fields);

// Runs the dialog of setup.CurrentDialect on the setup (the settings
// dialog's copy); cancel stores nothing.
void DialectParameterDialog(TExternalSetupRec& setup);

}  // namespace zarn
