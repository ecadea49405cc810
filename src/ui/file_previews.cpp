/*
 * Draws small previews of files into a box: element files, SOR programs, drawings and project
 * notes here, relief, picture, STL and TIFF files through other modules. DrawPreviewByExtension
 * chooses the routine. A SOR program is first converted to a scratch element file and then drawn
 * like one. Element and drawing previews share one path: fit the extents to the box, fill, draw
 * the axes, then pass each record from ForEachRecordBlock to DrawPreviewRecord. They draw from 0,
 * 0 and take just the size from the box, so the viewport must be set before; the Framed forms do
 * that with PreviewBoxViewport. DrawDrawingPreview also borrows the program's global view state
 * and puts it back on return.
 */
#include "ui/file_previews.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "exchange/machines/sor_reader.h"
#include "fonts/font_file.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/work_poll.h"
#include "platform/files.h"
#include "ui/info_panel.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/relief_previews.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr size_t kProjectLines = 4;
constexpr size_t kProjectLineLength = 50;
// Also sets how often Escape is looked at: once after each full block, which is 65000 bytes with
// 13-byte records.
constexpr size_t kBlockRecords = 5000;

// Callers take an empty result as "nothing to preview" and return before they touch the box.
std::string ExistingPath(const std::string& path) {
  if (path.empty()) return "";
  return platform::FindFileCaseInsensitive(platform::ToHostPath(path));
}

// The extension with its dot, in upper case (ASCII letters only). A dot before the last slash
// belongs to a folder, so "parts.old/plate" gives an empty text.
std::string UpperExt(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return ext;
}

// Reads records of `size` bytes (13 or 9) from `offset` on, at most `bytes`
// of them, in blocks of 5000, handing each to f as an element record (Z 0
// for 9-byte records). Stops after a block that was not full, at a partial
// record, or when Esc is confirmed.
template <typename F>
void ForEachRecordBlock(std::ifstream& in, size_t size, uint64_t offset, uint64_t bytes, F f) {
  // A whole number of records, so no record is split between two blocks.
  std::vector<char> buffer(kBlockRecords * size);
  // An earlier read that ran into the end of the file leaves the fail bit set, and seekg does
  // nothing while it is.
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  uint64_t left = bytes;
  while (left >= size) {
    // Rounds the rest down to whole records: with 30 bytes left and 13-byte records it asks for
    // 26. Callers without a known end pass UINT64_MAX, and the short read at the end of the file
    // stops the loop.
    const uint64_t want = std::min<uint64_t>(buffer.size(), left - left % size);
    in.read(buffer.data(), static_cast<std::streamsize>(want));
    // The division drops a record cut off by the end of the file.
    const size_t got = static_cast<size_t>(in.gcount()) / size;
    for (size_t i = 0; i < got; ++i) {
      TElementRec r{};
      const char* p = buffer.data() + i * size;
      r.Op = static_cast<uint8_t>(p[0]);
      // The coordinates stand at odd offsets behind the one-byte Op, so they are copied rather
      // than read through a float pointer.
      std::memcpy(&r.X, p + 1, 4);
      std::memcpy(&r.Y, p + 5, 4);
      if (size == sizeof(TElementRec)) std::memcpy(&r.Z, p + 9, 4);
      f(r);
    }
    left -= got * size;
    // A short block ends the loop before Escape is asked for, so a file of fewer than 5000 records
    // is drawn without looking at the keys.
    if (got < kBlockRecords || PreviewEscape()) return;
  }
}

// A pixel of a mapped coordinate; values that are not numbers or far off
// the box stay far off (the viewport clips them).
int32_t PixelOf(double v) {
  // Written as "not greater" so that NaN, for which every comparison is false, is caught here too.
  // Both limits keep the cast below within the range of int32_t.
  if (!(v > -1.0e6)) return -1000000;
  if (v > 1.0e6) return 1000000;
  return static_cast<int32_t>(std::nearbyint(v));
}

// Steps 4 and 5 of both vector previews: draws, moves, skips.
void DrawPreviewRecord(const TElementRec& r, bool wide, int32_t x, int32_t y) {
  // Op 14 draws in 13-byte records only. An Op that neither draws nor is 11 leaves the pen where
  // it was.
  const bool draws = r.Op == 10 || r.Op == 12 || r.Op == 18 || (wide && r.Op == 14);
  if (draws) {
    // In 13-byte records a Z that rounds to -10000 or -10001 turns a drawing Op into a move. The
    // 9-byte records store no Z, so the test is not made for them.
    const double z = std::nearbyint(double(r.Z));
    if (wide && (z == -10000.0 || z == -10001.0))
      MoveToXY(x, y);
    else
      LineToXY(x, y);
  } else if (r.Op == 11) {
    MoveToXY(x, y);
  }
}

void FillPreview(int16_t fillColour, int32_t w, int32_t h) {
  // The two special values are tested first because they are not colours: one leaves the
  // background as it is, the other draws the gradient bar.
  if (fillColour == kNoPreviewFill) return;
  if (fillColour == kGradientFill) {
    DrawGradientBar(0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h));
    return;
  }
  SetFillStyle(1, fillColour);
  DrawFilledRect(0, 0, w, h);
}

// Draws the lines X = 0 and Y = 0, each only when its pixel lies inside the box. It also leaves
// the solid line style, the line colour and the pen at 0, 0 for the records that follow;
// DrawElementPreview sets none of these itself, so this call must stay before its records.
void DrawPreviewAxes(int32_t x0, int32_t y0, int32_t w, int32_t h) {
  SetColor(kPreviewAxisColour);
  SetLineStyle(4, 0x3333, 1);
  if (x0 >= 0 && x0 < w - 1) DrawLine(x0, 0, x0, h - 1);
  if (y0 >= 0 && y0 < h - 1) DrawLine(0, y0, w - 1, y0);
  SetLineStyle(0, 0, 1);
  SetColor(kPreviewLineColour);
  MoveToXY(0, 0);
}

}  // namespace

// --- Viewports of the framed forms ------------------------------------------------------

PreviewBoxViewport::PreviewBoxViewport(const TButtonRec& box) {
  platform::Canvas& c = CurrentCanvas();
  // Origin, clip and remembered viewport are saved before SetViewPort changes the canvas. The box
  // counts from the current origin, so that origin is added to its corners.
  originX_ = c.Origin().x;
  originY_ = c.Origin().y;
  const platform::Rect clip = c.ClipRect();
  clip_[0] = clip.left;
  clip_[1] = clip.top;
  clip_[2] = clip.right;
  clip_[3] = clip.bottom;
  std::copy(std::begin(RememberedViewPort), std::end(RememberedViewPort), remembered_);
  // The inside runs to X2 - 1 and Y2 - 1 inclusive; the device's clip
  // excludes its right and bottom edge.
  SetViewPort(originX_ + box.X1 + 1, originY_ + box.Y1 + 1, originX_ + box.X2,
              originY_ + box.Y2);
}

// Puts the canvas back in a fixed order: the saved clip is set while the origin is 0, 0, so that
// its numbers are not shifted, and the old origin follows.
PreviewBoxViewport::~PreviewBoxViewport() {
  platform::Canvas& c = CurrentCanvas();
  c.SetOrigin(0, 0);
  c.ClearClip();
  c.SetClip(platform::Rect{clip_[0], clip_[1], clip_[2], clip_[3]});
  c.SetOrigin(originX_, originY_);
  std::copy(std::begin(remembered_), std::end(remembered_), RememberedViewPort);
}

// Shrinks the box so that its width and height name the last visible column and row of the
// viewport. A box from X 10 to 110 gives a viewport of 99 columns, 0 to 98, and the inner box has
// the width 98.
TButtonRec PreviewBoxViewport::Inner(const TButtonRec& box) {
  TButtonRec inner = box;
  inner.X2 = static_cast<int16_t>(box.X2 - 2);
  inner.Y2 = static_cast<int16_t>(box.Y2 - 2);
  return inner;
}

// True only when Escape is the first key in the queue and the user confirms. Another key at the
// head is looked at but not taken out here.
bool PreviewEscape() {
  if (!KeyPressedDuringWork() || KeyQueue[0] != 27) return false;
  return CheckEscAbortView();
}

// --- Size label ------------------------------------------------------------------------

std::string PreviewSizeText(float dx, float dy) {
  std::string a, b;
  RealToText(0, 3, a, dx);
  RealToText(0, 3, b, dy);
  std::string text = a + "mm x " + b + "mm";
  // Limits the label to 25 characters, which DrawPreviewSizeLabel counts as 200 pixels.
  if (text.size() > 25) text.resize(25);
  return text;
}

void DrawPreviewSizeLabel(const std::string& text, int32_t w) {
  SetColor(kPreviewLabelColour);
  SetTransparentText(true);
  // Right-aligned by counting 8 pixels for each character: 25 characters begin at w - 202.
  OutTextXY(w - 8 * static_cast<int32_t>(text.size()) - 2, 1, text);
  ResetWriteMode();
}

// --- Element files ---------------------------------------------------------------------

void DrawElementPreview(const std::string& path, const TButtonRec& box, int16_t fillColour,
                        bool sizeLabel) {
  const std::string found = ExistingPath(path);
  if (found.empty()) return;
  const std::string ext = UpperExt(path);
  // The extension alone decides the record layout: .LG1 and .TMP hold 13-byte records with Z, .Z2R
  // and .PLI 9-byte records without it.
  const bool wide = ext == ".LG1" || ext == ".TMP";
  if (!wide && ext != ".Z2R" && ext != ".PLI") return;
  std::ifstream in(found, std::ios::binary);
  if (!in.is_open()) return;
  TBox3DRec extents{};
  GetAnyFileBox3D(path, extents);
  const double dx = double(extents.Max.X) - extents.Min.X;
  const double dy = double(extents.Max.Y) - extents.Min.Y;
  // Extents without width or height, or not finite, would give no usable scale. The negated
  // comparisons also catch NaN. Returning here, before the fill, leaves the box as it was.
  if (!(dx > 0.0) || !(dy > 0.0) || !std::isfinite(dx) || !std::isfinite(dy)) return;
  const int32_t w = box.X2 - box.X1, h = box.Y2 - box.Y1;
  FillPreview(fillColour, w, h);
  // The smaller of the two scales keeps the whole file in the box without distortion. With w 203,
  // h 80 and extents of 100 by 50, the choice is between 2.0 and 1.6, so 1.6 is used.
  const double scale = std::min((w - 3) / dx, h / dy);
  const double minX = extents.Min.X, minY = extents.Min.Y;
  // The zero point is mapped just as the records are below. Y is taken from h because rows count
  // downwards while the file's Y counts upwards.
  DrawPreviewAxes(PixelOf(-minX * scale), h - PixelOf(-minY * scale), w, h);
  const size_t size = wide ? sizeof(TElementRec) : sizeof(TProfilePointRec);
  ForEachRecordBlock(in, size, 0, UINT64_MAX, [&](const TElementRec& r) {
    DrawPreviewRecord(r, wide, PixelOf((r.X - minX) * scale), h - PixelOf((r.Y - minY) * scale));
  });
  if (sizeLabel) DrawPreviewSizeLabel(PreviewSizeText(float(dx), float(dy)), w);
}

void FramedElementPreview(const std::string& path, const TButtonRec& box) {
  // Waiting messages are handled first, while origin and clip are still the caller's.
  PumpMessages();
  PreviewBoxViewport viewport(box);
  DrawElementPreview(path, PreviewBoxViewport::Inner(box), kTilePreviewFill, true);
}

// --- SOR programs ----------------------------------------------------------------------

namespace {

// The reader asks for Escape at every line; looking for input that often
// would let a click on the dialog pass unseen while the preview draws, so
// only every 256th question looks.
bool SorPreviewEscape() {
  // The count runs on from one conversion to the next, so the first look in a conversion may come
  // after fewer than 256 questions.
  static uint32_t asked = 0;
  return ++asked % 256 == 0 && PreviewEscape();
}

// Converts the SOR program into the preview's scratch file; true when both
// files exist afterwards.
bool ConvertSorForPreview(const std::string& path, std::string& scratch) {
  scratch = WorkFolder + kSorPreviewFile;
  // Creates the scratch file empty, or empties the one left by the last preview, so that an older
  // program's elements cannot appear. The unnamed stream closes at the end of this statement,
  // before the reader writes to the file.
  std::ofstream(platform::ResolvePathForCreate(platform::ToHostPath(scratch)),
                std::ios::binary | std::ios::trunc);
  std::string unknown;
  int16_t code = 0;
  // The keys typed meanwhile belong to the dialog showing the preview.
  ReadSorProgram(path, scratch, unknown, code, 255, SorPreviewEscape);
  // The reader's code and unknown text are not examined: true means that both files exist, not
  // that the conversion was complete.
  return !ExistingPath(path).empty() && !ExistingPath(scratch).empty();
}

}  // namespace

void DialogSorPreview(const std::string& path, const TButtonRec& box) {
  std::string scratch;
  // The conversion comes before the viewport is set, so the reader runs with the caller's origin
  // and clip.
  if (!ConvertSorForPreview(path, scratch)) return;
  PumpMessages();
  PreviewBoxViewport viewport(box);
  // The scratch file carries .TMP: 13-byte records.
  DrawElementPreview(scratch, PreviewBoxViewport::Inner(box), kDialogPreviewFill, false);
}

void FramedSorPreview(const std::string& path, const TButtonRec& box) {
  std::string scratch;
  // The answer is not needed, because DrawElementPreview looks for the scratch file itself.
  ConvertSorForPreview(path, scratch);
  FramedElementPreview(scratch, box);
}

// --- Drawing files ---------------------------------------------------------------------

void FitViewToPreview(const TBoxRec& box) {
  // The size comes from the global drawing area, so SetDrawingArea must have run before, as in
  // DrawDrawingPreview.
  const int32_t w = int32_t(ScreenRight) - ScreenLeft;
  const int32_t h = int32_t(ScreenBottom) - ScreenTop;
  const float width = box.Max.X - box.Min.X, height = box.Max.Y - box.Min.Y;
  // The height in drawing units that the view must cover. A box of 200 by 50 in an area of 400 by
  // 300 pixels needs 200 * 300 / 400 = 150 for its width, which is more than its height of 50, so
  // m is 150.
  const float m = w > 0 ? std::max(width * float(h) / float(w), height) : 0.0f;
  if (w < 10 || h < 10) {
    // Too few pixels for a useful fit: a one-unit view keeps later divisions by the scale valid.
    ScaleX = ScaleY = 1.0f;
    ViewLeft = ViewBottom = 0.0f;
    ViewRight = ViewTop = 1.0f;
  } else if (!(m > 0.001f) || !std::isfinite(m) || !std::isfinite(box.Min.X) ||
             !std::isfinite(box.Min.Y)) {
    // Empty or non-finite extents get a fixed view of 40 by 30 units at scale 1.
    ScaleX = ScaleY = 1.0f;
    ViewLeft = ViewBottom = 0.0f;
    ViewRight = 40.0f;
    ViewTop = 30.0f;
  } else {
    // As FitViewToBox: the width measured in heights of the area.
    ScaleY = float(h - PixelMargin) / m;
    ScaleX = ScaleY;
    // Moves the view left and down by half the margin, so that the drawing does not touch the edge
    // of the area.
    const float half = float(PixelMargin / 2);
    ViewLeft = box.Min.X - half / ScaleX;
    ViewBottom = box.Min.Y - half / ScaleY;
    ViewRight = ViewLeft + float(w) / ScaleX;
    ViewTop = ViewBottom + float(h) / ScaleY;
    StoredView = box;
  }
  PenX = PenY = 0.0f;
  MovePending = 1;
}

namespace {

// Everything the drawing preview changes, put back when it ends.
struct SavedViewState {
  // The member initialisers copy the globals at the moment the object is made, so it must be
  // declared before the first change. The destructor then restores them on every way out.
  float viewLeft = ViewLeft, viewBottom = ViewBottom, viewRight = ViewRight, viewTop = ViewTop;
  float scaleX = ScaleX, scaleY = ScaleY;
  TScreenAreaRec area = DrawingArea();
  int16_t lastColumn = ScreenLastColumn, lastRow = ScreenLastRow, topBand = TopBandHeight;
  int16_t arcStep = ArcStepFactor;
  uint8_t curveQuality = CurveQuality;
  std::function<void()> repaint = RepaintHook;
  TBoxRec storedView = StoredView;
  float penX = PenX, penY = PenY;
  uint8_t movePending = MovePending, lastOp = LastOp;
  uint8_t frameDisplay = TextFrameDisplay;
  std::string font = GetCurrentFontFile();

  ~SavedViewState() {
    ViewLeft = viewLeft;
    ViewBottom = viewBottom;
    ViewRight = viewRight;
    ViewTop = viewTop;
    ScaleX = scaleX;
    ScaleY = scaleY;
    SetDrawingArea(area);
    ScreenLastColumn = lastColumn;
    ScreenLastRow = lastRow;
    TopBandHeight = topBand;
    ArcStepFactor = arcStep;
    CurveQuality = curveQuality;
    StoredView = storedView;
    PenX = penX;
    PenY = penY;
    MovePending = movePending;
    LastOp = lastOp;
    TextFrameDisplay = frameDisplay;
    // The text lines made their fonts current; the program's own comes back.
    if (!font.empty() && GetCurrentFontFile() != font) LoadFontFile(font);
    // Put back last, so the hook stays empty until view, area and font are the program's own
    // again.
    RepaintHook = repaint;
  }
};

void DrawDrawingTextLines(std::ifstream& in, TDrawingHeaderRec& header, uint64_t fileSize) {
  const int64_t count = std::max<int64_t>(0, header.LineCount);
  // The header's line count is not relied on alone: a header that claims 500 lines in a file with
  // room for 12 gives 12. The subtraction needs a file at least as long as the header, which the
  // caller has checked.
  const uint64_t available = (fileSize - kSignHeaderSize) / kTextLineSize;
  const int64_t lines = std::min<int64_t>(count, int64_t(available));
  in.clear();
  in.seekg(kSignHeaderSize);
  for (int64_t n = 0; n < lines; ++n) {
    TTextLineRec line{};
    if (!in.read(reinterpret_cast<char*>(&line), sizeof line)) {
      // The caller tests this code and then skips the layer data.
      PendingErrorCode = 1011;
      return;
    }
    // A single empty line stands for a drawing without text.
    if (count == 1 && TextLineEmpty(line)) return;
    SanitizeTextLine(line);
    // Text holds its length in the first byte; the length is limited to the field so that the copy
    // stays inside the record.
    std::string text(reinterpret_cast<const char*>(line.Text) + 1,
                     std::min<size_t>(line.Text[0], sizeof line.Text - 1));
    if (!TextLineHasText(text)) continue;
    if (!IsFilePresent(FontFileName(TextLineFont(line)))) continue;
    TTextFrameRec frame{};
    ClearTextLineExtra(frame);
    TextLineFrame(header, line, frame, true, platform::kRop2CopyPen, 3);
    // Letters less than 6 pixels high are left out: a height of 10 at scale 0.5 would be 5 pixels.
    if (line.Height * ScaleX >= 6.0f && !TextFrameOffScreen(frame)) {
      SetColorMode(platform::kRop2CopyPen, kPreviewLineColour);
      TextLineToElements(header, line, frame, 0);
    }
  }
}

}  // namespace

void DrawDrawingPreview(const std::string& path, const TButtonRec& box, int16_t fillColour,
                        bool sizeLabel) {
  // The layer data is skipped after a file error of this preview; an older
  // code, not yet reported, comes back unless the preview had one of its own.
  const int32_t olderError = PendingErrorCode;
  PendingErrorCode = 0;
  // Declared before the saved view state and therefore destroyed after it, so an error code set
  // while that state is put back still counts as the preview's own.
  struct KeepOlderError {
    int32_t older;
    ~KeepOlderError() {
      if (PendingErrorCode == 0) PendingErrorCode = older;
    }
  } keepOlder{olderError};
  const std::string found = ExistingPath(path);
  if (found.empty()) return;
  std::ifstream in(found, std::ios::binary);
  if (!in.is_open()) return;
  in.seekg(0, std::ios::end);
  // tellg gives -1 on failure; that becomes size 0 and ends the preview at the next test.
  const uint64_t fileSize = static_cast<uint64_t>(std::max<std::streamoff>(0, in.tellg()));
  if (fileSize < uint64_t(kSignHeaderSize)) return;
  in.seekg(0);
  TDrawingHeaderRec header{};
  static_assert(sizeof header == kSignHeaderSize);
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return;

  // Made only after the header was read, so the early returns above have no state to restore.
  SavedViewState saved;
  // The program's repaint must not run while the view globals describe the preview box.
  RepaintHook = nullptr;
  // The shared record buffer is taken only when no caller holds it.
  const bool ownsBuffer = ElementBuffer == nullptr;
  // Released at the end of the function. There is no return in between, and a new one would have
  // to release the buffer as well.
  if (ownsBuffer) AllocRecordBuffer(1, 1);
  const int32_t w = box.X2 - box.X1, h = box.Y2 - box.Y1;
  // Must come before FitViewToPreview, which reads the area's size from the globals.
  SetDrawingArea(TScreenAreaRec{0, 0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)});
  ScreenLastColumn = static_cast<int16_t>(w);
  ScreenLastRow = static_cast<int16_t>(h);
  TopBandHeight = 0;
  FitViewToPreview(header.WorkArea);

  FillPreview(fillColour, w, h);
  ArcStepFactor = 3;
  CurveQuality = 3;
  DrawPreviewAxes(PixelOf(-double(ViewLeft) * ScaleX), h - PixelOf(-double(ViewBottom) * ScaleY),
                  w, h);

  if (header.FormatVersion < 4 || header.FormatVersion > 10) {
    // For versions outside 4 to 10 the stored end of the layer data is not used: records are read
    // up to the end of the file, limited to what a 32-bit offset can hold. Only the header in
    // memory changes.
    header.SectionOffsets[1] = static_cast<int32_t>(std::min<uint64_t>(fileSize, INT32_MAX));
    header.WordSpacing = 1.0f;
  }
  // The sign renderer draws frames only while frame display is on.
  TextFrameDisplay = 1;
  DrawDrawingTextLines(in, header, fileSize);
  // The text lines may have changed colour and line style, so both are set again for the layer
  // data.
  SetColorMode(platform::kRop2CopyPen, kPreviewLineColour);
  SetLineStyle(0, 0, 1);

  const int32_t firstOffset = header.SectionOffsets[0];
  // Keeps the start within the file: a negative offset becomes 0, one past the end becomes the
  // file size.
  const uint64_t start = std::min<uint64_t>(uint64_t(std::max(0, firstOffset)), fileSize);
  // Signed, so that an end before the start is noticed: start 5000 and end 4000 give -1000, and
  // nothing is read.
  const int64_t length = int64_t(header.SectionOffsets[1]) - int64_t(start);
  if (PendingErrorCode == 0 && length > 0) {
    MoveToXY(0, 0);
    const double left = ViewLeft, bottom = ViewBottom, sx = ScaleX, sy = ScaleY;
    ForEachRecordBlock(in, sizeof(TElementRec), start, uint64_t(length),
                       [&](const TElementRec& r) {
                         DrawPreviewRecord(r, true, PixelOf((r.X - left) * sx),
                                           h - PixelOf((r.Y - bottom) * sy));
                       });
  }
  // The label shows the work area from the header, not the measured extents of the elements.
  if (sizeLabel)
    DrawPreviewSizeLabel(PreviewSizeText(header.WorkArea.Max.X - header.WorkArea.Min.X,
                                         header.WorkArea.Max.Y - header.WorkArea.Min.Y),
                         w);
  if (ownsBuffer) AllocRecordBuffer(1, 0);
}

void FramedDrawingPreview(const std::string& path, const TButtonRec& box) {
  PumpMessages();
  PreviewBoxViewport viewport(box);
  DrawDrawingPreview(path, PreviewBoxViewport::Inner(box), kTilePreviewFill, true);
}

// --- Project files ---------------------------------------------------------------------

std::vector<std::string> ReadProjectNote(const std::string& path) {
  std::vector<std::string> lines;
  const std::string found = ExistingPath(path);
  if (found.empty()) return lines;
  std::ifstream in(found, std::ios::binary);
  char head[2] = {0, 0};
  in.read(head, 2);
  // A project file must begin with the byte 2. With the 78 bytes skipped next, the note text
  // starts at byte 80.
  if (in.gcount() != 2 || head[0] != 2) return lines;
  in.ignore(78);
  if (in.gcount() != 78) return lines;
  char text[200];
  in.read(text, sizeof text);
  const size_t got = static_cast<size_t>(in.gcount());
  std::string line;
  bool open = false;
  for (size_t i = 0; i < got && lines.size() < kProjectLines; ++i) {
    const char c = text[i];
    // Only the carriage return ends a line, so a CR LF pair counts as one break. A blank line is
    // kept and takes one of the four places.
    if (c == '\n') continue;
    if (c == '\r') {
      lines.push_back(line);
      line.clear();
      open = false;
      continue;
    }
    // Characters beyond the 50th are dropped up to the next carriage return; they do not flow into
    // a new line.
    if (line.size() < kProjectLineLength) line += c;
    // Marks a last line that has no carriage return. "a", CR, LF, "b" gives two lines, while "a",
    // CR, LF gives one and no empty line after it.
    open = true;
  }
  if (open && lines.size() < kProjectLines) lines.push_back(line);
  return lines;
}

void DrawProjectNote(const std::string& path, const TButtonRec& box) {
  const std::vector<std::string> lines = ReadProjectNote(path);
  const int32_t w = box.X2 - box.X1;
  // A first cut at about 6 pixels a character, 19 characters for a width of 120; the loop below
  // then removes characters until the measured width fits.
  const int32_t maxChars = w / 6 - 1;
  SetColor(kPreviewLineColour);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = maxChars > 0 ? lines[i].substr(0, static_cast<size_t>(maxChars)) : "";
    while (!line.empty() && TextWidth(line) > w - 8) line.pop_back();
    if (line.empty()) continue;
    // Placed with the box's own corner, unlike the vector previews, which draw from 0, 0. The row
    // follows the line's index, so a blank line leaves its 14 pixels free.
    OutTextXYRaw(box.X1 + 4, box.Y1 + 4 + 14 * static_cast<int32_t>(i), line);
  }
}

// --- Helpers ---------------------------------------------------------------------------

void ShowStatusNote(const std::string& text) {
  // Cleared first so that no rest of a longer, older text stays beside the new one.
  ClearStatusLine();
  WriteStatusLine(1, text, kStatusWhite, kStatusBlack);
}

void ScaleElementFile(const std::string& path, float factor) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  // Counts whole records only. A file of 30 bytes holds two, and 26 bytes are written back; a file
  // without a whole record is left untouched.
  const size_t records = bytes.size() / sizeof(TElementRec);
  if (records == 0) return;
  bytes.resize(records * sizeof(TElementRec));
  for (size_t i = 0; i < records; ++i) {
    TElementRec r;
    std::memcpy(&r, bytes.data() + i * sizeof r, sizeof r);
    r.X *= factor;
    r.Y *= factor;
    r.Z *= factor;
    std::memcpy(bytes.data() + i * sizeof r, &r, sizeof r);
  }
  ReplaceFileBytes(path, bytes);
}

// --- Dispatch --------------------------------------------------------------------------

void DrawPreviewByExtension(const TButtonRec& box, const std::string& path,
                            const std::string& ext) {
  // The extension must come in upper case with its dot, as the comparisons are exact. One that is
  // not listed draws nothing.
  if (ext == ".SLD") {
    DrawDrawingPreview(path, box, kDialogPreviewFill, false);
  } else if (ext == ".Z2R" || ext == ".PLI") {
    DrawElementPreview(path, box, kDialogPreviewFill, false);
  } else if (ext == ".ZRL" || ext == ".ZRP" || ext == ".ZRS") {
    DrawReliefFilePreview(path, box);
  } else if (ext == ".PRO") {
    DrawProjectNote(path, box);
  } else if (ext == ".SOR") {
    DialogSorPreview(path, box);
  } else if (ext == ".PCX") {
    FramedPcxPreview(path, box);
  } else if (ext == ".BMP" || ext == ".GIF" || ext == ".JPG" || ext == ".JPEG") {
    // The number tells the picture routine the format: 0 for BMP, 1 for GIF, 2 for both JPEG
    // extensions.
    FramedPicturePreview(path, ext == ".BMP" ? 0 : ext == ".GIF" ? 1 : 2, box);
  } else if (ext == ".STL") {
    DrawStlPreview(path, box, kDialogPreviewFill, false);
  } else if (ext == ".TIF" || ext == ".TIFF") {
    DrawTiffPreview(path, box);
  }
}

}  // namespace zarn
