// Caption text: the cut at the first NUL character, and the access key marked by "&".
#include "control/button_record.h"

namespace larkspur {

// ---------------------------------------------------------------------------------------------
// TrimCaption: the text before its first NUL character
// ---------------------------------------------------------------------------------------------
String TrimCaption(StringView text) {
  const size_t nul = text.find(u'\0');
  if (nul == StringView::npos) return String(text);
  return String(text.substr(0, nul));
}

// ---------------------------------------------------------------------------------------------
// UpdateAccessKeys: hand the host the character after the first single "&" of the caption
// ---------------------------------------------------------------------------------------------
//   "&Open" -> O   "Save && &Exit" -> E   "A&&B" -> none   "Print &" -> none   "&&&X" -> X
// A doubled "&" is a literal ampersand and is skipped as a pair. A marker at the very end hands
// over the empty string, which is the same as no access key. The character keeps its case.
void Button::Record::UpdateAccessKeys() {
  SkipOnFailure([&] { host_->SetAccessKeys(u""); });
  size_t i = Caption.find(u'&');
  while (i != String::npos) {
    const String c = Caption.substr(i + 1, 1);
    if (c != u"&") {
      SkipOnFailure([&] { host_->SetAccessKeys(c); });
      return;
    }
    ++i;
    i = Caption.find(u'&', i + 1);
  }
}

}  // namespace larkspur
