// The two kinds of callback object through which Steam results reach the
// runtime, both run only from inside SteamAPI_RunCallbacks (Steam_Step).
//
// CCallback: a broadcast callback for one callback id, calling a member of
// its handler object with the result; registered until unregistered.
//
// CCallResult: the result of one call, identified by its 64-bit call handle.
// Binding it to a new handle unregisters the pending one first; a zero handle
// leaves it unregistered, so its handler never runs.  A run for any other
// handle than the pending one does nothing; otherwise the pending handle is
// cleared before the member runs, so the member may delete the object that
// holds this one (nothing touches the object after the member returns).
#pragma once

#include "Steam/Steam_API.h"
#include "Steam/Steam_Loader.h"

template <class Handler, class Result, bool GameServer = false>
class CCallback final : public CCallbackBase {
 public:
  typedef void (Handler::*Member)(Result* result);

  CCallback(Handler* handler, Member member) : handler_(handler), member_(member) {
    callbackId = Result::k_iCallback;
  }
  ~CCallback() { Unregister(); }

  void Register() {
    if (IsRegistered() || g_SteamApi.registerCallback == nullptr) return;
    g_SteamApi.registerCallback(this, Result::k_iCallback);
    callbackFlags |= k_ECallbackFlagsRegistered;
  }
  void Unregister() {
    if (!IsRegistered()) return;
    if (g_SteamApi.unregisterCallback != nullptr) g_SteamApi.unregisterCallback(this);
    callbackFlags &= static_cast<uint8_t>(~k_ECallbackFlagsRegistered);
  }

  void Run(void* data) override { (handler_->*member_)(static_cast<Result*>(data)); }
  void Run(void* data, bool, SteamAPICall_t) override { (handler_->*member_)(static_cast<Result*>(data)); }
  int32_t GetCallbackSizeBytes() override { return static_cast<int32_t>(sizeof(Result)); }

 private:
  Handler* handler_;
  Member member_;
};

template <class Handler, class Result>
class CCallResult final : public CCallbackBase {
 public:
  typedef void (Handler::*Member)(Result* result, bool ioFailure);

  CCallResult() { callbackId = Result::k_iCallback; }
  ~CCallResult() { Cancel(); }

  void Set(SteamAPICall_t call, Handler* handler, Member member) {
    Cancel();
    call_ = call;
    handler_ = handler;
    member_ = member;
    if (call != 0 && g_SteamApi.registerCallResult != nullptr) {
      g_SteamApi.registerCallResult(this, call);
      callbackFlags |= k_ECallbackFlagsRegistered;
    }
  }
  // Unregisters the pending call, if any.
  void Cancel() {
    if (call_ != 0 && g_SteamApi.unregisterCallResult != nullptr) g_SteamApi.unregisterCallResult(this, call_);
    call_ = 0;
    callbackFlags &= static_cast<uint8_t>(~k_ECallbackFlagsRegistered);
  }
  bool IsActive() const { return call_ != 0; }
  SteamAPICall_t Call() const { return call_; }

  void Run(void* data) override {
    if (call_ == 0) return;
    Finish(data, false);
  }
  void Run(void* data, bool ioFailure, SteamAPICall_t call) override {
    if (call == 0 || call != call_) return;
    Finish(data, ioFailure);
  }
  int32_t GetCallbackSizeBytes() override { return static_cast<int32_t>(sizeof(Result)); }

 private:
  void Finish(void* data, bool ioFailure) {
    call_ = 0;
    callbackFlags &= static_cast<uint8_t>(~k_ECallbackFlagsRegistered);
    Handler* handler = handler_;
    Member member = member_;
    if (handler != nullptr && member != nullptr) (handler->*member)(static_cast<Result*>(data), ioFailure);
  }

  SteamAPICall_t call_ = 0;
  Handler* handler_ = nullptr;
  Member member_ = nullptr;
};
