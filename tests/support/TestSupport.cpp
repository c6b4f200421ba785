// Shared helpers for the tests.
#include "TestSupport.h"
