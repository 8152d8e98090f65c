/*
 * Resolves a face name and style to one file of a table compiled in from an include list. The
 * name's substitute, or else the name itself, is looked up first, then the fallback families in
 * order, with bold and italic matched exactly at each step.
 */
#include "platform/font_bundle.h"

#include <string>

namespace larkspur::platform::text {
namespace {

constexpr BundledFace kFaces[] = {
#define LARKSPUR_BUNDLED_FACE(family, style, file, bold, italic) {family, style, file, bold, italic},
#include "platform/font_bundle.inc"
#undef LARKSPUR_BUNDLED_FACE
};

// fontconfig's comparison of family names: ASCII case and spaces do not count.
bool SameFamily(std::string_view a, std::string_view b) {
  // Spaces are skipped before the end test, so "Arial " and "arial" both reach -1 together and
  // compare equal.
  auto next = [](std::string_view s, size_t& i) -> int {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i == s.size()) return -1;
    const char c = s[i++];
    // The unsigned cast keeps bytes from 0x80 up non-negative, so none passes for the end mark.
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : static_cast<unsigned char>(c);
  };
  size_t i = 0, j = 0;
  for (;;) {
    const int x = next(a, i), y = next(b, j);
    if (x != y) return false;
    if (x < 0) return true;
  }
}

const BundledFace* FaceOf(std::string_view family, bool bold, bool italic) {
  for (const BundledFace& face : kFaces)
    if (face.bold == bold && face.italic == italic && SameFamily(face.family, family)) return &face;
  return nullptr;
}

}  // namespace

std::span<const BundledFace> BundledFaces() {
  return kFaces;
}

FaceMatch MatchBundledFace(std::string_view faceName, bool bold, bool italic,
                           std::string_view folder) {
  const std::string_view substitute = SubstituteFamily(faceName);
  // When a substitute exists, the requested name is not tried; a miss goes straight to the
  // fallbacks.
  const BundledFace* face = FaceOf(substitute.empty() ? faceName : substitute, bold, italic);
  for (const char* family : kFallbackFamilies) {
    if (face != nullptr) break;
    face = FaceOf(family, bold, italic);
  }
  FaceMatch match;
  if (face == nullptr) return match;  // only with an empty bundle
  match.file = std::string(folder) + "/" + std::string(face->file);
  match.family = face->family;
  match.style = face->style;
  match.bold = face->bold;
  match.italic = face->italic;
  return match;
}

}  // namespace larkspur::platform::text
