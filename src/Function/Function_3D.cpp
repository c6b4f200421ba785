// The 3D group of built-ins: 3D mode and its switches (depth, culling,
// lighting, shading, fog), the cameras, the world transform and its stack,
// the lights, primitives built vertex by vertex, the ready-made shapes, and
// models with their files; also the alpha-blend switch and the texture
// flush.  Each handler converts its arguments and calls the 3D layer.
//
// Conversions: indices, kinds, steps, colours and texture handles are
// rounded to integers (ties to even); coordinates, normals, texture
// coordinates, repeats, angles in degrees, ranges and alphas are single
// precision; flags are true at 0.5 or more.
#include <cmath>

#include "Code/Code_Error.h"
#include "Function/Function_Graphic.h"
#include "Function/Function_Services.h"
#include "Graphics/Graphics_3D_Draw.h"
#include "Graphics/Graphics_3D_Model.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Platform/Console.h"
#include "Support/Linux/LoadSave.h"

namespace {

// Every handler gets this signature so it can go into the table below. The two instance pointers
// are left unnamed because no 3D call uses them. A handler that never calls result.SetReal leaves
// the result as its caller handed it over.
#define HANDLER(name) void name(CValue& result, CInstance*, CInstance*, int argc, CValue* args)

// These three wrappers take the same (argc, args, index) triple as ArgFloat, ArgInt and ArgFlag,
// so the F2 and F3 macros can expand into calls without naming the helpers.
float F(int argc, const CValue* args, int i) { return ArgFloat(argc, args, i); }
int32_t I(int argc, const CValue* args, int i) { return ArgInt(argc, args, i); }
bool Flag(int argc, const CValue* args, int i) { return ArgFlag(argc, args, i); }

// Shorthands for runs of single-precision arguments from a position.
#define F3(at) F(argc, args, at), F(argc, args, (at) + 1), F(argc, args, (at) + 2)
// Both macros expand to comma-separated arguments, so they only work inside a call's argument
// list. They rely on the names argc and args that HANDLER declares. For example, F2(7) reads
// positions 7 and 8, and F3(4) reads 4, 5 and 6.
#define F2(at) F(argc, args, at), F(argc, args, (at) + 1)

// --- Mode and switches ------------------------------------------------------------

HANDLER(F_D3dStart) {
  // Both the start and end handlers answer 1 whatever the 3D layer does with the switch.
  GR_D3D_Set_3D_Mode(true);
  result.SetReal(1);
}
HANDLER(F_D3dEnd) {
  GR_D3D_Set_3D_Mode(false);
  result.SetReal(1);
}
// Each of these switches reads only argument 0; depth is the one that is passed as a
// single-precision number rather than a flag.
HANDLER(F_D3dSetPerspective) { GR_D3D_Set_Perspective(Flag(argc, args, 0)); }
HANDLER(F_D3dSetHidden) { GR_D3D_Set_Hidden(Flag(argc, args, 0)); }
HANDLER(F_D3dSetDepth) { GR_D3D_Set_Depth(F(argc, args, 0)); }
HANDLER(F_D3dSetLighting) { GR_D3D_Set_Lighting(Flag(argc, args, 0)); }
HANDLER(F_D3dSetShading) { GR_D3D_Set_Shading(Flag(argc, args, 0)); }
HANDLER(F_D3dSetFog) {
  // Start and end are truncated to 16-bit whole numbers (outside that
  // range they become -32768).
  GR_D3D_Set_Fog(Flag(argc, args, 0), I(argc, args, 1), Num::TruncToInt16(ArgReal(argc, args, 2)),
                 Num::TruncToInt16(ArgReal(argc, args, 3)));
}
HANDLER(F_D3dSetCulling) { GR_D3D_Set_Culling(Flag(argc, args, 0)); }
HANDLER(F_D3dSetZwriteenable) { GR_D3D_Set_ZWriteEnable(Flag(argc, args, 0)); }

// --- Primitives -------------------------------------------------------------------

HANDLER(F_D3dPrimitiveBegin) { GR_D3D_Primitive_Begin(I(argc, args, 0), -1); }
HANDLER(F_D3dPrimitiveBeginTexture) { GR_D3D_Primitive_Begin(I(argc, args, 0), I(argc, args, 1)); }
HANDLER(F_D3dPrimitiveEnd) { GR_D3D_Primitive_End(); }
// The vertex variants share one layout: position at 0-2, then normal, texture coordinates, colour
// and alpha in that order for whichever parts the variant has. Each table count is one past the
// last position read, e.g. 5 for the colour form (colour at 3, alpha at 4).
HANDLER(F_D3dVertex) { GR_D3D_Vertex(F3(0)); }
HANDLER(F_D3dVertexColor) { GR_D3D_Vertex_Color(F3(0), I(argc, args, 3), F(argc, args, 4)); }
HANDLER(F_D3dVertexTexture) { GR_D3D_Vertex_Texture(F3(0), F2(3)); }
HANDLER(F_D3dVertexTextureColor) {
  GR_D3D_Vertex_Texture_Color(F3(0), F2(3), I(argc, args, 5), F(argc, args, 6));
}
// Normal-carrying vertices read the normal at 3-5, so texture coordinates move to 6-7 and colour
// and alpha to 8-9, which makes 10 arguments for the fullest form.
HANDLER(F_D3dVertexNormal) { GR_D3D_Vertex_Normal(F3(0), F3(3)); }
HANDLER(F_D3dVertexNormalColor) {
  GR_D3D_Vertex_Normal_Color(F3(0), F3(3), I(argc, args, 6), F(argc, args, 7));
}
HANDLER(F_D3dVertexNormalTexture) { GR_D3D_Vertex_Normal_Texture(F3(0), F3(3), F2(6)); }
HANDLER(F_D3dVertexNormalTextureColor) {
  GR_D3D_Vertex_Normal_Texture_Color(F3(0), F3(3), F2(6), I(argc, args, 8), F(argc, args, 9));
}

// --- Shapes: (x1, y1, z1, x2, y2, z2, texture, hrepeat, vrepeat, ...) ---------------

HANDLER(F_D3dDrawBlock) { GR_D3D_Draw_Block(F3(0), F3(3), I(argc, args, 6), F2(7)); }
// The cylinder and cone also read a flag at position 9 and a step count at 10, giving the 11
// arguments registered for each.
HANDLER(F_D3dDrawCylinder) {
  GR_D3D_Draw_Cylinder(F3(0), F3(3), I(argc, args, 6), F2(7), Flag(argc, args, 9), I(argc, args, 10));
}
HANDLER(F_D3dDrawCone) {
  GR_D3D_Draw_Cone(F3(0), F3(3), I(argc, args, 6), F2(7), Flag(argc, args, 9), I(argc, args, 10));
}
// The ellipsoid has no flag, so its step count sits at position 9 and it takes 10 arguments.
HANDLER(F_D3dDrawEllipsoid) { GR_D3D_Draw_Ellipsoid(F3(0), F3(3), I(argc, args, 6), F2(7), I(argc, args, 9)); }
HANDLER(F_D3dDrawWall) { GR_D3D_Draw_Wall(F3(0), F3(3), I(argc, args, 6), F2(7)); }
HANDLER(F_D3dDrawFloor) { GR_D3D_Draw_Floor(F3(0), F3(3), I(argc, args, 6), F2(7)); }

// --- Cameras and the world transform -------------------------------------------------

HANDLER(F_D3dSetProjection) { GR_D3D_Set_Projection(F3(0), F3(3), F3(6)); }
// The extended projection reads the same three triples as d3d_set_projection, plus four more
// single-precision values at positions 9 to 12, for 13 arguments in all.
HANDLER(F_D3dSetProjectionExt) {
  GR_D3D_Set_Projection_Ext(F3(0), F3(3), F3(6), F(argc, args, 9), F(argc, args, 10), F(argc, args, 11),
                            F(argc, args, 12));
}
// The orthographic and perspective forms read two pairs (0-1 and 2-3) and a fifth value at
// position 4.
HANDLER(F_D3dSetProjectionOrtho) { GR_D3D_Set_Projection_Ortho(F2(0), F2(2), F(argc, args, 4)); }
HANDLER(F_D3dSetProjectionPerspective) { GR_D3D_Set_Projection_Perspective(F2(0), F2(2), F(argc, args, 4)); }
HANDLER(F_D3dTransformSetIdentity) { GR_D3D_Transform_Set_Identity(); }
HANDLER(F_D3dTransformSetTranslation) { GR_D3D_Transform_Set_Translation(F3(0)); }
HANDLER(F_D3dTransformSetScaling) { GR_D3D_Transform_Set_Scaling(F3(0)); }
HANDLER(F_D3dTransformSetRotationX) { GR_D3D_Transform_Set_Rotation_X(F(argc, args, 0)); }
HANDLER(F_D3dTransformSetRotationY) { GR_D3D_Transform_Set_Rotation_Y(F(argc, args, 0)); }
HANDLER(F_D3dTransformSetRotationZ) { GR_D3D_Transform_Set_Rotation_Z(F(argc, args, 0)); }
// The axis comes first at positions 0-2 and the angle in degrees at 3; the Add form below reads
// the same layout.
HANDLER(F_D3dTransformSetRotationAxis) { GR_D3D_Transform_Set_Rotation_Axis(F3(0), F(argc, args, 3)); }
HANDLER(F_D3dTransformAddTranslation) { GR_D3D_Transform_Add_Translation(F3(0)); }
HANDLER(F_D3dTransformAddScaling) { GR_D3D_Transform_Add_Scaling(F3(0)); }
HANDLER(F_D3dTransformAddRotationX) { GR_D3D_Transform_Add_Rotation_X(F(argc, args, 0)); }
HANDLER(F_D3dTransformAddRotationY) { GR_D3D_Transform_Add_Rotation_Y(F(argc, args, 0)); }
HANDLER(F_D3dTransformAddRotationZ) { GR_D3D_Transform_Add_Rotation_Z(F(argc, args, 0)); }
HANDLER(F_D3dTransformAddRotationAxis) { GR_D3D_Transform_Add_Rotation_Axis(F3(0), F(argc, args, 3)); }
HANDLER(F_D3dTransformStackClear) { GR_D3D_Transform_Stack_Clear(); }
// The stack queries and operations answer 1 or 0 from the boolean the 3D layer returns for each
// call.
HANDLER(F_D3dTransformStackEmpty) { result.SetReal(GR_D3D_Transform_Stack_Empty() ? 1 : 0); }
HANDLER(F_D3dTransformStackPush) { result.SetReal(GR_D3D_Transform_Stack_Push() ? 1 : 0); }
HANDLER(F_D3dTransformStackPop) { result.SetReal(GR_D3D_Transform_Stack_Pop() ? 1 : 0); }
HANDLER(F_D3dTransformStackTop) { result.SetReal(GR_D3D_Transform_Stack_Top() ? 1 : 0); }
HANDLER(F_D3dTransformStackDiscard) { result.SetReal(GR_D3D_Transform_Stack_Discard() ? 1 : 0); }

// --- Lights -----------------------------------------------------------------------

HANDLER(F_D3dLightDefineAmbient) {
  // The colour is taken only when argument 0 is a real; a string or missing argument leaves the
  // ambient light unchanged. It goes through ArgTrunc, so it is truncated, not rounded.
  if (argc >= 1 && args[0].IsReal()) GR_D3D_Light_Define_Ambient(ArgTrunc(argc, args, 0));
}
HANDLER(F_D3dLightDefineDirection) {
  // The direction is made a unit vector; one of length 0 stays (0, 0, 0)
  // rather than becoming not-a-number.
  const float dx = F(argc, args, 1), dy = F(argc, args, 2), dz = F(argc, args, 3);
  // The length is worked out in double precision from the float components. For (3, 4, 0) it is 5,
  // which gives the unit vector (0.6, 0.8, 0). An infinite or not-a-number length fails the test
  // below, and the vector stays zero.
  const double length = std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz);
  float ux = 0, uy = 0, uz = 0;
  if (length > 0 && std::isfinite(length)) {
    ux = float(dx / length);
    uy = float(dy / length);
    uz = float(dz / length);
  }
  // The light index is truncated by ArgTrunc here, while the point light and enable handlers round
  // it through I. So an index of 1.7 selects light 1 here but light 2 there.
  GR_D3D_Light_Define_Direction(ArgTrunc(argc, args, 0), ux, uy, uz, I(argc, args, 4));
}
HANDLER(F_D3dLightDefinePoint) {
  // The point light reads: index 0, position 1-3, range 4, colour 5.
  GR_D3D_Light_Define_Point(I(argc, args, 0), F3(1), F(argc, args, 4), I(argc, args, 5));
}
HANDLER(F_D3dLightEnable) { GR_D3D_Light_Enable(I(argc, args, 0), Flag(argc, args, 1)); }

// --- Models -----------------------------------------------------------------------

HANDLER(F_D3dModelCreate) { result.SetReal(GR_D3D_Model_Create()); }
HANDLER(F_D3dModelDestroy) { GR_D3D_Model_Destroy(I(argc, args, 0)); }
HANDLER(F_D3dModelClear) { GR_D3D_Model_Clear(I(argc, args, 0)); }

// The file is taken from the save area when it is there, else from the
// bundle; the answer is 1 once a file was found, whatever reading it gives.
HANDLER(F_D3dModelLoad) {
  // The handler answers -1 when there are fewer than two arguments or their types are wrong; it
  // answers 0 when no file is found and 1 once a file was found.
  result.SetReal(-1);
  if (argc < 2 || !args[0].IsReal() || !args[1].IsString()) return;
  const char* name = args[1].Text();
  // The path buffer starts empty and is filled by whichever location check succeeds first.
  char path[2048];
  path[0] = '\0';
  // The save area is checked before the bundle, so a file written by d3d_model_save takes the
  // place of a bundled one with the same name.
  if (LoadSave_SaveFileExists(name)) {
    LoadSave_SavePath(path, sizeof path, name);
  } else if (LoadSave_BundleFileExists(name)) {
    LoadSave_BundlePath(path, sizeof path, name);
  } else {
    result.SetReal(0);
    // The missing file is reported on the debug console only; no runtime error is raised.
    g_DebugConsole->Output("d3d_model_load - unable to find file %s\n", name);
    return;
  }
  // The result is set to 1 before loading, so a file that fails to read still answers 1.
  result.SetReal(1);
  GR_D3D_Model_Load(I(argc, args, 0), path);
}

// Writes into the save area; answers -1 in every case.
HANDLER(F_D3dModelSave) {
  // A successful save also answers -1.
  result.SetReal(-1);
  if (argc < 2 || !args[0].IsReal() || !args[1].IsString()) return;
  char path[2048];
  // When the save path cannot be built, nothing is written and the model is not touched.
  if (!LoadSave_SavePath(path, sizeof path, args[1].Text())) return;
  GR_D3D_Model_Save(I(argc, args, 0), path);
}

// The draw reads: model 0, position 1-3, texture 4.
HANDLER(F_D3dModelDraw) { GR_D3D_Model_Draw(I(argc, args, 0), F3(1), I(argc, args, 4)); }
// The model's primitive takes the model and the kind only; unlike d3d_primitive_begin_texture, no
// texture argument is read.
HANDLER(F_D3dModelPrimitiveBegin) { GR_D3D_Model_Primitive_Begin(I(argc, args, 0), I(argc, args, 1)); }
HANDLER(F_D3dModelPrimitiveEnd) { GR_D3D_Model_Primitive_End(I(argc, args, 0)); }
// The model vertex variants use the free vertex layouts shifted one place right, because the model
// index takes position 0.
HANDLER(F_D3dModelVertex) { GR_D3D_Model_Vertex(I(argc, args, 0), F3(1)); }
HANDLER(F_D3dModelVertexColor) {
  GR_D3D_Model_Vertex_Color(I(argc, args, 0), F3(1), I(argc, args, 4), F(argc, args, 5));
}
HANDLER(F_D3dModelVertexTexture) { GR_D3D_Model_Vertex_Texture(I(argc, args, 0), F3(1), F2(4)); }
HANDLER(F_D3dModelVertexTextureColor) {
  GR_D3D_Model_Vertex_Texture_Color(I(argc, args, 0), F3(1), F2(4), I(argc, args, 6), F(argc, args, 7));
}
HANDLER(F_D3dModelVertexNormal) { GR_D3D_Model_Vertex_Normal(I(argc, args, 0), F3(1), F3(4)); }
HANDLER(F_D3dModelVertexNormalColor) {
  GR_D3D_Model_Vertex_Normal_Color(I(argc, args, 0), F3(1), F3(4), I(argc, args, 7), F(argc, args, 8));
}
HANDLER(F_D3dModelVertexNormalTexture) {
  GR_D3D_Model_Vertex_Normal_Texture(I(argc, args, 0), F3(1), F3(4), F2(7));
}
HANDLER(F_D3dModelVertexNormalTextureColor) {
  GR_D3D_Model_Vertex_Normal_Texture_Color(I(argc, args, 0), F3(1), F3(4), F2(7), I(argc, args, 9),
                                           F(argc, args, 10));
}
// The model shapes read no texture: the repeats come straight after the two corners at 7-8. So
// block, wall and floor take 9 arguments, as the drawing forms do.
HANDLER(F_D3dModelBlock) { GR_D3D_Model_Block(I(argc, args, 0), F3(1), F3(4), F2(7)); }
// The model cylinder and cone read the flag at 9 and the step count at 10.
HANDLER(F_D3dModelCylinder) {
  GR_D3D_Model_Cylinder(I(argc, args, 0), F3(1), F3(4), F2(7), Flag(argc, args, 9), I(argc, args, 10));
}
HANDLER(F_D3dModelCone) {
  GR_D3D_Model_Cone(I(argc, args, 0), F3(1), F3(4), F2(7), Flag(argc, args, 9), I(argc, args, 10));
}
HANDLER(F_D3dModelEllipsoid) { GR_D3D_Model_Ellipsoid(I(argc, args, 0), F3(1), F3(4), F2(7), I(argc, args, 9)); }
HANDLER(F_D3dModelWall) { GR_D3D_Model_Wall(I(argc, args, 0), F3(1), F3(4), F2(7)); }
HANDLER(F_D3dModelFloor) { GR_D3D_Model_Floor(I(argc, args, 0), F3(1), F3(4), F2(7)); }

// --- Blending switch and texture flush ----------------------------------------------

HANDLER(F_DrawEnableAlphablend) {
  // The handler answers 0 on every path, including after an error.
  result.SetReal(0);
  // Exactly one argument is accepted; any other count reports an error and changes no state.
  if (argc != 1) {
    Error_ReportRunTime("Illegal argument count", false);
    return;
  }
  // Only a string is refused; any other value goes on to the conversion below.
  if (args[0].IsString()) {
    Error_ReportRunTime("Illegal argument type: true/false expected", false);
    return;
  }
  // Truncated toward zero, so 0.9 switches blending off.
  const uint64_t bits = uint64_t(Num::TruncToInt64(args[0].val));
  // Only the low 32 bits of the 64-bit truncation reach the render state. So 1.9 gives 1 (on),
  // while 4294967296 gives 0 (off).
  g_RenderStates.SetRenderState(RS_ALPHABLENDENABLE, int32_t(uint32_t(bits)));
}

HANDLER(F_DrawTextureFlush) {
  // The handler answers 0 and flushes the pending drawing before it flushes the textures.
  result.SetReal(0);
  Graphics::Flush();
  GR_Texture_Flush();
}

#undef F2
#undef F3

// Each row gives the script name, the handler and the argument count passed to Graphic_AddRows.
// Two names share the alpha-blend handler.
const GraphicRow k3DRows[] = {
    {"d3d_start", F_D3dStart, 0},
    {"d3d_end", F_D3dEnd, 0},
    {"d3d_set_perspective", F_D3dSetPerspective, 1},
    {"d3d_set_hidden", F_D3dSetHidden, 1},
    {"d3d_set_depth", F_D3dSetDepth, 1},
    {"d3d_set_lighting", F_D3dSetLighting, 1},
    {"d3d_set_shading", F_D3dSetShading, 1},
    {"d3d_set_fog", F_D3dSetFog, 4},
    {"d3d_set_culling", F_D3dSetCulling, 1},
    {"d3d_set_zwriteenable", F_D3dSetZwriteenable, 1},
    {"d3d_primitive_begin", F_D3dPrimitiveBegin, 1},
    {"d3d_primitive_begin_texture", F_D3dPrimitiveBeginTexture, 2},
    {"d3d_primitive_end", F_D3dPrimitiveEnd, 0},
    {"d3d_vertex", F_D3dVertex, 3},
    {"d3d_vertex_color", F_D3dVertexColor, 5},
    {"d3d_vertex_texture", F_D3dVertexTexture, 5},
    {"d3d_vertex_texture_color", F_D3dVertexTextureColor, 7},
    {"d3d_vertex_normal", F_D3dVertexNormal, 6},
    {"d3d_vertex_normal_color", F_D3dVertexNormalColor, 8},
    {"d3d_vertex_normal_texture", F_D3dVertexNormalTexture, 8},
    {"d3d_vertex_normal_texture_color", F_D3dVertexNormalTextureColor, 10},
    {"d3d_draw_block", F_D3dDrawBlock, 9},
    {"d3d_draw_cylinder", F_D3dDrawCylinder, 11},
    {"d3d_draw_cone", F_D3dDrawCone, 11},
    {"d3d_draw_ellipsoid", F_D3dDrawEllipsoid, 10},
    {"d3d_draw_wall", F_D3dDrawWall, 9},
    {"d3d_draw_floor", F_D3dDrawFloor, 9},
    {"d3d_set_projection", F_D3dSetProjection, 9},
    {"d3d_set_projection_ext", F_D3dSetProjectionExt, 13},
    {"d3d_set_projection_ortho", F_D3dSetProjectionOrtho, 5},
    {"d3d_set_projection_perspective", F_D3dSetProjectionPerspective, 5},
    {"d3d_transform_set_identity", F_D3dTransformSetIdentity, 0},
    {"d3d_transform_set_translation", F_D3dTransformSetTranslation, 3},
    {"d3d_transform_set_scaling", F_D3dTransformSetScaling, 3},
    {"d3d_transform_set_rotation_x", F_D3dTransformSetRotationX, 1},
    {"d3d_transform_set_rotation_y", F_D3dTransformSetRotationY, 1},
    {"d3d_transform_set_rotation_z", F_D3dTransformSetRotationZ, 1},
    {"d3d_transform_set_rotation_axis", F_D3dTransformSetRotationAxis, 4},
    {"d3d_transform_add_translation", F_D3dTransformAddTranslation, 3},
    {"d3d_transform_add_scaling", F_D3dTransformAddScaling, 3},
    {"d3d_transform_add_rotation_x", F_D3dTransformAddRotationX, 1},
    {"d3d_transform_add_rotation_y", F_D3dTransformAddRotationY, 1},
    {"d3d_transform_add_rotation_z", F_D3dTransformAddRotationZ, 1},
    {"d3d_transform_add_rotation_axis", F_D3dTransformAddRotationAxis, 4},
    {"d3d_transform_stack_clear", F_D3dTransformStackClear, 0},
    {"d3d_transform_stack_empty", F_D3dTransformStackEmpty, 0},
    {"d3d_transform_stack_push", F_D3dTransformStackPush, 0},
    {"d3d_transform_stack_pop", F_D3dTransformStackPop, 0},
    {"d3d_transform_stack_top", F_D3dTransformStackTop, 0},
    {"d3d_transform_stack_discard", F_D3dTransformStackDiscard, 0},
    {"d3d_light_define_ambient", F_D3dLightDefineAmbient, 1},
    {"d3d_light_define_direction", F_D3dLightDefineDirection, 5},
    {"d3d_light_define_point", F_D3dLightDefinePoint, 6},
    {"d3d_light_enable", F_D3dLightEnable, 2},
    {"d3d_model_create", F_D3dModelCreate, 0},
    {"d3d_model_destroy", F_D3dModelDestroy, 1},
    {"d3d_model_clear", F_D3dModelClear, 1},
    {"d3d_model_load", F_D3dModelLoad, 2},
    {"d3d_model_save", F_D3dModelSave, 2},
    {"d3d_model_draw", F_D3dModelDraw, 5},
    {"d3d_model_primitive_begin", F_D3dModelPrimitiveBegin, 2},
    {"d3d_model_primitive_end", F_D3dModelPrimitiveEnd, 1},
    {"d3d_model_vertex", F_D3dModelVertex, 4},
    {"d3d_model_vertex_color", F_D3dModelVertexColor, 6},
    {"d3d_model_vertex_texture", F_D3dModelVertexTexture, 6},
    {"d3d_model_vertex_texture_color", F_D3dModelVertexTextureColor, 8},
    {"d3d_model_vertex_normal", F_D3dModelVertexNormal, 7},
    {"d3d_model_vertex_normal_color", F_D3dModelVertexNormalColor, 9},
    {"d3d_model_vertex_normal_texture", F_D3dModelVertexNormalTexture, 9},
    {"d3d_model_vertex_normal_texture_color", F_D3dModelVertexNormalTextureColor, 11},
    {"d3d_model_block", F_D3dModelBlock, 9},
    {"d3d_model_cylinder", F_D3dModelCylinder, 11},
    {"d3d_model_cone", F_D3dModelCone, 11},
    {"d3d_model_ellipsoid", F_D3dModelEllipsoid, 10},
    {"d3d_model_wall", F_D3dModelWall, 9},
    {"d3d_model_floor", F_D3dModelFloor, 9},
    {"Tobu_EnableAlphaBlend", F_DrawEnableAlphablend, 1},
    {"draw_enable_alphablend", F_DrawEnableAlphablend, 1},
    {"draw_texture_flush", F_DrawTextureFlush, 0},
};

}  // namespace

// The row count comes from the array size, so a new row needs no other change to be registered.
void Init3DFunctions() { Graphic_AddRows(k3DRows, sizeof k3DRows / sizeof k3DRows[0]); }
