// The machining output: which layers, in which order, the machining file
// built from them and the text lines, optional arc fitting, and where the
// file goes (export menu, hand-off to an outside program, printer, a fixed
// DIN/ISO dialect or the export format used last). VekAR1.TMP is empty
// again when an output command ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "exchange/exchange_settings.h"
#include "toolpaths/machining_file.h"

namespace zarn {

using TLayerOrderList = uint8_t[kLayerOrderSize];

// The routines the output commands call, with the real ones as defaults
// (tests replace the dialogs, the screen changes and the destinations).
#define ZARN_OUTPUT_ROUTINES(X)                                                        \
  X(RunOutputLayerPanel, bool(uint8_t, TOutputLayers&, bool, std::string&))            \
  X(AskCopyCount, int16_t())                                                           \
  X(EnterOutputView, void())                                                           \
  X(LeaveOutputView, void())                                                           \
  X(BuildMachiningFile, void(const std::string&, const std::string&,                   \
                             const uint8_t(&)[kLayerOrderSize], bool, bool))           \
  X(ExportMenu, void(const std::string&))                                              \
  X(DispatchImportExport, bool(const std::string&, bool))                              \
  X(PrintDrawing, void())                                                              \
  X(ExportDinIso, void(const std::string&, int16_t))                                   \
  X(ReportNothingToOutput, void())                                                     \
  X(Delay, void(uint32_t))

struct TOutputRoutines {
#define ZARN_OUTPUT_MEMBER(name, signature) std::function<signature> name;
  ZARN_OUTPUT_ROUTINES(ZARN_OUTPUT_MEMBER)
#undef ZARN_OUTPUT_MEMBER
};
TOutputRoutines& OutputRoutines();
void ResetOutputRoutines();

// Parses a layer-order string such as "3,1,5-8" into the order list (filled
// with 255 first); layers above highestLayer are skipped. Returns the count.
int ParseLayerOrder(const std::string& text, int16_t highestLayer, TLayerOrderList& order);

// The layers switched on in the selection, ascending, into the order list
// (filled with 255 first): a layer switched off is never machined.
void OrderSelectedLayers(const TOutputLayers& selection, TLayerOrderList& order);

// The output options: the layer panel (unless direct), then the order list.
// False when the user refused.
bool ChooseOutputLayers(uint8_t kind, bool direct, TOutputLayers& selection,
                        TLayerOrderList& order);

// Flags: bits 0-3 the machining kind (7 per-layer tools in the order of the
// layer-order string, 8 finished paths in ascending order), bit 7 print.
void OutputMachiningJob(int32_t flags);
// The job in the export format used last, without questions.
void OutputMachiningDirect();
// Codes 3184 and 3185: straight to DIN/ISO dialect 117 or 107.
void OutputMachiningDialect(int16_t code);
// The job repeated n times in one file.
void OutputMachiningCopies();

// Appends op 128 (0, 1 or 2, 0): a copy starts (first) or ends.
void AppendPauseRecord(const std::string& fileName, bool first);
// Arc fitting of the machining file for kind 7 when switched on.
void FitArcsAfterOutput(uint8_t kind);
void ReportNothingToOutput();
// The copy-count dialog: 2 to 9999, 0 when cancelled.
int16_t AskCopyCount();

// The screen of the output: the work area over the whole drawing area with
// the output buttons; and back (the commands empty VekAR1.TMP themselves
// before they leave).
void EnterOutputView();
void LeaveOutputView();
// 0 while the output menus of OutputMachiningJob run (and from the moment
// the machine window opens), 1 once they are done.
extern uint8_t OutputViewFlag;

}  // namespace zarn
