/*
 * Writes picture lists and saved-file lists as JSON through json-glib's builder, and as CSV text.
 * AddCensusItem adds one object per CensusImage to an array the caller has begun, and JsonText
 * writes out whatever root the builder holds. A caller therefore begins the outer object or array,
 * adds items, ends it, and only then calls JsonText. The CSV writers build text directly and pass
 * every text field through AppendField, which guards against formulas and quotes fields as RFC
 * 4180 asks.
 */
#include "analysis/PictureList.h"

#include <json-glib/json-glib.h>

#include <optional>
#include <utility>

namespace velmora {

namespace {

void AddString(JsonBuilder* json, const char* member, std::string_view value) {
  json_builder_set_member_name(json, member);
  // The temporary std::string gives json-glib a NUL-terminated string that lives until the call
  // returns; a string_view need not end in NUL.
  json_builder_add_string_value(json, std::string(value).c_str());
}

void AddInt(JsonBuilder* json, const char* member, gint64 value) {
  json_builder_set_member_name(json, member);
  json_builder_add_int_value(json, value);
}

void AddDouble(JsonBuilder* json, const char* member, std::optional<double> value) {
  // An absent value adds no member at all, not a null.
  if (!value) return;
  json_builder_set_member_name(json, member);
  json_builder_add_double_value(json, *value);
}

// {"camera", "taken", "latitude", "longitude", "creator", "rights", "licence"}, each only when
// the file gives it; {} when it gives none.
void AddMeta(JsonBuilder* json, const PictureMeta& meta) {
  json_builder_set_member_name(json, "meta");
  json_builder_begin_object(json);
  // The pairs hold pointers, so no string is copied. Members come in a fixed order: camera, taken,
  // latitude, longitude, creator, rights, licence.
  for (const auto& [member, value] : {std::pair{"camera", &meta.camera}, {"taken", &meta.taken}}) {
    if (!value->empty()) AddString(json, member, *value);
  }
  AddDouble(json, "latitude", meta.latitude);
  AddDouble(json, "longitude", meta.longitude);
  for (const auto& [member, value] : {std::pair{"creator", &meta.creator},
                                      {"rights", &meta.rights},
                                      {"licence", &meta.licence}}) {
    if (!value->empty()) AddString(json, member, *value);
  }
  json_builder_end_object(json);
}

// One CSV field: quoted when it must be, and never read as a formula.
void AppendField(std::string& line, std::string_view text) {
  std::string field;
  // "-5" becomes "'-5" and "=SUM(A1)" becomes "'=SUM(A1)".
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
    field = "'";
  }
  field.append(text);
  // The test runs after the prefix is added. A field starting with a carriage return gets both the
  // prefix and quotes.
  if (field.find_first_of(",\"\r\n") == std::string::npos) {
    line.append(field);
    return;
  }
  line.push_back('"');
  for (char c : field) {
    // Inner quotes are doubled: a"b is written as "a""b".
    if (c == '"') line.push_back('"');
    line.push_back(c);
  }
  line.push_back('"');
}

}  // namespace

void AddCensusItem(JsonBuilder* json, const CensusImage& image, const std::string* file,
                   const std::string* saved, const std::string* page) {
  json_builder_begin_object(json);
  AddString(json, "url", image.url);
  AddString(json, "name", image.name);
  AddString(json, "kind", KindName(image.kind));
  AddInt(json, "width", image.width);
  AddInt(json, "height", image.height);
  AddString(json, "type", image.type);
  // Cast to gint64 because json-glib stores integers as gint64.
  AddInt(json, "bytes", static_cast<gint64>(image.bytes));
  AddString(json, "frame", image.frame);
  if (!image.alt.empty()) AddString(json, "alt", image.alt);
  if (!image.title.empty()) AddString(json, "title", image.title);
  if (!image.caption.empty()) AddString(json, "caption", image.caption);
  AddMeta(json, image.meta);
  // A null pointer leaves the member out, while an empty string is still written.
  if (file != nullptr) AddString(json, "file", *file);
  if (saved != nullptr) AddString(json, "saved", *saved);
  if (page != nullptr) AddString(json, "page", *page);
  json_builder_end_object(json);
}

std::string JsonText(JsonBuilder* json) {
  // Both the root node and the generated text are released by g_auto cleanup; the text is copied
  // into the result first.
  g_autoptr(JsonNode) root = json_builder_get_root(json);
  g_autoptr(JsonGenerator) generator = json_generator_new();
  json_generator_set_pretty(generator, TRUE);
  json_generator_set_root(generator, root);
  g_autofree gchar* text = json_generator_to_data(generator, nullptr);
  return std::string(text) + "\n";
}

std::string PictureListJson(std::string_view pageUrl,
                            const std::vector<const CensusImage*>& pictures) {
  g_autoptr(JsonBuilder) json = json_builder_new();
  json_builder_begin_object(json);
  AddString(json, "url", pageUrl);
  json_builder_set_member_name(json, "census");
  json_builder_begin_array(json);
  for (const CensusImage* picture : pictures) AddCensusItem(json, *picture);
  json_builder_end_array(json);
  json_builder_end_object(json);
  return JsonText(json);
}

// A coordinate in degrees with six decimals and a point whatever the locale; "" when unknown.
std::string CoordinateField(const std::optional<double>& degrees) {
  if (!degrees) return {};
  char text[G_ASCII_DTOSTR_BUF_SIZE];
  // g_ascii_formatd always writes a point, whatever the locale. It fills `text` and returns it,
  // and the result copies it.
  return g_ascii_formatd(text, sizeof text, "%.6f", *degrees);
}

std::string PictureListCsv(const std::vector<const CensusImage*>& pictures) {
  std::string csv =
      "url,name,kind,width,height,type,bytes,frame,alt,title,caption,camera,taken,latitude,"
      "longitude,creator,rights,licence\r\n";
  for (const CensusImage* picture : pictures) {
    // Each of the first three fields is followed by its comma. Width, height and bytes after them
    // are plain numbers, so they skip AppendField.
    for (std::string_view text : {std::string_view(picture->url), std::string_view(picture->name),
                                  KindName(picture->kind)}) {
      AppendField(csv, text);
      csv.push_back(',');
    }
    csv.append(std::to_string(picture->width)).push_back(',');
    csv.append(std::to_string(picture->height)).push_back(',');
    AppendField(csv, picture->type);
    csv.push_back(',');
    csv.append(std::to_string(picture->bytes)).push_back(',');
    AppendField(csv, picture->frame);
    const PictureMeta& meta = picture->meta;
    for (const std::string* text :
         {&picture->alt, &picture->title, &picture->caption, &meta.camera, &meta.taken}) {
      csv.push_back(',');
      AppendField(csv, *text);
    }
    // Numbers, written as they are: a minus sign here is no formula.
    csv.append(",").append(CoordinateField(meta.latitude));
    csv.append(",").append(CoordinateField(meta.longitude));
    for (const std::string* text : {&meta.creator, &meta.rights, &meta.licence}) {
      csv.push_back(',');
      AppendField(csv, *text);
    }
    csv.append("\r\n");
  }
  return csv;
}

std::string SavedFilesJson(const std::vector<SavedFileRow>& rows) {
  // A plain pointer, released by hand once JsonText has copied the text.
  JsonBuilder* json = json_builder_new();
  json_builder_begin_array(json);
  for (const SavedFileRow& row : rows) {
    json_builder_begin_object(json);
    AddString(json, "file", row.file);
    AddString(json, "url", row.url);
    AddString(json, "page", row.page);
    json_builder_end_object(json);
  }
  json_builder_end_array(json);
  std::string text = JsonText(json);
  g_object_unref(json);
  return text;
}

std::string SavedFilesCsv(const std::vector<SavedFileRow>& rows) {
  // The same CR LF line ends and field rules as PictureListCsv.
  std::string csv = "file,url,page\r\n";
  for (const SavedFileRow& row : rows) {
    AppendField(csv, row.file);
    csv.push_back(',');
    AppendField(csv, row.url);
    csv.push_back(',');
    AppendField(csv, row.page);
    csv.append("\r\n");
  }
  return csv;
}

}  // namespace velmora
