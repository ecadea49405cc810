// The plain HP-GL plot file of the drawing (export 3103) and the numeric
// .OUT export (export 3108), with the two pages that edit the plotter's
// port and output settings (settings section 2).
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Export 3103: asks for the plot file (extension from settings section 2)
// and writes the element file into it. The dispatcher passes mode 1 (a
// file); no other mode exists.
void PlotHpglFile(const std::string& fileName, uint8_t mode);
// Writes the element file as the plot file `target`; false on a write
// failure. Esc leaves the file without its two closing lines.
bool WriteHpglPlotFile(const std::string& fileName, const std::string& target);

// Export 3108: asks for the .OUT file and writes it.
void ExportOutFile(const std::string& fileName);
bool WriteOutFile(const std::string& fileName, const std::string& target);

// The port page (title text 150) and the output page (title text 1935).
void EditPlotterPort();
void EditPlotterOutput();

// round(value / step + offset) held to -1000000 .. 1000000, as text.
std::string PlotCoordText(float value, float step, int16_t offset);

}  // namespace zarn
