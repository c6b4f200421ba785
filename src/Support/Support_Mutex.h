// Named mutexes: the locks that guard what a platform's service thread and
// the main thread share (the queue of script callbacks, the achievement-post
// cache).  Everything runs on the one main thread on this platform, so a
// mutex holds nothing and its operations return at once; the calls stay
// where the sharing is, so that the guarded stretches are plain to see.
#pragma once

class CMutex;

// The mutex of that name: made at the first request, the same object for
// every later one, kept until the process ends.
CMutex* Mutex_Create(const char* name);
void Mutex_Lock(CMutex* mutex);
void Mutex_Unlock(CMutex* mutex);
