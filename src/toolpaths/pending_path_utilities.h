// Least forms of the path-file utilities that the export aids offer before
// their own issue builds them: each shows the "not available" note and
// leaves the file as it is.
#pragma once

#include <string>

namespace zarn {

// The tool list report of a machining file (also called LayerContentReport
// by the export aids).
void WriteToolListReport(const std::string& fileName);
// Output from a chosen position on (also called ChooseOutputStart).
void ResumeFromPosition(const std::string& fileName);
// Keeps one tool's block of the file (also called ExtractToolBlock).
void KeepOneToolBlock(const std::string& fileName);

}  // namespace zarn
