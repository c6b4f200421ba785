// The CD audio and MCI back ends of the cd_* built-ins and MCI_command.
// This platform has no CD audio: every back end is empty, and the built-ins
// answer fixed values.
#pragma once

void CD_Init();
void CD_Present();
void CD_Number();
void CD_Playing();
void CD_Paused();
void CD_Track();
void CD_Length();
void CD_TrackLength(int track);
void CD_Position();
void CD_TrackPosition();
void CD_Play(int first, int last);
void CD_Stop();
void CD_Pause();
void CD_Resume();
void CD_SetPosition(int position);
void CD_SetTrackPosition(int position);
void CD_OpenDoor();
void CD_CloseDoor();
void MCI_Command(const char* command);
