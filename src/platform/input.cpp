// STUB: replaced by the real input layer.
#include "platform/input.h"
namespace platform {
Input::Input() {}
Input::~Input() {}
void Input::Pump() { if (source_) source_(*this); }
int32_t Input::KeyDown(int32_t key) { Pump(); return (key >= 0 && key < 256) ? held_[key] : 0; }
int32_t Input::KeyHit(int32_t key) { Pump(); if (key < 0 || key >= 256) return 0; int32_t n = hits_[key]; hits_[key] = 0; return n; }
void Input::FlushKeys() { Pump(); held_.fill(0); hits_.fill(0); chars_.clear(); }
int32_t Input::GetChar() { Pump(); if (chars_.empty()) return 0; int32_t c = chars_.front(); chars_.pop_front(); return c; }
int32_t Input::JoyCount() { return 0; }
float Input::JoyX(int32_t) { return 0.0f; }
int32_t Input::JoyDown(int32_t, int32_t) { return 0; }
int32_t Input::JoyHit(int32_t, int32_t) { return 0; }
void Input::Feed(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::kKeyDown: if (e.code >= 0 && e.code < 256 && !e.repeat && !held_[e.code]) { held_[e.code] = 1; ++hits_[e.code]; } break;
    case InputEvent::kKeyUp: if (e.code >= 0 && e.code < 256) held_[e.code] = 0; break;
    case InputEvent::kChar: if (chars_.size() < kQueueSize) chars_.push_back(e.code); break;
    case InputEvent::kFocus: held_.fill(0); hits_.fill(0); chars_.clear(); break;
    case InputEvent::kQuit: quitRequested_ = true; break;
  }
}
void Input::SetEventSource(std::function<void(Input&)> source) { source_ = std::move(source); }
void Input::SetJoyOverride(int32_t, const JoyState*) {}
void Input::SamplePort(int32_t) {}
}  // namespace platform
