// The accessibility interface of ButtonWidget, and the events that keep screen readers current.
#pragma once

#include <QAccessible>
#include <QString>
#include <cstdint>

namespace larkspur::qt {

class ButtonWidget;

// Registers the interface factory with Qt (once per process).
void InstallAccessibility();

// What an assistive technology sees of the button, as bits, so changes are found by comparing.
enum AccessibleBits : uint32_t {
  kAccPressed = 1,
  kAccHot = 2,
  kAccChecked = 4,
  kAccCheckable = 8,
  kAccDisabled = 16,
  kAccFocused = 32,
};
uint32_t AccessibleStateOf(ButtonWidget& widget);
// Sends a state-change event for the bits that differ from `last`, then stores the new bits.
void ReportAccessibleChanges(ButtonWidget& widget, uint32_t& last);
void ReportAccessibleName(ButtonWidget& widget);
void ReportAccessibleShortcut(ButtonWidget& widget);

// The caption as a name: access-key marks removed ("&&" stands for one '&').
QString AccessibleName(const QString& caption);
// "Alt+O" for access key 'o'; empty without one.
QString AccessibleShortcut(ButtonWidget& widget);

// Receives every event the host sends, beside Qt's own delivery (which reaches assistive
// technology only while a platform bridge is active). Null for none.
using AccessibleEventTap = void (*)(QAccessibleEvent& event);
void SetAccessibleEventTap(AccessibleEventTap tap);

}  // namespace larkspur::qt
