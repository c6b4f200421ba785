// Named mutexes for state that platform code may touch from another thread
// (the achievement-post cache, the script callback queue).  Each is made once
// with a name and lives until the process ends.  Everything runs on the main
// thread on this platform, so locking and unlocking do nothing here.
#pragma once

struct Mutex;

Mutex* Mutex_Create(const char* name);
void Mutex_Lock(Mutex* mutex);
void Mutex_Unlock(Mutex* mutex);
