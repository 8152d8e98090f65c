// What assistive technology sees of a ButtonWidget, through the QAccessible API.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>
#include <vector>

#include "hosts/qt/accessible.h"
#include "larkspur/qt/form_widget.h"
#include "qt_app.h"

namespace larkspur::qt_test {
namespace {

using qt::ButtonWidget;
using qt::FormWidget;

// The events sent to assistive technology, while this fixture lives.
struct Heard {
  QAccessible::Event type;
  QObject* object;
  // Holds which flags changed, not their new values, so a press and its release both set pressed
  // here. It stays empty for events other than StateChanged.
  QAccessible::State changed;
};
// Listen is a plain function with no fixture to refer to, so it finds the running test's events
// through this pointer. While it is null, Listen drops what it hears.
std::vector<Heard>* heard = nullptr;

// The host's events at its boundary: under the offscreen platform no bridge to assistive
// technology is active, so Qt itself delivers nothing further.
void Listen(QAccessibleEvent& event) {
  if (!heard) return;
  Heard h{event.type(), event.object(), {}};
  // Only an event of this type may be cast to QAccessibleStateChangeEvent; the others carry no
  // changed states.
  if (event.type() == QAccessible::StateChanged)
    h.changed = static_cast<QAccessibleStateChangeEvent&>(event).changedStates();
  heard->push_back(h);
}

struct Accessibility : ::testing::Test {
  // Declared before the form because members are initialised in order, and Qt needs its
  // application object before a widget can be built.
  QApplication& app = App();
  FormWidget form;
  ButtonWidget& one = form.addButton("Command1", 10, 10, 90, 30);
  ButtonWidget& two = form.addButton("Command2", 110, 10, 90, 30);
  std::vector<Heard> events;

  void SetUp() override {
    heard = &events;
    qt::SetAccessibleEventTap(Listen);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // (2, 2) lies on the form but outside both buttons, which start at (10, 10), so no test begins
    // with a hovered button.
    QCursor::setPos(form.mapToGlobal(QPoint(2, 2)));
    // Drops what showing the form sent, so that each test searches only its own events.
    events.clear();
  }
  void TearDown() override {
    qt::SetAccessibleEventTap(nullptr);
    // The events member is destroyed before the form, being declared after it; a null pointer
    // keeps Listen from writing into a dead vector.
    heard = nullptr;
  }
  // Qt's accessibility cache owns the interface, so a test holds the reference and must not delete
  // it.
  QAccessibleInterface& Face(QWidget& w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&w);
    EXPECT_NE(face, nullptr);
    return *face;
  }
  // Whether a state-change event for `object` changed the state `bit` says.
  template <typename Bit>
  bool HeardChange(QObject* object, Bit bit) const {
    for (const Heard& h : events)
      if (h.type == QAccessible::StateChanged && h.object == object && bit(h.changed)) return true;
    return false;
  }
  bool HeardEvent(QObject* object, QAccessible::Event type) const {
    for (const Heard& h : events)
      if (h.type == type && h.object == object) return true;
    return false;
  }
};

TEST_F(Accessibility, RoleNameAndShortcutFollowTheCaption) {
  // The double ampersand is a literal one and the single one marks the access key: the name reads
  // "Save & Quit" and the shortcut is Alt+Q.
  one.button().put_Caption(u"Save && &Quit");
  QAccessibleInterface& face = Face(one);
  EXPECT_EQ(face.role(), QAccessible::Button);
  EXPECT_EQ(face.text(QAccessible::Name), QStringLiteral("Save & Quit"));
  EXPECT_EQ(face.text(QAccessible::Accelerator), QStringLiteral("Alt+Q"));
  QAccessibleActionInterface* actions = face.actionInterface();
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
            QStringList{QStringLiteral("Alt+Q")});
  EXPECT_TRUE(HeardEvent(&one, QAccessible::NameChanged));

  one.button().put_Caption(u"Plain");
  // The interface was fetched before this caption was set, so the name must be read from the
  // button on each call, not stored.
  EXPECT_EQ(face.text(QAccessible::Name), QStringLiteral("Plain"));
  EXPECT_EQ(face.text(QAccessible::Accelerator), QString());
}

TEST_F(Accessibility, StatesFollowFocusPressHoverToggleAndEnabled) {
  QAccessibleInterface& face = Face(one);
  EXPECT_TRUE(face.state().focusable);
  EXPECT_FALSE(face.state().focused);
  EXPECT_FALSE(face.state().checkable);

  // Press and release are separate calls so that the pressed state can be seen in between.
  QTest::mousePress(&one, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(face.state().focused);
  EXPECT_TRUE(face.state().pressed);
  EXPECT_TRUE(HeardChange(&one, [](QAccessible::State s) { return s.pressed; }));
  EXPECT_TRUE(HeardChange(&one, [](QAccessible::State s) { return s.focused; }));
  QTest::mouseRelease(&one, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(face.state().pressed);

  // Hover comes from the real pointer and the hover timer.
  QCursor::setPos(one.mapToGlobal(QPoint(6, 6)));
  QTest::mouseMove(&one, QPoint(6, 6));
  // Hover shows only after a timer tick, so this runs the event loop until the state appears, for
  // at most 2000 ms.
  EXPECT_TRUE(QTest::qWaitFor([&] { return face.state().hotTracked; }, 2000));
  EXPECT_TRUE(HeardChange(&one, [](QAccessible::State s) { return s.hotTracked; }));

  // Without this, later searches could match events from the steps above.
  events.clear();
  one.button().put_ToggleMode(kTrue);
  EXPECT_TRUE(face.state().checkable);
  EXPECT_FALSE(face.state().checked);
  one.button().put_ToggleValue(kTrue);
  EXPECT_TRUE(face.state().checked);
  EXPECT_TRUE(HeardChange(&one, [](QAccessible::State s) { return s.checked; }));

  events.clear();
  one.button().put_Enabled(kFalse);
  EXPECT_TRUE(face.state().disabled);
  EXPECT_FALSE(face.state().focusable);
  EXPECT_TRUE(HeardChange(&one, [](QAccessible::State s) { return s.disabled; }));
}

TEST_F(Accessibility, ThePressActionClicks) {
  int clicks = 0;
  QObject::connect(&two, &ButtonWidget::onClick, [&] { ++clicks; });
  QAccessibleInterface& face = Face(two);
  ASSERT_NE(face.actionInterface(), nullptr);
  EXPECT_EQ(face.actionInterface()->actionNames(),
            QStringList{QAccessibleActionInterface::pressAction()});
  face.actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicks, 1);

  two.button().put_ToggleMode(kTrue);
  face.actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(face.state().checked) << "a click toggles a toggle button";

  two.button().put_Enabled(kFalse);
  EXPECT_TRUE(face.actionInterface()->actionNames().isEmpty());
  // Called directly although no action is listed any more: the count stays at 2, one plain click
  // and one that toggled.
  face.actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicks, 2) << "a disabled button takes no action";
}

}  // namespace
}  // namespace larkspur::qt_test
