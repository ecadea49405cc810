/*
 * Redirects drawing into an off-screen picture and writes pictures as BMP, JPEG or GIF. Creating
 * the bitmap makes its canvas the current one; saving puts the previous canvas back and picks a
 * writer by file extension. Nested bitmaps must therefore be saved in reverse order of creation.
 * The JPEG and GIF writers take one 0x00RRGGBB value per pixel, split it into bytes for the
 * library and report failure as false, which passes through the temporary-file step to the caller.
 */
#include "raster/drawing_bitmap.h"

#include <gif_lib.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/drawing_device.h"
#include "platform/files.h"
#include "ui/picture_decoding.h"
#include "ui/picture_files.h"

namespace zarn {

namespace {

// Keeps the dot and the letter case: "A.B.JPG" gives ".JPG". A dot before the last slash belongs
// to a folder, so "pics.old/scene" gives an empty string.
std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return name.substr(dot);
}

// libjpeg reports a fatal error (a short write on a full disk among them)
// through error_exit, which must not return: it jumps back to the setjmp in
// RunJpegWrite. Only C frames of the library lie between the two, and
// RunJpegWrite holds no object with a destructor: the row buffer lives in
// the caller's frame, which the jump never leaves.
struct JpegWriteErrors {
  jpeg_error_mgr base;  // first, so that cinfo->err points at the whole record
  std::jmp_buf jump;
};

// Holds what is needed on both sides of the jump. Locals changed after setjmp have no reliable
// value after longjmp, so the compressor lives in the caller's memory instead.
struct JpegWriteJob {
  const platform::Surface* surface;
  std::FILE* file;
  int quality;
  JSAMPLE* row;  // one row of red, green, blue
  JpegWriteErrors err;
  jpeg_compress_struct cinfo;
};

void JpegWriteErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegWriteErrors*>(cinfo->err)->jump, 1);
}

// Keeps libjpeg from printing its messages to stderr.
void JpegWriteNoMessage(j_common_ptr) {}

bool RunJpegWrite(JpegWriteJob* job) {
  jpeg_compress_struct* cinfo = &job->cinfo;
  // The error handlers and the jump target are set before jpeg_create_compress, since creation can
  // already fail through error_exit.
  cinfo->err = jpeg_std_error(&job->err.base);
  job->err.base.error_exit = JpegWriteErrorExit;
  job->err.base.output_message = JpegWriteNoMessage;
  if (setjmp(job->err.jump) != 0) {
    jpeg_destroy_compress(cinfo);
    return false;
  }
  jpeg_create_compress(cinfo);
  jpeg_stdio_dest(cinfo, job->file);
  const platform::Surface& s = *job->surface;
  cinfo->image_width = JDIMENSION(s.width);
  cinfo->image_height = JDIMENSION(s.height);
  // The input colour space must be known before jpeg_set_defaults, which derives the other
  // settings from it.
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, job->quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  while (cinfo->next_scanline < cinfo->image_height) {
    // jpeg_write_scanlines advances next_scanline, so both the loop and the row address follow the
    // library's own count.
    const platform::Pixel* src = s.pixels.data() + size_t(cinfo->next_scanline) * size_t(s.width);
    for (int32_t x = 0; x < s.width; ++x) {
      // The casts keep the low eight bits: 0x00123456 becomes 0x12, 0x34, 0x56.
      job->row[size_t(x) * 3] = JSAMPLE(src[x] >> 16);
      job->row[size_t(x) * 3 + 1] = JSAMPLE(src[x] >> 8);
      job->row[size_t(x) * 3 + 2] = JSAMPLE(src[x]);
    }
    JSAMPROW rows[1] = {job->row};
    jpeg_write_scanlines(cinfo, rows, 1);
  }
  // Writes out the last buffered data, so a full disk can still cause the jump here.
  jpeg_finish_compress(cinfo);
  jpeg_destroy_compress(cinfo);
  return true;
}

}  // namespace

// The picture starts white. Palette and font are taken before the swap, because afterwards
// CurrentCanvas would be the bitmap's own canvas. Canvas and picture are handed over by address,
// so the bitmap must stay in place while Active.
void CreateDrawingBitmap(TDrawingBitmap& bitmap, int32_t width, int32_t height) {
  bitmap.Picture = platform::Surface(width, height, 0x00FFFFFF);
  bitmap.PictureCanvas.SetTarget(&bitmap.Picture);
  bitmap.PictureCanvas.palette = CurrentCanvas().palette;
  bitmap.PictureCanvas.font = CurrentCanvas().font;
  bitmap.Previous = SwapCurrentCanvas(&bitmap.PictureCanvas);
  bitmap.Active = true;
}

bool SaveDrawingBitmap(TDrawingBitmap& bitmap, const std::string& fileName, int16_t quality) {
  // Active makes the swap happen once, so the same bitmap can be saved again under another name.
  if (bitmap.Active) {
    SwapCurrentCanvas(bitmap.Previous);
    bitmap.Active = false;
  }
  // The comparison is exact: only the three upper-case extensions select a writer, and another one
  // ends in true with no file written.
  const std::string ext = ExtensionOf(fileName);
  const platform::Surface& picture = bitmap.Picture;
  // Each format goes through a temporary file, so a failing disk never
  // leaves a cut picture under the name or costs an older one.
  if (ext == ".BMP")
    return platform::WriteThroughTemporary(
        fileName, [&](const std::string& temp) { return platform::SaveSurfaceBmp(picture, temp); });
  if (ext == ".JPG")
    return platform::WriteThroughTemporary(
        fileName, [&](const std::string& temp) { return SaveSurfaceJpeg(picture, temp, quality); });
  if (ext == ".GIF")
    return platform::WriteThroughTemporary(
        fileName, [&](const std::string& temp) { return SaveSurfaceGif(picture, temp); });
  return true;
}

bool ConvertBmpToJpeg(const std::string& bmpName, const std::string& jpegName, int16_t quality) {
  std::vector<uint8_t> bytes;
  std::string error;
  TDecodedPicture picture;
  // The error text is not passed on; the caller learns only that reading or decoding failed.
  if (!ReadPictureFile(bmpName, bytes, error) || !DecodeBmp(bytes, picture, error)) return false;
  platform::Surface surface(picture.Width, picture.Height, 0);
  const size_t n = size_t(picture.Width) * size_t(picture.Height);
  for (size_t i = 0; i < n; ++i) {
    if (picture.Indexed()) {
      surface.pixels[i] = PaletteEntryColour(picture.Palette, picture.Indices[i]);
    } else {
      const uint8_t* bgr = picture.Bgr.data() + i * 3;
      // The bytes come as blue, green, red: 0x56, 0x34, 0x12 give 0x123456.
      surface.pixels[i] = uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
    }
  }
  return platform::WriteThroughTemporary(
      jpegName, [&](const std::string& temp) { return SaveSurfaceJpeg(surface, temp, quality); });
}

bool SaveSurfaceJpeg(const platform::Surface& s, const std::string& path, int quality) {
  // 65500 is libjpeg's own limit for a side. The last test keeps the row loop from reading past
  // the pixels.
  if (s.width <= 0 || s.height <= 0 || s.width > 65500 || s.height > 65500 ||
      s.pixels.size() < size_t(s.width) * size_t(s.height))
    return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::vector<JSAMPLE> row(size_t(s.width) * 3);
  // make_unique zeroes the job, so after a failure early in creation jpeg_destroy_compress finds
  // no memory manager to release.
  auto job = std::make_unique<JpegWriteJob>();
  job->surface = &s;
  job->file = f;
  // Clamped to 1 to 100: 0 becomes 1 and 150 becomes 100.
  job->quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
  job->row = row.data();
  const bool encoded = RunJpegWrite(job.get());
  // Data may still sit in the stdio buffer, so a write error can first appear at the flush or the
  // close. Each step has its own statement so that the file is closed even after a failed
  // encoding.
  const bool flushed = std::fflush(f) == 0 && std::ferror(f) == 0;
  const bool closed = std::fclose(f) == 0;
  return encoded && flushed && closed;
}

bool SaveSurfaceGif(const platform::Surface& s, const std::string& path) {
  // GIF stores its sizes in 16 bits.
  if (s.width <= 0 || s.height <= 0 || s.width > 65535 || s.height > 65535) return false;
  const size_t n = size_t(s.width) * size_t(s.height);
  std::vector<GifByteType> red(n), green(n), blue(n), index(n);
  for (size_t i = 0; i < n; ++i) {
    red[i] = GifByteType(s.pixels[i] >> 16);
    green[i] = GifByteType(s.pixels[i] >> 8);
    blue[i] = GifByteType(s.pixels[i]);
  }
  // The most colours wanted on entry, the number found on return. The map keeps 256 entries either
  // way, as GifMakeMapObject needs a power of two.
  int colours = 256;
  std::vector<GifColorType> map(256);
  if (GifQuantizeBuffer(unsigned(s.width), unsigned(s.height), &colours, red.data(), green.data(),
                        blue.data(), index.data(), map.data()) == GIF_ERROR)
    return false;
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (!gif) return false;
  ColorMapObject* cmap = GifMakeMapObject(256, map.data());
  // The calls follow the order of the file, and the first failure skips the rest. The image has no
  // map of its own and uses the screen's.
  bool ok = cmap && EGifPutScreenDesc(gif, s.width, s.height, 8, 0, cmap) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, s.width, s.height, false, nullptr) == GIF_OK;
  for (int32_t y = 0; ok && y < s.height; ++y)
    ok = EGifPutLine(gif, index.data() + size_t(y) * size_t(s.width), s.width) == GIF_OK;
  // giflib copied the map for the screen, so this one can be freed before the file is closed.
  GifFreeMapObject(cmap);
  // Closing writes the trailer and releases the handle, so it is done after a failure too, and its
  // own failure counts.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  return ok;
}

}  // namespace zarn
