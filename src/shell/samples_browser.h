// The samples browser: a list of sample files on the maker's web server,
// shown six at a time with a preview picture, name, description and size;
// the chosen sample is downloaded into the samples folder "Muster/" of the
// program folder and opened (drawings as the drawing, reliefs and pictures
// in their modules). Downloaded files stay there as a cache the user can
// clear.
//
// The server's base address comes from the settings store (key
// "samples-address"); without one the browser says so and does not open.
// Names from the server's list become local file names only when they are
// bare file names. A download that fails or is cut off leaves no file, and
// a sample that could not be fetched is not opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn {

inline constexpr const char* kSampleListName = "MusterListe_de.txt";
inline constexpr const char* kEmptyPreviewName = "leer.jpg";
inline constexpr const char* kStoreSamplesAddress = "samples-address";
inline constexpr size_t kMaxSampleEntries = 10001;
inline constexpr size_t kSampleLineLength = 254;
inline constexpr int kSamplePanels = 6;
// "No samples address is set."
inline constexpr int16_t kTextNoSamplesAddress = 4952;
inline constexpr int16_t kTextSamplesCaption = 4953;

struct TSampleEntry {
  std::string Name;
  int32_t Size = -1;  // bytes; -1 when missing or not a number
  std::string Description;
};

// One line of the list: name, optionally " #" and the size, then "; " and
// the description.
TSampleEntry ParseSampleLine(const std::string& line);
// The entries of the list file: lines ended by CR, LF or both, empty lines
// skipped, each read up to 254 characters, at most 10001 entries.
std::vector<TSampleEntry> ReadSampleList(const std::string& file);
// The size as the browser shows it: size / 1000 with one decimal and "kB".
std::string SampleSizeText(int32_t size);
// A name fit to become a file in the samples folder: not empty, no folder
// separators, no "..", no ':' and no control bytes.
bool SafeSampleName(const std::string& name);

// The samples folder (program folder + "Muster/").
std::string SamplesFolder();
// The base address from the settings store, with a '/' at its end; empty
// when none is set.
std::string SamplesBaseAddress();

// Fetches base address + name into the local file; true when the whole
// file arrived (the file is then there, otherwise no file is).
bool DownloadFile(const std::string& fileName, const std::string& localName);
// The same with the progress bar over the expected size.
bool DownloadSampleFile(const std::string& fileName, const std::string& localName, int32_t size);
// True when the file is in the samples folder, fetching it when missing.
bool EnsureSampleFile(const std::string& fileName);
bool EnsureSampleDownload(const std::string& fileName, int32_t size);

// The question before going online; false (with the notice why) when no
// address is set or the user declines.
bool CheckInternetConnection();

// The browser's state without its screen.
struct TSamplesBrowserState {
  std::vector<TSampleEntry> Entries;
  int32_t First = 0;      // first shown index, a multiple of 3
  int32_t Selected = -1;  // First + panel number (1..6); -1 none
  bool ListLoaded = false;
  std::string Chosen;     // the name Start chose

  // The scroll bar's maximum; -1 when it is disabled (fewer than 7 entries).
  int32_t ScrollMax() const;
  void Scroll(int32_t position);
  // The entry of panel 1..6 on the shown page, nullptr for an empty panel.
  const TSampleEntry* PanelEntry(int panel) const;
  // Selects panel 1..6; an empty panel selects nothing. True when selected.
  bool SelectPanel(int panel);
  const TSampleEntry* SelectedEntry() const;
  // Fetches and reads the list again (the first page, nothing selected).
  void Reload();
};

// Opens a downloaded sample by its extension; false when nothing was opened.
bool OpenSample(const std::string& fileName);
// Command 6006 and the start window's choice 4.
void ShowSamplesBrowser();

}  // namespace zarn
