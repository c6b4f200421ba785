// The 3D group of built-ins on the recording GL fake, under temporary file
// roots: the rows registered, the conversions of the switches and lights,
// the transform stack's answers, the alpha-blend switch with its messages,
// and models saved and loaded as text through the save area and the bundle,
// malformed files included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../IO/FileRootsFixture.h"
#include "BuiltinTest.h"
#include "Function/Function_Services.h"
#include "Graphics/Graphics_3D_Draw.h"
#include "Graphics/Graphics_3D_Model.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Texture.h"

namespace {

// Combines the file-root fixture with BuiltinTest and routes GL through the recording fake, so
// that tests can read back render states, GL calls and drawn vertex bytes.
class D3DBuiltins : public FileRootsTestOn<BuiltinTest> {
 protected:
  CGLRecorder gl;

  void SetUp() override {
    FileRootsTestOn<BuiltinTest>::SetUp();
    // Installed before the graphics resets and init below, so that those calls reach the recorder
    // instead of a real context.
    GL_SetApi(&gl);
    g_RenderStates = CRenderStateCache();
    Graphics::ResetGLLayerState();
    GR_D3D_Settings_Reset();
    GR_D3D_3D_Reset();
    Graphics::ResetBatch();
    Graphics::ResetMatrices();
    // Set before GR_Draw_Init and the settings init, which run as on a ready graphics layer.
    g_GraphicsReady = true;
    GR_Draw_Init();
    GR_D3D_Settings_Init();  // as graphics start-up sends every setting
    Init3DFunctions();
    gl.keepVertices = true;
    // keepVertices keeps the vertex bytes for DrawnTriangles, and Reset drops everything recorded
    // during start-up so that tests see only their own calls.
    gl.Reset();
  }
  void TearDown() override {
    // Frees every model and detaches the recorder before the base fixture removes the file roots.
    GR_D3D_Model_Free_All();
    Graphics::ResetBatch();
    GR_D3D_3D_Reset();
    GL_SetApi(nullptr);
    g_GraphicsReady = false;
    FileRootsTestOn<BuiltinTest>::TearDown();
  }

  // The triangles drawn since the last call, as raw vertices.
  std::vector<Vertex3D> DrawnTriangles() {
    // Flushes first so that batched vertices reach the recorder before they are read.
    Graphics::Flush();
    std::vector<Vertex3D> out;
    for (const auto& d : gl.drawn) {
      // Only triangle draws with a 36-byte stride are taken, each 36 bytes copied as one Vertex3D;
      // bytes.size() / 36 gives the vertex count of that draw.
      if (d.stride != 36 || d.mode != GL_TRIANGLES) continue;
      const size_t at = out.size();
      out.resize(at + d.bytes.size() / 36);
      memcpy(out.data() + at, d.bytes.data(), d.bytes.size());
    }
    // Clearing makes the next call return only the vertices drawn after this one.
    gl.drawn.clear();
    return out;
  }
  // Reads a render-state integer as the float whose bit pattern it holds, as the fog start and end
  // states do.
  static float Bits(int32_t b) {
    float f;
    memcpy(&f, &b, 4);
    return f;
  }
  // The index is truncated to int, so 1.0 and 1.9 name the same model.
  C3DModel* Model(double index) { return GR_D3D_Model_Get(int(index)); }
  std::string Bundle(const std::string& name) const { return m_Prog + "/assets/" + name; }
  std::string Saved(const std::string& name) const { return SaveDir() + name; }
};

TEST_F(D3DBuiltins, RegistersTheGroupInOrderWithItsArgumentCounts) {
  ExpectRows({
      {"d3d_start", 0}, {"d3d_end", 0}, {"d3d_set_perspective", 1}, {"d3d_set_hidden", 1}, {"d3d_set_depth", 1},
      {"d3d_set_lighting", 1}, {"d3d_set_shading", 1}, {"d3d_set_fog", 4}, {"d3d_set_culling", 1},
      {"d3d_set_zwriteenable", 1}, {"d3d_primitive_begin", 1}, {"d3d_primitive_begin_texture", 2},
      {"d3d_primitive_end", 0}, {"d3d_vertex", 3}, {"d3d_vertex_color", 5}, {"d3d_vertex_texture", 5},
      {"d3d_vertex_texture_color", 7}, {"d3d_vertex_normal", 6}, {"d3d_vertex_normal_color", 8},
      {"d3d_vertex_normal_texture", 8}, {"d3d_vertex_normal_texture_color", 10}, {"d3d_draw_block", 9},
      {"d3d_draw_cylinder", 11}, {"d3d_draw_cone", 11}, {"d3d_draw_ellipsoid", 10}, {"d3d_draw_wall", 9},
      {"d3d_draw_floor", 9}, {"d3d_set_projection", 9}, {"d3d_set_projection_ext", 13},
      {"d3d_set_projection_ortho", 5}, {"d3d_set_projection_perspective", 5}, {"d3d_transform_set_identity", 0},
      {"d3d_transform_set_translation", 3}, {"d3d_transform_set_scaling", 3}, {"d3d_transform_set_rotation_x", 1},
      {"d3d_transform_set_rotation_y", 1}, {"d3d_transform_set_rotation_z", 1},
      {"d3d_transform_set_rotation_axis", 4}, {"d3d_transform_add_translation", 3},
      {"d3d_transform_add_scaling", 3}, {"d3d_transform_add_rotation_x", 1}, {"d3d_transform_add_rotation_y", 1},
      {"d3d_transform_add_rotation_z", 1}, {"d3d_transform_add_rotation_axis", 4}, {"d3d_transform_stack_clear", 0},
      {"d3d_transform_stack_empty", 0}, {"d3d_transform_stack_push", 0}, {"d3d_transform_stack_pop", 0},
      {"d3d_transform_stack_top", 0}, {"d3d_transform_stack_discard", 0}, {"d3d_light_define_ambient", 1},
      {"d3d_light_define_direction", 5}, {"d3d_light_define_point", 6}, {"d3d_light_enable", 2},
      {"d3d_model_create", 0}, {"d3d_model_destroy", 1}, {"d3d_model_clear", 1}, {"d3d_model_load", 2},
      {"d3d_model_save", 2}, {"d3d_model_draw", 5}, {"d3d_model_primitive_begin", 2},
      {"d3d_model_primitive_end", 1}, {"d3d_model_vertex", 4}, {"d3d_model_vertex_color", 6},
      {"d3d_model_vertex_texture", 6}, {"d3d_model_vertex_texture_color", 8}, {"d3d_model_vertex_normal", 7},
      {"d3d_model_vertex_normal_color", 9}, {"d3d_model_vertex_normal_texture", 9},
      {"d3d_model_vertex_normal_texture_color", 11}, {"d3d_model_block", 9}, {"d3d_model_cylinder", 11},
      {"d3d_model_cone", 11}, {"d3d_model_ellipsoid", 10}, {"d3d_model_wall", 9}, {"d3d_model_floor", 9},
      {"Tobu_EnableAlphaBlend", 1}, {"draw_enable_alphablend", 1}, {"draw_texture_flush", 0},
  });
}

TEST_F(D3DBuiltins, ModeDepthAndFogConversions) {
  // Outside 3D mode, d3d_set_depth answers 0 and leaves g_DrawDepth unchanged.
  EXPECT_EQ(Real("d3d_set_depth", {R(500)}), 0);
  EXPECT_EQ(g_DrawDepth, 0.0f);  // outside 3D mode
  EXPECT_EQ(Real("d3d_start", {}), 1);
  EXPECT_EQ(Real("d3d_start", {}), 1);  // already on: still 1
  EXPECT_EQ(g_RenderStates.Wanted(RS_ZENABLE), 1);
  Call("d3d_set_depth", {R(20000)});
  // A depth of 20000 is kept as 16000.
  EXPECT_EQ(g_DrawDepth, 16000.0f);
  Call("d3d_set_hidden", {R(0.49)});
  // 0.49 turns the z test off.
  EXPECT_EQ(g_RenderStates.Wanted(RS_ZENABLE), 0);
  EXPECT_EQ(Real("d3d_end", {}), 1);

  // Start and end are truncated to 16 bits; outside that they are -32768.
  Call("d3d_set_fog", {R(1), R(0xFFFFFF), R(10.9), R(500.5)});
  EXPECT_EQ(g_RenderStates.Wanted(RS_FOGENABLE), 1);
  EXPECT_EQ(Bits(g_RenderStates.Wanted(RS_FOGSTART)), 10.0f);
  EXPECT_EQ(Bits(g_RenderStates.Wanted(RS_FOGEND)), 500.0f);
  // Colour 0xFFFFFF reads back with the top byte set, giving 0xFFFFFFFF.
  EXPECT_EQ(uint32_t(g_RenderStates.Wanted(RS_FOGCOLOR)), 0xFFFFFFFFu);
  Call("d3d_set_fog", {R(1), R(0), R(-40000), R(40000)});
  EXPECT_EQ(Bits(g_RenderStates.Wanted(RS_FOGSTART)), -32768.0f);
  EXPECT_EQ(Bits(g_RenderStates.Wanted(RS_FOGEND)), -32768.0f);
  Call("d3d_set_fog", {R(0), R(0), R(0), R(0)});
  EXPECT_EQ(g_RenderStates.Wanted(RS_FOGENABLE), 0);

  Call("d3d_set_culling", {R(1)});
  // A culling switch of 1 is stored as cull mode 2.
  EXPECT_EQ(g_RenderStates.Wanted(RS_CULLMODE), 2);
  Call("d3d_set_shading", {R(0)});
  EXPECT_EQ(g_RenderStates.Wanted(3), 1);
  // The shade model reaches GL only when the batch is flushed.
  Graphics::Flush();
  EXPECT_TRUE(gl.Has("ShadeModel " + std::to_string(GL_FLAT)));
  Call("d3d_set_zwriteenable", {R(0)});
  EXPECT_EQ(g_RenderStates.Wanted(RS_ZWRITEENABLE), 0);
  Call("d3d_set_lighting", {R(0.5)});
  // 0.5 turns lighting on.
  EXPECT_EQ(g_RenderStates.Wanted(RS_LIGHTING), 1);
}

TEST_F(D3DBuiltins, LightsTakeTheirIndexModuloEight) {
  // Index 9 lands on light 1 (9 mod 8).
  Call("d3d_light_enable", {R(9), R(1)});
  EXPECT_TRUE(gl.Has("Enable " + std::to_string(GL_LIGHT1)));
  // A unit direction; one of length 0 stays (0, 0, 0), never NaN.
  Call("d3d_light_define_direction", {R(10.7), R(3), R(0), R(4), R(0xFFFFFF)});
  // Index 10.7 is used as 10 and lands on light 2. The direction (3, 0, 4) has length 5, so it is
  // sent negated and normalised as (-0.6, 0, -0.8) with w = 0.
  EXPECT_TRUE(gl.Has("Lightfv " + std::to_string(GL_LIGHT2) + " " + std::to_string(GL_POSITION) + " -0.6 0 -0.8 0"))
      << gl.Joined();
  // Clears the recording so that Has and Count see only the next call's GL output.
  gl.Reset();
  Call("d3d_light_define_direction", {R(0), R(0), R(0), R(0), R(0xFFFFFF)});
  EXPECT_TRUE(gl.Has("Lightfv " + std::to_string(GL_LIGHT0) + " " + std::to_string(GL_POSITION) + " 0 0 0 0"));
  EXPECT_EQ(gl.Joined().find("nan"), std::string::npos);
  gl.Reset();
  Call("d3d_light_define_point", {R(-1), R(1), R(2), R(3), R(100), R(0x0000FF)});
  // Index -1 lands on light 7, and range 100 gives a linear attenuation of 1/100 = 0.01.
  EXPECT_TRUE(gl.Has("Lightf " + std::to_string(GL_LIGHT7) + " " + std::to_string(GL_LINEAR_ATTENUATION) + " 0.01"));
  // 0x0000FF becomes diffuse (1, 0, 0, 1), so the low byte is red.
  EXPECT_TRUE(gl.Has("Lightfv " + std::to_string(GL_LIGHT7) + " " + std::to_string(GL_DIFFUSE) + " 1 0 0 1"));
  gl.Reset();
  Call("d3d_light_define_ambient", {S("255")});  // only a real counts
  EXPECT_EQ(gl.Count("Materialfv"), 0);
  Call("d3d_light_define_ambient", {R(0xFF0000 + 0.9)});  // truncated
  // 0xFF0000 gives emission (0, 0, 1, 1), so the high byte is blue.
  EXPECT_TRUE(gl.Has("Materialfv " + std::to_string(GL_FRONT_AND_BACK) + " " + std::to_string(GL_EMISSION) +
                     " 0 0 1 1"));
}

TEST_F(D3DBuiltins, TransformStackAnswers) {
  // The stack takes 51 pushes, the 52nd answers 0, and the full stack is not empty.
  for (int i = 0; i < 51; ++i) EXPECT_EQ(Real("d3d_transform_stack_push", {}), 1) << i;
  EXPECT_EQ(Real("d3d_transform_stack_push", {}), 0);
  EXPECT_EQ(Real("d3d_transform_stack_empty", {}), 0);
  Call("d3d_transform_stack_clear", {});
  EXPECT_EQ(Real("d3d_transform_stack_empty", {}), 1);
  // On a cleared stack, pop, top and discard each answer 0.
  EXPECT_EQ(Real("d3d_transform_stack_pop", {}), 0);
  EXPECT_EQ(Real("d3d_transform_stack_top", {}), 0);
  EXPECT_EQ(Real("d3d_transform_stack_discard", {}), 0);
  Call("d3d_transform_set_translation", {R(1), R(2), R(3)});
  Call("d3d_transform_add_scaling", {R(2), R(2), R(2)});
  float w[16];
  Graphics::GetMatrix(2, w);
  // Translation (1, 2, 3) followed by a scaling of 2 gives a translation column of (2, 4, 6).
  EXPECT_EQ(w[12], 2.0f);  // translated, then scaled
  EXPECT_EQ(w[14], 6.0f);
}

TEST_F(D3DBuiltins, AlphaBlendSwitchChecksItsArgument) {
  // 0.9 is used as 0, and the call answers 0.
  EXPECT_EQ(Real("draw_enable_alphablend", {R(0.9)}), 0);
  EXPECT_EQ(g_RenderStates.Wanted(RS_ALPHABLENDENABLE), 0);  // truncated
  Call("Tobu_EnableAlphaBlend", {R(1)});
  EXPECT_EQ(g_RenderStates.Wanted(RS_ALPHABLENDENABLE), 1);
  EXPECT_EQ(Reported(), "");
  Call("draw_enable_alphablend", {S("1")});
  // Reported extracts the text after the triple newline; a string argument is refused and the
  // state stays on.
  EXPECT_EQ(Reported(), "Illegal argument type: true/false expected");
  EXPECT_EQ(g_RenderStates.Wanted(RS_ALPHABLENDENABLE), 1);
  Call("draw_enable_alphablend", {R(0), R(0)});
  // Two arguments are refused the same way, and the state is unchanged.
  EXPECT_EQ(Reported(), "Illegal argument count");
  EXPECT_EQ(g_RenderStates.Wanted(RS_ALPHABLENDENABLE), 1);
}

TEST_F(D3DBuiltins, PrimitiveBuiltinsRoundColoursAndKinds) {
  GR_Draw_Set_Color(0);
  // The kind 4.4 is used as 4.
  Call("d3d_primitive_begin", {R(4.4)});
  Call("d3d_vertex_color", {R(0), R(0), R(0), R(254.5), R(1)});  // 254.5 rounds to 254, then bit 0 set
  Call("d3d_vertex_normal", {R(1), R(0), R(0), R(0), R(0), R(1)});
  Call("d3d_vertex", {R(1), R(1), R(0)});
  Call("d3d_primitive_end", {});
  std::vector<Vertex3D> v = DrawnTriangles();
  ASSERT_EQ(v.size(), 3u);
  // Colour 255 with alpha 1 packs as 0xFF0000FF: red in the low byte, alpha in the top byte.
  EXPECT_EQ(v[0].colour, 0xFF0000FFu);
  // A vertex with no colour of its own takes the drawing colour 0 with its alpha in the top byte.
  EXPECT_EQ(v[1].colour, 0xFF000000u);
  EXPECT_EQ(v[1].nz, 1.0f);
}

// --- Model files ------------------------------------------------------------------

// A model with one command of every kind; every value is exact to four
// decimals, so that a saved and loaded model draws the very same vertices.
double EveryKindModel() {
  // This is a free function, so it calls CallBuiltin directly; the lambda puts the model index in
  // front of each call's values.
  const double m = CallBuiltin("d3d_model_create", {}).val;
  auto call = [&](const char* name, std::vector<double> values) {
    std::vector<CValue> args{CValue(m)};
    for (double v : values) args.emplace_back(v);
    CallBuiltin(name, args);
  };
  // The begin, nine vertex commands and the end make 11 commands, and the six shapes make the 17
  // checked after loading.
  call("d3d_model_primitive_begin", {4});
  call("d3d_model_vertex", {0, 0, 0});
  call("d3d_model_vertex_color", {1, 0, 0, 0x00FF00, 0.5});
  call("d3d_model_vertex_texture", {1, 1, 0, 0.25, 0.75});
  call("d3d_model_vertex_texture_color", {0, 0, 1, 1, 1, 0xFFFFFF, 1});
  call("d3d_model_vertex_normal", {1, 0, 1, 0, 0, 1});
  call("d3d_model_vertex_normal_color", {1, 1, 1, 0, 1, 0, 0x123456, 0.25});
  call("d3d_model_vertex_normal_texture", {2, 0, 0, 1, 0, 0, 0.5, 0.5});
  call("d3d_model_vertex_normal_texture_color", {2, 1, 0, 1, 0, 0, 1, 0, 0xABCDEF, 0.75});
  call("d3d_model_vertex", {2, 2, 0});
  call("d3d_model_primitive_end", {});
  call("d3d_model_block", {0, 0, 0, 10, 20, 30, 2, 3});
  call("d3d_model_cylinder", {0, 0, 0, 10, 10, 10, 1, 1, 1, 12});
  call("d3d_model_cone", {0, 0, 0, 10, 10, 10, 1, 1, 0, 7});
  call("d3d_model_ellipsoid", {-5, -5, -5, 5, 5, 5, 1, 2, 10});
  call("d3d_model_wall", {0, 0, 0, 10, 0, 10, 1, 1});
  call("d3d_model_floor", {0, 0, 0, 10, 10, 0, 4, 4});
  return m;
}

TEST_F(D3DBuiltins, ModelSavedAndLoadedDrawsTheSameVertices) {
  const double m = EveryKindModel();
  // The save answers -1 even when the file was written.
  EXPECT_EQ(Real("d3d_model_save", {R(m), S("ship.d3d")}), -1);  // -1 even when written
  const std::string text = ReadFile(Saved("ship.d3d"));
  ASSERT_EQ(text.substr(0, 7), "100\n17\n");
  // Each line is the kind followed by values padded to width 10 with four decimals; 0x00FF00 is
  // written as 65280.
  EXPECT_NE(text.find("\n3     1.0000     0.0000     0.0000 65280.0000     0.5000     0.0000"), std::string::npos);
  // 0xABCDEF is written as 11259375 on the kind 9 line.
  EXPECT_NE(text.find("\n9     2.0000     1.0000     0.0000     1.0000     0.0000     0.0000     1.0000     0.0000 "
                      "11259375.0000     0.7500\n"),
            std::string::npos);

  const double copy = Real("d3d_model_create", {});
  EXPECT_EQ(Real("d3d_model_load", {R(copy), S("ship.d3d")}), 1);
  ASSERT_EQ(Model(copy)->Count(), 17);
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(memcmp(Model(copy)->Command(i), Model(m)->Command(i), sizeof(C3DModelCommand)), 0) << i;

  GR_Draw_Set_Color(0);
  Call("d3d_model_draw", {R(m), R(1), R(2), R(3), R(-1)});
  const std::vector<Vertex3D> first = DrawnTriangles();
  Call("d3d_model_draw", {R(copy), R(1), R(2), R(3), R(-1)});
  const std::vector<Vertex3D> second = DrawnTriangles();
  // More than 36 vertices shows that the shapes drew, not only the primitive.
  ASSERT_GT(first.size(), 36u);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(memcmp(first.data(), second.data(), first.size() * sizeof(Vertex3D)), 0);

  // An empty model is the two lines alone.
  const double empty = Real("d3d_model_create", {});
  Call("d3d_model_save", {R(empty), S("empty.d3d")});
  EXPECT_EQ(ReadFile(Saved("empty.d3d")), "100\n0\n");
}

TEST_F(D3DBuiltins, ModelLoadLooksInTheSaveAreaThenTheBundle) {
  const double m = Real("d3d_model_create", {});
  WriteFile(Bundle("tree.d3d"), "100\n1\n10 0 0 0 1 1 1 1 1\n");
  // With no saved copy, the file is found in the bundle.
  EXPECT_EQ(Real("d3d_model_load", {R(m), S("tree.d3d")}), 1);
  EXPECT_EQ(Model(m)->Count(), 1);
  WriteFile(Saved("tree.d3d"), "100\n2\n1\n1\n");
  // Once a saved file of the same name exists, it is loaded instead of the bundle's.
  EXPECT_EQ(Real("d3d_model_load", {R(m), S("tree.d3d")}), 1);
  EXPECT_EQ(Model(m)->Count(), 2);

  ConsoleCapture console;
  EXPECT_EQ(Real("d3d_model_load", {R(m), S("nothere.d3d")}), 0);
  EXPECT_EQ(console.Text(), "d3d_model_load - unable to find file nothere.d3d\n");
  EXPECT_EQ(Model(m)->Count(), 2);  // nothing loaded
  // A model index given as the name, or a name given as a string in the index, answers -1.
  EXPECT_EQ(Real("d3d_model_load", {R(m), R(5)}), -1);
  EXPECT_EQ(Real("d3d_model_load", {S("0"), S("tree.d3d")}), -1);
  // Names that leave the save area are neither written nor found.
  EXPECT_EQ(Real("d3d_model_save", {R(m), S("../outside.d3d")}), -1);
  // Leaving the save area answers -1, and no file appears beside it.
  EXPECT_FALSE(std::filesystem::exists(m_Home + "/.config/outside.d3d"));
  EXPECT_EQ(Real("d3d_model_load", {R(m), S("/etc/passwd")}), 0);
  // A load that finds a bad file answers 1 and leaves the model empty.
  WriteFile(Saved("bad.d3d"), "101\n");
  // A wrong version is still found, so the load answers 1, but the model's old commands are gone.
  EXPECT_EQ(Real("d3d_model_load", {R(m), S("bad.d3d")}), 1);
  EXPECT_EQ(Model(m)->Count(), 0);
}

TEST_F(D3DBuiltins, MalformedModelFilesLoadAsFarAsTheyGo) {
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    // Each load must replace the placeholder command. A leading zero or a blank after the version
    // fails, a negative count loads nothing, and CR, blank lines and NUL all end lines. The
    // declared count is only an upper bound on the lines read. A word reads as 0 and ends its
    // line's values, so "3 1 x 2" keeps only kind 3 and value 1.
    std::vector<std::vector<float>> commands;  // kind, then the values given
  } cases[] = {
      {"empty model", "100\n0\n", true, {}},
      {"version only", "100", true, {}},
      {"empty file", "", false, {}},
      {"blank after the version", "100 \n1\n2 1 2 3\n", false, {}},
      {"leading zero", "0100\n1\n2 1 2 3\n", false, {}},
      {"negative count", "100\n-3\n2 1 2 3\n", true, {}},
      {"CR LF and blank lines", "100\r\n2\r\n\r\n2 1 2 3\r\n\r\n\n1\r\n", true, {{2, 1, 2, 3}, {1}}},
      {"NUL ends lines", std::string("100\0" "1\0" "2 4 5 6", 13), true, {{2, 4, 5, 6}}},
      {"no final line end", "100\n1\n10 1 2 3 4 5 6 7 8", true, {{10, 1, 2, 3, 4, 5, 6, 7, 8}}},
      {"more lines than declared", "100\n2\n1\n1\n1\n", true, {{1}, {1}}},
      {"fewer lines than declared", "100\n5\n1\n2 7\n", true, {{1}, {2, 7}}},
      {"a count far beyond the data", "100\n2000000000\n1\n", true, {{1}}},
      {"a count beyond 32 bits", "100\n99999999999999\n1\n", true, {{1}}},
      {"words for numbers", "100\n2\nabc\n3 1 x 2\n", true, {{0}, {3, 1}}},
      {"unknown kind kept", "100\n1\n77 1.5\n", true, {{77, 1.5f}}},
  };
  for (const Case& c : cases) {
    C3DModel model;
    // The placeholder shows that even a failing load, such as the empty file, leaves no old
    // command behind.
    model.AddCommand(5, 9);  // replaced by every load
    EXPECT_EQ(model.LoadFromMemory(reinterpret_cast<const uint8_t*>(c.text.data()), int32_t(c.text.size())), c.ok)
        << c.what;
    ASSERT_EQ(model.Count(), int32_t(c.commands.size())) << c.what;
    for (size_t i = 0; i < c.commands.size(); ++i) {
      const C3DModelCommand* got = model.Command(int(i));
      EXPECT_EQ(got->kind, int32_t(c.commands[i][0])) << c.what;
      for (int k = 0; k < 10; ++k) {
        // Entry 0 of each expected row is the kind, so value k is entry k + 1; values not listed
        // must be 0.
        const float want = size_t(k) + 1 < c.commands[i].size() ? c.commands[i][size_t(k) + 1] : 0.0f;
        EXPECT_EQ(got->values[k], want) << c.what << " value " << k;
      }
    }
  }
}

TEST_F(D3DBuiltins, ModelTableBuiltins) {
  // Indices start at 0, and a destroyed index is handed out again by the next create.
  EXPECT_EQ(Real("d3d_model_create", {}), 0);
  EXPECT_EQ(Real("d3d_model_create", {}), 1);
  Call("d3d_model_destroy", {R(0)});
  EXPECT_EQ(Real("d3d_model_create", {}), 0);
  Call("d3d_model_cylinder", {R(1), R(0), R(0), R(0), R(1), R(1), R(1), R(1), R(1), R(0.5), R(2.5)});
  const C3DModelCommand* c = Model(1)->Command(0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, 11);
  // A closed flag of 0.5 is stored as 1.
  EXPECT_EQ(c->values[8], 1.0f);  // closed
  EXPECT_EQ(c->values[9], 2.0f);  // steps rounded to even
  Call("d3d_model_clear", {R(1)});
  EXPECT_EQ(Model(1)->Count(), 0);
  // A vertex for an index with no model is ignored without error.
  Call("d3d_model_vertex", {R(7), R(0), R(0), R(0)});  // no model 7: nothing happens
}

}  // namespace
