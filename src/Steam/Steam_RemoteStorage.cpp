// Cloud files, file sharing, workshop publishing and screenshots through the
// remote-storage, user, utilities and screenshots interfaces.
#include "Steam/Steam_RemoteStorage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Platform/Console.h"
#include "Steam/Steam_Callbacks.h"
#include "Steam/Steam_Services.h"
#include "Support/Linux/LoadSave.h"

namespace {

// Null names and texts become "", so the interface calls and the %s console lines always get a
// valid string.
const char* NonNull(const char* text) { return text != nullptr ? text : ""; }

// The path of a local file: the save area's when it has the file, else the
// bundle's; false when neither has it.
bool FindLocalFile(const char* name, char* path, int size) {
  // The save area wins when both places have the file. The result of the path-building call is
  // what is returned.
  if (LoadSave_SaveFileExists(name)) return LoadSave_SavePath(path, size, name);
  if (LoadSave_BundleFileExists(name)) return LoadSave_BundlePath(path, size, name);
  return false;
}

// Replaces the cloud file with the bytes and lets it sync to every platform.
int32_t WriteCloudFile(const char* name, const void* data, int32_t length) {
  ISteamRemoteStorage* storage = g_Steam.remoteStorage;
  // The order is forget, then write, then set the sync platforms. The platforms are set only after
  // a successful write. A failed write answers 0 after the forget has already been done.
  storage->FileForget(name);
  if (!storage->FileWrite(name, data, length)) return 0;
  storage->SetSyncPlatforms(name, k_ERemoteStoragePlatformAll);
  return 1;
}

// ---------------------------------------------------------------------------
// Sharing and publishing

class CFileShareResultHandler;

// The workshop publish under way: at most one.
struct PublishState {
  // Set once a publish's shares are under way. It is cleared when the publish result arrives, when
  // a share failure ends the publish, or when no publish call could be made.
  // Steam_PublishWorkshopFile refuses while it is set.
  bool inProgress = false;
  bool shareFailed = false;
  // Shares whose results are still due, 1 or 2. Each publish share result decrements it, and only
  // the one that reaches 0 continues the publish.
  int32_t pendingShares = 0;
  // Copies of the caller's strings, kept until PublishAfterShares hands them to the library.
  std::string file, previewFile, title, description;
};
PublishState s_Publish;

// One share waiting for its result; owned by s_Shares until the result has
// been handled (or Steam shuts down).
class CFileShareResultHandler {
 public:
  // forPublish decides which result method Bind attaches: the plain share report or the publish
  // continuation.
  explicit CFileShareResultHandler(bool forPublish) : forPublish_(forPublish) {}
  // Binds the share's call; false when the library gave no call handle.
  bool Bind(SteamAPICall_t call) {
    // The result is bound even for call 0. Only the return value tells the caller that no result
    // will come.
    result_.Set(call, this,
                forPublish_ ? &CFileShareResultHandler::OnPublishShareResult : &CFileShareResultHandler::OnShareResult);
    return call != 0;
  }
  void OnShareResult(RemoteStorageFileShareResult_t* result, bool ioFailure);
  void OnPublishShareResult(RemoteStorageFileShareResult_t* result, bool ioFailure);

 private:
  CCallResult<CFileShareResultHandler, RemoteStorageFileShareResult_t> result_;
  bool forPublish_;
};

// Owns every handler until its result is handled. DeleteShare destroys the handler, so after
// DeleteShare(this) a handler method may touch only globals.
std::vector<std::unique_ptr<CFileShareResultHandler>> s_Shares;

void DeleteShare(CFileShareResultHandler* share) {
  // A linear search by pointer. A handler that is no longer listed is left alone.
  auto it = std::find_if(s_Shares.begin(), s_Shares.end(), [&](const auto& p) { return p.get() == share; });
  if (it != s_Shares.end()) s_Shares.erase(it);
}

// Starts a share: the new handler's call bound, or null (after counting it
// as failed) when the library gave no call handle: such a call never gets
// a result.
CFileShareResultHandler* StartShare(const char* name, bool forPublish) {
  // The handler is stored before binding, so Bind runs on its final address. It is removed again
  // when the call is 0, and the line reuses the generic fail code.
  const SteamAPICall_t call = g_Steam.remoteStorage->FileShare(name);
  s_Shares.push_back(std::make_unique<CFileShareResultHandler>(forPublish));
  CFileShareResultHandler* share = s_Shares.back().get();
  if (share->Bind(call)) return share;
  DeleteShare(share);
  g_DebugConsole->Output("File share failed with error: %d\n", k_EResultFail);
  return nullptr;
}

class RemoteStorageCallbacks {
 public:
  void OnPublishResult(RemoteStoragePublishFileResult_t* result, bool ioFailure) {
    // A missing result counts as k_EResultFail.
    const EResult code = result != nullptr ? result->result : k_EResultFail;
    if (ioFailure || code != k_EResultOK)
      g_DebugConsole->Output("Error publishing to workshop - error code %d\n", code);
    else
      g_DebugConsole->Output("workshop publish success\n");
    // Success or failure, the publish is over and a new one may start.
    s_Publish.inProgress = false;
  }
  CCallResult<RemoteStorageCallbacks, RemoteStoragePublishFileResult_t> publishResult;
};
// Created by SteamRemoteStorage_Start and reset by Release. PublishAfterShares checks it for null
// before binding the publish result to it.
std::unique_ptr<RemoteStorageCallbacks> s_PublishCallbacks;

void CFileShareResultHandler::OnShareResult(RemoteStorageFileShareResult_t* result, bool ioFailure) {
  // The result struct is only read when there was no IO failure.
  if (ioFailure)
    g_DebugConsole->Output("File share failed : IO Failure\n");
  else if (result->result == k_EResultOK)
    g_DebugConsole->Output("File share success\n");
  else
    g_DebugConsole->Output("File share failed with error: %d\n", result->result);
  DeleteShare(this);
}

// After the last share of a publish: publish, unless a share failed.
void PublishAfterShares() {
  // A failed share was already reported by its own line, so the publish just ends without
  // publishing.
  if (s_Publish.shareFailed) {
    s_Publish.inProgress = false;
    return;
  }
  // The stored copies are used, with the running app id. The trailing arguments are passed as 0,
  // null and 0.
  const SteamAPICall_t call = g_Steam.remoteStorage->PublishWorkshopFile(
      s_Publish.file.c_str(), s_Publish.previewFile.c_str(), g_Steam.utils->GetAppID(), s_Publish.title.c_str(),
      s_Publish.description.c_str(), 0, nullptr, 0);
  if (call == 0 || s_PublishCallbacks == nullptr) {
    // No result would ever come: the publish has failed.
    g_DebugConsole->Output("Error publishing to workshop - error code %d\n", k_EResultFail);
    s_Publish.inProgress = false;
    return;
  }
  s_PublishCallbacks->publishResult.Set(call, s_PublishCallbacks.get(), &RemoteStorageCallbacks::OnPublishResult);
}

void CFileShareResultHandler::OnPublishShareResult(RemoteStorageFileShareResult_t* result, bool ioFailure) {
  if (ioFailure) {
    g_DebugConsole->Output("File share failed: IO Failure\n");
    s_Publish.shareFailed = true;
  } else if (result->result != k_EResultOK) {
    g_DebugConsole->Output("File share failed with error: %d\n", result->result);
    s_Publish.shareFailed = true;
  } else {
    g_DebugConsole->Output("File share success\n");
  }
  DeleteShare(this);
  // With a preview, pendingShares starts at 2. The first result leaves 1 and returns, and the
  // second reaches 0 and publishes. If the preview share could not start, pendingShares is 1 and
  // shareFailed is set, so the main share's result ends the publish.
  if (--s_Publish.pendingShares > 0) return;
  PublishAfterShares();
}

// ---------------------------------------------------------------------------
// Screenshots

class ScreenshotCallbacks {
 public:
  // The constructor only binds the callback. SteamScreenshots_Start registers it.
  ScreenshotCallbacks() : requested(this, &ScreenshotCallbacks::OnScreenshotRequested) {}
  // The request is only noted here. Steam_IsScreenshotRequested reads the flag and clears it.
  void OnScreenshotRequested(ScreenshotRequested_t*) { requestedFlag = true; }
  CCallback<ScreenshotCallbacks, ScreenshotRequested_t> requested;
  bool requestedFlag = false;
};
std::unique_ptr<ScreenshotCallbacks> s_Screenshots;

}  // namespace

void SteamRemoteStorage_Start() {
  // Any publish state left from a previous session is dropped.
  s_Publish = PublishState{};
  s_PublishCallbacks = std::make_unique<RemoteStorageCallbacks>();
}

void SteamRemoteStorage_Release() {
  // The callbacks are reset before the state is cleared, so a publish result can no longer arrive
  // and touch s_Publish.
  s_PublishCallbacks.reset();  // unregisters a pending publish
  s_Publish = PublishState{};
  // Pending shares are destroyed, so their results are never reported.
  s_Shares.clear();
}

void SteamScreenshots_Start() {
  s_Screenshots = std::make_unique<ScreenshotCallbacks>();
  s_Screenshots->requested.Register();
  // The hook is turned on after the callback is registered, so a request made by the overlay
  // reaches requestedFlag.
  g_Steam.screenshots->HookScreenshots(true);
}

// Destroying the object drops the callback. The hook call made at start is not undone here.
void SteamScreenshots_Release() { s_Screenshots.reset(); }

int32_t Steam_FileWrite(const char* name, const char* text, int32_t length) {
  // Never more than the text holds.
  text = NonNull(text);
  // The length is clamped to the text's own length. For "abc", a length of 10 sends 3 bytes and -5
  // sends 0. Bytes after a zero byte are never sent.
  const size_t available = std::strlen(text);
  if (length < 0) length = 0;
  if (static_cast<size_t>(length) > available) length = static_cast<int32_t>(available);
  return WriteCloudFile(NonNull(name), text, length);
}

int32_t Steam_FileWriteFile(const char* cloudName, const char* localName) {
  localName = NonNull(localName);
  // Local paths longer than this buffer are left to FindLocalFile to refuse.
  char path[2048];
  if (!FindLocalFile(localName, path, sizeof(path))) {
    g_DebugConsole->Output("Failed to find local file %s\n", localName);
    return 0;
  }
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path);
    return 0;
  }
  // The size stays -1 when the seek fails, and ftell may also give -1. Sizes above INT32_MAX are
  // refused because the cloud write takes an int32_t length.
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  std::rewind(file);
  void* data = nullptr;
  bool read = size >= 0 && size <= INT32_MAX;
  // An empty file reads as a success with no buffer, so an empty cloud file is written from ""
  // with length 0.
  if (read && size > 0) {
    data = std::malloc(static_cast<size_t>(size));
    read = data != nullptr && std::fread(data, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
  }
  std::fclose(file);
  int32_t written = 0;
  if (read) {
    written = WriteCloudFile(NonNull(cloudName), data != nullptr ? data : "", static_cast<int32_t>(size));
  } else {
    // A failed size or read reports the same line as a failed open.
    g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path);
  }
  std::free(data);
  return written;
}

bool Steam_FileRead(const char* name, std::string* text) {
  name = NonNull(name);
  ISteamRemoteStorage* storage = g_Steam.remoteStorage;
  if (!storage->FileExists(name)) {
    g_DebugConsole->Output("File read failed: file does not exist\n");
    return false;
  }
  const int32_t size = storage->GetFileSize(name);
  // A missing-size or empty file answers false with no console line, and text is untouched.
  if (size <= 0) return false;
  char* data = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
  if (data == nullptr) return false;
  const int32_t got = storage->FileRead(name, data, size);
  // A short read answers false. On success the text stops at the first zero byte, so the bytes
  // "ab\0cd" with size 5 give "ab".
  const bool ok = got == size;
  // A zero byte ends the text.
  if (ok) text->assign(data, strnlen(data, static_cast<size_t>(size)));
  std::free(data);
  return ok;
}

int32_t Steam_FileDelete(const char* name) { return g_Steam.remoteStorage->FileDelete(NonNull(name)) ? 1 : 0; }
int32_t Steam_FileExists(const char* name) { return g_Steam.remoteStorage->FileExists(NonNull(name)) ? 1 : 0; }
int32_t Steam_FilePersisted(const char* name) { return g_Steam.remoteStorage->FilePersisted(NonNull(name)) ? 1 : 0; }
int32_t Steam_FileSize(const char* name) { return g_Steam.remoteStorage->GetFileSize(NonNull(name)); }

int32_t Steam_GetQuotaTotal() {
  int32_t total = 0, available = 0;
  // The result of GetQuota is ignored. Any value it does not fill stays 0.
  g_Steam.remoteStorage->GetQuota(&total, &available);
  return total;
}

int32_t Steam_GetQuotaFree() {
  int32_t total = 0, available = 0;
  g_Steam.remoteStorage->GetQuota(&total, &available);
  return available;
}

int32_t Steam_IsCloudEnabledForAccount() { return g_Steam.remoteStorage->IsCloudEnabledForAccount() ? 1 : 0; }
int32_t Steam_IsCloudEnabledForApp() { return g_Steam.remoteStorage->IsCloudEnabledForApp() ? 1 : 0; }

int32_t Steam_FileShare(const char* name) {
  name = NonNull(name);
  // Logon is checked before existence. Each refusal is one console line and answers 0.
  if (!g_Steam.user->BLoggedOn()) {
    g_DebugConsole->Output("File share failed: must be logged on\n");
    return 0;
  }
  if (!g_Steam.remoteStorage->FileExists(name)) {
    g_DebugConsole->Output("File share failed: \"%s\" does not exist, must write first\n", name);
    return 0;
  }
  g_DebugConsole->Output("Uploading %s to cloud...\n", name);
  return StartShare(name, false) != nullptr ? 1 : 0;
}

int32_t Steam_PublishWorkshopFile(const char* file, const char* previewFile, const char* title,
                                  const char* description) {
  file = NonNull(file);
  previewFile = NonNull(previewFile);
  // Only one publish may run at a time. A second call while one runs is refused before any other
  // check.
  if (s_Publish.inProgress) {
    g_DebugConsole->Output("Workshop publish already in progress...\n");
    return 0;
  }
  ISteamRemoteStorage* storage = g_Steam.remoteStorage;
  if (!storage->FileExists(file)) {
    g_DebugConsole->Output("Write file \"%s\" to remote storage first\n", file);
    return 0;
  }
  // An empty preview name means that no preview is shared or checked.
  if (previewFile[0] != '\0' && !storage->FileExists(previewFile)) {
    g_DebugConsole->Output("Write file \"%s\" to remote storage first\n", previewFile);
    return 0;
  }
  if (!g_Steam.user->BLoggedOn()) {
    g_DebugConsole->Output("Workshop publish error - user must be logged on\n");
    return 0;
  }
  g_DebugConsole->Output("workshop publish - uploading to cloud...\n");
  // A share the library gave no call for has failed at once; when nothing
  // is left pending the publish is over before it began.
  s_Publish.shareFailed = false;
  s_Publish.pendingShares = 0;
  // If the main share cannot start, the call answers 0 with inProgress still false, so nothing is
  // left pending.
  if (StartShare(file, true) == nullptr) return 0;
  s_Publish.pendingShares = 1;
  if (previewFile[0] != '\0') {
    // A preview share that cannot start does not stop the main share. It marks the publish failed,
    // so PublishAfterShares gives up once the main share's result arrives.
    if (StartShare(previewFile, true) != nullptr)
      s_Publish.pendingShares = 2;
    else
      s_Publish.shareFailed = true;
  }
  // Share results arrive only from the callback pump in Steam_Step, so storing the state after
  // starting the shares still comes before any result.
  s_Publish.inProgress = true;
  s_Publish.file = file;
  s_Publish.previewFile = previewFile;
  s_Publish.title = NonNull(title);
  s_Publish.description = NonNull(description);
  return 1;
}

int32_t Steam_IsScreenshotRequested() {
  // Before SteamScreenshots_Start or after Release there is no object, and the answer is 0.
  if (s_Screenshots == nullptr || !s_Screenshots->requestedFlag) return 0;
  // Reading clears the flag, so each request is answered 1 exactly once.
  s_Screenshots->requestedFlag = false;
  return 1;
}

double Steam_SendScreenshot(const char* file, int32_t width, int32_t height) {
  file = NonNull(file);
  char path[2048];
  if (!FindLocalFile(file, path, sizeof(path))) {
    g_DebugConsole->Output("steam_send_screenshot: failed to find file %s\n", file);
    return -1.0;
  }
  // The library's screenshot handle is returned as a double. The -1 used for a missing file stays
  // distinct from any handle.
  return static_cast<double>(g_Steam.screenshots->AddScreenshotToLibrary(path, nullptr, width, height));
}
