// Folder and file-name helpers of the Linux platform, the running program's
// own path, and the file-system roots (home folder, program path) that tests
// can point at temporary folders.
//
// Texts returned are new memory-manager blocks unless said otherwise.
#pragma once

// Creates the folder and its missing parents (mode 0775). One trailing '/' or
// '\' is removed from the caller's text first. Null or empty: false; a path
// shorter than 3 characters counts as existing.
bool ForceDirectories(char* path);
bool ForceDirectories(const char* path);  // works on a copy

// Creates the folder that holds `path`: the text before its last '\' (or,
// when there is none, its last '/'). Nothing when the path has no separator.
void ForceParentDirectories(const char* path);

bool DirectoryExists(const char* path);

// The text before the last '\' if any, else before the last '/'; empty when
// there is none or it is the first character.
char* ExtractFileDir(const char* path);
// The text after the last '\' if any, else after the last '/', else the path.
char* ExtractFileName(const char* path);
// From the last '.' on, dot included; empty when there is none.
char* ExtractFileExt(const char* path);
// No drive letters here: the very path it is given.
const char* ExtractFileDrive(const char* path);
char* NewEmptyString();
// This platform has no temporary folder: null (unless a test set one).
char* GetTempDirectory();

// The running program's path, read once from "/proc/self/exe" and logged as
// "ExeName= %s\n"; the empty text when it cannot be read. Not to be freed.
const char* GetExeName();

// Start and end hooks of the file support; nothing to do on this platform.
void SupportFile_Init();
void SupportFile_Finalize();

// File-system roots seam. The home folder is HOME unless a test set one; the
// program path is "/proc/self/exe" unless a test set one. Null restores the
// real source; setting either forgets what was cached from it.
void SupportFile_SetHome(const char* home);
const char* SupportFile_GetHome();  // null when unknown
void SupportFile_SetExeName(const char* path);
// A temporary folder for tests; null restores none.
void SupportFile_SetTempDirectory(const char* path);
