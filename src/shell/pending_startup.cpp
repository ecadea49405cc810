#include "shell/pending_startup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/texts.h"
#include "ui/number_fields.h"
#include "ui/window_title.h"

namespace zarn {

namespace {


// Reads the whole file; empty when it is missing or unreadable.
std::vector<uint8_t> ReadWholeFile(const std::string& name) {
  std::vector<uint8_t> bytes;
  if (!IsFilePresent(name)) return bytes;
  TFileVar f;
  Assign(f, name);
  Reset(f, 1, 0);
  if (!f.IsOpen()) return bytes;
  const int32_t size = FileSize(f);
  bytes.resize(size_t(std::max(size, 0)));
  uint32_t got = 0;
  if (!bytes.empty()) BlockRdL(f, bytes.data(), uint32_t(bytes.size()), got);
  bytes.resize(got);
  Close(f);
  return bytes;
}

void WriteWholeFile(const std::string& name, const uint8_t* data, size_t size) {
  TFileVar f;
  Assign(f, name);
  Rewrite(f, 1);
  uint32_t put = 0;
  if (size > 0) BlockWrL(f, data, uint32_t(size), put);
  Close(f);
}

}  // namespace

// --- Later subsystems -------------------------------------------------------

std::string GetVersionLine() {
  char version[32];
  std::snprintf(version, sizeof version, " %.3f", double(kProgramVersion) / 1000.0);
  return GetProductName() + version;
}

void LogSystemSummary() {
  AppendLogLine(1090, "  ");
  AppendLogLine(1090, "  RAM:  /   Grafik: ");
  AppendLogLine(1090, "Kein Windows Leistungsindex");
}

void EditTextFileIfExists(const std::string& fileName) {
  const std::vector<uint8_t> bytes = ReadWholeFile(fileName);
  if (bytes.empty()) return;
  std::string text(bytes.begin(), bytes.end());
  if (text.size() > 1023) text.resize(1023);
  ShowMessageBoxLong(fileName, text.c_str(), kMbOk);
}

void ResetRamFileTable() {}

}  // namespace zarn
