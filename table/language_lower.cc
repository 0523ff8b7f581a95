#include "table/language_lower.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <limits>
#include <map>
#include <utility>

#include "table/bits.h"
#include "table/language_cover.h"
#include "table/language_layout.h"
#include "table/state_line.h"

namespace stf {
namespace {

// What a plain line of a row says it comes from.
std::string origin(const LanguageTable& table, std::int64_t decider) {
  if (decider == kDefaultDecider) return "default";
  const Place& place = table.rows[static_cast<std::size_t>(decider)].place;
  if (place.source == 0) return "line " + std::to_string(place.line);
  return table.sources[static_cast<std::size_t>(place.source)].name + ":" +
         std::to_string(place.line);
}

// The plain table of one byte image, `values`, whose addresses `deciders` decide.
std::string lower_bytes(const LanguageTable& table, std::span<const std::uint8_t> values,
                        std::span<const std::int32_t> deciders, int n) {
  std::string titles[2];
  for (std::size_t t = 0; t < table.titles.size() && t < 2; ++t) titles[t] = table.titles[t];
  const std::uint32_t last = static_cast<std::uint32_t>(values.size() - 1);
  // The default of the plain table: the word most addresses the default decides hold.
  std::map<std::uint8_t, std::int64_t> default_words;
  for (std::uint32_t a = 0; a <= last; ++a)
    if (deciders[a] == kDefaultDecider) ++default_words[values[a]];
  std::uint8_t plain_default = 0;
  std::int64_t most = 0;
  for (const auto& [word, count] : default_words)
    if (count > most) plain_default = word, most = count;
  // The addresses of each row and word, in row order; the default's other words last. A
  // group keeps its addresses and the pattern they lie in, so that a table of a row per
  // address is covered address by address, not over the whole space each time.
  struct Group {
    std::vector<std::uint32_t> addresses;
    std::uint32_t all_ones = ~std::uint32_t{0}, any_ones = 0;
  };
  std::map<std::pair<std::int64_t, std::uint8_t>, Group> groups;
  for (std::uint32_t a = 0; a <= last; ++a) {
    std::int64_t decider = deciders[a];
    if (decider == kDefaultDecider && values[a] == plain_default) continue;
    if (decider == kDefaultDecider) decider = std::numeric_limits<std::int64_t>::max();
    Group& group = groups[{decider, values[a]}];
    group.addresses.push_back(a);
    group.all_ones &= a;
    group.any_ones |= a;
  }
  std::vector<bool> member(std::size_t{last} + 1, false);
  std::string text = titles[0] + "\r\n" + titles[1] + "\r\n";
  char parameter[16];
  std::snprintf(parameter, sizeof parameter, "%2d ", n);
  text += parameter + bits_text(plain_default, 8) + "\r\n";
  std::int64_t lines = 0;
  for (const auto& [key, group] : groups) {
    std::int64_t steps = 0;
    const std::string from = origin(
        table, key.first == std::numeric_limits<std::int64_t>::max() ? kDefaultDecider : key.first);
    for (std::uint32_t a : group.addresses) member[a] = true;
    const Cube within{group.all_ones | ~group.any_ones, group.all_ones};
    const std::vector<Cube> cubes = cover(member, n, within, steps);
    for (std::uint32_t a : group.addresses) member[a] = false;
    for (const Cube& cube : cubes) {
      std::string conditions;
      for (int k = n - 1; k >= 0; --k)
        conditions += (cube.care >> k) & 1 ? ((cube.ones >> k) & 1 ? '1' : '0') : 'X';
      text += conditions + " " + bits_text(key.second, 8) + "   " + from + "\r\n";
      ++lines;
    }
  }
  // A plain table has at least one line: every address holds the default.
  if (lines == 0)
    text += std::string(static_cast<std::size_t>(n), 'X') + " " + bits_text(plain_default, 8) +
            "   default\r\n";
  return text;
}

}  // namespace

std::vector<LoweredTable> lower_language(const LanguageTable& table, const WordImage& image,
                                         std::string& why) {
  const int n = image.address_lines;
  if (table.layout.kind == LayoutKind::kWords) {
    why = "its words layout puts " + std::to_string(bytes_per_address(table)) +
          " bytes at each address, and a plain table gives one";
    return {};
  }
  if (n < kMinAddressLines || n > kMaxAddressLines) {
    why = "the table has " + std::to_string(n) + (n == 1 ? " address line" : " address lines") +
          " and a plain table has 4 to 14" +
          (n < kMinAddressLines ? ": declare a field for the pins up to A3" : "");
    return {};
  }
  if (!table.titles.empty() && is_language_line(table.titles[0])) {
    why = "its first title would make the plain table read as the language";
    return {};
  }
  std::vector<LoweredTable> lowered;
  for (const ByteImage& chip : layout_images(table, image.words))
    lowered.push_back({chip.name, lower_bytes(table, chip.bytes, image.deciders, n)});
  return lowered;
}

}  // namespace stf
