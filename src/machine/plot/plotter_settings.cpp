/*
 * Moves the plotter record between its settings section and memory, and packs its extension field.
 */
#include "machine/plot/plotter_settings.h"

#include <algorithm>

#include "foundation/settings_file.h"
#include "machine/serial_link.h"

namespace zarn {

void ReadPlotterSettings(TPlotterSettingsRec& s) {
  // Zeroed first, so bytes that ReadSection does not fill are 0.
  s = TPlotterSettingsRec{};
  ReadSection(kPlotterSection, &s, uint16_t(sizeof s));
}

void WritePlotterSettings(const TPlotterSettingsRec& s) {
  WriteSection(kPlotterSection, &s, uint16_t(sizeof s));
}

std::string PlotterExtension(const TPlotterSettingsRec& s) {
  // A damaged length byte, say 200, still yields three characters.
  const size_t n = std::min<size_t>(s.Extension[0], 3);
  return std::string(reinterpret_cast<const char*>(s.Extension + 1), n);
}

void StorePlotterExtension(TPlotterSettingsRec& s, const std::string& ext) {
  const size_t n = std::min<size_t>(ext.size(), 3);
  s.Extension[0] = uint8_t(n);
  // Clears the old characters, so "NC" after "PLT" leaves no T behind.
  std::fill(s.Extension + 1, s.Extension + 4, uint8_t(0));
  std::copy_n(ext.begin(), n, s.Extension + 1);
}

void OpenPlotterPort(const TPlotterSettingsRec& s) {
  OpenComPort(s.Port, s.Baud, s.Parity, s.StopBits, s.DataBits, s.Handshake, s.ByteDelay);
}

}  // namespace zarn
