// The main command dispatcher: it hands the command code that the main
// input loop left to the entry routine of the subsystem that runs it.
//
// Every routine the dispatcher and the main loop call is reached through one
// table of entries (DispatchRoutines), whose defaults are the real routines.
// The table is what makes the 600-odd codes checkable: a test swaps the
// entries for recorders and sees which routine a code reaches and with what.
// Anything else a row does (settings bytes, menu flags, a truncated work
// file) it does itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"

namespace zarn {

// The routines of the table, as X(name, signature). The entries carry the
// names of the routines they default to.
#define ZARN_DISPATCH_ROUTINES(X)                                     \
  /* shell: main loop, screen, menus, start and end */                \
  X(MainInputLoop, void())                                            \
  X(RelayoutScreen, void())                                           \
  X(RedrawView, void())                                               \
  X(ShowMenuPage, void(int16_t))                                      \
  X(ShowMenuPageWithPicture, void(int16_t, const std::string&))       \
  X(LoadCommandBar, void(int16_t))                                    \
  X(SetMenuFlags, void(uint8_t))                                      \
  X(ReleaseOutsideDrawing, void())                                    \
  X(ClearDirectionDisplay, void())                                    \
  X(ShowLayer3DIndicator, void())                                     \
  X(CheckInstallation, void())                                        \
  X(ConfirmExit, void())                                              \
  X(ExitCheck, int16_t(int16_t, uint16_t))                            \
  X(ShowStartWindow, void())                                          \
  X(CommandNotAvailable, void())                                      \
  X(ShowSamplesBrowser, void())                                       \
  X(HelpMenuCommand, void())                                          \
  X(OpenManual, void())                                               \
  X(ClearAllTextLines, void())                                        \
  X(CadParameterMenu, void())                                         \
  X(GraphicsOptionsPage, bool(uint8_t))                               \
  X(SelectionContextMenu, bool())                                     \
  X(DeselectAllCommand, void())                                       \
  X(SelectInLayerCommand, void())                                     \
  X(PathInfoCommand, void())                                          \
  X(EnterModuleView, bool())                                          \
  X(LeaveModuleView, void(uint8_t))                                   \
  X(OverviewCommand, void())                                          \
  X(DragPanCommand, void(uint8_t))                                    \
  X(NewProject, void())                                               \
  X(OpenProject, void())                                              \
  X(SaveProjectArchive, void())                                       \
  X(ReportPendingError, void())                                       \
  /* view, layers and toolkit */                                      \
  X(RequestRedraw, void(uint8_t))                                     \
  X(RedrawDrawing, void(const std::string&, uint8_t))                 \
  X(ShowNormalView, void(const TBoxRec&, uint8_t))                    \
  X(ZoomOutCommand, void(uint8_t))                                    \
  X(ZoomInCommand, void(uint8_t))                                     \
  X(ZoomAllCommand, void(uint8_t))                                    \
  X(ZoomMenu, void(const std::string&, uint8_t, uint8_t))             \
  X(RunLayerPanelPlain, bool(int16_t, uint8_t(&)[kLayerTableSize]))   \
  X(ChooseActiveLayer, void(bool))                                    \
  X(LayerListClick, void())                                           \
  X(DeleteLayers, void())                                             \
  X(QueueSelectLayer, void())                                         \
  X(ShowPathDirections, void(const std::string&, bool))               \
  X(DrawElementFile, void(const std::string&, int32_t, int16_t, uint8_t)) \
  X(ShowSystemSummary, void())                                        \
  X(ShowAboutWindow, void())                                          \
  X(ShowHelp, void(int16_t))                                          \
  X(EditProgramList, void(int16_t))                                   \
  X(SetOutputTarget, void(uint8_t))                                   \
  X(ContourCheckMenu, void())                                         \
  X(CheckPaths, void())                                               \
  X(JoinContours, void())                                             \
  X(UpdateWindowTitle, void(float))                                   \
  /* drawing data and editing */                                      \
  X(UndoRedo, bool(int16_t))                                          \
  X(FillClosedContours, void())                                       \
  X(AreaReport, void())                                               \
  X(SelectAll, void())                                                \
  X(DeselectPicked, void())                                           \
  X(SelectCommand, void(const std::string&, uint8_t))                 \
  X(CutSelection, void())                                             \
  X(CopySelection, void())                                            \
  X(PasteClipboard, void())                                           \
  X(ClearClipboardFile, void())                                       \
  X(ReturnSelectionTo, void(const std::string&))                      \
  X(SelectionToIntermediate, bool())                                  \
  X(IntermediateToSelection, bool())                                  \
  X(TransformCommand, void())                                         \
  X(EditCommandDispatch, void())                                      \
  X(CopyFromLayer, void())                                            \
  X(EditContourSection, void(uint8_t))                                \
  X(CloseContour, void())                                             \
  X(InsertVertex, void())                                             \
  X(SplitAtPoint, void())                                             \
  X(JoinAtIntersection, void())                                       \
  X(EditSectionSpline, void())                                        \
  X(FreePointMarkers, void())                                         \
  X(DeleteVertices, void(uint8_t))                                    \
  X(MoveVertices, void())                                             \
  X(SetVertexDepth, void())                                           \
  X(SetContourStart, void())                                          \
  X(AlignVertices, void())                                            \
  X(DeleteSegment, void())                                            \
  X(RoundPickedCorners, void())                                       \
  X(MeasurePoints, void(uint8_t))                                     \
  X(MeasureTape, void())                                              \
  X(ContoursToDrillPoints, void())                                    \
  X(RestoreCorner, void())                                            \
  X(ReplaceByShape, void(uint8_t))                                    \
  X(EditFileNote, void())                                             \
  X(OpenWithDialog, void())                                           \
  X(OpenCommand, void())                                              \
  X(SaveDrawing, bool(uint8_t))                                       \
  X(DeleteContourAtPoint, void(const std::string&))                   \
  X(JoinAtEndPoints, void())                                          \
  X(JoinTwoLines, void())                                             \
  X(ContinueContour, void())                                          \
  X(WideLineSettings, void())                                         \
  X(WideLineStrokes, void())                                          \
  X(ShortenToLine, void())                                            \
  X(SegmentToolsMenu, void())                                         \
  X(SplitClosedContour, void())                                       \
  X(SplitContoursAtPoints, void())                                    \
  /* geometry kernel */                                               \
  X(SmoothPathsCommand, void())                                       \
  X(BooleanMerge, void())                                             \
  X(LineTypeMenu, void())                                             \
  /* construction and views */                                        \
  X(WorkAreaCommand, void())                                          \
  X(RunConstruction, void(const std::string&, int16_t))               \
  X(ScalePercentCommand, void())                                      \
  X(ScaleAxesCommand, void())                                         \
  X(Show3DView, bool(uint16_t))                                       \
  X(HelpLineMenu, void(uint16_t))                                     \
  X(ResetProjectionDefaults, void())                                  \
  X(SetZWarning, void(uint8_t))                                       \
  /* fonts */                                                         \
  X(RunFontEditor, void())                                            \
  X(FreeFontData, void())                                             \
  /* tools and machining data */                                      \
  X(SchiebeXYCommand, void())                                         \
  X(DepthLayerCommand, bool(bool))                                    \
  X(MachiningPropertyMenu, void())                                    \
  X(JobListCommand, void())                                           \
  X(EditTools, void(int16_t, uint8_t))                                \
  X(LayerToolCommand, void())                                         \
  X(SaveToolFile, void())                                             \
  X(LoadToolFile, void())                                             \
  X(EditFileTools, void(const std::string&))                          \
  X(OptimizeCommand, void())                                          \
  /* toolpath generators */                                           \
  X(ToolpathOrderMenu, void())                                        \
  X(DrillPatternMenu, void())                                         \
  X(LeadMovesCommand, void())                                         \
  X(HoldingTabsCommand, void(uint8_t))                                \
  X(AreaClearingCommand, void())                                      \
  X(ContourMachiningCommand, void(uint8_t))                           \
  X(WhirlMillingMenu, void())                                         \
  X(WriteLayerContentReport, void())                                  \
  /* NC output, exchange */                                           \
  X(ExternalProgramMenu, void())                                      \
  X(AutoExportMenu, void())                                           \
  X(ComputeLayerToolpaths, void())                                    \
  X(OutputMachiningDirect, void())                                    \
  X(OutputMachiningTiles, void())                                     \
  X(OutputMachiningDialect, void(int16_t))                            \
  X(OutputMachiningCopies, void())                                    \
  X(OutputMachiningJob, void(int32_t))                                \
  X(ImportMenu, int16_t(uint8_t))                                     \
  /* relief */                                                        \
  X(PolylineCommand, void())                                          \
  X(ReliefWizardStepMenu, void(bool, int16_t))                        \
  X(ReliefWizard, void())                                             \
  X(ReliefModuleLoop, void(int16_t))                                  \
  X(ShowDrawing3DView, void())                                        \
  X(VolumeViewLayerCommand, void())                                   \
  X(MilledTrackMenu, void(const std::string&))                        \
  X(BackgroundCommand, void())                                        \
  X(ProjectOntoRelief, void())                                        \
  /* raster pictures and scanning */                                  \
  X(RasterModuleLoop, void())                                         \
  X(ScannerMode, void(int16_t))                                       \
  X(QuickRasterMilling, void(int16_t))                                \
  X(QuickSandrivolett, void())                                        \
  /* signs */                                                         \
  X(PrepareCurrentTextLine, void(int16_t&))                           \
  X(SignTextJob, void(uint8_t))                                       \
  X(SerialSignJob, void())                                            \
  X(SelectThenEditTextLine, void(uint8_t))                            \
  X(EditTextLineAtPick, bool(uint8_t))                                \
  X(SignModuleCommand, bool())                                        \
  X(TextIntoSelectionBox, void())                                     \
  X(SignProductionMenu, void())                                       \
  X(RhinestoneLayout, void())                                         \
  X(RhinestoneFromPicture, void())                                    \
  X(StampModuleLoop, void(int16_t))

struct TDispatchRoutines {
#define ZARN_DISPATCH_MEMBER(name, signature) std::function<signature> name;
  ZARN_DISPATCH_ROUTINES(ZARN_DISPATCH_MEMBER)
#undef ZARN_DISPATCH_MEMBER
};

// The table the dispatcher and the main loop call through.
TDispatchRoutines& DispatchRoutines();
// Puts the real routines back into every entry.
void ResetDispatchRoutines();

// The header picture of the raster module's menu page.
inline constexpr const char* kRasterModulePicture = "M5-RasterPhoto.gif";

// Runs the row of the command code (CommandCode read as unsigned). A code
// without a row does nothing. Rows that start a module, and the view rows
// after which the view chose a new cursor mode, refresh drawingCursorMode
// (the main loop's kept cursor mode) from the view.
void DispatchCommand(uint8_t& drawingCursorMode);

// Codes 3188 and 3189: with no auto-export target (settings section 14, the
// word at byte 2098) the output in the export format used last; otherwise
// output way 2 and the machining output of kind 7.
void DirectOutput();

// The relief wizard's screen: settings section 3 byte 63 (layout mode) := 2
// and byte 86 (layer list shown) := 0, written back.
void ReliefWizardLayout();

}  // namespace zarn
