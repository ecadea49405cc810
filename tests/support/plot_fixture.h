// A program folder for the plotter outputs: settings section 2 at its
// defaults with step, offsets and separator set per test, the shipped texts
// open, and helpers that read a CR LF plot file back as lines.
#pragma once

#include <string>
#include <vector>

#include "foundation/settings_defaults.h"
#include "machine/plot/plotter_settings.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn::testing {

// The lines of a CR LF text; a last line without CR LF is kept too.
inline std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

class PlotterFolder : public SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    WriteDefaultSection(kPlotterSection);
    WriteDefaultSection(0);
    WriteDefaultSection(3);
    OpenShippedTexts();
  }
  void TearDown() override {
    CloseTextFile();
    SilentProgramFolder::TearDown();
  }
  // Changes settings section 2 through f.
  template <typename F>
  static void Plotter(F f) {
    TPlotterSettingsRec s;
    ReadPlotterSettings(s);
    f(s);
    WritePlotterSettings(s);
  }
};

}  // namespace zarn::testing
