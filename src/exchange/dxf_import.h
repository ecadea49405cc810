// The DXF import: the reader into work files, curves expanded into points,
// lines cut into dashes by the DXF line types, loose pieces joined on
// request, each DXF layer to a drawing layer and the texts to the text lines.
#pragma once

#include <string>

#include "exchange/dxf_reader.h"

namespace zarn {

// Asks for the file in the last import folder (settings section 50) and
// imports it, offering to join the pieces.
void ImportDxf();
// The whole import of the file.
void ImportDxfFile(const std::string& name, bool askJoin);

// The finishing steps on the fixed work files: the line types of
// Linetype.TMP applied to VekAR1.TMP; the pieces of each layer of
// VekAR1.TMP joined into contours after a question; the text records of
// VekAR2.TMP appended to the text-line file.
void ApplyLineTypes();
void JoinImportedPieces();
void AppendImportedTexts();

// What the import tells the user beside the reader's results: the kinds
// left out with their counts and the warnings about damaged or cut-short
// content; empty when there is nothing to tell.
std::string DxfImportReport(uint8_t warnings, const DxfSkippedKinds& skipped);

}  // namespace zarn
