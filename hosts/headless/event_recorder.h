// An event sink that writes each event the control raises, with its arguments, to a log:
// "Click", "KeyDown 13 0", "MouseDown 1 0 5 6" (coordinates as the shortest decimal), each
// prefixed with "<prefix>." when a prefix is given, so several sites can share one log. The
// hooks run after the line is written and may change the by-reference arguments, as a
// program's handler would.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "larkspur/host.h"

namespace larkspur::headless {

class EventRecorder : public EventSink {
 public:
  explicit EventRecorder(std::vector<std::string>* log, std::string prefix = {})
      : log_(log), prefix_(std::move(prefix)) {}

  void Click() override;
  void DblClick() override;
  void KeyDown(int16_t& keyCode, int16_t& shift) override;
  void KeyPress(int16_t& keyAscii) override;
  void KeyUp(int16_t& keyCode, int16_t& shift) override;
  void MouseDown(int16_t& button, int16_t& shift, float& x, float& y) override;
  void MouseMove(int16_t& button, int16_t& shift, float& x, float& y) override;
  void MouseUp(int16_t& button, int16_t& shift, float& x, float& y) override;
  void FadeCycleEnd() override;
  void MouseOver() override;
  void MouseOut() override;

  std::function<void()> onClick, onDblClick, onFadeCycleEnd, onMouseOver, onMouseOut;
  std::function<void(int16_t&keyCode, int16_t&shift)> onKeyDown, onKeyUp;
  std::function<void(int16_t& keyAscii)> onKeyPress;
  std::function<void(int16_t&button, int16_t&shift, float&x, float&y)> onMouseDown, onMouseMove,
      onMouseUp;

 private:
  void Write(std::string line);
  std::vector<std::string>* log_;
  std::string prefix_;
};

// "1 0 5 6": a mouse event's arguments as the recorder writes them.
std::string MouseArgs(int16_t button, int16_t shift, float x, float y);

}  // namespace larkspur::headless
