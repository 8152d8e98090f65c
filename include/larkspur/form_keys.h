/// @file
/// The keyboard of a form, routed once for every host: Tab moves the focus, Enter reaches the
/// default button and Escape the cancel button (as the access-key notifications 13 and 27), and
/// Alt + character the first button in tab order whose access keys hold the character, compared
/// in AccessKeyFold's form (larkspur/keys.h). Everything else is the focused site's.
///
/// @verbatim
///   key-down           condition                                     goes to
///   Tab (Shift+Tab)    -                                             the next (previous) stop
///   Enter              a default button that does not have focus     the default button, 13
///   Escape             a cancel button                               the cancel button, 27
///   any other          -                                             the focused site
///   Alt + character    a site in tab order holds it as access key    that site: focus, then
///                                                                    the character as typed
/// @endverbatim
///
/// The character of a key the form took at key-down is not typed.
#pragma once

#include <larkspur/export.h>

#include <cstddef>
#include <cstdint>

namespace larkspur {

class SiteBase;

/// What a form tells its KeyboardRouter of its sites.
class LARKSPUR_API KeyboardForm {
 public:
  virtual ~KeyboardForm() = default;
  /// The sites in tab order.
  ///@{
  virtual size_t TabCount() = 0;
  virtual SiteBase& TabSite(size_t index) = 0;
  ///@}
  virtual SiteBase* FocusedSite() = 0;  ///< null while no site has the focus
  /// The default and cancel buttons; null for none.
  ///@{
  virtual SiteBase* DefaultSite() = 0;
  virtual SiteBase* CancelSite() = 0;
  ///@}
  /// Whether a site takes keys: visible, enabled and running.
  virtual bool TakesKeys(SiteBase& site) = 0;
  /// Gives a site the focus for its access key.
  virtual void FocusForAccessKey(SiteBase& site) = 0;
  /// Tab and Shift+Tab: the focus to the next (or previous) tab stop.
  virtual void MoveFocus(bool backward) = 0;
};

/// Routes one form's keys (see the file's table).
class LARKSPUR_API KeyboardRouter {
 public:
  /// A key went down. True when the form took it (Tab, Enter, Escape as the table says); false
  /// leaves it to the focused site.
  bool KeyDown(KeyboardForm& form, int16_t keyCode, int16_t shift);
  /// Whether the character `charCode` is dropped: it is the one the key the form took types.
  bool SwallowsChar(int16_t charCode);
  /// A key went up.
  void KeyUp();
  /// Alt + character: true when a site took it.
  bool AccessKey(KeyboardForm& form, char16_t character);

 private:
  int16_t swallowChar_ = 0;  // the character of the key the form took at key-down
};

}  // namespace larkspur
