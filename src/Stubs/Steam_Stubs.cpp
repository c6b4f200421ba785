// Stand-ins for the Steam services until they are built.
#include "Steam/Steam_Services.h"

bool g_SteamEnabled = false;

void Steam_Init() {}          // stand-in until the Steam services are built
void InitSteamFunctions() {}  // stand-in until the Steam services are built
void Steam_Step() {}          // stand-in until the Steam services are built
void Steam_Shutdown() {}      // stand-in until the Steam services are built
