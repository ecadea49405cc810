/*
 * Exports the sign's texts, has them edited and imports the result; both transfers must use the
 * same numbering flag.
 */
#include "fonts/sign_text_list.h"

#include "fonts/text_line_file.h"
#include "fonts/text_lists.h"
#include "foundation/platform_helpers.h"
#include "ui/text_file_editing.h"

namespace zarn {

void EditSignTextList(uint8_t numbered) {
  int32_t count = 0;
  ExportTextList(kTextLineFileName, numbered != 0, count);
  EditTextFileLines(75, count, ExpandPath(kTextListName));
  ImportTextList(kTextLineFileName, true, numbered != 0, 0, 4000);
}

}  // namespace zarn
