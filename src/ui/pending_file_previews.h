// The previews that the file dialog calls and whose
// own units are not in this version yet. Each keeps the name it will have
// and does the least the dialog needs of it; move it to its home unit when
// that arrives.
#pragma once

#include <string>

#include "ui/buttons.h"

namespace zarn {

// The preview of a file of the program's own kinds by its (upper-case)
// extension, drawn into the box. This version draws only the note of a
// project file (.PRO).
void DrawPreviewByExtension(const TButtonRec& box, const std::string& path,
                            const std::string& ext);

}  // namespace zarn
