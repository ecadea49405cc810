// Small pictures of the program's vector files for the file dialog's
// preview pane and the library browser's tiles: element files (13- and
// 9-byte records), drawing files with their text lines, SOR programs
// (converted first) and the note of project files. Drawing is relative to
// the current viewport: (0, 0) is the box's top-left corner.
//
// Every preview is silent: a missing, short or damaged file draws nothing or
// only the background, and no preview writes any of the user's work files;
// a preview that needs a scratch file uses one of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "ui/buttons.h"

namespace zarn {

// The scratch file of the SOR preview (never the work file VekAR2.TMP).
inline constexpr const char* kSorPreviewFile = "PrevSor.TMP";

// Colour numbers of the previews.
inline constexpr int16_t kPreviewLineColour = 274;
inline constexpr int16_t kPreviewAxisColour = 14;
inline constexpr int16_t kPreviewLabelColour = 13;
inline constexpr int16_t kDialogPreviewFill = 261;
inline constexpr int16_t kTilePreviewFill = 15;
// Fill colour that asks for the grey gradient bar instead of a plain fill.
inline constexpr int16_t kGradientFill = -1;
// Fill colour that leaves the background as it is.
inline constexpr int16_t kNoPreviewFill = -2;

// Sets the viewport to the inside of a box given relative to the current
// viewport, and puts the viewport held before back when it goes. The framed
// previews draw through it.
class PreviewBoxViewport {
 public:
  explicit PreviewBoxViewport(const TButtonRec& box);
  ~PreviewBoxViewport();
  PreviewBoxViewport(const PreviewBoxViewport&) = delete;
  PreviewBoxViewport& operator=(const PreviewBoxViewport&) = delete;
  // The box of the plain form: the same corner, X2 and Y2 reduced by 2.
  static TButtonRec Inner(const TButtonRec& box);

 private:
  int32_t originX_ = 0, originY_ = 0;
  int32_t clip_[4] = {0, 0, 0, 0};
  int16_t remembered_[4] = {0, 0, 0, 0};
};

// The Escape question of the preview loops, asked only when Esc is the next
// key waiting: keys typed into the dialog meanwhile stay in the queue.
bool PreviewEscape();

// "<dx>mm x <dy>mm" with three decimals each, cut to 25 characters.
std::string PreviewSizeText(float dx, float dy);
// The label in colour 13, right-aligned at the top of a box w pixels wide.
void DrawPreviewSizeLabel(const std::string& text, int32_t w);

// An element file (.LG1/.TMP 13-byte, .Z2R/.PLI 9-byte records) scaled into
// the box on the fill colour (kGradientFill: the gradient bar), dotted axes
// through the origin, and with the flag its size label. Nothing, not even
// the background, when the extents have no width or height.
void DrawElementPreview(const std::string& path, const TButtonRec& box, int16_t fillColour,
                        bool sizeLabel);
void FramedElementPreview(const std::string& path, const TButtonRec& box);

// A SOR program converted into the preview's scratch file and drawn.
void DialogSorPreview(const std::string& path, const TButtonRec& box);
void FramedSorPreview(const std::string& path, const TButtonRec& box);

// A native drawing file: its work area fitted into the box, its text lines
// rendered in their stroke fonts where the font exists, its layer data as
// lines; the view and every other global it changes are put back.
void DrawDrawingPreview(const std::string& path, const TButtonRec& box, int16_t fillColour,
                        bool sizeLabel);
void FramedDrawingPreview(const std::string& path, const TButtonRec& box);
// FitViewToBox for the preview: one scale for both axes, no tool cursor,
// the drawing area not cleared.
void FitViewToPreview(const TBoxRec& box);

// The text of a project file: up to four lines of at most 50 characters
// (LF ignored, CR ends a line); none when the first byte is not 2.
std::vector<std::string> ReadProjectNote(const std::string& path);
// Writes those lines in black, each cut to fit the box, 14 pixels apart.
void DrawProjectNote(const std::string& path, const TButtonRec& box);

// Clears the status line and writes the text into its line 1.
void ShowStatusNote(const std::string& text);

// Multiplies X, Y and Z of every record of a 13-byte element file by the
// factor and writes the file back.
void ScaleElementFile(const std::string& path, float factor);

// The preview of a file of the program's own kinds by its upper-case
// extension: what the file dialog's preview callback draws.
void DrawPreviewByExtension(const TButtonRec& box, const std::string& path,
                            const std::string& ext);

}  // namespace zarn
