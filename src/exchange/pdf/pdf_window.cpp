/*
 * Runs a modal window in which one page of a chosen file is converted into an element file and
 * shown beside its preview picture. Opening a file, choosing another page and the rebuild button
 * all lead to Rebuild, which runs the import and then paints from the files on disk. Window and
 * import share globals for the page number, page count, view and preview size, so Layout has to
 * set the view before the first paint or conversion. The fit callback captures the window and is
 * therefore cleared before Run returns.
 */
#include "exchange/pdf/pdf_window.h"

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <string>

#include "exchange/pdf/pdf_import.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/texts.h"
#include "ui/buttons.h"
#include "ui/file_dialog.h"
#include "ui/line_editor.h"
#include "ui/own_windows.h"
#include "ui/picture_files.h"
#include "ui/pointer_input.h"

namespace zarn {

// Set in Open before the conversion runs, so even a file whose import fails is offered as the
// starting name next time.
std::string PdfSourceFileName;

namespace {

constexpr int16_t kFormWidth = 632;
constexpr int16_t kFormHeight = 548;
constexpr int16_t kTitleBand = 24;
constexpr int16_t kMenuBand = 24;
constexpr int16_t kPagePanelWidth = 137;
constexpr int16_t kPagePanelHeight = 25;
constexpr uint32_t kNavy = 0x800000;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kSurface = 0xE0E0E0;
constexpr int16_t kTextImport = 2375;
constexpr int16_t kTextPage = 9835;
constexpr int16_t kTextCaption = 9836;
constexpr int16_t kTextLogCaption = 9837;
constexpr int16_t kTextDirectory = 9838;
constexpr int16_t kTextInfo1 = 9839;
constexpr int16_t kTextInfo2 = 9840;
constexpr int16_t kTextPdfVectors = 9841;

std::string Filter() {
  return GetText(kTextPdfVectors, -39) +
         " (*.ai;*.pdf)|*.ai;*.pdf|Adobe Illustrator (*.ai)|*.ai|pdf (*.pdf)|*.pdf|";
}

// The values index kMenuTexts, place the buttons in MenuButton and select the case in Click, so a
// new entry needs its text at the same position in the table and must stand before kMenuCount.
enum MenuItem { kOpen, kTakeExit, kPreview, kRebuild, kInfo, kLogInfo, kHelp, kMenuCount };
// The menu buttons' texts in the order of MenuItem.
constexpr int16_t kMenuTexts[kMenuCount] = {720, 9828, 9829, 9830, 9831, 9832, 1154};
std::string MenuText(int item) { return GetText(kMenuTexts[item], -10); }

// A cancelled dialog leaves chosen untouched. With no earlier file the dialog starts from the
// module folder, which ends in a slash.
bool ChooseWithDialog(std::string& chosen) {
  TFileDialogParams p;
  p.Title = MenuText(kOpen);
  p.Mode = 0;
  p.FileName = PdfSourceFileName.empty() ? PdfModuleFolder : PdfSourceFileName;
  p.Filter = Filter();
  p.FilterIndex = 1;
  p.OkText = GetText(598, -29);
  p.CancelText = GetText(668, -12);
  p.FileTypeLabelText = GetText(3295, -12);
  p.FileNameLabelText = GetText(3296, -12);
  p.LookInText = GetText(3304, -12);
  p.PreviewText = GetText(3297, -12);
  if (!RunFileDialog(p)) return false;
  chosen = p.FileName;
  return true;
}

// fx_ and fy_ are the screen position of the form below title and menu; the area and panel
// positions are relative to them. Nothing resets done_, so each import needs a new object.
class PdfWindow {
 public:
  void Run() {
    int16_t lastColumn = 0, lastRow = 0;
    GetClientSize(lastColumn, lastRow);
    // Centred, but kept on the screen when the client area is smaller than the window: a width of
    // 600 gives (600 - 632) / 2 = -16, which becomes 0.
    w_.X1 = int16_t(std::max(0, (lastColumn - kFormWidth) / 2));
    w_.Y1 = int16_t(std::max(0, (lastRow - kFormHeight - kTitleBand - kMenuBand) / 2));
    w_.X2 = int16_t(w_.X1 + kFormWidth + 1);
    w_.Y2 = int16_t(w_.Y1 + kTitleBand + kMenuBand + kFormHeight);
    w_.Rows = RowsForHeight(int16_t(w_.Y2 - w_.Y1 + 2));
    OpenWindow(w_);
    fx_ = w_.X1 + 1;
    fy_ = w_.Y1 + kTitleBand + kMenuBand;
    // Activation.
    preview_ = true;
    // The names of the result and preview files are built by appending to this folder, so it must
    // be set before anything below uses it.
    PdfModuleFolder = CurrentFolder();
    PdfFitCallback = [this](int32_t dw, int32_t dh) { FitPanelToDrawing(dw, dh); };
    // The first Paint draws the result file before anything has been converted, so an empty one
    // has to exist by then.
    CreateEmptyPdfFile(PdfModuleFolder + kPdfResultName);
    Layout(false);
    Paint();
    Open();
    Loop();
    PdfFitCallback = nullptr;
    PdfViewState.AreaWidth = PdfViewState.AreaHeight = 0;
    CloseWindow(w_);
    // Only the preview is deleted; the result file stays, since it holds the vectors to take over.
    DeleteFileIfExists(PdfModuleFolder + kPdfPreviewName);
  }

  // The page field's value changed to text.
  void PageChange(const std::string& text) {
    const int32_t page = CorrectedPdfPage(text, PdfPageCount);
    pageText_ = std::to_string(page);
    // Loop comes here after every edit, so without this test an unchanged page would be converted
    // again each time.
    if (page != PdfCurrentPage) {
      PdfCurrentPage = page;
      Rebuild();
    }
    // Needed for an unchanged page too: with page 5 of 5 shown, typing 99 is corrected to 5 and
    // the field must show that.
    PaintPageControls();
  }

 private:
  // Does not throw: on failure the path is empty and the result is "/". The closing slash lets
  // callers append a file name directly.
  static std::string CurrentFolder() {
    std::error_code ec;
    std::string folder = std::filesystem::current_path(ec).string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
  }

  // Splits the form below the page panel. With the preview the picture gets 316 pixels and the
  // drawing area starts at 320 with a width of 312; without it the area starts at 4 and is 628
  // wide.
  void Layout(bool fit) {
    const int32_t top = kPagePanelHeight;
    if (preview_) {
      imageW_ = kFormWidth / 2;
      imageH_ = kFormHeight - kPagePanelHeight;
      PdfPreviewWidth = imageW_ - 1;
      PdfPreviewHeight = imageH_ - 1;
      areaLeft_ = imageW_ + 4;
    } else {
      areaLeft_ = 4;
    }
    areaWidth_ = kFormWidth - areaLeft_;
    areaTop_ = top;
    areaHeight_ = kFormHeight - kPagePanelHeight;
    PdfViewState.AreaWidth = areaWidth_;
    PdfViewState.AreaHeight = areaHeight_;
    SetPanel(areaLeft_, areaTop_, areaWidth_, areaHeight_);
    // Run passes false because no page has been converted yet. The preview switch passes true, so
    // the drawing already there is fitted to the new area without another import.
    if (fit) {
      FitPdfView(PdfPageBox);
      SetPdfPen(kNavy);
    }
  }

  void SetPanel(int32_t left, int32_t top, int32_t width, int32_t height) {
    panelL_ = left;
    panelT_ = top;
    panelW_ = width;
    panelH_ = height;
    TPdfView& v = PdfViewState;
    v.ScreenX = fx_ + panelL_;
    v.ScreenY = fy_ + panelT_;
    v.Left = 0;
    v.Top = 0;
    v.Right = panelW_;
    v.Bottom = panelH_;
  }

  // Called through PdfFitCallback with the drawing's size. Each axis is handled alone: a smaller
  // drawing is centred, a larger one gets the whole area. In an area starting at 320 and 312 wide,
  // a drawing 200 wide starts at 320 + 156 - 100 = 376.
  void FitPanelToDrawing(int32_t dw, int32_t dh) {
    int32_t l = areaLeft_, t = areaTop_, wd = areaWidth_, ht = areaHeight_;
    if (dw < areaWidth_) {
      l = areaLeft_ + areaWidth_ / 2 - dw / 2;
      wd = dw;
    }
    if (dh < areaHeight_) {
      t = areaTop_ + areaHeight_ / 2 - dh / 2;
      ht = dh;
    }
    // The grey area around a smaller drawing.
    FillBarRGB(fx_ + areaLeft_, fy_ + areaTop_, fx_ + areaLeft_ + areaWidth_ - 1, fy_ + areaTop_ + areaHeight_ - 1,
               kGrey);
    SetPanel(l, t, wd, ht);
    // These must follow SetPanel, which has just set Right and Bottom to the full size. The y
    // origin lies at the lower edge because PDF y values grow upwards and screen rows downwards.
    PdfViewState.Right = wd - 1;
    PdfViewState.Bottom = ht;
    PdfViewState.YOrigin = ht;
  }

  // Both Paint and Click take the rectangle from here, so the drawn button and the one that reacts
  // agree. Buttons repeat every 88 pixels: number 2 starts at fx_ + 178.
  TButtonRec MenuButton(int i) const {
    const int32_t x = fx_ + 2 + i * 88, y = w_.Y1 + kTitleBand;
    return ActiveButton(x, y + 1, x + 85, y + kMenuBand - 2);
  }

  TButtonRec ImportLabel() const {
    const int32_t x = fx_ + kFormWidth - 5 - 48;
    return ActiveButton(x, fy_ + 4, x + 48, fy_ + 22);
  }

  void Text(int32_t x, int32_t y, const std::string& s, uint32_t rgb, bool bold) {
    SetTransparentText(true);
    SetColorRGB(rgb);
    if (bold) OutTextTahomaBold(x, y, s);
    else OutTextTahoma(x, y, s);
    ResetWriteMode();
  }

  void Paint() {
    DrawWindowFrame(w_, caption_);
    // This fill covers the whole inside of the window, so everything else has to be painted after
    // it.
    FillBarRGB(w_.X1 + 1, w_.Y1 + kTitleBand, w_.X2 - 1, w_.Y2 - 1, kSurface);
    for (int i = 0; i < kMenuCount; ++i) {
      std::string caption = MenuText(i);
      if (i == kPreview) caption = (preview_ ? "[x] " : "[ ] ") + caption;
      DrawButton(caption, MenuButton(i), 260, 0, false);
    }
    if (preview_) Text(fx_ + 5, fy_ + 6, MenuText(kPreview), kNavy, false);
    const TButtonRec label = ImportLabel();
    Text(label.X1, label.Y1 + 2, GetText(kTextImport, -39), kNavy, false);
    PaintPreview();
    FillBarRGB(fx_ + areaLeft_, fy_ + areaTop_, fx_ + areaLeft_ + areaWidth_ - 1, fy_ + areaTop_ + areaHeight_ - 1,
               kGrey);
    PaintDrawing();
    PaintPageControls();
  }

  void PaintPreview() {
    if (!preview_) return;
    const TButtonRec box = ActiveButton(fx_, fy_ + kPagePanelHeight, fx_ + imageW_ - 1, fy_ + kFormHeight - 1);
    FillBarRGB(box.X1, box.Y1, box.X2, box.Y2, kSurface);
    // imageShown_ is false while a conversion runs, which keeps the former page's picture from
    // standing in for the new one.
    if (imageShown_ && FileExists(PdfModuleFolder + kPdfPreviewName))
      DrawPictureFile(PdfModuleFolder + kPdfPreviewName, box, 0);
  }

  void PaintDrawing() {
    ClearPdfView();
    DrawPdfResultFile(PdfModuleFolder + kPdfResultName);
  }

  // The page panel: "Page", the field and "/n"; the field takes input only
  // for files of two pages or more.
  void PaintPageControls() {
    const int32_t px = fx_ + kFormWidth / 2 - kPagePanelWidth / 2;
    FillBarRGB(px, fy_, px + kPagePanelWidth - 1, fy_ + kPagePanelHeight - 1, kSurface);
    DrawSunkenFrame(int16_t(px), int16_t(fy_), int16_t(px + kPagePanelWidth - 1), int16_t(fy_ + kPagePanelHeight - 1));
    Text(px + 5, fy_ + 5, GetText(kTextPage, -39), 0, true);
    // EditField takes text cells of 8 by 16 pixels, so the field is moved onto that grid. Adding 7
    // rounds the column up, to keep clear of the label: px + 42 = 290 gives column 37, which
    // starts at pixel 296.
    column_ = int16_t((px + 42 + 7) / 8);
    row_ = int16_t((fy_ + 3) / 16);
    // Loop starts each edit from this text, so a repaint also puts the field back to the page in
    // force.
    pageText_ = std::to_string(PdfCurrentPage);
    const int32_t x1 = 8 * column_, y1 = 16 * row_ + 4;
    FillBarRGB(x1, y1, x1 + 8 * 3 - 1, y1 + 11, PdfPageCount >= 2 ? kWhite : kSurface);
    Text(x1 + 2, y1 + 1, pageText_, PdfPageCount >= 2 ? 0 : kGrey, true);
    Text(x1 + 8 * 3 + 4, fy_ + 4, "/" + std::to_string(PdfPageCount), 0, true);
  }

  // Cancelling keeps the file, page and result as they were; only the caption goes back to the one
  // without a name.
  void Open() {
    std::string chosen;
    if (!(PdfChooseFileHook ? PdfChooseFileHook(chosen) : ChooseWithDialog(chosen))) {
      caption_ = GetText(kTextCaption, -39);
      Paint();
      return;
    }
    // Choosing the same file again keeps the page, but still converts it anew. For another file
    // the old page number may not exist, so page and count start at 1.
    if (chosen != PdfSourceFileName) {
      caption_ = GetText(kTextCaption, -39) + " : " + chosen;
      PdfSourceFileName = chosen;
      PdfPageCount = 1;
      PdfCurrentPage = 1;
    }
    Rebuild();
  }

  // Paints twice: first to blank the old preview before the import, then to show what the import
  // wrote.
  void Rebuild() {
    if (PdfSourceFileName.empty()) return;
    imageShown_ = false;
    Paint();
    PdfImportRun(PdfSourceFileName, PdfModuleFolder + kPdfResultName,
                 PdfModuleFolder + kPdfPreviewName, PdfCurrentPage);
    imageShown_ = preview_;
    Paint();
  }

  void ShowLog() {
    std::string text = PdfConversionLog + GetText(kTextDirectory, -39) + " " + PdfModuleFolder + "\r\n";
    ShowMessageBoxLong(GetText(kTextLogCaption, -39), text.c_str(), 0);
    Paint();
  }

  void Click(int16_t x, int16_t y) {
    WaitMouseRelease();
    // The import label and the take-over button both only set done_; the window then ends the same
    // way as with Escape.
    if (ButtonContains(ImportLabel(), x, y)) {
      done_ = true;
      return;
    }
    for (int i = 0; i < kMenuCount; ++i) {
      if (!ButtonContains(MenuButton(i), x, y)) continue;
      switch (i) {
        case kOpen: Open(); break;
        case kTakeExit: done_ = true; break;
        case kPreview:
          preview_ = !preview_;
          Layout(true);
          // Switching the preview off clears imageShown_, so after switching it on again the field
          // stays blank until the next Rebuild.
          imageShown_ = preview_ && imageShown_;
          Paint();
          break;
        case kRebuild: Rebuild(); break;
        case kInfo: {
          const std::string text = GetText(kTextInfo1, -39) + "\r\n" + GetText(kTextInfo2, -39);
          ShowMessageBoxLong(MenuText(kInfo), text.c_str(), 0);
          Paint();
          break;
        }
        case kLogInfo: ShowLog(); break;
        case kHelp:
          ShowMessageBoxLong(MenuText(kHelp), PdfHelpText.c_str(), 0);
          Paint();
          break;
        default: break;
      }
    }
  }

  // With two or more pages the page field does the waiting; otherwise the loop polls for a key or
  // a mouse button itself.
  void Loop() {
    while (!done_) {
      uint8_t exit = kExitNone;
      if (PdfPageCount >= 2) {
        std::string text = pageText_;
        EditField(column_, row_, 3, kFieldText, text, kFieldWhite, kFieldBlack, exit);
        // Runs before the exit code is looked at, so the text the field hands back takes effect
        // even when the window is about to close.
        PageChange(text);
      } else {
        uint8_t buttons = kButtonNone;
        while (!KeyPressed() && (buttons = PollMouseButtons()) == kButtonNone) {
        }
        // As in the fields: the right button leaves like Escape.
        if (buttons != kButtonNone && buttons != kButtonLeft) {
          WaitMouseRelease();
          exit = kExitCancel;
        } else if (KeyPressed()) {
          // A special key arrives as 0 followed by a second code. That code is read and dropped,
          // so it cannot be taken for a key of its own in the next round.
          const uint8_t key = ReadKey();
          if (key == 27) exit = kExitCancel;
          else if (key == 0 && KeyPressed()) ReadKey();
        }
      }
      if (exit == kExitCancel) break;  // closing the window takes the vectors over
      int16_t x = 0, y = 0;
      // The polling above stops at a left press without acting on it; position and action follow
      // here.
      if (PollMouse(x, y) == kButtonLeft) Click(x, y);
    }
  }

  TWindowRec w_;
  int32_t fx_ = 0, fy_ = 0;
  bool preview_ = true, imageShown_ = false, done_ = false;
  int32_t imageW_ = 0, imageH_ = 0;
  int32_t areaLeft_ = 0, areaWidth_ = 0, areaTop_ = 0, areaHeight_ = 0;
  // The panel is the part of the area the drawing fills; it equals the area until
  // FitPanelToDrawing shrinks it.
  int32_t panelL_ = 0, panelT_ = 0, panelW_ = 0, panelH_ = 0;
  int16_t column_ = 0, row_ = 0;
  std::string pageText_ = "1";
  std::string caption_ = GetText(kTextCaption, -39);
};

}  // namespace

std::function<bool(std::string&)> PdfChooseFileHook;

// The whole text must be a number, so "3a" gives 1, and so does anything from 100000 up. With 5
// pages "7" gives 5; a page count of 0 still gives 1.
int32_t CorrectedPdfPage(const std::string& text, int32_t pageCount) {
  char* end = nullptr;
  const long v = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
  int32_t page = (end && *end == '\0' && v > 0 && v < 100000) ? int32_t(v) : 1;
  if (page > pageCount) page = std::max(1, pageCount);
  return page;
}

void RunPdfImportWindow() {
  PdfWindow window;
  window.Run();
}

}  // namespace zarn
