/*
 * Carries out the command held in CommandCode by sorting it into view, import, export or layer
 * choice and calling the matching routine. The calls go through one shared table of replaceable
 * functions, which ExchangeRoutines fills with the real ones on first use. DispatchImportExport
 * fetches the table that way before it calls ViewCommand, ImportCommand or ExportCommand, which
 * use Table directly and rely on it being filled. Each of these reports whether it knew the code,
 * and the dispatcher passes that on after giving the engine the chance to show an error.
 */
#include "exchange/dispatch/import_export.h"

#include <type_traits>

#include "drawing/drawing_commands.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "exchange/dxf_export.h"
#include "exchange/device/hpgl_machine_menu.h"
#include "exchange/device/laser_output.h"
#include "exchange/device/rotary_read_back.h"
#include "exchange/dxf_import.h"
#include "exchange/startup_document.h"
#include "drawing/toolpath_files.h"
#include "exchange/output/hand_off.h"
#include "exchange/output/export_help.h"
#include "exchange/machines/baublys_formats.h"
#include "exchange/machines/datron_export.h"
#include "exchange/machines/ldp_export.h"
#include "exchange/machines/log_format.h"
#include "exchange/machines/sor_exchange.h"
#include "exchange/ncimport/apt_import.h"
#include "exchange/ncimport/din_iso_import.h"
#include "exchange/ncimport/ncd_import.h"
#include "exchange/ncimport/nci_exchange.h"
#include "exchange/ncimport/point_lists.h"
#include "fonts/zei_drawings.h"
#include "exchange/print/bitmap_export.h"
#include "exchange/print/print_job.h"
#include "exchange/pdf/pdf_import.h"
#include "exchange/vectors/ai_eps_import.h"
#include "exchange/vectors/ascii_vectors.h"
#include "exchange/vectors/cadd_macro.h"
#include "exchange/vectors/eps_export.h"
#include "exchange/vectors/wmf_import.h"
#include "ncout/nc_export.h"
#include "foundation/element_file_utils.h"
#include "foundation/error_report.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machine/plot/hpgl_import.h"
#include "machine/machine_window.h"
#include "machine/plot/hpgl_plot_file.h"
#include "shell/command_note.h"
#include "shell/settings_panel.h"
#include "shell/side_menu.h"
#include "ui/buttons.h"
#include "ui/layer_panel.h"
#include "ui/status_line.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// A local static is constructed at the first call, so the table can be used even while other
// files' globals are still being initialised.
TExchangeRoutines& Table() {
  static TExchangeRoutines table;
  return table;
}
// Tells a table with its defaults from one that is still empty; an entry replaced through
// ExchangeRoutines stays until ResetExchangeRoutines is called.
bool TableFilled = false;

constexpr int16_t kTextExport = 193;
constexpr int16_t kTextExportHelp = 1709;
constexpr int16_t kTextPrinter = 9882, kTextViaPrinter = 9852;
constexpr int16_t kStatusBackground = 261;
constexpr int16_t kStatusText = 12;

// Undo flags of the imports: the current layer; all layers; all layers and
// the text-line file.
constexpr uint16_t kUndoLayer = 1;
constexpr uint16_t kUndoAllLayers = 4;
// This is kUndoAllLayers (4) with the bit 8 added.
constexpr uint16_t kUndoAllAndText = 12;

// The view commands on a file (codes 1092 to 1114).
bool ViewCommand(int16_t code, const std::string& fileName) {
  TExchangeRoutines& r = Table();
  // Handled before the file names are compared, since the parameter menu depends on no file; it
  // also returns without queueing a layer selection.
  if (code == 1092) {
    r.CadParameterMenu();
    return true;
  }
  std::string current;
  CurrentLayerFileName(current);
  // Byte for byte: a name differing only in letter case is another file.
  const bool isCurrent = fileName == current;
  // Each command has two forms: one for the drawing on screen, which is the current layer, and one
  // that shows another file by name. The rulers are switched on only in the first form, and before
  // the view call.
  switch (code) {
    case 1102:
      if (isCurrent) r.RequestRedraw(kViewDrawing);
      else r.RedrawDrawing(fileName, kViewFile);
      break;
    case 1105:
      if (isCurrent) {
        ShowRulers = 1;
        r.ShowNormalView(WorkArea, kViewDrawing);
      } else {
        r.SetViewAndRedraw(fileName, WorkArea, kViewFile);
      }
      break;
    case 1106:
      if (isCurrent) {
        ShowRulers = 1;
        r.ZoomOutCommand(kViewDrawing);
      } else {
        r.ZoomOutThreefold(fileName, kViewFile);
      }
      break;
    case 1107:
      if (isCurrent) {
        ShowRulers = 1;
        r.ZoomInCommand(kViewDrawing);
      } else {
        r.ZoomToPickedWindow(fileName, kViewFile);
      }
      break;
    case 1111:
      if (isCurrent) r.ZoomAllCommand(kViewDrawing);
      else r.ZoomToExtents(fileName, kViewFile);
      break;
    case 1114:
      // For the current layer the menu gets an empty name together with kViewDrawing; another file
      // is passed by its name.
      if (isCurrent) r.ZoomMenu("", kViewDrawing, 255);
      else r.ZoomMenu(fileName, kViewFile, 255);
      break;
    default:
      return false;
  }
  // Queued only for the current layer, as a view of another file leaves the layer selection alone.
  if (isCurrent) r.QueueSelectLayer();
  return true;
}

// The importers by code: undo flags and the call. False for a code
// without an importer.
bool ImportCommand(int16_t code, const std::string& fileName) {
  TExchangeRoutines& r = Table();
  uint16_t flags = kUndoLayer;
  // The call is only stored here, because the selection and the undo level have to be dealt with
  // before it runs. The lambdas hold references to r and fileName, which is sound since run is
  // called before this function returns.
  std::function<void()> run;
  switch (code) {
    case 3002: run = [&] { r.ZeiCharacterImport(fileName); }; break;
    case 3003: run = [&] { r.ZeiProjectImport(fileName); }; break;
    case 3006: run = [&] { r.ImportPostScriptVectors(fileName); }; break;
    case 3007: run = [&] { r.ImportPdfVectors(fileName); }; break;
    case 3008: flags = kUndoAllLayers; run = [&] { r.ImportHpglCommand(fileName); }; break;
    case 3009: run = [&] { r.ImportNcdGerber(fileName); }; break;
    // These flags cover more than one layer, and they must be chosen here: the undo level is saved
    // before the import starts, when nothing is known yet of what it will write. An importer that
    // changes more than its flags cover could not be undone completely.
    case 3014: flags = kUndoAllAndText; run = [&] { r.OpenDrawingDialog(1); }; break;
    case 3016: run = [&] { r.ImportAsciiVectors(fileName); }; break;
    case 3017: run = [&] { r.ImportCaddMacro(fileName); }; break;
    case 3018: run = [&] { r.ImportWmf(fileName); }; break;
    case 3019: run = [&] { r.ImportMastercamMenu(); }; break;
    case 3021: flags = kUndoAllLayers; run = [&] { r.ImportBaublysDig(fileName); }; break;
    case 3022: flags = kUndoAllLayers; run = [&] { r.ImportSorProgram(); }; break;
    case 3023: run = [&] { r.ImportNcdExcellon(fileName); }; break;
    case 3024: flags = kUndoAllLayers; run = [&] { r.ImportBaublysVn3(fileName); }; break;
    case 3026: flags = kUndoAllAndText; run = [&] { r.ImportDxf(); }; break;
    case 3027: flags = kUndoAllLayers; run = [&] { r.ImportDinIsoProgram(fileName); }; break;
    case 3028: run = [&] { r.ImportAptProgram(fileName); }; break;
    case 3029: run = [&] { r.ImportLogFile(); }; break;
    case 3030: run = [&] { r.ReadBackRotaryPlot(fileName, fileName); }; break;
    // An unknown code leaves here, before the selection is touched or an undo level is written.
    default: return false;
  }
  // Importers write into the selection file and the undo level holds no
  // selection: a selection that cannot go back whole stops the import
  // (text 8 shown).
  if (!r.Deselect()) return true;
  // The order is fixed: the selection goes back first so that the undo level contains it, and the
  // level is saved before the importer changes a file. A refused Deselect returns true, because
  // the code was known even though nothing was imported.
  r.SaveUndo(flags);
  run();
  return true;
}

// The exporters by code; the status line has been cleared before.
bool ExportCommand(int16_t code, const std::string& fileName, bool direct) {
  TExchangeRoutines& r = Table();
  // Codes without a label, such as 3107, 3109 and 3115, start their routine with the status line
  // left empty.
  const std::string label = ExportStatusLabel(code);
  if (!label.empty())
    r.WriteStatusLine(1, GetText(kTextExport, -8) + label, kStatusBackground, kStatusText);
  switch (code) {
    case 3101: r.ZeiExport(fileName); break;
    case 3102: r.ExportEps(fileName); break;
    case 3103: r.PlotHpglFile(fileName, 1); break;
    case 3104: r.ExportDxf(fileName); break;
    case 3105: r.ExportAsciiVectors(fileName); break;
    case 3106: r.ExportLG1(fileName); break;
    // With direct set, the last used output runs at once; otherwise the user is asked first. The
    // same choice is made for 3109 and 3115, while 3134 hands the flag on to its routine.
    case 3107:
      if (direct) r.ExportDinIsoLast(fileName);
      else r.ExportDinIsoInteractive(fileName);
      break;
    case 3108: r.ExportOutFile(fileName); break;
    case 3109:
      if (direct) r.OutputHpglLastMachine(fileName);
      else r.HpglMachineMenu(fileName);
      break;
    case 3110:
    case 3111: r.ExportZ2R(fileName); break;
    case 3112: r.ExportDinIsoAuto(fileName); break;
    case 3113: r.HandOffToOutsideProgram(fileName); break;
    case 3115:
      if (direct) r.OutputLaserLastModel(fileName);
      else r.LaserMenu(fileName);
      break;
    case 3117: r.ExportDatronMcr(fileName); break;
    case 3118: r.ExportSorProgram(fileName); break;
    case 3119: r.RolandPrinterMenu(fileName); break;
    case 3122: r.ExportBaublysDig(fileName); break;
    case 3123: break;
    case 3124: r.ExportCaddMacro(fileName); break;
    case 3125: r.ExportNci(fileName); break;
    case 3126: r.ExportBaublysVn3(fileName, 2); break;
    case 3127: r.ZeiBlockExport(fileName); break;
    case 3128: r.ExportBaublys3(fileName); break;
    case 3129: r.ExportLogFile(fileName); break;
    case 3130: r.ExportLdpProject(fileName); break;
    // 3131 and 3132 share one exporter and differ only in the number passed to it.
    case 3131: r.ExportDrawingFile(fileName, 1); break;
    case 3132: r.ExportDrawingFile(fileName, 2); break;
    case 3133: r.BitmapExport(fileName); break;
    case 3134: r.PlotViaPrinter(fileName, direct); break;
    case 3193: r.ExportHelpMenu(fileName); break;
    case 3200: r.RunMachineWindow(fileName); break;
    default: return false;
  }
  return true;
}

}  // namespace

// The way in for code that wants to replace a routine: the defaults are filled in before the
// reference is handed out, so a later first dispatch does not overwrite the replacement.
TExchangeRoutines& ExchangeRoutines() {
  if (!TableFilled) ResetExchangeRoutines();
  return Table();
}

// Sets every entry back to its default, dropping any replacement.
void ResetExchangeRoutines() {
  TExchangeRoutines& r = Table();
// The same name serves as the table member and as the function assigned to it. The cast to a
// pointer of the listed signature picks the right overload where a name has several, and fails to
// compile if none fits.
#define ZARN_EXCHANGE_DEFAULT(name, signature) \
  r.name = static_cast<std::add_pointer_t<signature>>(&name);
  ZARN_EXCHANGE_ROUTINES(ZARN_EXCHANGE_DEFAULT)
#undef ZARN_EXCHANGE_DEFAULT
  TableFilled = true;
}

// Each label starts with a blank because ExportCommand appends it straight to the word for export.
// An empty result means that no status text is written, so a new exporter without a label still
// works.
std::string ExportStatusLabel(int16_t code) {
  switch (code) {
    case 3101: return " ZEI";
    case 3102: return " EPS";
    case 3103: return " HP-GL";
    case 3104: return " DXF";
    case 3105: return " ASCII";
    case 3106: return " LG1";
    case 3108: return " isel-ADI";
    case 3110:
    case 3111: return " Z2R";
    case 3112: return " DIN/ISO auto";
    case 3117: return " DATRON";
    case 3118: return " Kuhlmann SOR";
    case 3119: return " Roland " + GetText(kTextPrinter, -39);
    case 3122: return " Baublys DIG";
    case 3124: return " Generic CADD MCR";
    case 3125: return " Mastercam NCI";
    case 3126: return " Baublys VN3";
    case 3127: return " ZEI";
    case 3128: return " Baublys .3";
    case 3129: return std::string(" ") + kLogFormatFirm + " LOG";
    case 3130: return " LANG LDP";
    case 3131:
    case 3132: return " Vornek SLD";
    case 3133: return " Bitmap BMP/GIF/JPG";
    case 3134: return " " + GetText(kTextViaPrinter, -39);
    case 3193: return " " + GetText(kTextExportHelp, -20);
    default: return "";
  }
}

bool DispatchImportExport(const std::string& fileName, bool direct) {
  TExchangeRoutines& r = ExchangeRoutines();
  // Copied once, so a routine that sets CommandCode itself, as the menus do, cannot affect the
  // choice made here.
  const int16_t code = CommandCode;
  bool handled = false;
  // The single codes are listed because the numbers between them are no view commands: 1103, for
  // instance, matches no branch and returns false.
  if (code == 1092 || code == 1102 || (code >= 1105 && code <= 1107) || code == 1111 ||
      code == 1114) {
    handled = ViewCommand(code, fileName);
  } else if (code >= 3002 && code <= 3030) {
    handled = ImportCommand(code, fileName);
  } else if (code >= 3100 && code <= 3249) {
    // Cleared before the exporter is looked up, so a code in this range without an exporter still
    // empties the line. Imports leave it as it is.
    r.ClearStatusLine();
    handled = ExportCommand(code, fileName, direct);
  } else if (code == 7926) {
    r.ChooseActiveLayer(false);
    r.QueueSelectLayer();
    r.ClearDirectionDisplay();
    handled = true;
  }
  // Reached from every branch, also when the code was not handled or an import was stopped.
  r.ShowEngineError();
  return handled;
}

}  // namespace zarn
