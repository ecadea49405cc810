// The one switch through which every import, every export and a few view
// commands on a given element file start. It reads the global command code,
// runs the prelude of the code's group (imports: the selection back to the
// current layer and an undo snapshot; exports: a cleared status line and
// the export's label), calls the format's or device's entry and always ends
// with the report of the pending error code.
//
// The routines it calls are reached through one table (ExchangeRoutines)
// whose defaults are the real routines, so that a test sees which routine a
// code reaches and in what order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

// The name of the firm behind the engraving-machine LOG format as the
// menus and the status line show it.
inline constexpr const char* kLogFormatFirm = "Engraver";

#define ZARN_EXCHANGE_ROUTINES(X)                                        \
  /* services */                                                         \
  X(Deselect, bool())                                                    \
  X(SaveUndo, bool(uint16_t))                                            \
  X(ShowEngineError, void())                                             \
  X(ClearStatusLine, void())                                             \
  X(WriteStatusLine, void(int16_t, const std::string&, int16_t, int16_t)) \
  X(CadParameterMenu, void())                                            \
  X(RequestRedraw, void(uint8_t))                                        \
  X(RedrawDrawing, void(const std::string&, uint8_t))                    \
  X(ShowNormalView, void(const TBoxRec&, uint8_t))                       \
  X(SetViewAndRedraw, void(const std::string&, const TBoxRec&, uint8_t)) \
  X(ZoomOutCommand, void(uint8_t))                                       \
  X(ZoomOutThreefold, void(const std::string&, uint8_t))                 \
  X(ZoomInCommand, void(uint8_t))                                        \
  X(ZoomToPickedWindow, void(const std::string&, uint8_t))               \
  X(ZoomAllCommand, void(uint8_t))                                       \
  X(ZoomToExtents, void(const std::string&, uint8_t))                    \
  X(ZoomMenu, void(const std::string&, uint8_t, uint8_t))                \
  X(QueueSelectLayer, void())                                            \
  X(ChooseActiveLayer, void(bool))                                       \
  X(ClearDirectionDisplay, void())                                       \
  /* imports */                                                          \
  X(ZeiCharacterImport, void(const std::string&))                        \
  X(ZeiProjectImport, void(const std::string&))                         \
  X(ImportPostScriptVectors, void(const std::string&))                   \
  X(ImportPdfVectors, void(const std::string&))                          \
  X(ImportHpglCommand, void(const std::string&))                         \
  X(ImportNcdGerber, void(const std::string&))                           \
  X(OpenDrawingDialog, void(uint8_t))                                    \
  X(ImportAsciiVectors, void(const std::string&))                        \
  X(ImportCaddMacro, void(const std::string&))                           \
  X(ImportWmf, void(const std::string&))                                 \
  X(ImportMastercamMenu, void())                                         \
  X(ImportBaublysDig, void(const std::string&))                          \
  X(ImportSorProgram, void())                                            \
  X(ImportNcdExcellon, void(const std::string&))                         \
  X(ImportBaublysVn3, void(const std::string&))                          \
  X(ImportDxf, void())                                                   \
  X(ImportDinIsoProgram, void(const std::string&))                       \
  X(ImportAptProgram, void(const std::string&))                          \
  X(ImportLogFile, void())                                               \
  X(ReadBackRotaryPlot, void(const std::string&, const std::string&))    \
  /* exports */                                                          \
  X(ZeiExport, void(const std::string&))                                 \
  X(ExportEps, void(const std::string&))                                 \
  X(PlotHpglFile, void(const std::string&, uint8_t))                     \
  X(ExportDxf, void(const std::string&))                                 \
  X(ExportAsciiVectors, void(const std::string&))                        \
  X(ExportLG1, void(const std::string&))                                 \
  X(ExportDinIsoLast, void(const std::string&))                          \
  X(ExportDinIsoInteractive, void(const std::string&))                   \
  X(ExportOutFile, void(const std::string&))                             \
  X(OutputHpglLastMachine, void(const std::string&))                     \
  X(HpglMachineMenu, void(const std::string&))                           \
  X(ExportZ2R, void(const std::string&))                                 \
  X(ExportDinIsoAuto, void(const std::string&))                          \
  X(HandOffToOutsideProgram, void(const std::string&))                   \
  X(OutputLaserLastModel, void(const std::string&))                      \
  X(LaserMenu, void(const std::string&))                                 \
  X(ExportDatronMcr, void(const std::string&))                           \
  X(ExportSorProgram, void(const std::string&))                          \
  X(RolandPrinterMenu, void(const std::string&))                         \
  X(ExportBaublysDig, void(const std::string&))                          \
  X(ExportCaddMacro, void(const std::string&))                           \
  X(ExportNci, void(const std::string&))                                 \
  X(ExportBaublysVn3, void(const std::string&, uint8_t))                 \
  X(ZeiBlockExport, void(const std::string&))                           \
  X(ExportBaublys3, void(const std::string&))                            \
  X(ExportLogFile, void(const std::string&))                             \
  X(ExportLdpProject, void(const std::string&))                          \
  X(ExportDrawingFile, void(const std::string&, uint16_t))               \
  X(BitmapExport, void(const std::string&))                              \
  X(PlotViaPrinter, void(const std::string&, bool))                      \
  X(ExportHelpMenu, void(const std::string&))                            \
  X(RunMachineWindow, void(const std::string&))

struct TExchangeRoutines {
#define ZARN_EXCHANGE_MEMBER(name, signature) std::function<signature> name;
  ZARN_EXCHANGE_ROUTINES(ZARN_EXCHANGE_MEMBER)
#undef ZARN_EXCHANGE_MEMBER
};

// The table the dispatcher calls through.
TExchangeRoutines& ExchangeRoutines();
// Puts the real routines back into every entry.
void ResetExchangeRoutines();

// Runs the command code's import, export or view command on fileName.
// direct: the automatic paths (the device and DIN/ISO targets reuse the last
// machine or dialect without asking). True when the code has a case.
bool DispatchImportExport(const std::string& fileName, bool direct);

// The status-line label of an export code (after text 193); empty when the
// code announces nothing.
std::string ExportStatusLabel(int16_t code);

}  // namespace zarn
