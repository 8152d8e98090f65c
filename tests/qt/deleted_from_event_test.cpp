// A slot that deletes its own button, or the whole form, from inside one of the button's events:
// the event finishes and nothing touches the deleted widgets, as with a QPushButton whose
// clicked() deletes it. Input arrives through the window that holds the form, as the window
// system delivers it, so the window outlives what the slot deletes.
//
// Freed memory is overwritten (M_PERTURB) where the allocator is glibc's own, so a use after
// free crashes the optimised build too; the sanitizer build reports it.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <string>

#if !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#endif

#include "larkspur/qt/form_widget.h"
#include "qt_app.h"

namespace larkspur::qt_test {
namespace {

using qt::ButtonWidget;
using qt::FormWidget;

// A window holding a form of two buttons; the slot deletes the first button or the form.
struct Scene {
  QWidget window;
  QPointer<FormWidget> form = new FormWidget(&window);
  QPointer<ButtonWidget> button = &form->addButton("Target", 10, 10, 90, 30);
  QPointer<ButtonWidget> other = &form->addButton("Other", 110, 10, 90, 30);

  Scene() {
    window.resize(240, 80);
    form->setGeometry(0, 0, 240, 80);
    window.show();
  }
  QWindow* Window() { return window.windowHandle(); }
  QPoint Middle() { return QPoint(55, 25); }      // of the button, in the window
  QPoint Elsewhere() { return QPoint(230, 70); }  // over the form, off both buttons
};

// The delete, once, from inside the event.
using Deleter = std::function<void()>;

struct Row {
  const char* event;
  // Connects `remove` to the event's signal.
  std::function<void(ButtonWidget&, Deleter)> connect;
  // Brings the button into the state the event needs, then the input that raises it.
  std::function<void(Scene&)> prepare;
  std::function<void(Scene&)> raise;
};

void Nothing(Scene&) {}

void FocusButton(Scene& s) {
  s.button->setFocus();
  ASSERT_TRUE(WaitFor([&] { return s.button->hasFocus(); }));
}

void Hover(Scene& s) {
  QCursor::setPos(s.window.mapToGlobal(s.Middle()));
  QTest::mouseMove(s.Window(), s.Middle());
}

const Row kRows[] = {
    {"Click",
     [](ButtonWidget& b, Deleter d) { QObject::connect(&b, &ButtonWidget::onClick, d); },
     Nothing, [](Scene& s) { QTest::mouseClick(s.Window(), Qt::LeftButton, {}, s.Middle()); }},
    {"DblClick",
     [](ButtonWidget& b, Deleter d) { QObject::connect(&b, &ButtonWidget::onDblClick, d); },
     Nothing, [](Scene& s) { QTest::mouseDClick(s.Window(), Qt::LeftButton, {}, s.Middle()); }},
    {"KeyDown",
     [](ButtonWidget& b, Deleter d) { QObject::connect(&b, &ButtonWidget::onKeyDown, d); },
     FocusButton, [](Scene& s) { QTest::keyClick(s.Window(), Qt::Key_A); }},
    {"KeyPress",
     [](ButtonWidget& b, Deleter d) { QObject::connect(&b, &ButtonWidget::onKeyPress, d); },
     FocusButton, [](Scene& s) { QTest::keyClick(s.Window(), Qt::Key_Space); }},
    {"KeyUp",
     [](ButtonWidget& b, Deleter d) { QObject::connect(&b, &ButtonWidget::onKeyUp, d); },
     FocusButton, [](Scene& s) { QTest::keyClick(s.Window(), Qt::Key_Space); }},
    {"MouseDown",
     [](ButtonWidget& b, Deleter d) { QObject::connect(&b, &ButtonWidget::onMouseDown, d); },
     Nothing,
     [](Scene& s) {
       QTest::mousePress(s.Window(), Qt::LeftButton, {}, s.Middle());
       QTest::mouseRelease(s.Window(), Qt::LeftButton, {}, s.Middle());
     }},
    {"MouseMove",
     [](ButtonWidget& b, Deleter d) { QObject::connect(&b, &ButtonWidget::onMouseMove, d); },
     [](Scene& s) { QTest::mouseMove(s.Window(), s.Elsewhere()); },
     [](Scene& s) { QTest::mouseMove(s.Window(), s.Middle()); }},
    {"MouseUp",
     [](ButtonWidget& b, Deleter d) { QObject::connect(&b, &ButtonWidget::onMouseUp, d); },
     Nothing, [](Scene& s) { QTest::mouseClick(s.Window(), Qt::LeftButton, {}, s.Middle()); }},
    {"FadeCycleEnd",
     [](ButtonWidget& b, Deleter d) { QObject::connect(&b, &ButtonWidget::onFadeCycleEnd, d); },
     [](Scene& s) {
       Button& b = s.button->button();
       b.put_FadeCycle(1);  // one cycle of two turns, two ticks each
       b.put_FadeStep(1);
     },
     [](Scene& s) { s.button->button().StartFading(); }},
    {"MouseOver",
     [](ButtonWidget& b, Deleter d) { QObject::connect(&b, &ButtonWidget::onMouseOver, d); },
     Nothing, Hover},
    {"MouseOut",
     [](ButtonWidget& b, Deleter d) { QObject::connect(&b, &ButtonWidget::onMouseOut, d); },
     [](Scene& s) {
       Hover(s);
       ASSERT_TRUE(WaitFor([&] { return s.button->button().ShowsHover(); }));
     },
     [](Scene& s) {
       QCursor::setPos(s.window.mapToGlobal(s.Elsewhere()));
       QTest::mouseMove(s.Window(), s.Elsewhere());
     }},
};

struct DeletedFromEvent : ::testing::TestWithParam<bool> {
  void SetUp() override {
    App();
#if !defined(__SANITIZE_ADDRESS__)
    mallopt(M_PERTURB, 0xA5);
#endif
  }
  void TearDown() override {
#if !defined(__SANITIZE_ADDRESS__)
    mallopt(M_PERTURB, 0);
#endif
  }
};

TEST_P(DeletedFromEvent, EveryEventFinishesSafely) {
  const bool wholeForm = GetParam();
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string(row.event) + (wholeForm ? ", deleting the form" : ", deleting the button"));
    Scene s;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.window));
    QCursor::setPos(s.window.mapToGlobal(s.Elsewhere()));
    row.prepare(s);
    int calls = 0;
    row.connect(*s.button, [&] {
      ++calls;
      if (wholeForm) {
        delete s.form.data();
      } else {
        delete s.button.data();
      }
    });
    row.raise(s);
    ASSERT_TRUE(WaitFor([&] { return s.button.isNull(); })) << "the event never came";
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(s.form.isNull(), wholeForm);
    EXPECT_EQ(s.other.isNull(), wholeForm);
    // What the button had scheduled (hover polls, a fade tick, a queued focus move) comes and
    // finds nothing; the window goes on working.
    QTest::qWait(40);
    QTest::mouseClick(s.Window(), Qt::LeftButton, {}, s.Middle());
    if (!wholeForm) {
      int otherClicks = 0;
      QObject::connect(s.other.data(), &ButtonWidget::onClick, [&] { ++otherClicks; });
      QTest::mouseClick(s.Window(), Qt::LeftButton, {}, QPoint(150, 25));
      EXPECT_EQ(otherClicks, 1) << "the form's other button still works";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ButtonOrForm, DeletedFromEvent, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Form" : "Button"; });

// The first to hear an event (the program's EventSink) deletes the widget: the signal that would
// come after it is not emitted, as there is no widget left to emit it.
TEST(DeletedFromEventSink, TheSignalsAfterItAreNotRaised) {
  App();
  Scene s;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.window));
  struct Deleting : EventSink {
    QPointer<ButtonWidget>* button = nullptr;
    void MouseDown(int16_t&, int16_t&, float&, float&) override { delete button->data(); }
  } sink;
  sink.button = &s.button;
  s.button->setEventSink(&sink);
  int signalled = 0;
  QObject::connect(s.button.data(), &ButtonWidget::onMouseDown, [&] { ++signalled; });
  QTest::mousePress(s.Window(), Qt::LeftButton, {}, s.Middle());
  QTest::mouseRelease(s.Window(), Qt::LeftButton, {}, s.Middle());
  EXPECT_TRUE(s.button.isNull());
  EXPECT_EQ(signalled, 0);
}

}  // namespace
}  // namespace larkspur::qt_test
