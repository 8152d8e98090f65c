/*
 * Presents the button widget to assistive technology in two directions. Qt pulls: the installed
 * factory wraps a widget in an interface that reads its name, shortcut, state and press action
 * from the live button on each request. The host pushes: the report functions build change events
 * and pass them through one sender, first to the tap and then to Qt. State changes are found by
 * comparing bits with those the caller kept from the previous report.
 */
#include "accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeySequence>

#include "larkspur/qt/button_widget.h"

namespace larkspur::qt {

namespace {

AccessibleEventTap eventTap = nullptr;

// A tap counts as a listener, so events are built for it even while Qt's accessibility is
// inactive.
bool Listening() {
  return eventTap || QAccessible::isActive();
}

void Send(QAccessibleEvent& event) {
  if (eventTap) eventTap(event);
  QAccessible::updateAccessibility(&event);
}

QString ToQString(const String& text) {
  return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

class ButtonAccessible final : public QAccessibleWidget {
 public:
  explicit ButtonAccessible(ButtonWidget* widget)
      : QAccessibleWidget(widget, QAccessible::Button) {}

  // The cast holds because the constructor accepts nothing but a ButtonWidget.
  ButtonWidget& Widget() const { return *static_cast<ButtonWidget*>(widget()); }

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name: {
        const QString own = QAccessibleWidget::text(t);  // an accessibleName the program set
        // A name set by the program wins; otherwise the caption is used without its access-key
        // marks.
        return widget()->accessibleName().isEmpty()
                   ? AccessibleName(ToQString(Widget().button().get_Caption()))
                   : own;
      }
      case QAccessible::Accelerator:
        return AccessibleShortcut(Widget());
      default:
        return QAccessibleWidget::text(t);
    }
  }

  QAccessible::State state() const override {
    // The base class supplies the remaining flags, such as disabled and focused. Focusable is set
    // again here because it also depends on the button's tab stop.
    QAccessible::State s = QAccessibleWidget::state();
    const uint32_t bits = AccessibleStateOf(Widget());
    s.pressed = (bits & kAccPressed) != 0;
    s.hotTracked = (bits & kAccHot) != 0;
    s.checkable = (bits & kAccCheckable) != 0;
    s.checked = (bits & kAccChecked) != 0;
    s.focusable = Widget().isEnabled() && Widget().tabStop();
    return s;
  }

  QStringList actionNames() const override {
    if (!Widget().isEnabled()) return {};
    return {pressAction()};
  }
  void doAction(const QString& name) override {
    // Enabled is tested again, since the widget may have been disabled after the action names were
    // read.
    if (name == pressAction() && Widget().isEnabled()) Widget().click();
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    if (name != pressAction()) return {};
    const QString shortcut = AccessibleShortcut(Widget());
    return shortcut.isEmpty() ? QStringList{} : QStringList{shortcut};
  }
};

QAccessibleInterface* Factory(const QString& /*className*/, QObject* object) {
  // Null for other objects lets Qt go on to its other factories.
  if (auto* w = qobject_cast<ButtonWidget*>(object)) return new ButtonAccessible(w);
  return nullptr;
}

}  // namespace

void SetAccessibleEventTap(AccessibleEventTap tap) {
  eventTap = tap;
}

void InstallAccessibility() {
  // A static local is initialized once, even with several threads, so repeated calls do not
  // register the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

QString AccessibleName(const QString& caption) {
  QString out;
  out.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      // A doubled mark gives one '&' and skips both characters; a single one, even at the end, is
      // dropped. "Save && E&xit" becomes "Save & Exit".
      if (i + 1 < caption.size() && caption[i + 1] == u'&') {
        out += u'&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

QString AccessibleShortcut(ButtonWidget& widget) {
  const String& keys = widget.hostProperties().accessKeys;
  if (keys.empty()) return {};
  // Only the first access key is used. It is put in upper case because Qt's key codes for letters
  // are those of the capitals.
  return QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(QChar(keys[0]).toUpper().unicode())))
      .toString(QKeySequence::PortableText);
}

uint32_t AccessibleStateOf(ButtonWidget& widget) {
  Button& b = widget.button();
  uint32_t bits = 0;
  if (b.ShowsPressed()) bits |= kAccPressed;
  if (b.ShowsHover()) bits |= kAccHot;
  // Checked is reported only in toggle mode: a pressed, hovered toggle button that is on gives 1 +
  // 2 + 8 + 4 = 15, if enabled and without focus.
  if (IsTrue(b.get_ToggleMode())) {
    bits |= kAccCheckable;
    if (b.get_ToggleValue() != kFalse) bits |= kAccChecked;
  }
  if (!widget.isEnabled()) bits |= kAccDisabled;
  if (widget.hasFocus()) bits |= kAccFocused;
  return bits;
}

void ReportAccessibleChanges(ButtonWidget& widget, uint32_t& last) {
  // Nobody to tell: every repaint passes here, so the state is not even looked at.
  if (!Listening()) return;
  const uint32_t now = AccessibleStateOf(widget);
  const uint32_t changed = now ^ last;
  // Stored before sending, so a repaint during delivery does not report the same change twice.
  last = now;
  if (changed == 0) return;
  // The flags say what changed, not the new values: going from pressed (1) to pressed and hot (3)
  // leaves 2, so only hotTracked is set.
  QAccessible::State states;
  states.pressed = (changed & kAccPressed) != 0;
  states.hotTracked = (changed & kAccHot) != 0;
  states.checked = (changed & kAccChecked) != 0;
  states.checkable = (changed & kAccCheckable) != 0;
  states.disabled = (changed & kAccDisabled) != 0;
  states.focused = (changed & kAccFocused) != 0;
  QAccessibleStateChangeEvent event(&widget, states);
  Send(event);
}

void ReportAccessibleName(ButtonWidget& widget) {
  if (!Listening()) return;
  // The event carries no text; a listener asks the interface for the new name.
  QAccessibleEvent event(&widget, QAccessible::NameChanged);
  Send(event);
}

void ReportAccessibleShortcut(ButtonWidget& widget) {
  if (!Listening()) return;
  QAccessibleEvent event(&widget, QAccessible::AcceleratorChanged);
  Send(event);
}

}  // namespace larkspur::qt
