// The accessible name and shortcut of a button.
#include "larkspur/accessible.h"

namespace larkspur {

String AccessibleName(StringView caption) {
  String out;
  out.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != u'&') {
      out += caption[i];
    } else if (i + 1 < caption.size() && caption[i + 1] == u'&') {
      out += u'&';
      ++i;
    }
  }
  return out;
}

std::string AccessibleShortcut(StringView accessKeys) {
  if (accessKeys.empty()) return {};
  // The capital of an ASCII or Latin-1 small letter, as AccessKeyFold folds the other way.
  char16_t c = accessKeys[0];
  if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c = char16_t(c - 32);
  return "Alt+" + ToUtf8(String(1, c));
}

}  // namespace larkspur
