/*
 * Turns one layer and the sign's text lines on it into a single element file. Existing contours
 * are drawn and copied first; then the text-line file supplies each line of that layer, which gets
 * its frame and is converted to elements in the same target. The selection routines reuse a
 * selection that already holds enough records and otherwise render the current layer into it.
 * Failures travel through PendingErrorCode, which stops the copying and the text loop once it is
 * positive.
 */
#include "signs/sign_render.h"

#include <algorithm>
#include <vector>

#include "drawing/selection.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/contour_engine_hooks.h"
#include "foundation/folders.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

constexpr int32_t kCopyMode = platform::kRop2CopyPen;

// Copies the layer file into the open target, pen-up links as moves.
void CopyLayerRecords(const std::string& layerFile, int16_t target) {
  int16_t source = 0;
  OpenElementFile(layerFile, 1, source, 0);
  if (source == 0) return;
  uint16_t n = 0;
  do {
    ReadElementRecords(source, kElementBlock, n);
    for (uint16_t i = 0; i < n; ++i) {
      TElementRec& r = ElementBuffer[i];
      // A draw record with Z at -10000 or below marks a pen-up link. It becomes a move with Z 0,
      // so the marker depth does not reach the target.
      if (r.Op == kOpDraw && r.Z <= -10000.0f) {
        r.Op = kOpMove;
        r.Z = 0.0f;
      }
    }
    uint16_t written = 0;
    if (n > 0) WriteElementRecords(target, n, written);
  } while (n == kElementBlock && PendingErrorCode <= 0);
  CloseFile(source);
}

}  // namespace

void RenderSignToFile(const std::string& target, int16_t layer) {
  PendingErrorCode = 0;
  std::string layerFile;
  LayerFileName(layer, layerFile);
  const bool hasRecords = FileExists(layerFile) && GetFileSize(layerFile) >= int64_t(kElementRecSize);
  // Drawn before the buffer is taken: drawing holds the shared buffer itself.
  if (hasRecords) DrawElementFile(layerFile, kCopyMode, LayerColour(layer), 0);

  std::vector<int16_t> layers;
  TFileVar sign;
  const std::string signFile = WorkFolder + kTextLineFileName;
  if (FileExists(signFile)) {
    Assign(sign, signFile);
    Reset(sign, 1, 0);
  }
  if (sign.IsOpen()) {
    TDrawingHeaderRec header{};
    uint32_t got = 0;
    BlockRdL(sign, &header, sizeof header, got);
    if (got == sizeof header) {
      SignHeader = header;
      const int16_t lines = header.LineCount;
      // The count from the file is clamped before it sizes the vector, so a negative one gives no
      // lines and a large one at most kMaxTextLines.
      layers.assign(size_t(std::clamp<int16_t>(lines, 0, kMaxTextLines)), -1);
      ReadTextLineLayers(sign, int16_t(layers.size()), layers.data());
    }
  }

  AllocRecordBuffer(1, 1);
  int16_t out = 0;
  OpenElementFile(target, 2, out, 0);
  if (out != 0) {
    if (hasRecords) CopyLayerRecords(layerFile, out);
    const int16_t count = int16_t(layers.size());
    // Each call gives the number of another line on this layer, until a result of 0 or less ends
    // the loop.
    for (int16_t n = TakeLayerEntry(layer, count, layers.data()); n > 0 && PendingErrorCode <= 0;
         n = TakeLayerEntry(layer, count, layers.data())) {
      ReadTextLine(sign, n, CurrentTextLine);
      ClearTextLineExtra(CurrentTextFrame);
      if (TextLineInvalid(CurrentTextLine)) continue;
      TextLineFrame(SignHeader, CurrentTextLine, CurrentTextFrame, true, kCopyMode,
                    BackgroundColour);
      SetColorMode(kCopyMode, LayerColour(layer));
      TextLineToElements(SignHeader, CurrentTextLine, CurrentTextFrame, out);
    }
    CloseFile(out);
  }
  if (sign.IsOpen()) Close(sign);
  AllocRecordBuffer(1, 0);
}

// Not a pure test: a selection with fewer than two records also loses its active flag.
bool SelectionIsValid() {
  if (SelectionActive != 0 && CountElementRecords(SelectionFilePath()) > 1) return true;
  SelectionActive = 0;
  return false;
}

int32_t RenderSignToSelection() {
  const std::string selection = SelectionFilePath();
  if (SelectionIsValid()) {
    WriteStatusLine(0, GetText(3738, -39), 261, 12);
    return CountElementRecords(selection);
  }
  RenderSignToFile(selection, CurrentLayer);
  const int32_t count = FileExists(selection) ? CountElementRecords(selection) : 0;
  if (count < 2) {
    ShowWarning(GetText(42, -39));
    // Set after rendering, since RenderSignToFile clears the code at its start.
    PendingErrorCode = 1;
  }
  return count;
}

void InstallSignRenderHooks() {
  CountTextLinesHook = CountTextLines;
  RenderSignToFileHook = RenderSignToFile;
}

}  // namespace zarn
