// The Steam side of the cloud-file, file-sharing, workshop and screenshot
// built-ins.  Every operation is called only while Steam is ready and
// answers at once; sharing and workshop publishing finish later, inside
// Steam_Step, and report their outcome on the console only.
#pragma once

#include <cstdint>
#include <string>

// Started and released by the services layer: the workshop-publish
// call-result object, and the screenshot callback with the screenshot hook.
void SteamRemoteStorage_Start();
// Also releases every share still waiting for its result.
void SteamRemoteStorage_Release();
void SteamScreenshots_Start();
void SteamScreenshots_Release();

// Cloud files.  Writes answer 1 when written, else 0.  The text write sends
// at most the text's own bytes, whatever length it is asked for.
int32_t Steam_FileWrite(const char* name, const char* text, int32_t length);
// Writes a local file (save area first, then the bundle) under a cloud name.
int32_t Steam_FileWriteFile(const char* cloudName, const char* localName);
// The file's text (a zero byte ends it); false when it cannot be read or is
// empty.
bool Steam_FileRead(const char* name, std::string* text);
int32_t Steam_FileDelete(const char* name);
int32_t Steam_FileExists(const char* name);
int32_t Steam_FilePersisted(const char* name);
int32_t Steam_FileSize(const char* name);
// Cloud quota in bytes; 0 when the library cannot tell.
int32_t Steam_GetQuotaTotal();
int32_t Steam_GetQuotaFree();
int32_t Steam_IsCloudEnabledForAccount();
int32_t Steam_IsCloudEnabledForApp();

// Shares a cloud file: 1 started, 0 refused.
int32_t Steam_FileShare(const char* name);
// Shares the file (and the preview, when named) and then publishes them to
// the workshop: 1 started, 0 refused.  One publish at a time.
int32_t Steam_PublishWorkshopFile(const char* file, const char* previewFile, const char* title,
                                  const char* description);
// Whether the overlay asked for a screenshot since the last question: 1 once
// per request, else 0.
int32_t Steam_IsScreenshotRequested();
// Adds an image file (save area first, then the bundle) to the screenshot
// library: its handle, or -1 when the file is missing.
double Steam_SendScreenshot(const char* file, int32_t width, int32_t height);
