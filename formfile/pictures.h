// Pictures in form files: a path relative to the form's folder, "" for an empty picture,
// {"base64": "..."} for an embedded image, null for no object.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "formfile/json_detail.h"

namespace larkspur::formfile {

// Null for no object. Throws PropertyValueError naming `key` for a path that is refused, a
// missing or unreadable file, or bad embedded data.
PictureRef ReadPictureValue(const Json& value, std::string_view key, const StoreOptions& options);
Json WritePictureValue(const PictureRef& picture, std::string_view key,
                       const StoreOptions& options);

// The file a picture path names, as an absolute path with "." and ".." resolved. Refuses an
// absolute path, or one that leads out of the form's folder (symbolic links followed), unless
// options.allowOutsidePictures. Throws PropertyValueError naming `key`.
std::filesystem::path ResolvePicturePath(std::string_view text, std::string_view key,
                                         const StoreOptions& options);

// The encoded bytes of a picture that came from no file: its original bytes when known, else a
// PNG of a bitmap or an icon file of an icon. Empty when the picture holds no image we can read.
std::string EncodePicture(const Picture& picture);

}  // namespace larkspur::formfile
