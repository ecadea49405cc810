// The progress bar of long operations: a field 175 pixels wide and 16 high
// at the top right corner of the side panel (where the X/Y read-out
// otherwise stands), drawn straight onto the screen between the steps of the
// operation. It holds no window; the next read-out or ClearProgressBar paints
// over it.
//
// Variants: the plain bar, the bar with a percentage, a staged bar whose
// current stage shows in a second colour (redrawn at most every 500 ms), and
// a one-pixel marker that spins for operations that cannot count their steps.
//
// Every advance that does not move the bar by at least one pixel draws
// nothing, so callers may advance it once per record.
#pragma once

#include <cstdint>

namespace zarn {

// The plain bar is drawn only while this is set; the screen layout sets it,
// some operations clear it for their duration.
extern uint8_t ProgressShown;
// The count that fills the bar (at least 1 after opening).
extern int32_t ProgressTotal;
// Left pixel of the field (screen width - 175), bottom row of the filled band
// (panel top + 15) and the right end drawn so far.
extern int16_t BarLeft;
extern int16_t BarBottom;
extern int16_t BarFill;
// Calls since the spinning marker last moved.
extern int16_t SpinCounter;
// The staged variant is active.
extern uint8_t StagedProgress;
// The current stage's range and the count of the whole, staged variant.
extern int32_t StageStart;
extern int32_t StageEnd;
extern int32_t StageTotal;
// The count against which the stage's end mark is placed.
extern int32_t MarkScale;
// Milliseconds of the last timed update of the staged variant.
extern int32_t LastStepTime;

// Opens the bar for `total` steps when ProgressShown is set (a total of 0 or
// less counts as 1).
void OpenProgressBar(int32_t total);
// The bar to step n of the total, no text.
void AdvanceProgressBar(int32_t n);
// The bar with a percentage; in the staged variant at most every 500 ms.
void AdvanceProgressBarTimed(int32_t n);
// Paints the whole field with the panel colour.
void ClearProgressBar();

// The staged variant: a bar over `total` whose first stage ends at
// firstStageEnd, drawn at `position`.
void BeginStagedProgress(int32_t position, int32_t firstStageEnd, int32_t total);
// Outside the staged variant OpenProgressBar(count); inside, the next
// AdvanceProgressBarTimed(0 .. count) move through the current stage.
void SetProgressRange(int32_t count);
void EndStagedProgress();

// Moves the one-pixel marker by one pixel every ProgressTotal calls.
void SpinProgress();

}  // namespace zarn
