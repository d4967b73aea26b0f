#include "analysis/PictureMeta.h"

#include <glib.h>

#include <algorithm>

#include "analysis/TextSearch.h"

namespace velmora {

namespace {

// The mark of an XMP language alternative, and of each alternative after the first.
constexpr std::string_view kLanguageMark = "lang=\"";
constexpr std::string_view kNextAlternative = ", lang=\"";

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Two digits, "07".
std::string TwoDigits(int value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// A reader of a date and time, one part after the other.
class DateReader {
 public:
  explicit DateReader(std::string_view text) : rest_(text) {}

  bool AtEnd() const { return rest_.empty(); }
  bool AtDigit() const { return !rest_.empty() && g_ascii_isdigit(rest_.front()); }

  // `count` digits, as a number from `least` to `most`.
  bool Number(std::size_t count, int least, int most, int& value) {
    if (rest_.size() < count) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (!g_ascii_isdigit(rest_[i])) return false;
      value = value * 10 + (rest_[i] - '0');
    }
    rest_.remove_prefix(count);
    return value >= least && value <= most;
  }

  // The next character when it is one of `chars`; '\0' (nothing taken) when it is not.
  char Take(std::string_view chars) {
    if (rest_.empty() || chars.find(rest_.front()) == std::string_view::npos) return '\0';
    const char taken = rest_.front();
    rest_.remove_prefix(1);
    return taken;
  }

  // A fraction of a second: its digits are read and dropped.
  void SkipFraction() {
    if (Take(".,") == '\0') return;
    while (AtDigit()) rest_.remove_prefix(1);
  }

  // "Z", "+02:00" or "+0200" as ISO 8601 writes it ("Z", "+02:00"); "" when there is none, and
  // nothing when what is there is no offset.
  std::optional<std::string> Offset() {
    if (Take("Z") != '\0') return "Z";
    const char sign = Take("+-");
    if (sign == '\0') return std::string();
    int hours = 0;
    int minutes = 0;
    if (!Number(2, 0, 23, hours)) return std::nullopt;
    Take(":");
    if (!Number(2, 0, 59, minutes)) return std::nullopt;
    return sign + TwoDigits(hours) + ":" + TwoDigits(minutes);
  }

 private:
  std::string_view rest_;
};

}  // namespace

std::string OneLineText(std::string_view text, std::size_t most) {
  // A NUL is a control character like the others, not the end of the text.
  std::string copy(text);
  std::replace(copy.begin(), copy.end(), '\0', ' ');
  g_autofree gchar* valid = g_utf8_make_valid(copy.data(), static_cast<gssize>(copy.size()));
  std::string out;
  bool blank = false;
  for (const char* c = valid; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte <= ' ' || byte == 0x7F) {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out.push_back(' ');
    blank = false;
    out.push_back(*c);
  }
  if (out.size() > most) {
    std::size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
    while (!out.empty() && out.back() == ' ') out.pop_back();
  }
  return out;
}

std::string MetaText(std::string_view value) {
  if (value.starts_with(kLanguageMark)) {
    const std::size_t close = value.find('"', kLanguageMark.size());
    value = close == std::string_view::npos ? std::string_view() : value.substr(close + 1);
    value = value.substr(0, value.find(kNextAlternative));
  }
  return OneLineText(value);
}

std::string CameraName(std::string_view make, std::string_view model) {
  const std::string maker = MetaText(make);
  const std::string named = MetaText(model);
  if (maker.empty()) return named;
  if (named.empty()) return maker;
  if (text::StartsWithNoCase(named, maker)) return named;
  return MetaText(maker + " " + named);
}

std::string IsoDateTime(std::string_view value, std::string_view offset) {
  DateReader read(text::TrimAsciiBlanks(value));
  int year = 0;
  int month = 0;
  int day = 0;
  if (!read.Number(4, 1, 9999, year)) return {};
  std::string out = TwoDigits(year / 100) + TwoDigits(year % 100);
  if (read.AtEnd()) return out;
  // "2021:06:05", "2021-06-05" or IPTC's "20210605"; the same mark between all three.
  const char dateMark = read.Take("-:");
  if (!read.Number(2, 1, 12, month)) return {};
  out += "-" + TwoDigits(month);
  if (read.AtEnd()) return dateMark != '\0' ? out : std::string();
  if (dateMark != '\0' && read.Take(std::string_view(&dateMark, 1)) == '\0') return {};
  if (!read.Number(2, 1, DaysIn(year, month), day)) return {};
  out += "-" + TwoDigits(day);
  if (read.AtEnd()) return out;

  int hour = 0;
  int minute = 0;
  int second = 0;
  if (read.Take("T ") == '\0' || !read.Number(2, 0, 23, hour)) return {};
  // "14:03:09" or IPTC's "140309"; the seconds may be left out.
  const char timeMark = read.Take(":");
  if (!read.Number(2, 0, 59, minute)) return {};
  out += "T" + TwoDigits(hour) + ":" + TwoDigits(minute);
  const bool seconds = timeMark != '\0' ? read.Take(":") != '\0' : read.AtDigit();
  if (seconds) {
    if (!read.Number(2, 0, 60, second)) return {};
    out += ":" + TwoDigits(second);
    read.SkipFraction();
  }
  std::optional<std::string> zone = read.Offset();
  if (!zone || !read.AtEnd()) return {};
  if (zone->empty() && !offset.empty()) {
    DateReader given(text::TrimAsciiBlanks(offset));
    zone = given.Offset();
    if (!zone || !given.AtEnd()) zone = std::string();
  }
  return out + *zone;
}

std::string_view TakenDay(std::string_view taken) {
  return taken.substr(0, std::min<std::size_t>(taken.size(), 10));
}

}  // namespace velmora
