// IGES and VDA-FS surfaces through an outside converter: the user's
// converter program (settings section 49) is started on the chosen file
// with an argument vector, never through a shell; when it ends well the
// STL import follows, so that the user picks the STL file it wrote.
#pragma once

#include <string>

namespace zarn {

// The menu: IGES, VDA, the converter alone, the converter's path.
void ConverterImportMenu();
// One import of a file with the extension (".IGS" or ".VDA"); nothing
// without a converter. A converter that cannot be started or ends with a
// non-zero status is reported and no STL import follows. RELAR1.TMR is
// emptied after every run.
void RunConverterImport(const std::string& extension);
// Chooses the converter program among all files; a choice is stored.
void ChooseConverterProgram();
std::string ConverterProgramPath();

}  // namespace zarn
