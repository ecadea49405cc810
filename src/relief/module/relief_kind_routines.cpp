/*
 * Connects the relief modules with the tables through which other code calls them. One function
 * first fills three hook tables, for picking, for layers and for stamping, then clears the table
 * of relief kinds and enters each kind under its code. An entry holds a command that receives a
 * flag for a new object, an optional routine for editing again, and a routine that recomputes the
 * object. Nothing is computed here: the work is done later, when a hook or an entry is called, so
 * the function has to run before the first such call.
 */
#include "relief/module/relief_kind_routines.h"

#include "machining/property_store.h"
#include "relief/construct/axis_profile.h"
#include "relief/construct/ball_surface.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/contour_bead.h"
#include "relief/construct/contour_distance_relief.h"
#include "relief/construct/contour_offset_relief.h"
#include "relief/construct/directional_surface.h"
#include "relief/construct/edge_plateau.h"
#include "relief/construct/effect_3d_command.h"
#include "relief/construct/ellipsoid_dome.h"
#include "relief/construct/engraved_line.h"
#include "relief/construct/engraved_line_editor.h"
#include "relief/construct/gradient_relief.h"
#include "relief/construct/grid_surface.h"
#include "relief/construct/guide_curve_surface.h"
#include "relief/construct/layer_insert.h"
#include "relief/construct/line_3d.h"
#include "relief/construct/line_blend.h"
#include "relief/construct/mirrored_profile_surface.h"
#include "relief/construct/polygon_profile.h"
#include "relief/construct/profile_line.h"
#include "relief/construct/profile_smoothing.h"
#include "relief/construct/radius_profile_body.h"
#include "relief/construct/relief_insert.h"
#include "relief/construct/relief_kinds.h"
#include "relief/construct/relief_path.h"
#include "relief/construct/relief_plane.h"
#include "relief/construct/relief_recompute.h"
#include "relief/construct/relief_stamp.h"
#include "relief/construct/sculpt_brush.h"
#include "relief/construct/vault_relief.h"
#include "relief/filter/relief_mirror_menu.h"
#include "relief/filter/relief_resampling.h"
#include "relief/filter/relief_transforms.h"
#include "relief/texture/chain_texture.h"
#include "relief/texture/cord_texture.h"
#include "relief/texture/hammered_surface.h"
#include "relief/texture/lattice_textures.h"
#include "relief/texture/new_relief.h"
#include "relief/texture/pattern_fill_texture.h"
#include "relief/texture/pattern_line_texture.h"
#include "relief/texture/relief_crop.h"
#include "relief/texture/relief_pickers.h"
#include "relief/texture/relief_slicing.h"
#include "relief/texture/sand_texture.h"
#include "relief/texture/shape_list.h"
#include "relief/texture/spiral_rings.h"
#include "relief/texture/weave_textures.h"
#include "relief/tooling/relief_reduction.h"

namespace zarn {

void InstallReliefKindRoutines() {
  // The hook tables are taken by reference, so the assignments change the shared tables themselves
  // and not a copy.
  TReliefPickerHooks& pickers = ReliefPickers();
  pickers.InputHeightOrPick = InputHeightOrPick;
  pickers.PickHeight = PickHeight;
  pickers.HeightAtPoint = HeightAtPoint;
  pickers.PickReliefPoint = PickReliefPoint;
  pickers.ReliefPickLoop = ReliefPickLoop;
  TReliefLayerHooks& layers = ReliefLayerHooks();
  layers.ReduceCurrentRelief = ReduceCurrentRelief;
  layers.FillNewRelief = FillNewRelief;
  layers.SetCurrentLayer = SetCurrentLayer;
  layers.NewReliefCommand = NewReliefCommand;
  // The names on the two sides differ here, so search for a function by its assignment: MirrorAny,
  // for example, leads to MirrorReliefRaster and Reduce to ReliefReduceChecked.
  TReliefStampServices& stamp = ReliefStampServices();
  stamp.TraceLevel = TraceReliefLevel;
  stamp.MirrorAny = MirrorReliefRaster;
  stamp.MirrorFile = MirrorReliefFile;
  stamp.Reduce = ReliefReduceChecked;
  stamp.CutByContours = CutReliefByContours;
  stamp.Resample = ResampleRaster;
  // Must stay ahead of every registration below, or the entries made before it would be lost. It
  // also lets the function run again from an empty table.
  ClearReliefKindRoutines();
  // Each issue that builds a kind adds its SetReliefKindRoutines line here,
  // in op-code order, and takes the code out of the test's list of kinds
  // not yet built.
  auto texture = [](int32_t code, void (*command)(uint8_t), void (*recompute)(int32_t)) {
    // Adapts commands that take only the new-object flag: the second argument is dropped and the
    // entry for editing again stays empty. The command pointer is captured by value, so the stored
    // function remains valid after this helper has gone out of scope.
    SetReliefKindRoutines(
        code, TReliefKindRoutines{[command](uint8_t isNew, uint8_t) { command(isNew); }, {},
                                  recompute});
  };
  // Code names and routine names do not always agree: this mirror surface code leads to the
  // contour distance routines, the apex curve code to the vault, the step profile code to profile
  // smoothing. Go by the pairs, not by the names.
  texture(kKindMirrorSurface, ContourDistanceCommand, ContourDistanceRecompute);
  texture(kKindGradient, GradientCommand, RecomputeGradient);
  texture(kKindApexCurveSurface, VaultCommand, RecomputeVault);
  texture(kKindStepProfile, ProfileSmoothingCommand, ProfileSmoothingRecompute);
  texture(kKindPolygonRadius, RadiusProfileCommand, RecomputeRadiusProfileBody);
  texture(kKindBallSurface, BallSurfaceCommand, RecomputeBallSurface);
  texture(kKindLattice, LatticeCommand, RecomputeLattice);
  texture(kKindBrick, BrickworkCommand, RecomputeBrickwork);
  texture(kKindSand, SandCommand, RecomputeSand);
  texture(kKindShapePoint, ShapeListCommand, RecomputeShape);
  texture(kKindCord, CordCommand, RecomputeCord);
  texture(kKindChain, ChainCommand, RecomputeChain);
  // Entered without a lambda because this command takes both arguments itself; the others
  // registered here get the first one at most.
  SetReliefKindRoutines(-995, {ReliefPlaneCommand, nullptr, RecomputeReliefPlane});
  // Same shape as the texture helper builds, written out with a literal code; nullptr leaves the
  // middle entry empty just as {} does.
  SetReliefKindRoutines(-993, {[](uint8_t n, uint8_t) { EdgePlateauCommand(n); }, nullptr,
                               RecomputeEdgePlateau});
  texture(kKindPatternFill, PatternFillTextureCommand, RecomputePatternFillObject);
  texture(kKindWeave, WeaveTextureCommand, RecomputeWeaveObject);
  texture(kKindSpiralRing, SpiralRingsCommand, RecomputeSpiralRingsObject);
  texture(kKindHammer, HammeredSurfaceCommand, RecomputeHammeredObject);
  texture(kKindZoneWeave, ZoneWeaveTextureCommand, RecomputeZoneWeaveObject);
  texture(kKindPatternLine, PatternLineTextureCommand, RecomputePatternLineObject);
  SetReliefKindRoutines(-992, {[](uint8_t n, uint8_t) { ReliefPathTool(n); }, nullptr,
                               ReliefPathRecompute});
  // Creating and editing are separate functions here, so the lambda chooses by the flag: non-zero
  // starts a new insert, 0 edits the existing one. The edit function is also the middle entry, so
  // both ways of editing end in the same code.
  SetReliefKindRoutines(-990, {[](uint8_t newObject, uint8_t) {
                                 if (newObject != 0)
                                   ReliefInsertTool();
                                 else
                                   ReliefInsertReedit();
                               },
                               ReliefInsertReedit, ReliefInsertRecompute});
  // Split like the relief insert above, with DomeReEdit reached through flag 0 and through the
  // middle entry.
  SetReliefKindRoutines(-989, {[](uint8_t newObject, uint8_t) {
                                 if (newObject != 0)
                                   DomeCommand();
                                 else
                                   DomeReEdit();
                               },
                               DomeReEdit, RecomputeDome});
  // Here the flag is handed on, and the tool itself has to tell a new object from an existing one;
  // the same holds for the entries below that pass it straight through.
  SetReliefKindRoutines(-985, {[](uint8_t n, uint8_t) { MirrorProfileTool(n); }, nullptr,
                               MirrorProfileRecompute});
  SetReliefKindRoutines(-991, {[](uint8_t n, uint8_t) { ProfileLineCommand(n); }, nullptr,
                               RecomputeProfileLine});
  SetReliefKindRoutines(-987, {[](uint8_t n, uint8_t) { AxisProfileCommand(n); }, nullptr,
                               RecomputeAxisProfile});
  SetReliefKindRoutines(-986, {[](uint8_t n, uint8_t) { LineBlendCommand(n); }, nullptr,
                               RecomputeLineBlend});
  SetReliefKindRoutines(-977, {[](uint8_t n, uint8_t) { ContourBeadCommand(n); }, nullptr,
                               RecomputeContourBead});
  SetReliefKindRoutines(-975, {[](uint8_t n, uint8_t) { ReliefContourOffsetCommand(n); }, nullptr,
                               RecomputeContourOffset});
  SetReliefKindRoutines(kKindLayerInsert,
                        {[](uint8_t newObject, uint8_t) { LayerInsertCommand(newObject); },
                         nullptr, RecomputeLayerInsert});
  SetReliefKindRoutines(-973, {[](uint8_t newObject, uint8_t) { Effect3DCommand(newObject); },
                               {}, RecomputeEffect3D});
  SetReliefKindRoutines(-971, {[](uint8_t n, uint8_t) { DirectionalCommand(n); }, nullptr,
                               RecomputeDirectional});
  SetReliefKindRoutines(-980, {[](uint8_t n, uint8_t) { GridSurfaceCommand(n); }, nullptr,
                               RecomputeGridSurface});
  SetReliefKindRoutines(-970, {[](uint8_t n, uint8_t) { PolygonProfileCommand(n); }, nullptr,
                               RecomputePolygonProfile});
  // The third and last kind with a middle entry, after the insert and the dome. A change to how
  // engraved lines are edited again must suit both callers of EngravedLineEditCommand.
  SetReliefKindRoutines(kKindEngravingLine,
                        {[](uint8_t newObject, uint8_t) {
                           if (newObject != 0)
                             EngravedLineInputCommand();
                           else
                             EngravedLineEditCommand();
                         },
                         EngravedLineEditCommand, RecomputeEngravedLine});
  SetReliefKindRoutines(-967, {[](uint8_t n, uint8_t) { Line3DCommand(n); }, nullptr,
                               RecomputeLine3D});
  SetReliefKindRoutines(-959, {[](uint8_t n, uint8_t) { GuideCurveSurfaceCommand(n); }, nullptr,
                               GuideCurveSurfaceRecompute});
  // A further kind can follow here in the same form: a command taking two byte arguments, a middle
  // entry or nullptr, and a recompute routine.
  SetReliefKindRoutines(-958, {[](uint8_t n, uint8_t) { SculptCommand(n); }, nullptr,
                               SculptRecompute});
}

}  // namespace zarn
