// A fixture with empty particle tables, a seeded generator and the console
// captured.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Base/Random.h"
#include "Particle/Particle_Effect.h"
#include "Particle/Particle_Items.h"
#include "Particle/Particle_Services.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "TestSupport.h"

class ParticleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Particle_Init();
    Random_SetSeed(12345);
  }
  void TearDown() override { Particle_Init(); }

  // A system and its particle i.
  static const Particle& P(int32_t system, size_t i) { return ParticleSystem_Get(system)->particles.at(i); }
  static int32_t Count(int32_t system) { return ParticleSystem_ParticleCount(system); }

  // A type that lives long and stands still, all life white and opaque.
  static int32_t StillType(int32_t life = 1000) {
    const int32_t t = ParticleType_Create();
    ParticleType_SetLife(t, life, life);
    return t;
  }

  ConsoleCapture console;
};
