// velmora-analyze's command line, read with GLib's option parser.
#include <glib.h>

#include <iostream>

#include "analysis/PictureTypes.h"
#include "tools/AnalyzeCommand.h"

namespace velmora::analyze {

namespace {

// Printed by --help above the option list. Nothing checks this text against the code, so any
// change to how a page is read, walked or waited for has to be written here by hand.
constexpr const char* kSummary =
    "Analyses a saved web page as the Velmora browser analyses the page it shows:\n"
    "finds the images the page shows (image tags) and the image files it links to,\n"
    "and writes the work files checkImages.txt, checkImagesClean.txt, source.htm,\n"
    "imagepage.html, browser.txt and images.htm. source.htm is the page's HTML with\n"
    "every image file name linked; imagepage.html is the gallery of its images,\n"
    "then of the further pictures the image census finds (lazy-loaded images, the\n"
    "largest candidate of a srcset or <picture>, inline-style backgrounds, video\n"
    "posters, image buttons, SVG images).\n"
    "\n"
    "FILE is the saved page (a whole document or its body); - reads standard input.\n"
    "The body is taken from \"<body\" to \"</body>\" when the file has one.\n"
    "--live URL loads the page in the browser's own engine instead (scripts on, no\n"
    "window; a virtual display of its own when there is none), waits until it is\n"
    "analysed and no new picture has come for a second (at most 30 s), and knows\n"
    "every picture the engine loaded, in every frame, with its type, size and bytes;\n"
    "--save then writes the engine's bytes without asking the server again.\n"
    "--linked follows each thumbnail to its full picture: a link to a picture file\n"
    "is loaded by the engine, a link to a page of the same site is loaded as the\n"
    "page itself is (at most 4 at once), and its pictures join the set; the largest\n"
    "form of a picture stands for it. --pages N also takes the gallery's next pages\n"
    "(rel=next, a \"Next\" link of its pagination, or the page number one higher),\n"
    "N pages in all; a page already seen, another site's or a loop ends the walk.\n"
    "A page without a next page (an endless feed) is scrolled in a view of its own,\n"
    "up to N screens, until no new picture has come for two seconds.\n"
    "--any-site follows other sites' pages too. No picture is asked for twice.\n"
    "\n"
    "--url: references are resolved against URL (or the page's <base href>).\n"
    "Default: the file's own file:// address, or the current folder for standard\n"
    "input. --out: the folder is created when missing. Default: the folder of this\n"
    "program when writable, else $XDG_CACHE_HOME/Velmora.";

// Printed by --help below the option list. Its exit statuses 0 to 3 must match kExitOk,
// kExitIoError, kExitUsage and kExitNotSaved.
constexpr const char* kDescription =
    "--json prints one object: {\"url\": the page URL, \"baseUrl\", \"linkedImages\"\n"
    "and \"shownImages\": the two lists in page order, each item {\"url\", \"name\"},\n"
    "\"census\": each picture once {\"url\", \"name\", \"kind\", \"width\", \"height\",\n"
    "\"type\", \"bytes\", \"frame\"}} (kind: img, srcset, picture, lazy, background,\n"
    "poster, input, svg, generated, frame, icon, object, loaded; type: the MIME type of\n"
    "the picture's bytes; frame: the frame that loaded it; \"\" or 0 when unknown;\n"
    "width and height as shown, the EXIF orientation applied). An item also has\n"
    "\"alt\", \"title\" and \"caption\" (its figure's figcaption) when the page says\n"
    "them (left out when it does not), and always \"meta\", what the picture's file\n"
    "says: {\"camera\", \"taken\" (ISO 8601), \"latitude\", \"longitude\" (decimal\n"
    "degrees, south and west negative), \"creator\", \"rights\", \"licence\"}, each\n"
    "left out when the file does not give it ({} for none). The object has\n"
    "\"licence\" when the page declares one (its first rel=\"license\" link).\n"
    "With --save each census item also has \"file\", where it was saved (\"\" if not).\n"
    "Each census item has \"page\", the page it was found on.\n"
    "\n"
    "Choosing pictures: --min-size, --min-width, --min-height (the last two override\n"
    "the first for their side), --type (by the type of the bytes, else by the file\n"
    "name's extension; comma-separated or repeated), --contains, --hide-tracking,\n"
    "--with-creator (pictures whose own file names their creator or a licence; the\n"
    "licence a page declares does not count) and --sort (page: as the page shows\n"
    "them; area: largest first by pixel area; bytes: largest file first; type: by\n"
    "type; taken: by the time the file says it was taken, oldest first; unknown sizes\n"
    "and times last) narrow and order the\n"
    "census that --json prints and --save saves, in that order, into DIR (created\n"
    "when missing); the gallery and the work files stay as they are. Pictures with\n"
    "the same bytes count once. The size, type and bytes of the page's own pictures\n"
    "(data: addresses, and files on this computer for a page saved with them) are\n"
    "read from their bytes; a picture of unknown size passes no minimum size, and\n"
    "only the page's own pictures can be saved.\n"
    "\n"
    "--name PATTERN names saved pictures with the parts {n} (the place in the saved\n"
    "set, from 1), {name} (the file name of the address, without extension), {host},\n"
    "{title} (the page's), {w}, {h} (pixels), {ext} (from the type of the bytes),\n"
    "{creator} and {taken} (its day, YYYY-MM-DD) from the picture's file, and {alt}\n"
    "(the page's alt text for it); a part not known is empty.\n"
    "Default {name}. Every name ends in the extension of the picture's bytes, is made\n"
    "safe for a folder, and never replaces a file: a name that is taken is numbered\n"
    "(\"photo (1).jpg\"). Files are written whole or not at all.\n"
    "\n"
    "Saving remembers each file, its picture's address and its page (in\n"
    "$XDG_DATA_HOME/Velmora/saved.sqlite, with the browser), and marks the file with\n"
    "them (the extended attributes user.xdg.origin.url and user.xdg.referrer.url).\n"
    "A picture saved before, by its address or its bytes, whose file is still there,\n"
    "is not saved again (\"already saved: FILE\"; not an error) unless --again is\n"
    "given. --index FILE writes the files saved in this run with their addresses and\n"
    "pages: CSV with a header row for FILE ending in .csv, JSON for .json. With\n"
    "--json each census item saved before has \"saved\": its file.\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 bad usage,\n"
    "3 a picture to save could not be had (said on standard error).";

// Returns kExitUsage so that callers returning std::optional<int> can write `return
// UsageError(...)`. The int becomes an engaged optional, which tells the caller of ParseOptions to
// stop with that status.
int UsageError(const std::string& message) {
  std::cerr << "velmora-analyze: " << message << "\n"
            << "Try 'velmora-analyze --help'.\n";
  return kExitUsage;
}

// A size option: not given (-1) leaves `value` as it is.
std::optional<int> ReadSize(const char* option, int given, int& value) {
  // -1 matches the gint initialisers in ParseOptions, which GLib leaves untouched when the option
  // is absent. An explicit -1 on the command line is therefore read as not given.
  if (given == -1) return std::nullopt;
  // Any other negative number stops parsing. The status travels back through the optional.
  if (given < 0) return UsageError(std::string(option) + " takes a number of pixels, 0 or more");
  // For example, --min-size 200 stores 200 in the filter field passed as `value`.
  value = given;
  return std::nullopt;
}

// The names --type knows, in the order of PictureType: "jpeg, png, ..., other".
std::string TypeNames(std::string_view separator) {
  std::string names;
  for (std::size_t i = 0; i < kPictureTypeCount; ++i) {
    if (i > 0) names += separator;
    // g_ascii_strdown lowercases ASCII letters only. g_autofree frees each copy at the end of its
    // iteration, after it has been appended.
    g_autofree gchar* name =
        g_ascii_strdown(std::string(PictureTypeName(static_cast<PictureType>(i))).c_str(), -1);
    names += name;
  }
  return names;
}

}  // namespace

// Fills `options` step by step, so it may be partly filled when a usage error returns; the caller
// stops then anyway. --save must be read before --name, --again and --index, because each of those
// checks options.save.
std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
  // GLib writes each given option into these locals. The g_autofree and g_auto ones are freed on
  // every return path. Each gint starts at -1 to mark "not given".
  gboolean help = FALSE;
  gboolean json = FALSE;
  gboolean hideTracking = FALSE;
  gboolean withCreator = FALSE;
  gboolean served = FALSE;
  gboolean again = FALSE;
  g_autofree gchar* url = nullptr;
  g_autofree gchar* live = nullptr;
  g_autofree gchar* out = nullptr;
  g_autofree gchar* contains = nullptr;
  g_autofree gchar* sort = nullptr;
  g_autofree gchar* save = nullptr;
  g_autofree gchar* name = nullptr;
  g_autofree gchar* index = nullptr;
  g_auto(GStrv) types = nullptr;
  g_auto(GStrv) pages = nullptr;
  gint minSize = -1;
  gint minWidth = -1;
  gint minHeight = -1;
  gint walkPages = -1;
  gboolean linked = FALSE;
  gboolean anySite = FALSE;
  // Text options are taken as bytes (FILENAME), as the shell hands them over.
  const std::string typesHelp = "Types: " + TypeNames(",");
  // G_OPTION_REMAINING gathers the positional FILE arguments into `pages`. The empty entry ends
  // the array.
  const GOptionEntry entries[] = {
      {"url", 0, 0, G_OPTION_ARG_FILENAME, &url, "The address the page was saved from", "URL"},
      {"live", 0, 0, G_OPTION_ARG_FILENAME, &live,
       "Load URL in the browser's engine (scripts on, no window) and analyse it", "URL"},
      {"pages", 0, 0, G_OPTION_ARG_INT, &walkPages,
       "With --live: the gallery's next pages too, N pages in all (1 to 100)", "N"},
      {"linked", 0, 0, G_OPTION_ARG_NONE, &linked,
       "With --live: the full picture behind each thumbnail (its file or its page)", nullptr},
      {"any-site", 0, 0, G_OPTION_ARG_NONE, &anySite,
       "With --pages or --linked: follow pages of other sites too", nullptr},
      {"out", 0, 0, G_OPTION_ARG_FILENAME, &out, "The folder for the work files", "DIR"},
      {"served", 0, 0, G_OPTION_ARG_NONE, &served,
       "Also write served.htm: the page as it was served, as the Source Code tab shows it",
       nullptr},
      {"json", 0, 0, G_OPTION_ARG_NONE, &json, "Print one JSON object instead of the summary",
       nullptr},
      {"min-size", 0, 0, G_OPTION_ARG_INT, &minSize, "Pictures at least N pixels wide and high",
       "N"},
      {"min-width", 0, 0, G_OPTION_ARG_INT, &minWidth, "Pictures at least N pixels wide", "N"},
      {"min-height", 0, 0, G_OPTION_ARG_INT, &minHeight, "Pictures at least N pixels high", "N"},
      {"type", 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &types, typesHelp.c_str(), "TYPE,..."},
      {"contains", 0, 0, G_OPTION_ARG_FILENAME, &contains,
       "Pictures whose address holds TEXT (any case)", "TEXT"},
      {"hide-tracking", 0, 0, G_OPTION_ARG_NONE, &hideTracking,
       "Leave out 1 x 1 pictures and tracking pixels", nullptr},
      {"with-creator", 0, 0, G_OPTION_ARG_NONE, &withCreator,
       "Pictures whose file names their creator or a licence", nullptr},
      {"sort", 0, 0, G_OPTION_ARG_FILENAME, &sort, "Order: page, area, bytes, type or taken",
       "ORDER"},
      {"save", 0, 0, G_OPTION_ARG_FILENAME, &save, "Save the chosen pictures into DIR", "DIR"},
      {"name", 0, 0, G_OPTION_ARG_FILENAME, &name, "The names of saved pictures", "PATTERN"},
      {"again", 0, 0, G_OPTION_ARG_NONE, &again, "Save pictures that were saved before too",
       nullptr},
      {"index", 0, 0, G_OPTION_ARG_FILENAME, &index,
       "Write the list of the files saved (FILE.csv or FILE.json)", "FILE"},
      {"help", 'h', 0, G_OPTION_ARG_NONE, &help, "Show this text", nullptr},
      {G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &pages, nullptr, nullptr},
      {},
  };
  GOptionContext* context = g_option_context_new("FILE|-");
  // GLib's built-in help would print its text and end the process. Turning it off lets the own
  // -h/--help entry return kExitOk to the caller instead.
  g_option_context_set_help_enabled(context, FALSE);
  g_option_context_set_summary(context, kSummary);
  g_option_context_set_description(context, kDescription);
  g_option_context_add_main_entries(context, entries, nullptr);
  GError* error = nullptr;
  const bool parsed = g_option_context_parse(context, &argc, &argv, &error);
  // The help text has to be taken before the context is freed below, which is why it is printed
  // here.
  if (parsed && help) {
    gchar* text = g_option_context_get_help(context, TRUE, nullptr);
    std::cout << text;
    g_free(text);
  }
  g_option_context_free(context);
  if (!parsed) {
    // The message is copied before the GError is freed.
    const std::string message = error->message;
    g_error_free(error);
    return UsageError(message);
  }
  // Help wins over every later check: `velmora-analyze -h` with no FILE returns kExitOk, not "no
  // page given".
  if (help) return kExitOk;

  // `pages` stays null when no positional argument was given.
  const guint pageCount = pages != nullptr ? g_strv_length(pages) : 0;
  // A live address and a FILE are two sources for the one page, so exactly one of them must be
  // given.
  if (live != nullptr) {
    if (pageCount > 0) return UsageError("--live loads its page itself: give no FILE");
    // --url names where a saved file came from; a live page already has its own address.
    if (url != nullptr) return UsageError("--live and --url cannot go together");
    options.live = live;
  } else {
    if (pageCount == 0) return UsageError("no page given");
    if (pageCount > 1) return UsageError("only one page can be analysed at a time");
    // "-" is kept as given; reading standard input happens outside this function.
    options.input = pages[0];
  }
  // For example, --pages 0 or --pages 101 is rejected. --pages 1 is accepted and still counts as
  // given in the checks below.
  if (walkPages != -1) {
    if (walkPages < 1 || walkPages > kMostWalkedPages)
      return UsageError("--pages takes a number of pages from 1 to " +
                        std::to_string(kMostWalkedPages));
    options.pages = walkPages;
  }
  // Stored before they are validated, so a later usage error leaves them set.
  options.linked = linked;
  options.anySite = anySite;
  // Tests walkPages rather than options.pages, so --pages 1 without --live is also a usage error.
  if (options.live.empty() && (walkPages != -1 || linked)) {
    return UsageError("--pages and --linked go with --live");
  }
  // Likewise, --pages 1 is enough to allow --any-site.
  if (anySite && walkPages == -1 && !linked) {
    return UsageError("--any-site goes with --pages or --linked");
  }
  if (url != nullptr) options.url = url;
  if (out != nullptr) options.out = out;
  options.json = json;
  options.served = served;

  // --min-size is applied first and then overridden per side. For example, --min-size 300
  // --min-height 100 gives minWidth 300 and minHeight 100.
  PictureFilter& filter = options.filter;
  if (auto status = ReadSize("--min-size", minSize, filter.minWidth)) return status;
  // This copy runs even without --min-size, so minHeight then takes whatever minWidth holds at
  // that point.
  filter.minHeight = filter.minWidth;
  if (auto status = ReadSize("--min-width", minWidth, filter.minWidth)) return status;
  if (auto status = ReadSize("--min-height", minHeight, filter.minHeight)) return status;
  // Each --type occurrence may hold a comma list. "--type jpeg,png" and "--type jpeg --type png"
  // set the same bits.
  for (gchar** list = types; list != nullptr && *list != nullptr; ++list) {
    g_auto(GStrv) names = g_strsplit(*list, ",", -1);
    for (gchar** typeName = names; *typeName != nullptr; ++typeName) {
      // g_strstrip trims the piece in place. Empty pieces, as in "jpeg,,png" or a trailing comma,
      // are skipped.
      const std::string_view trimmed = g_strstrip(*typeName);
      if (trimmed.empty()) continue;
      const std::optional<PictureType> type = PictureTypeNamed(trimmed);
      if (!type) {
        return UsageError("--type knows no type '" + std::string(trimmed) + "' (" +
                          TypeNames(", ") + ")");
      }
      // Sets the type's bit, indexed by the enum value in the same order TypeNames lists. With no
      // --type given, the set keeps its default.
      filter.types.set(static_cast<std::size_t>(*type));
    }
  }
  if (contains != nullptr) filter.contains = contains;
  filter.hideTracking = hideTracking;
  filter.withCreator = withCreator;
  if (sort != nullptr) {
    const std::optional<PictureOrder> order = PictureOrderNamed(sort);
    if (!order)
      return UsageError("--sort takes page, area, bytes, type or taken, not '" + std::string(sort) +
                        "'");
    options.order = *order;
  }
  if (save != nullptr) {
    // An empty save path means "nowhere" in Options, so --save "" would quietly save nothing; it
    // is refused instead.
    if (*save == '\0') return UsageError("--save needs a folder");
    options.save = save;
  }
  if (name != nullptr) {
    if (options.save.empty()) return UsageError("--name goes with --save");
    std::string problem;
    // The pattern is checked here, before any page is loaded. SavePictures dereferences
    // NamePattern::Parse's result on the stored text without checking it again, so it relies on
    // this check.
    if (!NamePattern::Parse(name, problem)) return UsageError(problem);
    options.namePattern = name;
  }
  if (again) {
    if (options.save.empty()) return UsageError("--again goes with --save");
    options.again = true;
  }
  if (index != nullptr) {
    if (options.save.empty()) return UsageError("--index goes with --save");
    // The extension is compared in any letter case: list.CSV is accepted and list.txt is refused.
    // WriteIndex writes JSON only for kJson and CSV otherwise.
    if (!IndexFormatOf(index)) return UsageError("--index writes FILE.csv or FILE.json");
    options.index = index;
  }
  // nullopt tells the caller to go on with the filled options.
  return std::nullopt;
}

}  // namespace velmora::analyze
