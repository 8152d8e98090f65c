// Two buttons on a headless form, driven by scripts of what a user does.
//
// The form is 200 x 100 pixels; B1 lies at (10, 10) and B2 at (10, 50), both 120 x 32, in this
// tab order, so B1's centre is form pixel (70, 26). A script is a list of steps separated by ';':
//
//   move X Y                     the pointer to form pixel (X, Y)
//   press [B] | release [B]      a mouse button (default 1) at the pointer
//   click S | dbl S | rclick S   a click, double click or secondary click on site S
//   key K [C] | keydown K | keyup K | char C     keys to the focused site (C: the character)
//   tab | backtab | alt C        Tab, Shift+Tab, Alt+character C
//   focus S                      the focus to site S
//   wait MS                      the virtual clock advances, delivering the due timer ticks
//   cover X Y W H | uncover      a plain window placed over the form, or removed again
//   hide S | show S | disable S | enable S
//   startfading S | stopfading S the methods, as the program calls them
//   refresh S                    the Refresh method
//   default S | cancel S         the form's default or cancel button
//
// Before each step B1's surface is filled with a colour the button never paints, so a step can
// tell whether B1 repainted. After each step the stage notes B1's state as seven characters:
//
//   R  B1 repainted during the step        P  IsPressed        O  MouseIsOver
//   F  HasFocus                            T  ToggleValue true
//   f  timerFading enabled (a fade runs)   o  timerOver enabled (hover polling)
//
// each one '-' when it does not hold, so "R-O---o" reads: repainted, hovered, polling.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "larkspur/button.h"
#include "larkspur/headless/form.h"
#include "larkspur/testing/journal.h"
#include "tests/scripts/interaction_scripts.h"
#include "tests/support/button_probe.h"

namespace larkspur::scripts {

inline constexpr COLORREF kUnpainted = RGB(1, 254, 3);

struct Stage {
  testing::JournaledForm form{200, 100};
  headless::Site& b1 = form.AddControl<Button>("B1", 10, 10, 120, 32);
  headless::Site& b2 = form.AddControl<Button>("B2", 10, 50, 120, 32);
  Button& button1 = b1.As<Button>();
  ButtonProbe probe1{button1};
  ButtonProbe probe2{b2.As<Button>()};
  std::vector<gdi::HWND> covers;

  Stage() {
    for (headless::Site* site : {&b1, &b2}) {
      site->InitNew();
      site->Show();
    }
    form.ClearJournal();
  }

  // Sets fields the way a loaded form would hold them, then lets the colours follow.
  void Recolour() {
    probe1.UpdateColors();
    button1.Refresh();
  }

  headless::Site& SiteNamed(const std::string& name) { return name == "B2" ? b2 : b1; }

  // A script's set-up and prelude; the journal starts after them.
  void Prepare(const Script& script) {
    script.setup(probe1);
    ForEachStep(script.prelude, [this](const std::string& step) { Do(step); });
    form.ClearJournal();
  }

  // What the programs saw during the step: the events and keystroke requests, "B1.Click".
  std::vector<std::string> Seen(size_t from) const {
    std::vector<std::string> lines;
    const auto& journal = form.Journal();
    for (size_t i = from; i < journal.size(); ++i) {
      const headless::JournalEntry& e = journal[i];
      if (e.kind == headless::EntryKind::Event || e.kind == headless::EntryKind::Keys)
        lines.push_back(e.site + "." + e.text);
    }
    return lines;
  }

  bool Repainted() const {
    for (uint32_t p : b1.SurfacePixels())
      if ((p & 0xFFFFFF) != kUnpainted) return true;
    return false;
  }

  std::string State() {
    std::string s;
    s += Repainted() ? 'R' : '-';
    s += IsTrue(probe1.IsPressed()) ? 'P' : '-';
    s += IsTrue(probe1.MouseIsOver()) ? 'O' : '-';
    s += IsTrue(probe1.HasFocus()) ? 'F' : '-';
    s += IsTrue(probe1.ToggleValue()) ? 'T' : '-';
    s += b1.fading().IsEnabled() ? 'f' : '-';
    s += b1.over().IsEnabled() ? 'o' : '-';
    return s;
  }

  // Runs one step; returns what the programs saw and B1's state after it.
  std::pair<std::vector<std::string>, std::string> Step(const std::string& step) {
    const size_t from = form.Journal().size();
    b1.FillSurface(kUnpainted);
    Do(step);
    return {Seen(from), State()};
  }

  void Do(const std::string& step) {
    std::istringstream in(step);
    std::string verb, name;
    in >> verb;
    auto number = [&](int fallback) {
      int v = fallback;
      in >> v;
      return v;
    };
    if (verb == "move") {
      const int x = number(0);
      form.MovePointer(x, number(0));
    } else if (verb == "press") {
      form.Press(int16_t(number(1)));
    } else if (verb == "release") {
      form.Release(int16_t(number(1)));
    } else if (verb == "key") {
      const int k = number(0);
      form.Key(int16_t(k), int16_t(number(0)));
    } else if (verb == "keydown") {
      form.KeyDown(int16_t(number(0)));
    } else if (verb == "keyup") {
      form.KeyUp(int16_t(number(0)));
    } else if (verb == "char") {
      form.Char(int16_t(number(0)));
    } else if (verb == "tab") {
      form.Tab();
    } else if (verb == "backtab") {
      form.Tab(true);
    } else if (verb == "alt") {
      std::string c;
      in >> c;
      form.AltKey(char16_t(c.at(0)));
    } else if (verb == "wait") {
      form.Advance(number(0));
    } else if (verb == "cover") {
      const int x = number(0), y = number(0), w = number(0), h = number(0);
      covers.push_back(form.AddWindow(RECT{x, y, x + w, y + h}));
    } else if (verb == "uncover") {
      form.RemoveWindow(covers.back());
      covers.pop_back();
    } else {
      in >> name;
      headless::Site& site = SiteNamed(name);
      if (verb == "click") {
        form.Click(site);
      } else if (verb == "dbl") {
        form.DoubleClick(site);
      } else if (verb == "rclick") {
        form.Click(site, headless::kRightButton);
      } else if (verb == "focus") {
        form.SetFocus(site);
      } else if (verb == "hide") {
        site.Hide();
      } else if (verb == "show") {
        site.Show();
      } else if (verb == "disable") {
        site.Disable();
      } else if (verb == "enable") {
        site.Enable();
      } else if (verb == "startfading") {
        site.As<Button>().StartFading();
      } else if (verb == "stopfading") {
        site.As<Button>().StopFading();
      } else if (verb == "refresh") {
        site.As<Button>().Refresh();
      } else if (verb == "default") {
        form.SetDefault(&site);
      } else if (verb == "cancel") {
        form.SetCancel(&site);
      } else {
        ADD_FAILURE() << "unknown script step: " << step;
      }
    }
  }
};

}  // namespace larkspur::scripts
