// The keyboard router every form uses (larkspur/form_keys.h has the table).
#include "larkspur/form_keys.h"

#include "larkspur/keys.h"
#include "larkspur/site_base.h"

namespace larkspur {

// Decides which keys a form handles itself: Tab moves the focus, Enter and Escape press the
// default and cancel buttons, and access keys press the first matching site in tab order. KeyDown
// notes the key it used in swallowChar_, so that SwallowsChar can drop the matching character
// once; KeyUp or another KeyDown clears the note.
bool KeyboardRouter::KeyDown(KeyboardForm& form, int16_t keyCode, int16_t shift) {
  swallowChar_ = 0;
  if (keyCode == kKeyTab) {
    swallowChar_ = kKeyTab;
    form.MoveFocus((shift & kShiftMask) != 0);
    return true;
  }
  SiteBase* to = nullptr;
  if (keyCode == kKeyEnter) {
    SiteBase* byDefault = form.DefaultSite();
    // A default button that already has the focus is not chosen, so KeyDown returns false and the
    // caller keeps the Enter key.
    if (byDefault && byDefault != form.FocusedSite()) to = byDefault;
  } else if (keyCode == kKeyEscape) {
    to = form.CancelSite();
  }
  if (!to) return false;
  swallowChar_ = keyCode;
  // A button that cannot take keys still takes the key from the focused one.
  if (form.TakesKeys(*to)) to->AccessKeyPress(keyCode);
  return true;
}

bool KeyboardRouter::SwallowsChar(int16_t charCode) {
  if (swallowChar_ == 0 || swallowChar_ != charCode) return false;
  swallowChar_ = 0;
  return true;
}

void KeyboardRouter::KeyUp() {
  swallowChar_ = 0;
}

bool KeyboardRouter::AccessKey(KeyboardForm& form, char16_t character) {
  for (size_t i = 0, n = form.TabCount(); i < n; ++i) {
    SiteBase& site = form.TabSite(i);
    if (!form.TakesKeys(site) || !HoldsAccessKey(site.Props().accessKeys, character)) continue;
    if (form.FocusedSite() != &site) form.FocusForAccessKey(site);
    site.AccessKeyPress(int16_t(character));
    return true;
  }
  return false;
}

}  // namespace larkspur
