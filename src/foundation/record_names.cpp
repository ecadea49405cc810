#include "foundation/record_names.h"

#include <algorithm>
#include <string_view>

#include "foundation/settings_file.h"
#include "platform/files.h"

namespace zarn {

namespace {

// The file layer finds a file by any case of its name, so the rule does too.
bool EndsWithIgnoringCase(std::string_view name, std::string_view end) {
  return name.size() >= end.size() &&
         platform::EqualsIgnoringCase(name.substr(name.size() - end.size()), end);
}

bool StartsWithIgnoringCase(std::string_view name, std::string_view start) {
  return name.size() >= start.size() &&
         platform::EqualsIgnoringCase(name.substr(0, start.size()), start);
}

// The user's own files and the records themselves: no record names them.
bool NeverRecorded(std::string_view name) {
  if (EndsWithIgnoringCase(name, ".SLD")) return true;
  const std::string_view journal = kMergeJournalFileName;
  if (StartsWithIgnoringCase(name, journal.substr(0, journal.find('.') + 1))) return true;
  const char* const named[] = {kSettingsFileName,        kSettingsBackupFileName,
                               kSettingsPreviousFileName, kHeldAsideRecordName,
                               kSelectionMarkFileName,    kSelectionKeptFileName,
                               kParkMarkFileName,         kClearingMarkName};
  return std::any_of(std::begin(named), std::end(named),
                     [name](const char* n) { return platform::EqualsIgnoringCase(name, n); });
}

}  // namespace

bool SafeRecordedName(const std::string& name) {
  if (name.size() > 64) return false;
  if (name == "." || name == "..") return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return c > ' ' && c < 127 && c != '/' && c != '\\' && c != ':'; }) &&
         !NeverRecorded(name);
}

}  // namespace zarn
