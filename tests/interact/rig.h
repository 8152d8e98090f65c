// A button on a FakeHost, driven by short scripts of notifications.
//
// A script is a list of steps separated by ';':
//   down B S X Y | move B S X Y | up B S X Y    press, move and release notifications
//   click | dbl                                 click and double-click notifications
//   keydown K S | keypress K | keyup K S        keyboard notifications
//   access K                                    access-key notification
//   focus | blur                                focus gained, focus left
//   in | out                                    the pointer goes over the button or elsewhere
//   tickover | tickfade                         a tick of timerOver / timerFading, delivered
//                                               only while that timer is enabled, as a host does
//   startfading | stopfading                    the methods
// After each step the rig notes IsPressed ('P' or '-'), MouseIsOver ('O' or '-') and whether a
// fade runs ('F' or '-'), so a row can state the flags step by step.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "larkspur/button.h"
#include "tests/support/button_probe.h"
#include "tests/support/fake_host.h"

namespace larkspur::interact_test {

inline std::vector<std::string> SplitSteps(const std::string& script) {
  std::vector<std::string> steps;
  std::string step;
  std::istringstream in(script);
  while (std::getline(in, step, ';')) {
    const auto first = step.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    steps.push_back(step.substr(first, step.find_last_not_of(' ') - first + 1));
  }
  return steps;
}

struct Rig {
  testing::FakeHost host{120, 32};
  Button button{host};
  ButtonProbe probe{button};
  std::string pressedTrace, overTrace, fadeTrace;

  // Starts from a quiet log: whatever set-up did is not part of what a row expects.
  void ClearLogs() {
    host.events.clear();
    host.sentKeys.clear();
    host.redraws = 0;
    pressedTrace.clear();
    overTrace.clear();
    fadeTrace.clear();
  }

  void Run(const std::string& script) {
    for (const std::string& step : SplitSteps(script)) {
      Step(step);
      pressedTrace += IsTrue(probe.IsPressed()) ? 'P' : '-';
      overTrace += IsTrue(probe.MouseIsOver()) ? 'O' : '-';
      fadeTrace += host.fading.enabled ? 'F' : '-';
    }
  }

  // Runs `count` fade ticks and returns the current colour after each as "r,g,b".
  std::vector<std::string> FadeColours(int count) {
    std::vector<std::string> colours;
    for (int i = 0; i < count; ++i) {
      Step("tickfade");
      const FadeStateRecord& s = probe.FadeState();
      colours.push_back(std::to_string(s.FadeRed) + "," + std::to_string(s.FadeGreen) + "," +
                        std::to_string(s.FadeBlue));
    }
    return colours;
  }

  void Step(const std::string& step) {
    std::istringstream in(step);
    std::string verb;
    in >> verb;
    int a = 0, b = 0, c = 0, d = 0;
    in >> a >> b >> c >> d;
    int16_t i1 = int16_t(a), i2 = int16_t(b);
    float x = float(c), y = float(d);
    if (verb == "down") {
      button.OnMouseDown(i1, i2, x, y);
    } else if (verb == "move") {
      button.OnMouseMove(i1, i2, x, y);
    } else if (verb == "up") {
      button.OnMouseUp(i1, i2, x, y);
    } else if (verb == "click") {
      button.OnClick();
    } else if (verb == "dbl") {
      button.OnDblClick();
    } else if (verb == "keydown") {
      button.OnKeyDown(i1, i2);
    } else if (verb == "keypress") {
      button.OnKeyPress(i1);
    } else if (verb == "keyup") {
      button.OnKeyUp(i1, i2);
    } else if (verb == "access") {
      button.OnAccessKeyPress(i1);
    } else if (verb == "focus") {
      button.OnGotFocus();
    } else if (verb == "blur") {
      button.OnLostFocus();
    } else if (verb == "in") {
      host.pointerOver = true;
    } else if (verb == "out") {
      host.pointerOver = false;
    } else if (verb == "tickover") {
      if (host.over.enabled) button.OnTimer(TimerId::Over);
    } else if (verb == "tickfade") {
      if (host.fading.enabled) button.OnTimer(TimerId::Fading);
    } else if (verb == "startfading") {
      button.StartFading();
    } else if (verb == "stopfading") {
      button.StopFading();
    } else {
      ADD_FAILURE() << "unknown script step: " << step;
    }
  }
};

}  // namespace larkspur::interact_test
