// The current relief's place in Z and its volume: the Z position menu (code
// 1749) puts its top or bottom at Z 0 or moves a picked point to a typed Z
// by its header's Z offset alone; the volume command (code 1709) reports the
// material above the lowest cell and the surface's area.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Code 1749.
void ReliefZPositionMenu();
// Kind 1: the lowest cell at Z 0; kind 2: the highest; any other kind
// writes the header back unchanged. Through WriteReliefHeaderKeepingBackup.
void SetReliefZOffset(uint8_t kind);
// A picked cell's Z asked anew: the Z offset moves by the difference.
void MovePointToZ();
// Code 1709: the volume and the area in a message box.
void ReliefVolumeCommand();
// The volume above the lowest cell (mm³) and the area of the raised
// surface (mm²): a cell square counts with three or four raised corners.
// Empty cells add nothing and are never raised; float cells count in mm.
// Both 0 when the file cannot be read.
void ComputeReliefVolume(const std::string& name, float& volume, float& area);
// The two lines of the volume box.
std::string ReliefVolumeText(float volume, float area);

}  // namespace zarn
