// <windows.h> for the system layer and its tests, minus the macros that collide with our own
// names: with UNICODE defined, <windows.h> turns every "ReplaceFile" into "ReplaceFileW", which
// would quietly rename Os::ReplaceFile in any file that sees both.
#pragma once

#include <windows.h>

#ifdef ReplaceFile
#undef ReplaceFile
#endif
