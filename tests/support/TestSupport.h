// Shared helpers for the tests.
#pragma once

#include <string>

#include "Base/Console.h"

// Captures everything the process console prints while it lives.
class ConsoleCapture {
 public:
  ConsoleCapture() { Console_SetCapture(&text_); }
  ~ConsoleCapture() { Console_SetCapture(nullptr); }
  const std::string& Text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};
