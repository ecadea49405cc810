// Settings section 4 as one record (see sign_settings.h).
#include "signs/sign_settings.h"

#include "foundation/settings_file.h"

namespace zarn {

TSignSettingsRec ReadSignSettings() {
  TSignSettingsRec r{};
  ReadSection(kSignSettingsSection, &r, sizeof r);
  return r;
}

void WriteSignSettings(const TSignSettingsRec& settings) {
  WriteSection(kSignSettingsSection, &settings, sizeof settings);
}

}  // namespace zarn
