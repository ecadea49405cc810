// The SOR contour-program reader in the least form the file dialog's preview
// needs until the file-exchange units arrive. It keeps the name and the
// arguments of its own unit; move it there (and delete it here) when that
// is built.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Runs the SOR program in `sorFile` (also called ReadSorFile) and writes
// what it draws into the element file `elementFile` (created anew): moves
// (op 11), draws (op 10), 3D draws (op 12) and tool switches (op 128).
// Arcs, circles and rounded corners become straight draws; subprogram calls
// are expanded with their scale, turn, mirror and repetition. `code` is 0 or
// the first failure (1 missing direction sign, 2 nested PR, 3 too many
// subprograms, 4 no PR MAIN, 5 write failed, 6 number missing, 7 number
// unreadable, 8 corner not rounded); `unknown` lists the keywords it did not
// know, cut to maxLength.
//
// Not in this form: the Esc question. The program's lines are held in
// memory, so no line work file is written; calls nest at most 32 deep and
// a run stops (code 5) at 4,000,000 records written or 20,000,000 lines run.
void ReadSorProgram(const std::string& sorFile, const std::string& elementFile,
                    std::string& unknown, int16_t& code, int32_t maxLength);

}  // namespace zarn
