// The part_* and effect_* built-ins: their registration, how they convert
// their arguments, and what every one of them does with bad indices.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../Function/BuiltinTest.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Particle/Particle_Services.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"

namespace {

class ParticleBuiltinsTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Particle_Init();
    InitParticleFunctions();
  }
  void TearDown() override {
    Particle_Init();
    Graphics::ResetBatch();
    BuiltinTest::TearDown();
  }
};

TEST_F(ParticleBuiltinsTest, RegistersItsNamesInOrder) {
  ExpectRows({{"part_type_create", 0},
              {"part_type_destroy", 1},
              {"part_type_exists", 1},
              {"part_type_clear", 1},
              {"part_type_shape", 2},
              {"part_type_sprite", 5},
              {"part_type_size", 5},
              {"part_type_scale", 3},
              {"part_type_life", 3},
              {"part_type_step", 3},
              {"part_type_death", 3},
              {"part_type_speed", 5},
              {"part_type_direction", 5},
              {"part_type_orientation", 6},
              {"part_type_gravity", 3},
              {"part_type_color_mix", 3},
              {"part_type_color_rgb", 7},
              {"part_type_color_hsv", 7},
              {"part_type_color1", 2},
              {"part_type_color2", 3},
              {"part_type_color3", 4},
              {"part_type_color", 4},
              {"part_type_alpha1", 2},
              {"part_type_alpha2", 3},
              {"part_type_alpha3", 4},
              {"part_type_alpha", 4},
              {"part_type_blend", 2},
              {"part_system_create", 0},
              {"part_system_destroy", 1},
              {"part_system_exists", 1},
              {"part_system_clear", 1},
              {"part_system_draw_order", 2},
              {"part_system_depth", 2},
              {"part_system_position", 3},
              {"part_system_automatic_update", 2},
              {"part_system_automatic_draw", 2},
              {"part_system_update", 1},
              {"part_system_drawit", 1},
              {"part_particles_create", 5},
              {"part_particles_create_color", 6},
              {"part_particles_clear", 1},
              {"part_particles_count", 1},
              {"part_emitter_create", 1},
              {"part_emitter_destroy", 2},
              {"part_emitter_destroy_all", 1},
              {"part_emitter_exists", 2},
              {"part_emitter_clear", 2},
              {"part_emitter_region", 8},
              {"part_emitter_burst", 4},
              {"part_emitter_stream", 4},
              {"part_attractor_create", 1},
              {"part_attractor_destroy", 2},
              {"part_attractor_destroy_all", 1},
              {"part_attractor_exists", 2},
              {"part_attractor_clear", 2},
              {"part_attractor_position", 4},
              {"part_attractor_force", 6},
              {"part_destroyer_create", 1},
              {"part_destroyer_destroy", 2},
              {"part_destroyer_destroy_all", 1},
              {"part_destroyer_exists", 2},
              {"part_destroyer_clear", 2},
              {"part_destroyer_region", 7},
              {"part_deflector_create", 1},
              {"part_deflector_destroy", 2},
              {"part_deflector_destroy_all", 1},
              {"part_deflector_exists", 2},
              {"part_deflector_clear", 2},
              {"part_deflector_region", 6},
              {"part_deflector_kind", 3},
              {"part_deflector_friction", 3},
              {"part_changer_create", 1},
              {"part_changer_destroy", 2},
              {"part_changer_destroy_all", 1},
              {"part_changer_exists", 2},
              {"part_changer_clear", 2},
              {"part_changer_region", 7},
              {"part_changer_kind", 3},
              {"part_changer_types", 4},
              {"effect_create_below", 5},
              {"effect_create_above", 5},
              {"effect_clear", 0}});
}

TEST_F(ParticleBuiltinsTest, ArgumentsAreRoundedFlaggedOrPassedAsFloats) {
  EXPECT_EQ(Real("part_type_create", {}), 0);
  EXPECT_EQ(Real("part_type_create", {}), 1);
  Call("part_type_destroy", {R(0)});
  EXPECT_EQ(Real("part_type_create", {}), 0);
  Call("part_type_sprite", {R(0.4), R(3), R(0.5), R(0.49), R(1)});  // index 0.4 rounds to 0
  const ParticleType& t = ParticleType_Record(0);
  EXPECT_EQ(t.sprite, 3);
  EXPECT_EQ(t.animate, 1);
  EXPECT_EQ(t.stretch, 0);
  EXPECT_EQ(t.randomFrame, 1);
  Call("part_type_color", {R(0), R(1), R(2.5), R(3.5)});  // the second name of color3
  EXPECT_EQ(t.colourMode, 2);
  EXPECT_EQ(t.colour[1], 2);
  EXPECT_EQ(t.colour[2], 4);
  Call("part_type_alpha", {R(0), R(0.25), R(0.5), R(0.75)});
  EXPECT_FLOAT_EQ(t.alpha3, 0.75f);

  const double ps = Real("part_system_create", {});
  Call("part_system_depth", {R(ps), R(12.7)});
  EXPECT_FLOAT_EQ(ParticleSystem_Get(0)->depth, 12.7f);
  Call("part_particles_create", {R(ps), R(1), R(2), R(0), R(2.5)});
  EXPECT_EQ(Real("part_particles_count", {R(ps)}), 2);
  Call("part_particles_create", {R(ps), R(1), R(2), R(0), R(3.5)});
  EXPECT_EQ(Real("part_particles_count", {R(ps)}), 6);
  EXPECT_EQ(Real("part_system_exists", {R(ps)}), 1);
  EXPECT_EQ(Real("part_emitter_create", {R(-1)}), -1);
  const double e = Real("part_emitter_create", {R(ps)});
  Call("part_emitter_stream", {R(ps + 1), R(e), R(0), R(5)});
  Call("part_emitter_stream", {R(ps), R(e + 1), R(0), R(5)});
  EXPECT_EQ(ParticleSystem_Get(0)->emitters[0].number, 0);

  Call("effect_create_above", {R(1), R(100), R(100), R(1), R(0xFFFFFF)});  // a medium ring
  const ParticleSystem* above = ParticleSystem_Get(2);
  ASSERT_NE(above, nullptr);
  EXPECT_EQ(above->depth, -100000);
  EXPECT_EQ(above->particles.size(), 1u);
  EXPECT_EQ(Real("part_particles_count", {R(2)}), 1);
  Call("effect_clear", {});
  EXPECT_EQ(Real("part_particles_count", {R(2)}), 0);
}

// Every built-in, with every argument set to one bad value at a time,
// answers its default and leaves the tables as they were; no error is
// reported and only particle creation writes to the console.
TEST_F(ParticleBuiltinsTest, BadIndicesAreIgnoredByEveryBuiltin) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const int32_t freeType = ParticleType_Create();
  ParticleType_Destroy(freeType);
  const int32_t liveType = ParticleType_Create();  // takes slot 0 again
  ASSERT_EQ(liveType, freeType);
  ParticleType_Create();  // type 1, to be freed
  ParticleType_Destroy(1);
  const int32_t freeSystem = ParticleSystem_Create();
  ParticleSystem_Destroy(freeSystem);
  const double bad[] = {-1, 1, 1e10, -1e10, nan, inf, -inf, -0.6, 2147483648.0};
  for (int32_t row = 0; row < g_FunctionCount; ++row) {
    const char* name = nullptr;
    int32_t argc = 0;
    Code_Function_Get(row, &name, nullptr, &argc);
    const std::string n = name;
    if (n.rfind("effect_", 0) == 0 || n == "part_type_create" || n == "part_system_create") continue;
    for (double v : bad) {
      std::vector<CValue> args(static_cast<size_t>(argc), CValue(v));
      CValue result = CallWith(name, args);
      const bool create = n != "part_particles_create" && n.compare(n.size() - 7, 7, "_create") == 0;
      EXPECT_EQ(result.val, create ? -1 : 0) << n << " " << v;
      EXPECT_EQ(Reported(), "") << n;
    }
  }
  EXPECT_EQ(ParticleSystem_Count(), 1);
  EXPECT_FALSE(ParticleSystem_Exists(0));
  EXPECT_EQ(ParticleType_Count(), 2);
  EXPECT_FALSE(ParticleType_Exists(1));
  const std::string noSystem = "part_particles_create :: particle system does not exist!";
  std::string expected;
  for (size_t i = 0; i < 2 * std::size(bad); ++i) expected += noSystem;
  EXPECT_EQ(Console(), expected);
}

}  // namespace
