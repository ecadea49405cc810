// The volume view: what a toolpath file would mill, computed as a relief
// and shown in the 3D facet view or through the relief view menu (palette,
// zoom, height read-out, height line, projection, save, render).
#pragma once

#include <functional>
#include <string>

namespace zarn {

// Settings section 5 fields of the menu (16-bit).
inline constexpr size_t kVolumeExtentByte = 127;      // 0 with the view window, 1 the file
inline constexpr size_t kVolumeResolutionByte = 129;  // class 0..6
inline constexpr size_t kVolumeDisplayByte = 131;     // 0 facet view, 1 relief view menu

// The relief of the file's paths milled (the current relief moves to
// RELAR0.BAK first); failed when none was built. Tests replace it.
extern std::function<void(const std::string& file, int16_t extent, int16_t resolutionClass,
                          bool& failed)>
    BuildMilledRelief;

// Main dispatcher 1203: the current layer.
void VolumeViewLayerCommand();
// The menu and the view for a toolpath file.
void VolumeViewCommand(const std::string& fileName);
void ReliefViewMenu();

}  // namespace zarn
