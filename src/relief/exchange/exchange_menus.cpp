/*
 * Builds the import and export menus from tables of items and runs the chosen entry. A table row
 * holds the label, the icon and the action together, so its position is all that links them:
 * BuildMenu puts row i into menu slot i + 1, and RunExchangeMenu turns the selected number back
 * into a row. Both must therefore get the same table, which is why the short or full choice is
 * made from the same flag each time. The menu itself runs through the replaceable routine in
 * ExchangeMenuRoutines.
 */
#include "relief/exchange/exchange_menus.h"

#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "relief/exchange/dxf_faces.h"
#include "relief/exchange/picture_relief.h"
#include "relief/exchange/point_imports.h"
#include "relief/exchange/relief_export_3d.h"
#include "relief/exchange/scanner_files.h"
#include "relief/exchange/stl_relief.h"
#include "relief/filter/relief_z_position.h"
#include "relief/model/files/grey_pictures.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_exchange.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/view/relief_pictures.h"

namespace zarn {

namespace {

constexpr int16_t kPictureFolderSection = 10;
constexpr uint8_t kPlainFileKind = 0;
constexpr uint8_t kSaveMode = 1;
constexpr int16_t kMenuPictureWidth = 60;
constexpr int16_t kMenuPictureHeight = 36;
constexpr int16_t kTextImportTitle = 2227;
constexpr int16_t kTextExportTitle = 2234;
constexpr int16_t kTextNoData = 42;
constexpr uint8_t kTopAtZero = 2;

// One item: its label (Windows-1252; a text number before it, or 0), its
// icon and what it runs.
struct TExchangeItem {
  // With a number, the text comes first and Label is appended unchanged in position, so such
  // labels start with their own space; with 0 the label stands alone.
  int16_t Text;
  const char* Label;
  const char* Icon;
  // Gives no result, so the menu code cannot tell a finished import from a cancelled one; a step
  // that depends on success belongs inside the action.
  std::function<void()> Run;
};

// Built on the first call and kept for the program's life, so the returned reference stays valid.
// The order of the rows is the numbering of the menu.
const std::vector<TExchangeItem>& FullImportItems() {
  static const std::vector<TExchangeItem> items = {
      {0, "LANG (*.RLF)", "FilterLANG", ImportRlfCommand},
      {2230, " (*.LG1)", "RelLineImport", ImportLg1LinesCommand},
      {2231, " (*.*)", "RelLineImport", ImportDinIsoLinesCommand},
      {0, "Baublys (*.BFF)", "Baublys", ImportBffCommand},
      {2464, " (DOC,ASC,FIA)", "MasterCam", ImportAsciiPointsCommand},
      {9686, " (*.DXF)", "FilterDXF", ImportDxfSupportPointsCommand},
      {0, "WinPC-NC (CNC,MES)", "_WINPCNC", ImportWinPcNcCommand},
      {0, "ACSYS (*.*)", "_ACSYS", ImportAcsysCommand},
      {0, "Mach 3 (*.TXT)", "_Mach3", ImportMach3Command},
      {0, "NCGraf (NC,DXF)", "_CNCGRAF", ImportNcGrafCommand},
      {0, "Kuhlmann (ASC,DXF,IBL.MF)", "Kuhlmann", ImportKuhlmannCommand},
      {0, "Gau\xDF-Kr\xFCger (*.*)", "_GAUSSKRUEGER", ImportGaussKruegerCommand},
      {0, "STL (*.STL)", "STL3DSystems",
       [] {
         // The shift depends on the import's result, so a relief that stays after a failed import
         // is not moved.
         if (ImportStlRelief("")) ShiftStlReliefToZero();
       }},
      {0, "DXF-3DFace (*.DXF)", "FilterDXF", [] { ImportDxf3DFaceCommand(); }},
      {9687, " (PCX,BMP,GIF,JPG,TIF)", "PixelBild", [] { PictureToReliefDialog(0); }},
      {kScanDataMenuText, kScanDataMenuLabel, "_LSCANDAT", ImportScanDataCommand},
  };
  return items;
}

const std::vector<TExchangeItem>& ShortImportItems() {
  static const std::vector<TExchangeItem> items = {
      // The top goes to Z 0 only when a relief was imported: a cancelled
      // import must not move the relief that stays.
      {0, "STL (*.STL)", "STL3DSystems",
       [] {
         if (ImportStlRelief("")) SetReliefZOffset(kTopAtZero);
       }},
      {0, "DXF-3DFace (*.DXF)", "FilterDXF", [] { ImportDxf3DFaceCommand(); }},
      {9687, " (PCX,BMP,GIF,JPG,TIF)", "PixelBild", [] { PictureToReliefDialog(0); }},
  };
  return items;
}

// The numbers given to ExportRelief3DCommand match the export kinds in facet_export.h: 0 STL, 1
// DXF, 2 VDA, 10 connected STL, 11 closed STL.
const std::vector<TExchangeItem>& FullExportItems() {
  static const std::vector<TExchangeItem> items = {
      {0, "LANG RLF", "FilterLANG", ExportRlfCommand},
      {0, "STL (CAD)", "STL3DSystems", [] { ExportRelief3DCommand(0); }},
      {9689, "", "STL3DSystems", [] { ExportRelief3DCommand(11); }},
      {9690, "", "STL3DSystems", [] { ExportRelief3DCommand(10); }},
      {0, "DXF-3DFace", "FilterDXF", [] { ExportRelief3DCommand(1); }},
      {9691, "", "MaschFraes", ExportIsoCommand},
      {2232, "", "PixelBild", ReliefToPcxCommand},
      {2233, "", "PixelBild", ReliefToBmpCommand},
      {4163, "", "PixelBild", ReliefToJpgCommand},
      {0, "TIFF 16Bit", "PixelBild", ExportReliefTiff16Command},
      {0, "VDA", "SurfSpline", [] { ExportRelief3DCommand(2); }},
      {kScanDataMenuText, kScanDataMenuLabel, "_LSCANDAT", ExportScanDataCommand},
  };
  return items;
}

const std::vector<TExchangeItem>& ShortExportItems() {
  static const std::vector<TExchangeItem> items = {
      {9690, "", "STL3DSystems", [] { ExportRelief3DCommand(10); }},
      {0, "DXF-3DFace", "FilterDXF", [] { ExportRelief3DCommand(1); }},
      {2233, "", "PixelBild", ReliefToBmpCommand},
  };
  return items;
}

// The Windows-1252 label in the code page the menu's texts are drawn from.
std::string ForDrawing(const std::string& label) {
  std::string s = label;
  // The cast to uint8_t matters where char is signed: the sharp s, 0xDF, must arrive as 223 and
  // not as -33.
  for (char& c : s) c = char(AnsiToOemChar(uint8_t(c)));
  return s;
}

void BuildMenu(TMenuRec& menu, TMenuInfoLines& info, const std::vector<TExchangeItem>& items,
               const char* picture, int16_t title, std::initializer_list<int16_t> lines) {
  InitMenu(menu);
  menu.X = CursorX;
  menu.Y = int16_t(CursorY - 32);
  menu.Picture = picture;
  menu.PictureWidth = kMenuPictureWidth;
  menu.PictureHeight = kMenuPictureHeight;
  menu.Title = GetText(title, -20);
  // Lines beyond those in the list stay empty; the list must not hold more numbers than info has
  // lines.
  for (std::string& line : info) line.clear();
  size_t k = 0;
  for (int16_t n : lines) info[k++] = GetText(n, -29);
  // The menu keeps only a pointer, so info has to live until the menu has run; the callers hold
  // both in the same scope.
  menu.InfoLines = &info;
  menu.Selected = 1;
  for (size_t i = 0; i < items.size(); ++i) {
    const TExchangeItem& item = items[i];
    // Only the label is converted; the text from GetText is joined as it comes.
    menu.Items[i + 1] = (item.Text != 0 ? GetText(item.Text, -20) : std::string()) +
                        ForDrawing(item.Label);
    menu.Icons[i + 1] = item.Icon;
  }
}

// The chosen item's operation; the item number, 0 when none was chosen.
int RunExchangeMenu(TMenuRec& menu, const std::vector<TExchangeItem>& items) {
  ExchangeMenuRoutines().RunMenu(menu);
  // BuildMenu preset this to 1, so the routine must leave a number outside the table to report
  // that nothing was chosen. With three items, 2 runs items[1], while 0 and 4 both return 0
  // without running anything.
  const int chosen = menu.Selected;
  if (chosen < 1 || chosen > int(items.size())) return 0;
  items[size_t(chosen - 1)].Run();
  return chosen;
}

void ImportMenu(bool shortMenu) {
  TMenuRec menu;
  TMenuInfoLines info;
  BuildReliefImportMenu(menu, info, shortMenu);
  // A nonzero result means an item was run, not that it imported something; the milling relief
  // file is recreated empty in either case. The window title is refreshed even when nothing was
  // chosen.
  if (RunExchangeMenu(menu, shortMenu ? ShortImportItems() : FullImportItems()) != 0)
    CreateEmptyFile(MillingReliefName());
  ReliefFileRoutines().UpdateWindowTitle();
}

void ExportMenu(bool shortMenu) {
  // Checked before the menu is built, so without relief data the user gets the error and no menu.
  if (!ReliefFileHasData(CurrentReliefName())) {
    ShowError(kTextNoData);
    return;
  }
  TMenuRec menu;
  TMenuInfoLines info;
  BuildReliefExportMenu(menu, info, shortMenu);
  RunExchangeMenu(menu, shortMenu ? ShortExportItems() : FullExportItems());
}

}  // namespace

TExchangeMenuRoutines& ExchangeMenuRoutines() {
  static TExchangeMenuRoutines routines;
  static bool filled = false;
  if (!filled) {
    // Set before the reset, because ResetExchangeMenuRoutines calls this function again; with the
    // flag still false the two would call each other without end.
    filled = true;
    ResetExchangeMenuRoutines();
  }
  return routines;
}

void ResetExchangeMenuRoutines() {
  ExchangeMenuRoutines().RunMenu = [](TMenuRec& menu) { RunMenu(menu); };
}

void BuildReliefImportMenu(TMenuRec& menu, TMenuInfoLines& info, bool shortMenu) {
  BuildMenu(menu, info, shortMenu ? ShortImportItems() : FullImportItems(), "ReliefImport",
            kTextImportTitle, {2228, 2229});
}

void BuildReliefExportMenu(TMenuRec& menu, TMenuInfoLines& info, bool shortMenu) {
  BuildMenu(menu, info, shortMenu ? ShortExportItems() : FullExportItems(), "ReliefExport",
            kTextExportTitle, {2235, 2236, 2237});
}

void ReliefImportMenu() { ImportMenu(false); }
void ReliefImportShortMenu() { ImportMenu(true); }
void ReliefExportMenu() { ExportMenu(false); }
void ReliefExportShortMenu() { ExportMenu(true); }

std::string AskTiffFileName(uint8_t mode) {
  std::string name;
  ReliefFileRoutines().SelectFileName(ReadFolderSection(kPictureFolderSection), ".TIF",
                                      kPlainFileKind, mode, name);
  // Stored only for a real choice, so cancelling keeps the remembered folder.
  if (!name.empty()) StoreFolderSection(kPictureFolderSection, name);
  return name;
}

// Does not check that the relief has data; on the menu path ExportMenu has done so already.
void ExportReliefTiff16Command() {
  const std::string name = AskTiffFileName(kSaveMode);
  if (!name.empty()) ReliefToTiff(CurrentReliefName(), name, 0);
}

}  // namespace zarn
