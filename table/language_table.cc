#include "table/language_table.h"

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
  for (std::size_t i = 0; i < source.text.size(); ++i)
    if (source.text[i] == '\n' && i + 1 < source.text.size())
      source.starts.push_back(static_cast<std::uint32_t>(i + 1));
  if (source.text.empty()) source.starts.clear();
}

void language_error(LanguageTable& table, Place place, std::string message) {
  table.diagnostics.push_back({place, std::move(message), false});
  ++table.errors;
}

void language_note(LanguageTable& table, Place place, std::string message) {
  table.diagnostics.push_back({place, std::move(message), true});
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
