#include "table/language_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace stf {

std::string_view Source::line_text(std::int64_t line) const {
  if (line < 1 || static_cast<std::size_t>(line) > starts.size()) return {};
  const std::size_t from = starts[static_cast<std::size_t>(line - 1)];
  std::size_t to = static_cast<std::size_t>(line) < starts.size()
                       ? starts[static_cast<std::size_t>(line)] - 1
                       : text.size();
  if (to > from && text[to - 1] == '\n') --to;
  if (to > from && text[to - 1] == '\r') --to;
  return std::string_view(text).substr(from, to - from);
}

void set_source_text(Source& source, std::string text) {
  source.text = std::move(text);
  source.starts.clear();
  source.starts.push_back(0);
  const char* const begin = source.text.data();
  const char* const end = begin + source.text.size();
  for (const char* at = begin; (at = static_cast<const char*>(
                                    std::memchr(at, '\n', static_cast<std::size_t>(end - at))));) {
    if (++at == end) break;
    source.starts.push_back(static_cast<std::uint32_t>(at - begin));
  }
  if (source.text.empty()) source.starts.clear();
}

void language_error(LanguageTable& table, Place place, std::string message) {
  table.diagnostics.push_back({place, std::move(message), false});
  ++table.errors;
}

void language_note(LanguageTable& table, Place place, std::string message) {
  table.diagnostics.push_back({place, std::move(message), true});
}

namespace {

// Where a place comes in reading order: the lines of the includes that lead to it, then
// its own line and column.
std::vector<std::int64_t> reading_order(const LanguageTable& table, const Place& place) {
  std::vector<std::int64_t> key{place.line, place.column};
  for (int s = place.source; s > 0;) {
    const Source& source = table.sources[static_cast<std::size_t>(s)];
    key.insert(key.begin(), source.parent_line);
    s = source.parent;
  }
  return key;
}

}  // namespace

void order_diagnostics(LanguageTable& table) {
  std::vector<std::pair<std::vector<std::int64_t>, std::vector<LanguageDiagnostic>>> groups;
  for (LanguageDiagnostic& d : table.diagnostics) {
    if (d.note && !groups.empty()) {
      groups.back().second.push_back(std::move(d));
      continue;
    }
    groups.push_back({reading_order(table, d.place), {std::move(d)}});
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  table.diagnostics.clear();
  for (auto& group : groups)
    for (LanguageDiagnostic& d : group.second) table.diagnostics.push_back(std::move(d));
}

int find_symbol(const LanguageTable& table, const std::string& name) {
  for (std::size_t i = 0; i < table.symbols.size(); ++i)
    if (table.symbols[i].name == name) return static_cast<int>(i);
  return -1;
}

bool is_language_line(const std::string& first_line) {
  if (first_line.rfind("stf 2", 0) != 0) return false;
  for (std::size_t i = 5; i < first_line.size(); ++i)
    if (first_line[i] != ' ' && first_line[i] != '\t' && first_line[i] != '\r') return false;
  return true;
}

}  // namespace stf
