/*
 * Turns each event into a line of text for the log, then passes it to the hook set for it, if
 * there is one. The line is written first, so it shows the arguments as they arrived even if the
 * hook changes them. Without a log the hooks still run.
 */
#include "hosts/headless/event_recorder.h"

#include <charconv>

namespace larkspur::headless {

namespace {

std::string Decimal(float v) {
  char buf[32];
  // Gives the shortest text that reads back as the same float, whatever the locale: 12.5 gives
  // "12.5" and 3 gives "3". No terminating zero is written, so r.ptr marks the end.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Arguments go by reference, so a hook that takes references can change the caller's own
// variables.
template <typename F, typename... A>
void Run(const F& hook, A&... args) {
  if (hook) hook(args...);
}

}  // namespace

std::string MouseArgs(int16_t button, int16_t shift, float x, float y) {
  return std::to_string(button) + " " + std::to_string(shift) + " " + Decimal(x) + " " + Decimal(y);
}

void EventRecorder::Write(std::string line) {
  if (!log_) return;
  // With prefix "B", "Click" is logged as "B.Click"; with none it stays "Click".
  log_->push_back(prefix_.empty() ? std::move(line) : prefix_ + "." + line);
}

void EventRecorder::Click() {
  Write("Click");
  Run(onClick);
}
void EventRecorder::DblClick() {
  Write("DblClick");
  Run(onDblClick);
}
void EventRecorder::FadeCycleEnd() {
  Write("FadeCycleEnd");
  Run(onFadeCycleEnd);
}
void EventRecorder::MouseOver() {
  Write("MouseOver");
  Run(onMouseOver);
}
void EventRecorder::MouseOut() {
  Write("MouseOut");
  Run(onMouseOut);
}

void EventRecorder::KeyDown(int16_t& keyCode, int16_t& shift) {
  Write("KeyDown " + std::to_string(keyCode) + " " + std::to_string(shift));
  Run(onKeyDown, keyCode, shift);
}
void EventRecorder::KeyPress(int16_t& keyAscii) {
  Write("KeyPress " + std::to_string(keyAscii));
  Run(onKeyPress, keyAscii);
}
void EventRecorder::KeyUp(int16_t& keyCode, int16_t& shift) {
  Write("KeyUp " + std::to_string(keyCode) + " " + std::to_string(shift));
  Run(onKeyUp, keyCode, shift);
}
void EventRecorder::MouseDown(int16_t& button, int16_t& shift, float& x, float& y) {
  Write("MouseDown " + MouseArgs(button, shift, x, y));
  Run(onMouseDown, button, shift, x, y);
}
void EventRecorder::MouseMove(int16_t& button, int16_t& shift, float& x, float& y) {
  Write("MouseMove " + MouseArgs(button, shift, x, y));
  Run(onMouseMove, button, shift, x, y);
}
void EventRecorder::MouseUp(int16_t& button, int16_t& shift, float& x, float& y) {
  Write("MouseUp " + MouseArgs(button, shift, x, y));
  Run(onMouseUp, button, shift, x, y);
}

}  // namespace larkspur::headless
