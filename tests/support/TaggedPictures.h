// Pictures with metadata, for tests and benchmarks: a picture's bytes given EXIF, XMP and IPTC
// tags by the exiv2 command (Debian's exiv2 package), as a camera or a photo editor writes them.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::testing {

// exiv2 modify commands, one a line: "set Exif.Image.Make Canon", "set Xmp.dc.creator Jane".
using TagCommands = std::vector<std::string>;

// `bytes` (a picture whose file name would end in `extension`: "jpg", "png", "webp") with the
// commands applied. Throws std::runtime_error when exiv2 cannot be run or refuses a command.
inline std::string Tagged(const std::string& bytes, const std::string& extension,
                          const TagCommands& commands) {
  GError* error = nullptr;
  gchar* folder = g_dir_make_tmp("velmora-tagged-XXXXXX", &error);
  if (folder == nullptr) {
    const std::string why = error->message;
    g_error_free(error);
    throw std::runtime_error("no folder for a tagged picture: " + why);
  }
  const std::string file = std::string(folder) + "/picture." + extension;
  std::string out;
  std::string failure;
  if (!g_file_set_contents(file.c_str(), bytes.data(), static_cast<gssize>(bytes.size()), &error)) {
    failure = error->message;
    g_clear_error(&error);
  } else {
    std::vector<std::string> argv = {"exiv2", "-q"};
    for (const std::string& command : commands) argv.push_back("-M" + command);
    argv.push_back("modify");
    argv.push_back(file);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    gchar* errors = nullptr;
    gint status = 0;
    if (!g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                      &errors, &status, &error)) {
      failure = std::string("cannot run exiv2: ") + error->message;
      g_clear_error(&error);
    } else if (!g_spawn_check_wait_status(status, nullptr)) {
      failure = std::string("exiv2 refused the tags: ") + (errors != nullptr ? errors : "");
    }
    g_free(errors);
    gchar* contents = nullptr;
    gsize length = 0;
    if (failure.empty() && g_file_get_contents(file.c_str(), &contents, &length, nullptr)) {
      out.assign(contents, length);
      g_free(contents);
    }
  }
  g_remove(file.c_str());
  g_rmdir(folder);
  g_free(folder);
  if (!failure.empty()) throw std::runtime_error(failure);
  return out;
}

// Everything a camera and an editor write: the EXIF camera, time, offset and GPS position (33° 51'
// 35.64" S, 151° 12' 32.4" E), the XMP creator, rights and licence, the IPTC by-line and
// copyright (which a reader takes only when XMP and EXIF say nothing).
inline TagCommands FullTags() {
  return {"set Exif.Image.Make Canon",
          "set Exif.Image.Model Canon EOS 5D",
          "set Exif.Photo.DateTimeOriginal 2021:06:05 14:03:09",
          "set Exif.Photo.OffsetTimeOriginal +02:00",
          "set Exif.GPSInfo.GPSLatitudeRef S",
          "set Exif.GPSInfo.GPSLatitude 33/1 51/1 3564/100",
          "set Exif.GPSInfo.GPSLongitudeRef E",
          "set Exif.GPSInfo.GPSLongitude 151/1 12/1 3240/100",
          "set Xmp.dc.creator Jane Doe",
          "set Xmp.dc.rights lang=x-default (c) 2021 Jane Doe",
          "set Xmp.xmpRights.WebStatement https://creativecommons.org/licenses/by/4.0/",
          "set Iptc.Application2.Byline Jane D.",
          "set Iptc.Application2.Copyright Jane D., all rights reserved"};
}

// The decimal degrees of FullTags' position.
inline constexpr double kFullTagsLatitude = -(33 + 51 / 60.0 + 35.64 / 3600);
inline constexpr double kFullTagsLongitude = 151 + 12 / 60.0 + 32.4 / 3600;

}  // namespace velmora::testing
