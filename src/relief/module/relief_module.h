// The relief module: the mode loop that runs while the user works on the
// current relief. It sets the module mode and the relief menus, runs the
// main input loop once per turn, hands the command code to its command
// table and reports what the command left pending, until the code reaches
// 9998 or 9999. Entered at page 44 it first shows a summary of the relief
// and of the contours parked in VekArZw.TMP.
//
// Every routine the loop and its table call is reached through one table of
// entries (ReliefModuleRoutines) whose defaults are the real routines, so
// that a test can replace any row's routine and see which one a code reaches
// and with what.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

// The routines of the table, as X(name, signature). The entries carry the
// names of the routines they default to.
#define ZARN_RELIEF_MODULE_ROUTINES(X)                                      \
  /* the loop and its screen */                                            \
  X(MainInputLoop, void())                                                 \
  X(ResetStatusLine, void())                                               \
  X(RecoverInterruptedMerge, void())                                       \
  X(CheckCurrentReliefFile, void())                                        \
  X(BuildTabMenu, void(int16_t, bool))                                     \
  X(ShowMenuPage, void(int16_t))                                           \
  X(LoadCommandBar, void(int16_t))                                         \
  X(ApplyStoredPalette, void())                                            \
  X(DrawPaletteLegend, void())                                             \
  X(RedrawDrawing, void(const std::string&, uint8_t))                      \
  X(UpdateWindowTitle, void(float))                                        \
  X(ShowReliefEntrySummary, void())                                        \
  X(ShowInfoPairs,                                                         \
    void(const std::string&, const std::string&, const std::string&,       \
         const std::string&, const std::string&, const std::string&,       \
         const std::string&, const std::string&, const std::string&,       \
         const std::string&, const std::string&, const std::string&,       \
         const std::string&, const std::string&))                          \
  X(WaitMouseRelease, void())                                              \
  X(DrawTopButtonBar, void())                                              \
  X(HelpMenu, bool())                                                      \
  X(ReliefHelpCommand, void())                                             \
  /* shell, toolkit and views */                                           \
  X(EditTextFile, void(const std::string&, int16_t, int16_t))              \
  X(EditTools, void(int16_t, uint8_t))                                     \
  X(SaveToolFile, void())                                                  \
  X(LoadToolFile, void())                                                  \
  X(ShowAboutWindow, void())                                               \
  X(CadParameterMenu, void())                                              \
  X(SetViewAndRedraw, void(const std::string&, const TBoxRec&, uint8_t))   \
  X(ZoomOutThreefold, void(const std::string&, uint8_t))                   \
  X(ZoomToPickedWindow, void(const std::string&, uint8_t))                 \
  X(ZoomToExtents, void(const std::string&, uint8_t))                      \
  X(ZoomMenu, void(const std::string&, uint8_t, uint8_t))                  \
  X(ChooseActiveLayer, void(bool))                                         \
  X(LayerListClick, void())                                                \
  X(QueueSelectLayer, void())                                              \
  X(ClearDirectionDisplay, void())                                         \
  X(NewProject, void())                                                    \
  X(OpenProject, void())                                                   \
  X(SaveProjectArchive, void())                                            \
  X(Show3DViewPathLayers, void())                                          \
  X(Show3DView, bool(uint16_t))                                            \
  X(ThreeDViewParameterDialog, void())                                     \
  X(CopyPathsToLayer, void(uint8_t))                                       \
  /* the relief model */                                                   \
  X(StepReliefForward, void())                                             \
  X(UndoReliefCommand, void())                                             \
  X(DrawReliefOverlays, void())                                            \
  X(ReliefInfoCommand, void())                                             \
  X(OpenReliefCommand, void())                                             \
  X(SaveReliefCommand, bool())                                             \
  X(SaveBackgroundRelief, void())                                          \
  X(MeasureDistance, double())                                             \
  X(ReliefSettingsDialog, void())                                          \
  X(ImportRlfCommand, void())                                              \
  X(ExportRlfCommand, void())                                              \
  X(ImportBffCommand, void())                                              \
  /* relief construction and its objects */                                \
  X(NewReliefCommand, void())                                              \
  X(ShowReliefHeightAtPoint, void())                                       \
  X(RecomputeReliefObjects, void(uint8_t))                                 \
  X(ReEditPickedObject, void())                                            \
  X(DeleteReliefObjects, void())                                           \
  X(ObjectOrderCommand, void())                                            \
  X(ReliefObjectListCommand, void())                                       \
  X(ReliefTextureMenu, void())                                             \
  X(TransformObjectOutline, void())                                        \
  X(CopyOutlinesToFreeContours, void())                                    \
  X(ReliefDisplayOptionsMenu, void())                                      \
  X(ReplaceOutlineCommand, void())                                         \
  X(LayerInsertCommand, void(uint8_t))                                     \
  X(ReliefPathTool, void(uint8_t))                                         \
  X(ReliefContourOffsetCommand, void(uint8_t))                             \
  X(ReliefPlaneCommand, void(uint8_t, uint8_t))                            \
  X(ProfileLineCommand, void(uint8_t))                                     \
  X(EdgePlateauCommand, void(uint8_t))                                     \
  X(ContourBeadCommand, void(uint8_t))                                     \
  X(AxisProfileCommand, void(uint8_t))                                     \
  X(LineBlendCommand, void(uint8_t))                                       \
  X(DomeCommand, void())                                                   \
  X(GuideCurveSurfaceCommand, void(uint8_t))                               \
  X(DirectionalCommand, void(uint8_t))                                     \
  X(MirrorProfileTool, void(uint8_t))                                      \
  X(ContourDistanceCommand, void(uint8_t))                                 \
  X(ProfileSmoothingCommand, void(uint8_t))                                \
  X(GradientCommand, void(uint8_t))                                        \
  X(VaultCommand, void(uint8_t))                                           \
  X(RadiusProfileCommand, void(uint8_t))                                   \
  X(BallSurfaceCommand, void(uint8_t))                                     \
  X(EngravedLineSettingsMenu, void())                                      \
  X(EngravedLineInputCommand, void())                                      \
  X(Line3DCommand, void(uint8_t))                                          \
  X(SculptCommand, void(uint8_t))                                          \
  X(GridSurfaceCommand, void(uint8_t))                                     \
  X(PolygonProfileCommand, void(uint8_t))                                  \
  X(ReliefInsertTool, void())                                              \
  X(Effect3DCommand, void(uint8_t))                                        \
  /* relief textures and editing */                                        \
  X(RowProfileCommand, void())                                             \
  X(CellEditCommand, void())                                               \
  X(RampLineCommand, void())                                               \
  X(BrushWindowCommand, void())                                            \
  X(ReliefHeightMenuCommand, void())                                       \
  X(ReliefFloorCommand, void())                                            \
  X(ReliefContoursCommand, void())                                         \
  X(EllipsePointsCommand, void(uint8_t))                                   \
  X(HammeredSurfaceCommand, void(uint8_t))                                 \
  X(WeaveTextureCommand, void(uint8_t))                                    \
  X(ZoneWeaveTextureCommand, void(uint8_t))                                \
  X(ScaleMirrorTiltMenu, void(uint8_t))                                    \
  X(RuledSurfaceMenu, int16_t())                                           \
  X(ReliefToolCorrectionCommand, void())                                   \
  X(ReliefLayerMillingCommand, void())                                     \
  X(ReliefLayerOutlineCommand, void())                                     \
  X(ReliefLaserLayerCommand, void())                                       \
  X(ReliefMillingDiagnosisCommand, void())                                 \
  X(ReliefLayerSeriesCommand, void())                                      \
  X(ReliefTaperCommand, bool())                                            \
  /* relief filters, views and 3D exchange */                              \
  X(ReliefMirrorMenu, void())                                              \
  X(ReliefFilterMenu, void())                                              \
  X(ReliefVolumeCommand, void())                                           \
  X(ReliefPlacementMenu, void())                                           \
  X(ReliefScaleMenu, void(uint8_t))                                        \
  X(ReliefZPositionMenu, void())                                           \
  X(ExtractWithLimitsCommand, void())                                      \
  X(ReliefDifferenceCommand, void())                                       \
  X(ReliefCorrectionMillingCommand, void())                                \
  X(ReliefLimitsMenu, void(uint8_t))                                       \
  X(ExtractByContoursCommand, void())                                      \
  X(AddBorderCommand, void())                                              \
  X(ReliefLineClearingCommand, void())                                     \
  X(ReliefParallelClearingCommand, void())                                 \
  X(ShowReliefLevels, void())                                              \
  X(ExportReliefPaths, bool())                                             \
  X(RampReliefRectangle, void())                                           \
  X(CloseReliefRectangle, void())                                          \
  X(ExtractCrestLinesCommand, void())                                      \
  X(ReliefViewSettingsMenu, bool())                                        \
  X(ShowHeightLineView, void())                                            \
  X(RenderMenu, void())                                                    \
  X(ShowReliefFacetView, void())                                           \
  X(ScreenPictureMenu, void())                                             \
  X(ReliefToPcxCommand, void())                                            \
  X(ReliefToBmpCommand, void())                                            \
  X(PictureToReliefDialog, bool(uint8_t))                                  \
  X(ImportLg1LinesCommand, void())                                         \
  X(ImportDinIsoLinesCommand, void())                                      \
  X(ImportMirrorSurfaceCommand, void())                                    \
  X(ReliefImportMenu, void())                                              \
  X(ReliefImportShortMenu, void())                                         \
  X(ReliefExportMenu, void())                                              \
  X(ReliefExportShortMenu, void())                                         \
  X(ExportReliefDxfCommand, void())                                        \
  X(ConverterImportMenu, void())

struct TReliefModuleRoutines {
#define ZARN_RELIEF_MODULE_MEMBER(name, signature) std::function<signature> name;
  ZARN_RELIEF_MODULE_ROUTINES(ZARN_RELIEF_MODULE_MEMBER)
#undef ZARN_RELIEF_MODULE_MEMBER
};

// The table the loop and its command table call through.
TReliefModuleRoutines& ReliefModuleRoutines();
// Puts the real routines back into every entry.
void ResetReliefModuleRoutines();

// The module mode while the loop runs, and the cursor mode it sets (the
// arrow with bit 7).
inline constexpr int16_t kReliefModuleMode = 1;
inline constexpr uint8_t kReliefCursorMode = 132;

// Runs the module from the entry page (44, 45 or 48) until the command code
// (read as unsigned) is 9998 or above; it returns with the code unchanged.
void ReliefModuleLoop(int16_t entryPage);

// One command of the table for the code; a code the table does not hold
// does nothing. The entry page decides whether 9900 leaves.
void RunReliefModuleCommand(uint16_t code, int16_t entryPage);

// The summary of the current relief and of the contours in VekArZw.TMP.
void ShowReliefEntrySummary();

// Codes 7901 and 7902: the help menu; after a language change command bar
// page 0 and menu page 2.
void ReliefHelpCommand();

}  // namespace zarn
