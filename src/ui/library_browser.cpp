/*
 * Finds the matching files of a folder, sorts them without regard to case and lets the user pick
 * one from pages of preview tiles. BrowseLibrary builds the list first and lends it to a TBrowser,
 * the state that the drawing and input functions share. Entries count from 1, First is the entry
 * in tile 1, and a Selection of 0 means none. RunLibraryBrowser sets up the window, draws a page
 * and then polls wheel, keys and mouse until a handler makes Result nonzero.
 */
#include "ui/library_browser.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "ui/file_previews.h"
#include "ui/file_selection.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/relief_previews.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {

namespace fs = std::filesystem;

// Each dot starts a new extension, which grows until a ';' or '*' closes it; text before the first
// dot is dropped. "*.tar.gz" therefore gives two entries, .TAR and .GZ. A ninth dot ends the scan.
std::vector<std::string> ParsePatternExtensions(const std::string& pattern) {
  std::string upper = pattern;
  UpperCaseUmlauts(upper);
  std::vector<std::string> exts;
  bool open = false;
  for (char c : upper) {
    if (c == '.') {
      if (exts.size() == kLibraryExtensionCount) break;
      exts.emplace_back(".");
      open = true;
    } else if (c == ';' || c == '*') {
      open = false;
    } else if (open) {
      exts.back() += c;
    }
  }
  return exts;
}

// The upper-cased keys are made once per name and not in each comparison, and the original
// spelling travels with its key: "b.pcx" and "A.pcx" come out as A.pcx, b.pcx.
void SortFileNames(std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(names.size());
  for (const std::string& name : names) {
    std::string key = name;
    UpperCaseUmlauts(key);
    keyed.emplace_back(std::move(key), name);
  }
  // Comparing whole pairs would order equal keys by their spelling, so the comparison looks at the
  // key alone.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

std::vector<std::string> CollectLibraryFiles(const std::string& folder,
                                             const std::vector<std::string>& exts) {
  std::vector<std::string> names;
  std::error_code ec;
  // An empty folder name means the current directory. A folder that cannot be opened sets ec, so
  // the loop does not start and the list is empty; a failing increment ends the loop with the
  // names found so far.
  fs::directory_iterator it(folder.empty() ? "." : folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeEc;
    // Only files: a folder named like a drawing would give a path that
    // cannot be opened.
    if (it->is_directory(typeEc)) continue;
    const std::string name = it->path().filename().string();
    // The extension runs from the last dot, so "a.b.pcx" counts as .PCX. Names without a dot or
    // ending in one are passed over, which is why the "." from "*.*" matches nothing.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size()) continue;
    std::string ext = name.substr(dot);
    UpperCaseUmlauts(ext);
    if (std::find(exts.begin(), exts.end(), ext) == exts.end()) continue;
    names.push_back(name);
    // The limit applies before sorting, so with more matching files the folder's own order decides
    // which ones are kept.
    if (names.size() == kLibraryFileCount) break;
  }
  SortFileNames(names);
  return names;
}

// A move is clamped first and then accepted only if it goes in the control's direction, because
// with few files the clamp can lie behind first. With 30 files count is 31: page down goes from 1
// to 13 and then to min(25, 23) = 23, showing 23 to 30. With 5 files it gives min(13, -2) = -2,
// and first stays 1.
int LibraryPageMove(int first, int count, int control) {
  int moved = first;
  switch (control) {
    case 1: moved = std::max(first - 4, 1); return moved < first ? moved : first;
    case 2: moved = std::max(first - 12, 1); return moved < first ? moved : first;
    case 3: moved = std::min(first + 12, count - 8); return moved > first ? moved : first;
    // Row down goes further than page down, until four files are left: with count 31 it stops at
    // 27, showing 27 to 30.
    case 4: moved = std::min(first + 4, count - 4); return moved > first ? moved : first;
    default: return first;
  }
}

// Tile 6 gives i = 1 and j = 1, the second place of the second row, at x1 + 192 and y1 + 176. The
// row step of 144 exceeds the tile's height of 124 by 20, and that gap holds the file name.
TButtonRec LibraryTile(int16_t x1, int16_t y1, int tile) {
  const int i = (tile - 1) / 4, j = (tile - 1) % 4;
  TButtonRec b;
  b.State = 1;
  b.X1 = static_cast<int16_t>(x1 + 8 + 184 * j);
  b.Y1 = static_cast<int16_t>(y1 + 32 + 144 * i);
  b.X2 = static_cast<int16_t>(b.X1 + 180);
  b.Y2 = static_cast<int16_t>(b.Y1 + 124);
  return b;
}

namespace {

constexpr int kTiles = 12;
// The tiles of the last column end 740 to the right of the window's edge, which leaves the scroll
// bar its strip before kWindowX2.
constexpr int16_t kWindowX1 = 1, kWindowX2 = 772, kWindowHeight = 500;
constexpr int16_t kNameColour = 1, kSelectedNameColour = 12;

struct TBrowser {
  std::string Folder, Pattern;
  // Not owned: the list must outlive the browser.
  const std::vector<std::string>* Names = nullptr;
  TWindowRec Window;
  std::array<TButtonRec, 7> Controls{};  // 1..4 the scroll bar, 5 OK, 6 Esc
  std::array<TButtonRec, kTiles + 1> Tiles{};
  // Result stays 0 while the browser runs; 1 takes the selected file and 3 cancels.
  int First = 1, Selection = 0, Result = 0;
  // One past the last entry, so a valid entry satisfies 1 <= entry < Count(). LibraryPageMove
  // expects its count in this form.
  int Count() const { return static_cast<int>(Names->size()) + 1; }
  // Entry 0, which stands for no selection, must not be passed: it would index before the list.
  const std::string& Name(int entry) const { return (*Names)[static_cast<size_t>(entry - 1)]; }
};

// The extension's preview into a tile; the framed previews pump messages
// and keep to the tile's inside themselves.
void DrawTilePreview(const TButtonRec& tile, const std::string& path) {
  // The branches compare with upper-case text, hence the conversion first. An extension without a
  // branch leaves the tile blank.
  std::string folder, name, ext;
  SplitFilePath(path, folder, name, ext);
  UpperCaseUmlauts(ext);
  if (ext == ".Z2R" || ext == ".LG1" || ext == ".PLI") {
    FramedElementPreview(path, tile);
  } else if (ext == ".SLD") {
    FramedDrawingPreview(path, tile);
  } else if (ext == ".PRO") {
    DrawProjectNote(path, tile);
  } else if (ext == ".ZRL") {
    FramedReliefPreview(path, tile);
  } else if (ext == ".ZRP") {
    DrawReliefFilePreview(path, tile);
  } else if (ext == ".ZRS") {
    PreviewFloatRelief(path, tile);
  } else if (ext == ".RLF") {
    DrawRlfReliefPreview(path, tile);
  } else if (ext == ".SOR") {
    FramedSorPreview(path, tile);
  } else if (ext == ".PCX") {
    FramedPcxPreview(path, tile);
  } else if (ext == ".BMP" || ext == ".GIF" || ext == ".JPG" || ext == ".JPEG") {
    FramedPicturePreview(path, ext == ".BMP" ? 0 : ext == ".GIF" ? 1 : 2, tile);
  } else if (ext == ".STL") {
    FramedStlPreview(path, tile);
  } else if (ext == ".TIF" || ext == ".TIFF") {
    DrawTiffPreview(path, tile);
  }
}

void DrawTileName(const std::string& name, int16_t x, int16_t y, int16_t colour) {
  // The cut to 35 characters bounds the number of measurements; after it, characters go one by one
  // until the text fits the tile's width of 180.
  std::string shown = name.substr(0, 35);
  while (!shown.empty() && TextWidthArialSized(shown, 4, 12) > 180) shown.pop_back();
  SetColor(colour);
  SetTransparentText(true);
  OutTextArialSized(x, y, shown, 4, 12);
  ResetWriteMode();
}

// Entries off the page or past the list are ignored, so a caller can run through a whole page
// without checking. With First = 13, entry 18 lies in tile 6.
void DrawName(const TBrowser& b, int entry, int16_t colour) {
  const int tile = entry - b.First + 1;
  if (tile < 1 || tile > kTiles || entry >= b.Count()) return;
  const TButtonRec& t = b.Tiles[static_cast<size_t>(tile)];
  // The name is written transparently, so the strip has to be cleared or the old text would remain
  // beneath the new colour.
  FillBarRGB(t.X1, t.Y2 + 1, t.X2, t.Y2 + 13, ColourOfNumber(260));
  DrawTileName(b.Name(entry), t.X1, static_cast<int16_t>(t.Y2 + 4), colour);
}

// Controls 1 to 4 are handed to DrawScrollBar here and set nowhere else in the browser, so a page
// must be drawn before clicks are tested.
void DrawFrame(TBrowser& b) {
  const TWindowRec& w = b.Window;
  std::string caption = GetText(2044, -20) + " [" + b.Folder + "] " + b.Pattern;
  CutFromLeft(caption, w.X2 - w.X1 - 60);
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, caption);
  DrawScrollBar(static_cast<int16_t>(w.X2 - 8), static_cast<int16_t>(w.Y1 + 32),
                static_cast<int16_t>(w.Y1 + 448), 17, b.Controls[1], b.Controls[2],
                b.Controls[3], b.Controls[4]);
}

// Writes all names in the plain colour; a caller that keeps a selection has to mark it again
// afterwards.
void DrawLibraryPage(TBrowser& b, int first) {
  DrawFrame(b);
  DrawIconButton(GetText(192, -8), "OK", b.Controls[5], 260, 274, false);
  DrawIconButton(GetText(668, -12), "Esc", b.Controls[6], 260, 274, false);
  for (int tile = 1; tile <= kTiles; ++tile) {
    const TButtonRec& t = b.Tiles[static_cast<size_t>(tile)];
    // This fill covers the tile and its name line, so a name from the previous page goes even
    // where the new page has no file.
    FillBarRGB(t.X1, t.Y1, t.X2, t.Y2 + 13, ColourOfNumber(260));
    FillBarRGB(t.X1, t.Y1, t.X2, t.Y2, 0x00FFFFFF);
    DrawSunkenFrame(t.X1, t.Y1, t.X2, t.Y2);
  }
  // The previews pump messages: no repaint hooks meanwhile.
  const uint8_t mode = ViewType;
  ViewType = 254;
  for (int tile = 1; tile <= kTiles && first + tile - 1 < b.Count(); ++tile) {
    const TButtonRec& t = b.Tiles[static_cast<size_t>(tile)];
    DrawTilePreview(t, b.Folder + b.Name(first + tile - 1));
    DrawTileName(b.Name(first + tile - 1), t.X1, static_cast<int16_t>(t.Y2 + 4), kNameColour);
  }
  ViewType = mode;
}

// The first note line of a drawing of at least 379 bytes, else nothing.
std::string FirstNoteLine(const std::string& path) {
  std::string folder, name, ext;
  SplitFilePath(path, folder, name, ext);
  UpperCaseUmlauts(ext);
  if (ext != ".SLD") return {};
  std::ifstream in(path, std::ios::binary);
  std::array<char, 379> head{};
  if (!in.read(head.data(), static_cast<std::streamsize>(head.size()))) return {};
  // Byte 175 holds the length and the text follows from 176: a length of 5 takes bytes 176 to 180.
  // It is kept unsigned, as a signed 200 would be negative and pass the limit test.
  const uint8_t length = static_cast<uint8_t>(head[175]);
  if (length > kNoteLineLength) return {};
  return std::string(head.data() + 176, length);
}

// The caller makes sure that entry is below Count(). The left button is polled while it is held,
// so the early return keeps a long press from reading the file again on each pass.
void SelectEntry(TBrowser& b, int entry) {
  if (entry == b.Selection) return;
  if (b.Selection != 0)
    for (int e = b.First; e < b.First + kTiles; ++e) DrawName(b, e, kNameColour);
  // Cleared even when the new file has no note, or the previous file's line would stay.
  ClearStatusLine();
  b.Selection = entry;
  DrawName(b, entry, kSelectedNameColour);
  const std::string note = FirstNoteLine(b.Folder + b.Name(entry));
  if (!note.empty()) WriteTextCellPlain(1, 2, note, 274, 261);
}

// The selection is dropped with the page, since its file may have left the view. Waiting for the
// release makes one press one step.
void MovePage(TBrowser& b, int control) {
  const int first = LibraryPageMove(b.First, b.Count(), control);
  if (first != b.First) {
    ClearStatusLine();
    b.First = first;
    DrawLibraryPage(b, first);
    b.Selection = 0;
  }
  WaitMouseRelease();
}

// OK without a selection leaves Result at 0: the button goes down and up again and the browser
// stays open.
void PressButton(TBrowser& b, int control, const std::string& caption, const std::string& icon) {
  DrawIconButton(caption, icon, b.Controls[static_cast<size_t>(control)], 260, 274, true);
  if (control == 6) {
    b.Result = 3;
  } else if (b.Selection > 0 && b.Selection < b.Count()) {
    b.Result = 1;
  }
  WaitMouseRelease();
  DrawIconButton(caption, icon, b.Controls[static_cast<size_t>(control)], 260, 274, false);
}

void RightButtonMenu(TBrowser& b, int16_t x, int16_t y) {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = x;
  menu.Y = static_cast<int16_t>(y - 32);
  menu.Title = GetText(2044, -20);
  menu.Items[1] = GetText(192, -8);
  menu.Icons[1] = "OK";
  menu.Items[2] = GetText(668, -12);
  menu.Icons[2] = "Abbruch";
  menu.Colours[1] = b.Selection != 0 ? 1 : 3;
  RunMenu(menu);
  // Any outcome but the first item cancels; the first item without a selection leaves the browser
  // open.
  if (menu.Selected == 1) {
    if (b.Selection != 0) b.Result = 1;
  } else {
    b.Result = 3;
  }
}

void RunLibraryBrowser(TBrowser& b) {
  // Tested before the view type changes, so this return has nothing to restore. Result keeps its
  // initial 0, which BrowseLibrary reports as no choice.
  if (ScreenLastColumn < kWindowX2 || ScreenLastRow < TopBandHeight + kWindowHeight + 1) {
    ShowWarning(GetText(3722, -39) + "\r\n" + GetText(3723, -39));
    return;
  }
  const uint8_t savedMode = ViewType;
  ViewType = 6;
  PumpMessages();
  ClearStatusLine();
  b.Result = 0;
  b.Selection = 0;
  TWindowRec& w = b.Window;
  w.X1 = kWindowX1;
  w.X2 = kWindowX2;
  w.Y1 = static_cast<int16_t>(TopBandHeight + 1);
  w.Y2 = static_cast<int16_t>(TopBandHeight + kWindowHeight + 1);
  w.Rows = 32;
  HideCursor();
  OpenWindow(w);
  for (int tile = 1; tile <= kTiles; ++tile)
    b.Tiles[static_cast<size_t>(tile)] = LibraryTile(w.X1, w.Y1, tile);
  for (int control : {5, 6}) {
    TButtonRec& c = b.Controls[static_cast<size_t>(control)];
    c.State = 1;
    // OK starts 224 left of the window's edge and is 92 wide, which leaves 8 before Esc at 124.
    c.X1 = static_cast<int16_t>(w.X2 - (control == 5 ? 224 : 124));
    c.Y1 = static_cast<int16_t>(w.Y1 + 464);
    c.X2 = static_cast<int16_t>(c.X1 + 92);
    c.Y2 = static_cast<int16_t>(c.Y1 + 28);
  }
  b.First = 1;
  DrawLibraryPage(b, b.First);
  uint32_t paints = MainWindowPaintCount;
  for (;;) {
    PumpMessages();
    if (WheelDelta != 0) {
      MovePage(b, WheelDelta < 0 ? 3 : 2);
      // Reset after the move, so turns that arrive while the page is being drawn are dropped and
      // do not queue up.
      WheelDelta = 0;
    }
    if (KeyPressed()) {
      // Escape cancels and Enter takes the selected file, as in the dialog.
      const uint8_t key = ReadKey();
      // An extended key sends 0 and then its scan code; the second read removes that code so that
      // it is not taken for a key.
      if (key == 0) {
        ReadKey();
      } else if (key == 27) {
        b.Result = 3;
      } else if (key == 13 && b.Selection > 0 && b.Selection < b.Count()) {
        b.Result = 1;
      }
    }
    int16_t x = 0, y = 0;
    const uint8_t buttons = PollMouse(x, y);
    if (buttons == kButtonLeft) {
      bool hit = false;
      for (int control = 1; control <= 6 && !hit; ++control) {
        if (!ButtonContains(b.Controls[static_cast<size_t>(control)], x, y)) continue;
        // One click goes to one target: after a hit neither the other controls nor the tiles are
        // tested.
        hit = true;
        if (control <= 4) {
          MovePage(b, control);
        } else if (control == 5) {
          PressButton(b, 5, GetText(192, -8), "OK");
        } else {
          PressButton(b, 6, GetText(668, -12), "Esc");
        }
      }
      for (int tile = 1; tile <= kTiles && !hit; ++tile) {
        TButtonRec area = b.Tiles[static_cast<size_t>(tile)];
        area.Y2 = static_cast<int16_t>(area.Y2 + 12);  // the name line belongs to the tile
        if (!ButtonContains(area, x, y)) continue;
        hit = true;
        const int entry = b.First + tile - 1;
        if (entry < b.Count()) SelectEntry(b, entry);
      }
    } else if (buttons == kButtonRight) {
      WaitMouseRelease();
      RightButtonMenu(b, x, y);
    }
    if (MainWindowPaintCount != paints) {
      // The count is stored before drawing, so a paint that comes in while the previews pump
      // messages brings another redraw.
      paints = MainWindowPaintCount;
      DrawLibraryPage(b, b.First);
      if (b.Selection != 0) DrawName(b, b.Selection, kSelectedNameColour);
    }
    if (b.Result != 0) break;
  }
  CloseWindow(w);
  ViewType = savedMode;
  WaitMouseRelease();
}

}  // namespace

bool BrowseLibrary(const std::string& folder, const std::string& pattern, std::string& chosen) {
  chosen.clear();
  ShowArrowCursor();
  const std::vector<std::string> names =
      CollectLibraryFiles(folder, ParsePatternExtensions(pattern));
  if (names.empty()) return false;
  TBrowser b;
  b.Folder = folder;
  b.Pattern = pattern;
  b.Names = &names;
  RunLibraryBrowser(b);
  if (b.Result != 1) return false;
  chosen = folder + b.Name(b.Selection);
  return true;
}

}  // namespace zarn
