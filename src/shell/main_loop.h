// The main loop: the program's one event loop above the message pump. Each
// turn it reports the pending error, refreshes the state of the current
// layer, checks the free disk space, waits in the main input loop for a
// command code and hands that code to the dispatcher. It ends when the
// command code reaches 9999.
#pragma once

#include <cstdint>

namespace zarn {

// The module loop that runs is ModuleMode (ui/drawing_frame.h): 0 while the
// main loop itself waits.

// Runs from the end of start-up to the end of the program; returns when the
// command code (read as unsigned) is 9999 or more.
void MainLoop();

// The first ops that mark a layer as holding 3D or tool data, and how many
// records of the layer are looked at.
inline constexpr int32_t kLayerScanRecords = 1000;
bool IsDepthOrToolOp(uint8_t op);

// When the current layer file exists: its record count goes into
// LayerRecordCounts and the layer-3D indicator flag is set when one of its
// first 1000 records is a 3D point or a tool record (else cleared); a shown
// layer indicator is drawn again.
void RefreshLayerState();

// True when the free bytes do not exceed the bytes the records take (13 a
// record). A failed query (negative) is no reason to warn.
bool DiskSpaceShort(int64_t freeBytes, int32_t recordCount);
// Error text 59 when the current drive cannot hold the current layer once more.
void CheckDiskSpace();

}  // namespace zarn
