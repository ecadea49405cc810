// The edit-command dispatcher: the main dispatcher hands it every code from
// 50 to 80 and from 700 to 799. It makes sure a selection exists (except for
// the few commands that work without one), waits until no button is held and
// runs the command behind the code.
//
// The routines it calls are reached through one table (EditRoutines) whose
// defaults are the real routines, so that a test can swap them for
// recorders and see which routine a code reaches.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zarn {

#define ZARN_EDIT_ROUTINES(X)                                   \
  X(EnsureSelectionClean, bool())                               \
  X(WaitMouseRelease, void())                                   \
  X(SaveUndo, bool(uint16_t))                                   \
  X(QueueSelectLayer, void())                                   \
  X(HatchCommand, void())                                       \
  X(MillingKindMenu, void())                                    \
  X(ReverseSelection, void())                                   \
  X(StrokesToContours, void())                                  \
  X(ArrayCopy, void(uint8_t))                                   \
  X(SplitAtCrossings, void(const std::string&, const std::string&)) \
  X(MirrorMenu, void())                                         \
  X(MirrorAboutLine, void())                                    \
  X(RotateMenu, void())                                         \
  X(DragTransform, void(uint8_t, uint8_t))                      \
  X(ScaleMenu, void())                                          \
  X(MoveCopyMenu, void(bool))                                   \
  X(DeleteSelection, void())                                    \
  X(ParallelLines, void())                                      \
  X(ToolCorrection, void(uint8_t))                              \
  X(ContourOffsetCommand, void())                               \
  X(SelectionToLayer, void(bool))                               \
  X(SaveSelectionWithReference, void())                         \
  X(PolarArray, void())                                         \
  X(MillingPathMenu, void())                                    \
  X(ContourMillCommand, void())                                 \
  X(LayerMachiningParameters, void())                           \
  X(AlignSelectionToContour, void())                            \
  X(OffsetInSteps, void())                                      \
  X(ToolCorrectionMenu, void())                                 \
  X(ArrayMenu, void())                                          \
  X(Gradient3DMenu, void())                                     \
  X(EditZCourse, bool(const std::string&))                      \
  X(InlayMenu, void())                                          \
  X(LaserDirections, void())                                    \
  X(OffsetSideMenu, void())                                     \
  X(OutlineCommand, void())                                     \
  X(InlayClearingCommand, void())                               \
  X(DepthInfeedPath, void())                                    \
  X(EngraveOnLine, void())                                      \
  X(InsertFileIntoSelection, void())

struct TEditRoutines {
#define ZARN_EDIT_MEMBER(name, signature) std::function<signature> name;
  ZARN_EDIT_ROUTINES(ZARN_EDIT_MEMBER)
#undef ZARN_EDIT_MEMBER
};

// The table the edit dispatcher and its menus call through.
TEditRoutines& EditRoutines();
// Puts the real routines back into every entry.
void ResetEditRoutines();

// Whether the code runs without a selection check: 50, 702, 710, 713 and
// every code above 790.
bool EditCodeNeedsNoSelection(int16_t code);

// Reads CommandCode and runs its command. Codes without a row (52, 53, 54,
// 64, 65, 79, 80, 714 to 795) do nothing.
void EditCommandDispatch();

// Code 51: engraving on the line, milling paths, hatching or laser
// directions; the choice sets the command code of the command it runs.
void MillingKindMenu();

}  // namespace zarn
