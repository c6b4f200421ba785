// The part_* and effect_* built-ins: their registration, how they convert
// their arguments, and what every one of them does with bad indices.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include <limits>

#include "../Function/BuiltinTest.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Particle/Particle_Services.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"

namespace {

class ParticleBuiltinsTest : public BuiltinTest {
 protected:
  // The particle tables are reset before the functions are registered, so type and system indices
  // start from 0 in every test.
  void SetUp() override {
    BuiltinTest::SetUp();
    Particle_Init();
    InitParticleFunctions();
  }
  void TearDown() override {
    // The tables are emptied again and the graphics batch is reset, so that nothing created here
    // carries into the next test.
    Particle_Init();
    Graphics::ResetBatch();
    BuiltinTest::TearDown();
  }
};

TEST_F(ParticleBuiltinsTest, RegistersItsNamesInOrder) {
  // Each row holds a name and its argument count, in the order the functions are registered.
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
  // Indices are handed out from 0, and a destroyed slot is reused first.
  EXPECT_EQ(Real("part_type_create", {}), 0);
  EXPECT_EQ(Real("part_type_create", {}), 1);
  Call("part_type_destroy", {R(0)});
  EXPECT_EQ(Real("part_type_create", {}), 0);
  Call("part_type_sprite", {R(0.4), R(3), R(0.5), R(0.49), R(1)});  // index 0.4 rounds to 0
  const ParticleType& t = ParticleType_Record(0);
  EXPECT_EQ(t.sprite, 3);
  // Flags switch on at 0.5: 1 gives 1, 0.5 gives 1 and 0.49 gives 0.
  EXPECT_EQ(t.animate, 1);
  EXPECT_EQ(t.stretch, 0);
  EXPECT_EQ(t.randomFrame, 1);
  Call("part_type_color", {R(0), R(1), R(2.5), R(3.5)});  // the second name of color3
  EXPECT_EQ(t.colourMode, 2);
  // 2.5 rounds to 2 and 3.5 rounds to 4, ties to even, and the mode 2 shows three colours were
  // set.
  EXPECT_EQ(t.colour[1], 2);
  EXPECT_EQ(t.colour[2], 4);
  Call("part_type_alpha", {R(0), R(0.25), R(0.5), R(0.75)});
  EXPECT_FLOAT_EQ(t.alpha3, 0.75f);

  const double ps = Real("part_system_create", {});
  Call("part_system_depth", {R(ps), R(12.7)});
  EXPECT_FLOAT_EQ(ParticleSystem_Get(0)->depth, 12.7f);
  // The count 2.5 rounds to 2 and 3.5 rounds to 4, so the system holds 2 and then 6 particles.
  Call("part_particles_create", {R(ps), R(1), R(2), R(0), R(2.5)});
  EXPECT_EQ(Real("part_particles_count", {R(ps)}), 2);
  Call("part_particles_create", {R(ps), R(1), R(2), R(0), R(3.5)});
  EXPECT_EQ(Real("part_particles_count", {R(ps)}), 6);
  EXPECT_EQ(Real("part_system_exists", {R(ps)}), 1);
  // A system index of -1 makes no emitter and answers -1.
  EXPECT_EQ(Real("part_emitter_create", {R(-1)}), -1);
  const double e = Real("part_emitter_create", {R(ps)});
  // A wrong system index and then a wrong emitter index each leave the stream untouched, so its
  // number stays 0.
  Call("part_emitter_stream", {R(ps + 1), R(e), R(0), R(5)});
  Call("part_emitter_stream", {R(ps), R(e + 1), R(0), R(5)});
  EXPECT_EQ(ParticleSystem_Get(0)->emitters[0].number, 0);

  Call("effect_create_above", {R(1), R(100), R(100), R(1), R(0xFFFFFF)});  // a medium ring
  // System 0 is the script's own, so the effect makes the below system at 1 and the above system
  // at 2.
  const ParticleSystem* above = ParticleSystem_Get(2);
  ASSERT_NE(above, nullptr);
  EXPECT_EQ(above->depth, -100000);
  EXPECT_EQ(above->particles.size(), 1u);
  EXPECT_EQ(Real("part_particles_count", {R(2)}), 1);
  Call("effect_clear", {});
  EXPECT_EQ(Real("part_particles_count", {R(2)}), 0);
}

// Each setter puts every argument into its own field with its own
// conversion: whole numbers rounded with ties to even (2.5 -> 2, 3.5 -> 4),
// flags at 0.5, everything else kept as a float (the .25 fractions).  A
// swapped pair of arguments or a truncation shows as a wrong row.
TEST_F(ParticleBuiltinsTest, SettersStoreEachArgumentInItsField) {
  // Every table starts empty, so the type, the system and each kind of region all take index 0,
  // which every row uses.
  ASSERT_EQ(Real("part_type_create", {}), 0);
  ASSERT_EQ(Real("part_system_create", {}), 0);
  for (const char* kind : {"emitter", "attractor", "destroyer", "deflector", "changer"})
    ASSERT_EQ(Real(("part_" + std::string(kind) + "_create").c_str(), {R(0)}), 0);
  const ParticleType& t = ParticleType_Record(0);
  const ParticleSystem& s = *ParticleSystem_Get(0);
  using Fields = std::vector<double>;
  // A row names a setter, its arguments, a reader for the fields it should change, and the values
  // those fields should then hold.
  struct Row {
    const char* name;
    std::vector<double> args;
    std::function<Fields()> read;
    Fields expected;
  };
  // Setting a shape resets the sprite to -1; 6.5 rounds to 6; -4.5 rounds to -4; in color_rgb each
  // of 1.5 to 6.5 rounds to the nearest even number.
  const Row rows[] = {
      {"part_type_shape", {0, 6.5}, [&] { return Fields{double(t.shape), double(t.sprite)}; }, {6, -1}},
      {"part_type_size", {0, 0.25, 1.25, 2.25, 3.25},
       [&] { return Fields{t.sizeMin, t.sizeMax, t.sizeIncr, t.sizeWiggle}; }, {0.25, 1.25, 2.25, 3.25}},
      {"part_type_scale", {0, 1.25, 2.25}, [&] { return Fields{t.xScale, t.yScale}; }, {1.25, 2.25}},
      {"part_type_life", {0, 10.5, 11.5}, [&] { return Fields{double(t.lifeMin), double(t.lifeMax)}; }, {10, 12}},
      {"part_type_step", {0, 2.5, 3.5}, [&] { return Fields{double(t.stepNumber), double(t.stepType)}; }, {2, 4}},
      {"part_type_death", {0, -4.5, 5.5}, [&] { return Fields{double(t.deathNumber), double(t.deathType)}; },
       {-4, 6}},
      {"part_type_speed", {0, 0.25, 1.25, 2.25, 3.25},
       [&] { return Fields{t.speedMin, t.speedMax, t.speedIncr, t.speedWiggle}; }, {0.25, 1.25, 2.25, 3.25}},
      {"part_type_direction", {0, 0.25, 1.25, 2.25, 3.25},
       [&] { return Fields{t.dirMin, t.dirMax, t.dirIncr, t.dirWiggle}; }, {0.25, 1.25, 2.25, 3.25}},
      {"part_type_orientation", {0, 0.25, 1.25, 2.25, 3.25, 0.5},
       [&] { return Fields{t.orientMin, t.orientMax, t.orientIncr, t.orientWiggle, double(t.orientRelative)}; },
       {0.25, 1.25, 2.25, 3.25, 1}},
      {"part_type_gravity", {0, 0.25, 90.25}, [&] { return Fields{t.gravity, t.gravityDir}; }, {0.25, 90.25}},
      {"part_type_color_rgb", {0, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5},
       [&] { return Fields{double(t.colourMode), double(t.colour[0]), double(t.colour[1]), double(t.colour[2]),
                           double(t.colour[3]), double(t.colour[4]), double(t.colour[5])}; },
       {3, 2, 2, 4, 4, 6, 6}},
      {"part_type_color_hsv", {0, 10, 20, 30, 40, 50, 60.5},
       [&] { return Fields{double(t.colourMode), double(t.colour[0]), double(t.colour[5])}; }, {4, 10, 60}},
      {"part_type_color_mix", {0, 255, 65280.5},
       [&] { return Fields{double(t.colourMode), double(t.colour[0]), double(t.colour[1])}; }, {5, 255, 65280}},
      {"part_type_color1", {0, 7.5}, [&] { return Fields{double(t.colourMode), double(t.colour[0])}; }, {0, 8}},
      {"part_type_color2", {0, 1, 2},
       [&] { return Fields{double(t.colourMode), double(t.colour[0]), double(t.colour[1])}; }, {1, 1, 2}},
      {"part_type_alpha1", {0, 0.25}, [&] { return Fields{t.alpha1, t.alpha2, t.alpha3}; }, {0.25, 0.25, 0.25}},
      {"part_type_alpha2", {0, 1, 0}, [&] { return Fields{t.alpha1, t.alpha2, t.alpha3}; }, {1, 0.5, 0}},
      {"part_type_blend", {0, 0.5}, [&] { return Fields{double(t.additive)}; }, {1}},
      {"part_type_blend", {0, 0.49}, [&] { return Fields{double(t.additive)}; }, {0}},
      {"part_system_draw_order", {0, 0.49}, [&] { return Fields{double(s.drawOrder)}; }, {0}},
      {"part_system_position", {0, 1.25, 2.25}, [&] { return Fields{s.x, s.y}; }, {1.25, 2.25}},
      {"part_system_automatic_update", {0, 0.49}, [&] { return Fields{double(s.automaticUpdate)}; }, {0}},
      {"part_system_automatic_draw", {0, 0.49}, [&] { return Fields{double(s.automaticDraw)}; }, {0}},
      {"part_emitter_region", {0, 0, 1.25, 2.25, 3.25, 4.25, 3.4, 1.5},
       [&] {
         const ParticleEmitter& e = s.emitters[0];
         return Fields{e.xMin, e.xMax, e.yMin, e.yMax, double(e.shape), double(e.distribution)};
       },
       {1.25, 2.25, 3.25, 4.25, 3, 2}},
      {"part_emitter_stream", {0, 0, 2.5, -3.5},
       [&] { return Fields{double(s.emitters[0].type), double(s.emitters[0].number)}; }, {2, -4}},
      {"part_attractor_position", {0, 0, 1.25, 2.25},
       [&] { return Fields{s.attractors[0].x, s.attractors[0].y}; }, {1.25, 2.25}},
      {"part_attractor_force", {0, 0, 1.25, 2.25, 1.5, 0.49},
       [&] {
         const ParticleAttractor& a = s.attractors[0];
         return Fields{a.force, a.distance, double(a.kind), double(a.additive)};
       },
       {1.25, 2.25, 2, 0}},
      {"part_destroyer_region", {0, 0, 1.25, 2.25, 3.25, 4.25, 1.5},
       [&] {
         const ParticleDestroyer& d = s.destroyers[0];
         return Fields{d.xMin, d.xMax, d.yMin, d.yMax, double(d.shape)};
       },
       {1.25, 2.25, 3.25, 4.25, 2}},
      {"part_deflector_region", {0, 0, 1.25, 2.25, 3.25, 4.25},
       [&] {
         const ParticleDeflector& d = s.deflectors[0];
         return Fields{d.xMin, d.xMax, d.yMin, d.yMax};
       },
       {1.25, 2.25, 3.25, 4.25}},
      {"part_deflector_kind", {0, 0, 1.5}, [&] { return Fields{double(s.deflectors[0].kind)}; }, {2}},
      {"part_deflector_friction", {0, 0, 0.75}, [&] { return Fields{s.deflectors[0].friction}; }, {0.75}},
      {"part_changer_region", {0, 0, 1.25, 2.25, 3.25, 4.25, 2.5},
       [&] {
         const ParticleChanger& c = s.changers[0];
         return Fields{c.xMin, c.xMax, c.yMin, c.yMax, double(c.shape)};
       },
       {1.25, 2.25, 3.25, 4.25, 2}},
      {"part_changer_kind", {0, 0, 1.5}, [&] { return Fields{double(s.changers[0].kind)}; }, {2}},
      {"part_changer_types", {0, 0, 3.5, 2.5},
       [&] { return Fields{double(s.changers[0].type1), double(s.changers[0].type2)}; }, {4, 2}},
  };
  // The rows share one type and one system, so each row checks only the fields that its own setter
  // writes.
  for (const Row& row : rows) {
    std::vector<CValue> args;
    for (double v : row.args) args.emplace_back(v);
    CValue result = CallWith(row.name, args);
    EXPECT_EQ(result.val, 0) << row.name;  // setters leave the result alone
    EXPECT_EQ(row.read(), row.expected) << row.name;
  }

  // The colour comes before the number, and both are rounded.
  Call("part_particles_create_color", {R(0), R(1.25), R(2.25), R(0.4), R(255.5), R(2.5)});
  ASSERT_EQ(s.particles.size(), 2u);
  EXPECT_EQ(s.particles[0].colour, 256u);
  EXPECT_EQ(s.particles[1].x, 1.25f);
  EXPECT_EQ(s.particles[1].y, 2.25f);
  EXPECT_EQ(Console(), "");
}

// Every built-in, with every argument set to one bad value at a time,
// answers its default and leaves the tables as they were; no error is
// reported and only particle creation writes to the console.
TEST_F(ParticleBuiltinsTest, BadIndicesAreIgnoredByEveryBuiltin) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Slot 0 ends up holding a live type and slot 1 a freed type, while system 0 is freed, so every
  // system index is bad.
  const int32_t freeType = ParticleType_Create();
  ParticleType_Destroy(freeType);
  const int32_t liveType = ParticleType_Create();  // takes slot 0 again
  ASSERT_EQ(liveType, freeType);
  ParticleType_Create();  // type 1, to be freed
  ParticleType_Destroy(1);
  const int32_t freeSystem = ParticleSystem_Create();
  ParticleSystem_Destroy(freeSystem);
  // The values cover the freed type 1, values far out of range, NaN and the infinities, -0.6,
  // which rounds to -1, and a value just past the int32 range.
  const double bad[] = {-1, 1, 1e10, -1e10, nan, inf, -inf, -0.6, 2147483648.0};
  for (int32_t row = 0; row < g_FunctionCount; ++row) {
    const char* name = nullptr;
    int32_t argc = 0;
    Code_Function_Get(row, &name, nullptr, &argc);
    const std::string n = name;
    // The effect functions and the argument-free creators are skipped, since they take no index
    // that could be bad.
    if (n.rfind("effect_", 0) == 0 || n == "part_type_create" || n == "part_system_create") continue;
    for (double v : bad) {
      // Every argument gets the same bad value, so each index check is hit whatever position it is
      // in.
      std::vector<CValue> args(static_cast<size_t>(argc), CValue(v));
      CValue result = CallWith(name, args);
      // Creators answer -1; part_particles_create also ends in "_create" but makes no index, so it
      // answers 0 like the rest.
      const bool create = n != "part_particles_create" && n.compare(n.size() - 7, 7, "_create") == 0;
      EXPECT_EQ(result.val, create ? -1 : 0) << n << " " << v;
      EXPECT_EQ(Reported(), "") << n;
    }
  }
  // The tables must be exactly as they were: one system slot, still free, and two type slots, with
  // slot 1 still free.
  EXPECT_EQ(ParticleSystem_Count(), 1);
  EXPECT_FALSE(ParticleSystem_Exists(0));
  EXPECT_EQ(ParticleType_Count(), 2);
  EXPECT_FALSE(ParticleType_Exists(1));
  const std::string noSystem = "part_particles_create :: particle system does not exist!\n";
  std::string expected;
  // part_particles_create and part_particles_create_color each print the message once for every
  // bad value, which makes 18 lines.
  for (size_t i = 0; i < 2 * std::size(bad); ++i) expected += noSystem;
  EXPECT_EQ(Console(), expected);
}

}  // namespace
