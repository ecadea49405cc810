// The named pictures that stand in for the bitmap resources: small BMP files
// in the program folder, loaded once at start into the drawing device's store
// of named bitmaps (RegisterNamedBitmap, drawing_device.h).
#pragma once

#include <string>
#include <vector>

namespace zarn {

// Below a folder, "icons/own" holds the program's own pictures (looked up by
// names that start with "_", stored without it) and "icons/library" the
// picture library. Each picture is one BMP file named like the picture.
inline constexpr const char* kOwnPictureFolder = "icons/own";
inline constexpr const char* kLibraryPictureFolder = "icons/library";

// Registers every readable picture of both folders below `folder` (folder
// names matched without regard to case); a picture that is registered again
// replaces the earlier one. Returns the number registered. Files that were
// refused, with the reason, go to `refused`.
int LoadBitmapStore(const std::string& folder, std::vector<std::string>* refused = nullptr);

// Once the store holds pictures, a name that LoadNamedBitmap (drawing_device.h)
// does not find is reported once on stderr: this text, then the name in
// double quotes, then a line end.
inline constexpr const char* kMissingPictureReport = "zarn: no picture ";

}  // namespace zarn
