// Picture values of form files: paths, embedded data, empty pictures.
#include "formfile/pictures.h"

#include <cerrno>
#include <functional>
#include <system_error>
#include <vector>

#include "fileio/fileio.h"
#include "platform/objects.h"
#include "platform/picture_io.h"
#include "platform/png.h"

namespace larkspur::formfile {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(std::string_view key, std::string reason, HRESULT code) {
  throw PropertyValueError(std::string(key), std::move(reason), code);
}

// A path as messages quote it: its beginning, as JSON spells it.
std::string Quote(std::string_view text) {
  return detail::Shown(Json(std::string(text)));
}

// A picture file that cannot be read: "not found" only when nothing is there; anything else is
// named for what it is, in the words a form file that cannot be read gets.
[[noreturn]] void FailToRead(std::string_view key, std::string_view text,
                             const fileio::Error& failure) {
  using Cause = fileio::Error::Cause;
  const std::string file = "picture file " + Quote(text);
  if (failure.cause == Cause::Missing) Fail(key, file + " not found", kFileNotFound);
  const bool denied = failure.number == EACCES || failure.number == EPERM;
  Fail(key, file + " cannot be read: " + failure.text,
       failure.cause == Cause::NotRegular ? kFileNotFound
       : denied                           ? kAccessDenied
                                          : kTypeMismatch);
}

// Counts a newly decoded picture against the form's budget.
void Charge(const PictureRef& p, std::string_view key, const StoreOptions& options) {
  if (!options.decodedPixels) return;
  *options.decodedPixels += int64_t(p->PixelWidth()) * int64_t(p->PixelHeight());
  if (*options.decodedPixels > options.pixelBudget)
    Fail(key,
         "the form's pictures hold more than " + std::to_string(options.pixelBudget) +
             " pixels in all (use fewer or smaller pictures)",
         kOverflow);
}

// Whether `path` (absolute, normal) lies inside `folder` (absolute, normal).
bool Inside(const fs::path& path, const fs::path& folder) {
  const fs::path rel = path.lexically_relative(folder);
  if (rel.empty()) return false;
  const auto first = *rel.begin();
  return first != ".." && first != ".";
}

fs::path AbsoluteFolder(const StoreOptions& options) {
  std::error_code ec;
  fs::path folder =
      fs::absolute(options.formFolder.empty() ? fs::path(".") : options.formFolder, ec);
  return folder.lexically_normal();
}

}  // namespace

fs::path ResolvePicturePath(std::string_view text, std::string_view key,
                            const StoreOptions& options) {
  // The operating system would read only up to a NUL: "ok.png\0.txt" would open "ok.png".
  if (text.find('\0') != std::string_view::npos)
    Fail(key, "the picture path " + Quote(text) + " contains a NUL character", kTypeMismatch);
  const fs::path given = fs::path(std::string(text));
  const fs::path folder = AbsoluteFolder(options);
  if (given.is_absolute() || given.has_root_name() || given.has_root_directory()) {
    if (!options.allowOutsidePictures)
      Fail(key,
           "the picture path " + Quote(text) +
               " is absolute; paths are relative to the form's folder (allow outside "
               "pictures to use it)",
           kAccessDenied);
    return given.lexically_normal();
  }
  const fs::path resolved = (folder / given).lexically_normal();
  if (options.allowOutsidePictures) return resolved;
  if (!Inside(resolved, folder))
    Fail(key,
         "the picture path " + Quote(text) +
             " leads out of the form's folder (allow outside pictures to use it)",
         kAccessDenied);
  // A symbolic link inside the folder may still point elsewhere: compare the real locations.
  std::error_code ec;
  const fs::path realFolder = fs::weakly_canonical(folder, ec);
  const fs::path realFile = ec ? fs::path() : fs::weakly_canonical(resolved, ec);
  if (!ec && !Inside(realFile, realFolder))
    Fail(key,
         "the picture path " + Quote(text) +
             " is a link that leads out of the form's folder (allow outside pictures to "
             "use it)",
         kAccessDenied);
  return resolved;
}

PictureRef ReadPictureValue(const Json& value, std::string_view key, const StoreOptions& options) {
  if (value.is_null()) return nullptr;
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty()) return MakeEmptyPicture();
    const fs::path file = ResolvePicturePath(text, key, options);
    const std::string id = file.string();
    if (options.pictureCache) {
      if (auto it = options.pictureCache->find(id); it != options.pictureCache->end())
        return it->second;
    }
    std::string bytes;
    fileio::Error failure;
    if (!fileio::ReadRegularFile(id, size_t(platform::kMaxPictureFileBytes), bytes, failure))
      FailToRead(key, text, failure);
    std::string error;
    PictureRef p = platform::LoadPictureFromMemory(bytes, &error);
    if (!p) Fail(key, "picture file " + Quote(text) + " cannot be read: " + error, kTypeMismatch);
    p->SourcePath = id;  // absolute: a save elsewhere writes the path from its own folder
    Charge(p, key, options);
    if (options.pictureCache) (*options.pictureCache)[id] = p;
    return p;
  }
  if (value.is_object() && value.size() == 1 && value.contains("base64") &&
      value["base64"].is_string()) {
    const std::string& text = value["base64"].get_ref<const std::string&>();
    // The same data in many slots is decoded once; the key cannot clash with a path, which is
    // absolute.
    const std::string id = "base64:" + std::to_string(std::hash<std::string>{}(text));
    std::string bytes;
    if (!DecodeBase64(text, bytes))
      Fail(key, "the embedded picture is not valid base64", kTypeMismatch);
    if (options.pictureCache) {
      if (auto it = options.pictureCache->find(id);
          it != options.pictureCache->end() && it->second->Data == bytes)
        return it->second;
    }
    std::string error;
    PictureRef p = platform::LoadPictureFromMemory(bytes, &error);
    if (!p) Fail(key, "the embedded picture cannot be read: " + error, kTypeMismatch);
    p->SourcePath.clear();
    if (p->Data.empty()) p->Data = std::move(bytes);
    Charge(p, key, options);
    if (options.pictureCache) options.pictureCache->try_emplace(id, p);
    return p;
  }
  Fail(key,
       detail::Shown(value) +
           " is not a picture (a path, \"\" for an empty picture, {\"base64\": ...} or "
           "null)",
       kTypeMismatch);
}

Json WritePictureValue(const PictureRef& picture, std::string_view key,
                       const StoreOptions& options) {
  if (!picture) return nullptr;
  if (picture->Type() == PICTYPE_NONE) return "";
  if (!picture->SourcePath.empty()) {
    // The path it came from, relative to the folder the form is saved in, when a load would
    // take that path; otherwise (the file lies outside that folder) its bytes are embedded.
    const fs::path source = fs::path(picture->SourcePath);
    const fs::path rel = source.lexically_relative(AbsoluteFolder(options));
    const std::string path = rel.empty() ? source.generic_string() : rel.generic_string();
    try {
      ResolvePicturePath(path, key, options);
      return path;
    } catch (const PropertyValueError&) {
      if (picture->Data.empty()) throw;
    }
  }
  const std::string bytes = EncodePicture(*picture);
  if (bytes.empty())
    throw PropertyValueError(std::string(key), "the picture cannot be encoded", kTypeMismatch);
  Json j = Json::object();
  j["base64"] = EncodeBase64(bytes);
  return j;
}

namespace {

void Put16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// An icon file with one image: colour rows (24-bit, or 32-bit with alpha) and the AND mask,
// both bottom-up, after a bitmap header whose height counts both.
std::string EncodeIcon(const platform::Icon& icon) {
  const int w = icon.width, h = icon.height;
  const int bits = icon.hasAlpha ? 32 : 24;
  const size_t colourStride = (size_t(w) * size_t(bits) + 31) / 32 * 4;
  const size_t maskStride = (size_t(w) + 31) / 32 * 4;
  const size_t imageSize = 40 + (colourStride + maskStride) * size_t(h);
  std::string out;
  out.reserve(22 + imageSize);
  Put16(out, 0);  // directory: reserved, type icon, one image
  Put16(out, 1);
  Put16(out, 1);
  out += char(w >= 256 ? 0 : w);  // 0 means 256 (or more: the header has the size)
  out += char(h >= 256 ? 0 : h);
  out += char(0);  // palette size
  out += char(0);
  Put16(out, 1);  // planes
  Put16(out, uint32_t(bits));
  Put32(out, uint32_t(imageSize));
  Put32(out, 22);
  Put32(out, 40);  // bitmap header
  Put32(out, uint32_t(w));
  Put32(out, uint32_t(2 * h));
  Put16(out, 1);
  Put16(out, uint32_t(bits));
  for (int i = 0; i < 6; ++i) Put32(out, 0);  // no compression, sizes, palette
  for (int row = h - 1; row >= 0; --row) {
    const size_t start = out.size();
    for (int x = 0; x < w; ++x) {
      const uint32_t c = icon.color[size_t(row) * size_t(w) + size_t(x)];
      out += char((c >> 16) & 0xFF);  // blue, green, red
      out += char((c >> 8) & 0xFF);
      out += char(c & 0xFF);
      if (bits == 32) out += char(c >> 24);
    }
    out.append(colourStride - (out.size() - start), '\0');
  }
  for (int row = h - 1; row >= 0; --row) {
    std::string line(maskStride, '\0');
    for (int x = 0; x < w; ++x)
      if (icon.mask[size_t(row) * size_t(w) + size_t(x)])
        line[size_t(x) / 8] |= char(0x80 >> (x % 8));
    out += line;
  }
  return out;
}

}  // namespace

std::string EncodePicture(const Picture& picture) {
  if (!picture.Data.empty()) return picture.Data;
  std::string out;
  if (picture.Type() == PICTYPE_BITMAP) {
    platform::Bitmap* found = platform::Resolve(gdi::HBITMAP{picture.Handle()});
    if (!found || found->width <= 0 || found->height <= 0) return {};
    const platform::Bitmap* b = &found->ForReading();
    if (b->Mono()) {
      const std::vector<uint8_t>& bits = b->Bits();
      std::vector<uint32_t> px(bits.size());
      for (size_t i = 0; i < px.size(); ++i) px[i] = bits[i] ? 0xFFFFFF : 0;
      if (platform::EncodePng(b->width, b->height, px.data(), out)) return out;
      return {};
    }
    if (platform::EncodePng(b->width, b->height, b->Data(), out)) return out;
  } else if (picture.Type() == PICTYPE_ICON) {
    const platform::Icon* icon = platform::Resolve(gdi::HICON{picture.Handle()});
    if (icon && icon->width > 0 && icon->height > 0 &&
        icon->color.size() == size_t(icon->width) * size_t(icon->height) &&
        icon->mask.size() == icon->color.size())
      return EncodeIcon(*icon);
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// Base64
// ---------------------------------------------------------------------------------------------
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                       uint32_t(uint8_t(bytes[i + 2]));
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (const size_t rest = bytes.size() - i; rest > 0) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool DecodeBase64(std::string_view text, std::string& out) {
  out.clear();
  uint32_t acc = 0;
  int bits = 0;
  size_t padding = 0;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int s = Sextet(c);
    if (s < 0 || padding > 0) return false;  // a stray character, or data after the padding
    acc = (acc << 6) | uint32_t(s);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((acc >> bits) & 0xFF);
    }
  }
  // Leftover bits must be the zero fill of the last group, with the matching padding.
  if (padding > 2 || bits >= 6 || (acc & ((1u << bits) - 1)) != 0) return false;
  if (padding > 0 && padding != size_t(bits / 2)) return false;
  return true;
}

}  // namespace larkspur::formfile
