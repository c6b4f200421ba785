// The loaded extension packages and their callable functions: the package
// table filled from the EXTN chunk, and what preparation makes of it (a
// table entry per function id: its index in the external-call table, or its
// compiled code).
#pragma once

#include <cstdint>
#include <vector>

#include "Code/Code_Function.h"
#include "Extension/Extension_Services.h"

class CExtensionPackage;

// The largest function id whose callable id (500000 + id) fits in 32 bits.
// Functions with a negative or larger id cannot be called: preparation
// skips them with a console line and no lookup finds them.
constexpr int32_t kExtensionMaxId = INT32_MAX - EXTENSION_ID_BASE;

// The packages in chunk order; an entry may be null (absent in the chunk,
// or the maker's own package, dropped by preparation).  Owned.
extern std::vector<CExtensionPackage*> g_ExtensionPackages;
// The largest id of a callable function of the prepared packages (0 without
// any).  Ids above it are outside the table.
extern int32_t g_ExtensionMaxId;

// The folder that marks the maker's own packages, which preparation drops.
constexpr char kExtensionMakerFolder[] = "TobuGames";

// Forgets the packages and the prepared table, and takes the packages'
// functions out of the compiler's lookups (a new load, tests).
void Extension_Free();
