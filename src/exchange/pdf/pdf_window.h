// The PDF import window: the user picks a PDF or Illustrator file and a
// page, sees the page's preview picture beside the converted vectors, and
// closes the window to take the vectors into the drawing. Built with the
// program's own windows, buttons and fields.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Runs the window modally; afterwards the preview picture is deleted.
void RunPdfImportWindow();

// The page field's text as a page: not a number or 0 or less gives 1, a
// value above the page count gives the page count.
int32_t CorrectedPdfPage(const std::string& text, int32_t pageCount);

}  // namespace zarn

#include <functional>

namespace zarn {

// Chooses the file to convert (the file dialog unless a test sets another);
// false when cancelled.
extern std::function<bool(std::string& chosen)> PdfChooseFileHook;
// The file converted last, kept between imports.
extern std::string PdfSourceFileName;

}  // namespace zarn
