/*
 * Defines every CD and MCI entry point as an empty function, so each call returns at once and
 * changes no state.
 */
#include "Sound/Linux/Sound_CDM.h"

// No CD audio on this platform.
void CD_Init() {}
void CD_Present() {}
void CD_Number() {}
void CD_Playing() {}
void CD_Paused() {}
void CD_Track() {}
void CD_Length() {}
void CD_TrackLength(int) {}
void CD_Position() {}
void CD_TrackPosition() {}
void CD_Play(int, int) {}
void CD_Stop() {}
void CD_Pause() {}
void CD_Resume() {}
void CD_SetPosition(int) {}
void CD_SetTrackPosition(int) {}
void CD_OpenDoor() {}
void CD_CloseDoor() {}
// The command text is never read, so any pointer, null included, is accepted.
void MCI_Command(const char*) {}
