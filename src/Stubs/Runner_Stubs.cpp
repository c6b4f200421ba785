// Stand-ins for the game-world areas and drawable-resource tables that the
// loader, start-up and shutdown call, until those areas are built.  They are
// weak so that the real definition takes their place as soon as it is
// linked.  Chunk loaders accept every chunk; the rest do nothing.
#include <cstdint>

#include "Runner/Runner_Services.h"

#define STAND_IN __attribute__((weak))

STAND_IN bool Font_Load(uint32_t, uint32_t, const GameImage&) { return true; }        // stand-in until fonts are built
STAND_IN bool Object_Load(uint32_t, uint32_t, const GameImage&) { return true; }      // stand-in until objects are built

STAND_IN void Font_DeleteAll() {}        // stand-in until fonts are built
STAND_IN void Object_Init() {}           // stand-in until objects are built

STAND_IN void Font_InitTextures() {}        // stand-in until fonts are built
STAND_IN bool Object_Prepare() { return true; }    // stand-in until objects are built

STAND_IN void Run_InitGlobals() {}        // stand-in until the run state is built
STAND_IN void Run_ClearPendingLists() {}  // stand-in until the run loop is built
STAND_IN void IO_Init() {}                // stand-in until the input state is built
STAND_IN void IO_LoadVirtualButtons(IniFile*) {}  // stand-in until the virtual buttons are built
STAND_IN void Run_Start() {}              // stand-in until the run loop is built
STAND_IN void Run_FrameTick() {}          // stand-in until the run loop is built

STAND_IN void Instance_FreeTables() {}            // stand-in until instances are built
STAND_IN void Object_FreeAll() {}                 // stand-in until objects are built
STAND_IN void Font_Shutdown() {}                  // stand-in until fonts are built
STAND_IN void Event_FreeLibraryCode() {}          // stand-in until events are built
