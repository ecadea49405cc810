// Pictures beside the controls: picture files (BMP, GIF, JPEG) fitted into a
// screen box, uncompressed 8-bit BMP files drawn fast with an optional
// transparent colour and fading, and members of the program's two picture
// archives, extracted into temporary files, drawn and deleted again.
//
// Below the display routines sit the picture loaders every module reads
// pictures through (rows of 16-bit values, grey or palette indices), the
// GIF-to-BMP converter and the picture-archive reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_primitives.h"
#include "ui/buttons.h"
#include "ui/picture_decoding.h"

namespace zarn {

// --- Rasters -----------------------------------------------------------------------------

// One row of 16-bit values per picture row, row 0 at the top. Grey rasters
// hold 0 (black) to 255 (white), or a hundredfold value in fine mode; palette
// rasters hold palette indices.
using TRasterRows = std::vector<std::vector<int16_t>>;

// Pending error code of the grey loaders for pictures of 32 bits per pixel.
inline constexpr int32_t kErrPictureFormat = 200;

// round(0.11 blue + 0.59 green + 0.30 red), halves to even.
int16_t GreyOfPixel(uint8_t blue, uint8_t green, uint8_t red);
// 11 blue + 59 green + 30 red.
int16_t GreyOfPixelFine(uint8_t blue, uint8_t green, uint8_t red);

// A decoded picture as grey values: 1 bit gives 255 for a set bit whatever
// the palette, 4 and 8 bits the grey of their palette entry, 15, 16 and 24
// bits the grey formula of the mode (0 normal, 1 fine); 32 bits set the
// pending error code 200 and give no raster. Width and height are 0 when
// there is no raster.
void BitmapToGreyRaster(const TDecodedPicture& picture, int16_t mode, int32_t& width,
                        TRasterRows& rows, int32_t& height);
// A decoded picture as palette indices: 8 bits keep their index and hand over
// the palette, 24 and 32 bits give their normal grey, 1 bit 255 and 0; other
// formats give no raster and no error code.
void BitmapToIndexedRaster(const TDecodedPicture& picture, int32_t& width, int32_t& height,
                           TPicturePalette& palette, TRasterRows& rows);

// The loaders: decode the file and convert it as above. A file that cannot
// be read or decoded gives width and height 0 and a session-log line that
// names the file and the reason. `palette` is left alone unless the picture
// has one of its own.
void LoadBmpGreyRaster(const std::string& name, int16_t mode, int32_t& width, TRasterRows& rows,
                       int32_t& height);
void LoadGifGreyRaster(const std::string& name, int16_t mode, int32_t& width, TRasterRows& rows,
                       int32_t& height);
void LoadJpegGreyRaster(const std::string& name, int16_t mode, int32_t& width, TRasterRows& rows,
                        int32_t& height);
void LoadBmpIndexedRaster(const std::string& name, int32_t& width, int32_t& height,
                          TPicturePalette& palette, TRasterRows& rows);
void LoadGifIndexedRaster(const std::string& name, int32_t& width, int32_t& height,
                          TPicturePalette& palette, TRasterRows& rows);
// Frees the rows and the table (the sizes are not needed by the containers).
void FreeGreyRaster(int32_t width, int32_t height, TRasterRows& rows);

// Loads the GIF picture and writes it as an 8-bit BMP with the GIF's
// palette; nothing is written when the GIF cannot be read.
void ConvertGifToBmp(const std::string& gifName, const std::string& bmpName);

// The colour of entry `index` of a 256-entry palette as 0x00RRGGBB (red in
// bits 16-23); an index outside 0..255 gives black.
uint32_t PaletteEntryColour(const TPicturePalette& palette, int32_t index);

// --- Picture archives ---------------------------------------------------------------------

// The archive of dialog and about-window pictures, and that of the module
// header pictures and logos.
inline constexpr const char* kPictureArchive = "VNSBild.DAT";
inline constexpr const char* kProgramPictureArchive = "VNSBiPrg.DAT";
// The two logo members of the program picture archive: the wide one shown
// for product line 13 (185 x 44 pixels) and the standard one (97 x 60).
inline constexpr const char* kWideLogoMember = "LogoBreit.gif";
inline constexpr const char* kLogoMember = "Logo.gif";

// a to z become A to Z, in place.
void UpperCaseString(std::string& s);
// Copies the member (names compared in upper case) into the destination
// file, which is created anew, empty, found or not; 1 when found, else 0.
// A missing archive leaves the pending error code of the file wrappers.
int32_t ExtractArchiveMember(const std::string& archiveName, const std::string& memberName,
                             const std::string& destinationName);

// --- Display -------------------------------------------------------------------------------

// The temporary files of the archive front ends, in the current folder.
inline constexpr const char* kBoxTempName = "_BildDat";         // + the member's extension
inline constexpr const char* kExtractTempName = "_BildDath";    // + the member's extension
inline constexpr const char* kConvertedTempName = "_BildDat.BMP";

// The scale that fits a width x height picture into the box less the margin
// on every side, keeping its proportions (0 when nothing fits).
float PictureFitScale(const TButtonRec& box, int16_t margin, int32_t width, int32_t height);

// Fits a BMP, GIF or JPEG file into the box, less the margin on every side;
// nothing is drawn outside the clip the caller draws with.
// A missing file is logged ("ZImage . Datei <name> nicht gefunden!"); other
// extensions draw nothing. Stops early while ViewInterrupt is set.
void DrawPictureFile(const std::string& name, const TButtonRec& box, int16_t margin);

// Draws an uncompressed 8-bit BMP file at (x, y), at most width x height
// pixels, rows from the top of the picture. Key mode 256 leaves the pixels
// of the top-left pixel's palette index untouched (transparent) and pales
// the others by the fade (1.0 unchanged); any other key mode draws opaque.
// Files of any other kind are ignored.
void ShowIndexedBmp(const std::string& name, int16_t keyMode, int16_t x, float fade, int16_t y,
                    int16_t width, int16_t height);

// Extracts the member, converts a GIF member into an 8-bit BMP and draws it
// with ShowIndexedBmp in transparent mode; the temporary files are deleted.
// `unused` is kept for the callers' argument lists.
void ShowArchivePicture(const std::string& archiveName, const std::string& memberName, int16_t x,
                        int16_t y, int16_t width, int16_t height, int16_t unused, float fade);
// A member of the program picture archive in the lower right corner of the
// rectangle, when it fits.
void ShowCornerArchivePicture(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                              const std::string& memberName, int16_t unused, float fade,
                              int16_t width, int16_t height, int16_t margin);
// The maker's logo in the lower right corner of the rectangle.
void DrawLogo(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float fade);
// Extracts the member to "_BildDat" plus its extension, fits it into the box
// (x, y)-(x + width, y + height) without margin and deletes the file.
void ShowArchivePictureInRect(const std::string& archiveName, const std::string& memberName,
                              int16_t x, int16_t y, int16_t width, int16_t height);
// The same with the box given by its corners and a margin.
void ShowArchivePictureInBox(const std::string& archiveName, const std::string& memberName,
                             int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t margin);
// By the last four characters of the name, compared exactly: ".hpx" and
// ".BMP" files through ShowIndexedBmp, ".GIF" and ".JPG" members of the
// dialog picture archive, anything else as the bitmap resource of that name.
void DrawDialogPicture(const std::string& name, int16_t x, int16_t y, int16_t width,
                       int16_t height, int16_t keyMode);
// Erases the file (checked) when it exists.
void DeleteFileIfPresent(const std::string& name);

// The extension of a file name with its dot ("" when none), as written and upper-cased.
std::string FileExtension(const std::string& name);
std::string UpperExtension(const std::string& name);

// The routines here that rename, copy or erase a file, for the source check
// that finds every move of the current relief.
inline constexpr platform::TFileRoutine kPictureFileRoutines[] = {
    {"", "DeleteFileIfPresent", platform::TFileDeed::Erase, 0},
};

}  // namespace zarn
