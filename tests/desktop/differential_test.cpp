// The Qt host against the headless host: the headless host's action scripts replayed through
// ButtonWidget and FormWidget under the offscreen platform (QTest input, the platform's own
// pointer) must raise the same events and show the same pixels, step by step, for every
// script and for every style in every state. A mismatch names the step and the first event or
// pixel that differs.
//
// Time: the Qt host's timers are real, the headless host's virtual. So that both see the same
// ticks, the Qt host's own timer events are held back while a script runs, and each tick the
// headless host delivers during a step is delivered to the same button of the Qt host, which
// must have that timer running.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QPalette>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/headless/journal.h"
#include "hosts/qt/button_site.h"
#include "larkspur/qt/form_widget.h"
#include "tests/qt/qt_app.h"
#include "tests/scripts/interaction_scripts.h"
#include "tests/scripts/stage.h"

namespace larkspur::desktop {
namespace {

using qt::ButtonWidget;
using qt::FormWidget;
using scripts::Lines;
using scripts::Stage;

// Holds back the timer events of the Qt host's timers (parentless precise QTimers, or timer
// events of a ButtonWidget itself), so that only the ticks the test delivers happen.
struct HoldTimers : QObject {
  HoldTimers() { qApp->installEventFilter(this); }
  ~HoldTimers() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Timer) return false;
    if (qobject_cast<ButtonWidget*>(object)) return true;
    const auto* timer = qobject_cast<QTimer*>(object);
    return timer && !timer->parent() && timer->timerType() == Qt::PreciseTimer;
  }
};

// The platform key code of a script as a Qt key.
std::optional<Qt::Key> QtKey(int code) {
  if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return Qt::Key(code);
  if (code >= 112 && code <= 123) return Qt::Key(Qt::Key_F1 + (code - 112));
  switch (code) {
    case 8:
      return Qt::Key_Backspace;
    case 9:
      return Qt::Key_Tab;
    case 13:
      return Qt::Key_Return;
    case 27:
      return Qt::Key_Escape;
    case 32:
      return Qt::Key_Space;
    case 33:
      return Qt::Key_PageUp;
    case 34:
      return Qt::Key_PageDown;
    case 35:
      return Qt::Key_End;
    case 36:
      return Qt::Key_Home;
    case 37:
      return Qt::Key_Left;
    case 38:
      return Qt::Key_Up;
    case 39:
      return Qt::Key_Right;
    case 40:
      return Qt::Key_Down;
    case 45:
      return Qt::Key_Insert;
    case 46:
      return Qt::Key_Delete;
    default:
      return std::nullopt;
  }
}

// The two buttons of the headless stage on a FormWidget: the same form size, places, names and
// tab order.
struct QtStage {
  QApplication& app = qt_test::App();
  FormWidget form;
  ButtonWidget& b1;
  ButtonWidget& b2;
  ButtonProbe probe1{b1.button()};
  Lines journal;
  std::vector<std::unique_ptr<QWidget>> covers;
  std::optional<HoldTimers> hold;
  Qt::MouseButtons held_;
  int64_t now_ = 0;  // the headless clock at the step being replayed
  // Each stage's clock starts far from the last one's, so no press pairs with an earlier one.
  inline static int64_t stampBase_ = 0;

  explicit QtStage(int doubleClickTime) : b1(Add("B1", 10, 10)), b2(Add("B2", 10, 50)) {
    stampBase_ += 1000000;
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(doubleClickTime);
    form.resize(200, 100);
    form.move(0, 0);
    QCursor::setPos(0, 0);  // where the headless pointer starts: over the form, off the buttons
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
      ADD_FAILURE() << "the form's window never became active";
    // The window system focused the first button on activation; the headless form starts with
    // no focus.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    // A button the last test left held down is let go, away from every button.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
      if (QGuiApplication::mouseButtons() & b) QTest::mouseRelease(Window(), b, {}, QPoint(0, 0));
    // The pointer to where the headless one starts. Qt drops a move to where the pointer
    // already is, and may have shown the form under the pointer the last test left.
    QTest::mouseMove(Window(), QPoint(1, 1));
    QTest::mouseMove(Window(), QPoint(0, 0));
    // A button that saw the pointer polls until it sees it gone; the real timers end that.
    QElapsedTimer waited;
    waited.start();
    while (b1.timerOver().Enabled() || b2.timerOver().Enabled()) {
      if (waited.elapsed() > 5000) {
        ADD_FAILURE() << "the buttons kept polling the pointer after it left them";
        break;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    hold.emplace();
    Settle();
    for (ButtonWidget* w : {&b1, &b2}) Watch(*w);
    journal.clear();
  }

  ButtonWidget& Add(const char* name, int left, int top) {
    return form.addButton(name, left, top, 120, 32);
  }
  ButtonWidget& Named(const std::string& name) { return name == "B2" ? b2 : b1; }

  void Watch(ButtonWidget& w) {
    const std::string n = w.name() + ".";
    auto add = [this, n](const std::string& text) { journal.push_back(n + text); };
    QObject::connect(&w, &ButtonWidget::onClick, [add] { add("Click"); });
    QObject::connect(&w, &ButtonWidget::onDblClick, [add] { add("DblClick"); });
    QObject::connect(&w, &ButtonWidget::onMouseOver, [add] { add("MouseOver"); });
    QObject::connect(&w, &ButtonWidget::onMouseOut, [add] { add("MouseOut"); });
    QObject::connect(&w, &ButtonWidget::onFadeCycleEnd, [add] { add("FadeCycleEnd"); });
    QObject::connect(&w, &ButtonWidget::onKeyDown, [add](int k, int s) {
      add("KeyDown " + std::to_string(k) + " " + std::to_string(s));
    });
    QObject::connect(&w, &ButtonWidget::onKeyUp, [add](int k, int s) {
      add("KeyUp " + std::to_string(k) + " " + std::to_string(s));
    });
    QObject::connect(&w, &ButtonWidget::onKeyPress,
                     [add](int k) { add("KeyPress " + std::to_string(k)); });
    const auto mouse = [add](const char* name) {
      return [add, name](int b, int s, float x, float y) {
        add(std::string(name) + " " + headless::MouseArgs(int16_t(b), int16_t(s), x, y));
      };
    };
    QObject::connect(&w, &ButtonWidget::onMouseDown, mouse("MouseDown"));
    QObject::connect(&w, &ButtonWidget::onMouseMove, mouse("MouseMove"));
    QObject::connect(&w, &ButtonWidget::onMouseUp, mouse("MouseUp"));
  }

  // Delivers what is queued: the platform's pointer moves, paints, the queued keystrokes.
  void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  QWindow* Window() { return form.windowHandle(); }
  QPoint Pointer() { return form.mapFromGlobal(QCursor::pos()); }
  // The platform's pointer (what GetCursorPos reads) and the move the window hears of, with the
  // buttons still held.
  void MoveTo(int x, int y) {
    const QPoint at(x, y);
    QCursor::setPos(form.mapToGlobal(at));
    qt_handleMouseEvent(Window(), at, form.mapToGlobal(at), held_, Qt::NoButton, QEvent::MouseMove,
                        Qt::NoModifier, int(stampBase_ + now_));
    Settle();
  }
  void Centre(ButtonWidget& w) { MoveTo(w.x() + w.width() / 2, w.y() + w.height() / 2); }

  void Key(QTest::KeyAction action, int code, int charCode, Qt::KeyboardModifiers mods = {}) {
    const auto key = QtKey(code);
    if (!key) {
      ADD_FAILURE() << "no Qt key for the key code " << code;
      return;
    }
    const QString text = charCode ? QString(QChar(charCode)) : QString();
    QTest::sendKeyEvent(action, Window(), *key, text, mods);
  }

  // A press or release at the pointer, stamped with the headless clock, so that Qt tells a
  // double click from two clicks by the same times as the headless form (QTest's own stamps
  // keep every press apart).
  void Mouse(QEvent::Type type, Qt::MouseButton button) {
    held_.setFlag(button, type == QEvent::MouseButtonPress);
    const QPoint at = Pointer();
    qt_handleMouseEvent(Window(), at, form.mapToGlobal(at), held_, button, type, Qt::NoModifier,
                        int(stampBase_ + now_));
    Settle();
  }

  // One step of a script at headless time `now`; `ticks` are the timer ticks the headless host
  // delivered during it, as "<site>.Timer <timer>".
  void Do(const std::string& step, const Lines& ticks, int64_t now) {
    now_ = now;
    std::istringstream in(step);
    std::string verb, name;
    in >> verb;
    const auto number = [&](int fallback) {
      int v = fallback;
      in >> v;
      return v;
    };
    if (verb == "move") {
      const int x = number(0);
      MoveTo(x, number(0));
    } else if (verb == "press" || verb == "release") {
      const int b = number(1);
      const Qt::MouseButton button = b == 2   ? Qt::RightButton
                                     : b == 4 ? Qt::MiddleButton
                                              : Qt::LeftButton;
      Mouse(verb == "press" ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, button);
    } else if (verb == "key") {
      const int k = number(0), c = number(0);
      Key(QTest::Press, k, c);
      Key(QTest::Release, k, c);
    } else if (verb == "keydown") {
      Key(QTest::Press, number(0), 0);
    } else if (verb == "keyup") {
      Key(QTest::Release, number(0), 0);
    } else if (verb == "tab" || verb == "backtab") {
      // The press moves the focus; the script's step has no release.
      if (verb == "tab")
        QTest::sendKeyEvent(QTest::Press, Window(), Qt::Key_Tab, QString(), Qt::NoModifier);
      else
        QTest::sendKeyEvent(QTest::Press, Window(), Qt::Key_Backtab, QString(), Qt::ShiftModifier);
    } else if (verb == "alt") {
      // Alt + the character as the window's shortcuts take it, as the headless step gives it
      // to the form's router: Qt's shortcut machinery hands it to the button that holds it.
      std::string c;
      in >> c;
      const QString typed = QString::fromUtf8(c.data(), qsizetype(c.size()));
      QTest::sendKeyEvent(QTest::Shortcut, Window(), Qt::Key(typed.at(0).toUpper().unicode()),
                          typed, Qt::AltModifier);
    } else if (verb == "wait") {
      for (const std::string& tick : ticks) {
        ButtonWidget& w = Named(tick.substr(0, tick.find('.')));
        const bool over = tick.find("timerOver") != std::string::npos;
        Timer& timer = over ? w.timerOver() : w.timerFading();
        if (!timer.Enabled()) {
          ADD_FAILURE() << "the headless host ticks " << tick
                        << ", whose timer is not running on the Qt host";
          continue;
        }
        w.button().OnTimer(over ? TimerId::Over : TimerId::Fading);
        Settle();
      }
    } else if (verb == "cover") {
      const int x = number(0), y = number(0), w = number(0), h = number(0);
      auto cover = std::make_unique<QWidget>(&form);
      cover->setGeometry(x, y, w, h);
      cover->setAutoFillBackground(true);
      QPalette palette = cover->palette();
      palette.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));  // the headless default
      cover->setPalette(palette);
      cover->show();
      cover->raise();
      covers.push_back(std::move(cover));
    } else if (verb == "uncover") {
      covers.pop_back();
    } else {
      in >> name;
      ButtonWidget& w = Named(name);
      if (verb == "click" || verb == "rclick" || verb == "dbl") {
        Centre(w);
        const Qt::MouseButton button = verb == "rclick" ? Qt::RightButton : Qt::LeftButton;
        // A click never counts as the second half of a double click, as on the headless form.
        stampBase_ += 100000;
        for (int i = verb == "dbl" ? 2 : 1; i > 0; --i) {
          Mouse(QEvent::MouseButtonPress, button);
          Mouse(QEvent::MouseButtonRelease, button);
        }
      } else if (verb == "focus") {
        w.setFocus(Qt::OtherFocusReason);
      } else if (verb == "hide") {
        w.hide();
      } else if (verb == "show") {
        w.show();
      } else if (verb == "disable") {
        qt::ButtonSite::Of(w).SetEnabledState(kFalse);  // the window, as the headless step
      } else if (verb == "enable") {
        qt::ButtonSite::Of(w).SetEnabledState(kTrue);
      } else if (verb == "startfading") {
        w.button().StartFading();
      } else if (verb == "stopfading") {
        w.button().StopFading();
      } else if (verb == "refresh") {
        w.button().Refresh();
      } else if (verb == "default") {
        form.setDefaultButton(&w);
      } else if (verb == "cancel") {
        form.setCancelButton(&w);
      } else {
        ADD_FAILURE() << "unknown script step: " << step;
      }
    }
    Settle();
  }
};

// Where two lists of events first part, or nothing.
std::optional<std::string> FirstEventDifference(const Lines& qt, const Lines& headless) {
  for (size_t i = 0; i < std::max(qt.size(), headless.size()); ++i) {
    const std::string a = i < qt.size() ? qt[i] : "(nothing)";
    const std::string b = i < headless.size() ? headless[i] : "(nothing)";
    if (a != b)
      return "event " + std::to_string(i + 1) + ": the Qt host raised " + a +
             ", the headless host " + b;
  }
  return std::nullopt;
}

// Where two pictures of the same size first differ, or nothing.
std::optional<std::string> FirstPixelDifference(const std::vector<uint32_t>& qt,
                                                const std::vector<uint32_t>& headless, int width) {
  if (qt.size() != headless.size())
    return "the Qt host shows " + std::to_string(qt.size()) + " pixels, the headless host " +
           std::to_string(headless.size());
  for (size_t i = 0; i < qt.size(); ++i)
    if ((qt[i] & 0xFFFFFF) != (headless[i] & 0xFFFFFF)) {
      std::ostringstream m;
      m << "pixel (" << i % size_t(width) << ", " << i / size_t(width) << "): Qt 0x" << std::hex
        << (qt[i] & 0xFFFFFF) << ", headless 0x" << (headless[i] & 0xFFFFFF);
      return m.str();
    }
  return std::nullopt;
}

std::vector<uint32_t> SurfaceOf(const ButtonWidget& w) {
  const SurfacePixels p = w.pixels();
  return p ? std::vector<uint32_t>(p.data, p.data + size_t(p.width) * size_t(p.height))
           : std::vector<uint32_t>{};
}

// The first step after which the hosts differ (1 for the first), with every difference seen
// then; step 0 when they never do.
struct Outcome {
  int step = 0;
  std::vector<std::string> differences;
};

// Runs `steps` on both hosts after `setup` and `prelude`, comparing the events, both surfaces,
// the form on screen and the running timers after every step (or, with `onlyAtEnd`, after the
// last).
Outcome Compare(const std::function<void(ButtonProbe&)>& setup, const std::string& prelude,
                const std::vector<std::string>& steps, bool onlyAtEnd = false) {
  Stage headless;
  QtStage qt(headless.form.DoubleClickTime());
  // How far apart two presses may be is the window system's; the headless form takes Qt's.
  headless.form.SetDoubleClickDistance(QGuiApplication::styleHints()->mouseDoubleClickDistance());
  setup(headless.probe1);
  setup(qt.probe1);
  // One step on both hosts; the events the headless host raised during it.
  const auto run = [&](const std::string& step) {
    const size_t from = headless.form.Journal().size();
    headless.Do(step);
    Lines events, ticks;
    const auto& journal = headless.form.Journal();
    for (size_t i = from; i < journal.size(); ++i) {
      const std::string line = journal[i].site + "." + journal[i].text;
      if (journal[i].kind == headless::EntryKind::Event) events.push_back(line);
      if (journal[i].kind == headless::EntryKind::Notification &&
          journal[i].text.rfind("Timer ", 0) == 0)
        ticks.push_back(line);
    }
    qt.journal.clear();
    qt.Do(step, ticks, headless.form.Now());
    return events;
  };
  scripts::ForEachStep(prelude, run);

  Outcome outcome;
  for (size_t index = 0; index < steps.size(); ++index) {
    const Lines seen = run(steps[index]);
    if (onlyAtEnd && index + 1 < steps.size()) continue;
    std::vector<std::string>& d = outcome.differences;
    const std::string at = "step " + std::to_string(index + 1) + " \"" + steps[index] + "\": ";
    if (!onlyAtEnd)
      if (const auto e = FirstEventDifference(qt.journal, seen)) d.push_back(at + *e);
    if (const auto e = FirstPixelDifference(SurfaceOf(qt.b1), headless.b1.SurfacePixels(),
                                            qt.b1.surfaceWidth()))
      d.push_back(at + "B1's surface, " + *e);
    if (const auto e = FirstPixelDifference(SurfaceOf(qt.b2), headless.b2.SurfacePixels(),
                                            qt.b2.surfaceWidth()))
      d.push_back(at + "B2's surface, " + *e);
    if (const auto e = FirstPixelDifference(qt_test::OnScreen(qt.form), headless.form.Compose(), 200))
      d.push_back(at + "the form on screen, " + *e);
    for (const auto& [name, h, q] :
         {std::tuple{"B1", &headless.b1, &qt.b1}, {"B2", &headless.b2, &qt.b2}}) {
      if (h->over().IsEnabled() != q->timerOver().Enabled())
        d.push_back(at + name + "'s hover polling runs on one host only");
      if (h->fading().IsEnabled() != q->timerFading().Enabled())
        d.push_back(at + name + "'s fade runs on one host only");
    }
    if (!d.empty()) {
      outcome.step = int(index + 1);
      return outcome;  // later steps would only repeat the first difference
    }
  }
  return outcome;
}

void ExpectAlike(const std::string& what, const Outcome& outcome) {
  for (const std::string& d : outcome.differences) ADD_FAILURE() << what << ", " << d;
}

class EveryScript : public ::testing::TestWithParam<scripts::Script> {};

// A step "char C" types a character without its key, which no Qt input can do (a key event
// carries both): scripts with one are replayed up to it.
TEST_P(EveryScript, RaisesTheSameEventsAndShowsTheSamePixelsOnBothHosts) {
  const scripts::Script& script = GetParam();
  std::vector<std::string> steps;
  for (const scripts::Row& row : script.rows) {
    if (std::string_view(row.step).rfind("char ", 0) == 0) break;
    steps.push_back(row.step);
  }
  ExpectAlike(script.name, Compare(script.setup, script.prelude, steps));
}

INSTANTIATE_TEST_SUITE_P(Scripts, EveryScript, ::testing::ValuesIn(scripts::kInteractionScripts),
                         [](const auto& info) { return std::string(info.param.name); });

// Every style in every state that looks different, each brought about by input, compared once
// the state is reached (a disabled button is repainted to show its look).
struct LookCase {
  const char* state;
  bool toggle;
  const char* steps;
};
const LookCase kLooks[] = {
    {"Normal", false, "move 150 90"},
    {"Hover", false, "move 70 26; wait 10"},
    {"Pressed", false, "move 70 26; press; wait 10"},
    {"Focused", false, "tab"},
    {"ToggledOn", true, "click B1; move 150 90; wait 10"},
    {"Disabled", false, "disable B1; refresh B1"},
};

TEST(EveryLook, IsDrawnAlikeByBothHosts) {
  for (int32_t appearance = 0; appearance <= 9; ++appearance) {
    for (const LookCase& look : kLooks) {
      std::vector<std::string> steps;
      scripts::ForEachStep(look.steps, [&](const std::string& s) { steps.push_back(s); });
      const auto setup = [&](ButtonProbe& b1) {
        b1.b.put_Appearance(appearance);
        b1.b.put_Caption(u"&Save");
        b1.b.put_ToggleMode(look.toggle ? kTrue : kFalse);
      };
      ExpectAlike("Appearance " + std::to_string(appearance) + " " + look.state,
                  Compare(setup, "", steps, true));
    }
  }
}

}  // namespace
}  // namespace larkspur::desktop
