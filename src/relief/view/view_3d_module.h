// The 3D view module: its own menu page (25), input loop and commands. It
// shows the current relief as a solid surface (relief module 1747, the
// volume view) or the drawing's current layer as a turned wire frame (main
// dispatcher 1201). All state lives in settings section 58, so the view
// reopens as it was left.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/field_dialogs.h"

namespace zarn {

// 0 off, 1 the drawing's view, 3 the relief's view.
extern int16_t View3DMode;
// Set on entry: the relief's facets are made on the next redraw.
extern bool FacetRebuild;

// The input loop the module waits in (the main input loop); tests feed it.
extern std::function<void()> FacetInputLoop;
// The dialog the parameters are asked in; tests answer it.
extern std::function<void(const std::string& title, TFieldDescArray& fields, uint16_t count)>
    FacetParameterFields;

// Relief command 1747 and the volume view's display 0. The view only reads
// the relief: it is left as it was, and no copy of it is made.
void ShowReliefFacetView();
// Main dispatcher 1201.
void ShowDrawing3DView();
void FacetViewLoop();
void FacetViewCommand(int16_t code);
void RedrawFacetView();
void NeedFacets();
// "Surf Parameter": facet resolution, guides and background.
void FacetParameterDialog();
// The list entry of a resolution (400 -> 1 ... 1600 -> 7) and back
// (N = 200 k + 200).
int FacetResolutionEntry(int32_t n);

}  // namespace zarn
