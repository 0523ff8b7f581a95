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

void set_source_text(Source& source, std::string_view text) {
  set_source_text(source, SourceText(text));
}

void set_source_text(Source& source, SourceText text) {
  source.text = std::move(text);
  // A start a byte at most: room for them all at once, of which only the pages the lines
  // fill are touched, rather than the starts copied as they grow. (Not in huge pages: a
  // table of a few long lines would fill one with a few starts.)
  source.starts.clear();
  source.starts.reserve(source.text.size() + 1);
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

namespace {

// Where a place's source comes in reading order: the lines of the includes that lead to
// it, outermost first.
std::vector<std::vector<std::int64_t>> include_chains(const LanguageTable& table) {
  std::vector<std::vector<std::int64_t>> chains(table.sources.size());
  for (std::size_t s = 0; s < table.sources.size(); ++s)
    for (int at = static_cast<int>(s); at > 0;) {
      const Source& source = table.sources[static_cast<std::size_t>(at)];
      chains[s].insert(chains[s].begin(), source.parent_line);
      at = source.parent;
    }
  return chains;
}

// Past twice the diagnostics kept, the later half in reading order goes: the first ones
// are always among those kept.
void keep_bounded(LanguageTable& table) {
  if (table.diagnostics.size() >= 2 * kKeptDiagnostics) order_diagnostics(table);
}

}  // namespace

void language_error(LanguageTable& table, Place place, std::string message) {
  keep_bounded(table);  // before the error, so that its notes follow it
  table.diagnostics.push_back({place, std::move(message), false});
  ++table.errors;
}

void language_note(LanguageTable& table, Place place, std::string message) {
  table.diagnostics.push_back({place, std::move(message), true});
}

void order_diagnostics(LanguageTable& table) {
  std::vector<LanguageDiagnostic>& all = table.diagnostics;
  const std::vector<std::vector<std::int64_t>> chains = include_chains(table);
  // Each error with the notes after it, by where it starts.
  std::vector<std::uint32_t> groups;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (!all[i].note || groups.empty()) groups.push_back(static_cast<std::uint32_t>(i));
  const auto before = [&](std::uint32_t x, std::uint32_t y) {
    const Place& a = all[x].place;
    const Place& b = all[y].place;
    const std::vector<std::int64_t>& ca = chains[static_cast<std::size_t>(a.source)];
    const std::vector<std::int64_t>& cb = chains[static_cast<std::size_t>(b.source)];
    // The chain of includes, then the line and the column, as one sequence each.
    const std::size_t na = ca.size() + 2, nb = cb.size() + 2;
    for (std::size_t k = 0; k < std::min(na, nb); ++k) {
      const std::int64_t u = k < ca.size() ? ca[k] : k == ca.size() ? a.line : a.column;
      const std::int64_t v = k < cb.size() ? cb[k] : k == cb.size() ? b.line : b.column;
      if (u != v) return u < v;
    }
    return na < nb;
  };
  std::stable_sort(groups.begin(), groups.end(), before);
  std::vector<LanguageDiagnostic> ordered;
  ordered.reserve(std::min(all.size(), kKeptDiagnostics + 64));
  bool full = false;
  for (const std::uint32_t first : groups) {
    std::size_t end = first + 1;
    while (end < all.size() && all[end].note) ++end;
    full = full || (ordered.size() + (end - first) > kKeptDiagnostics && !ordered.empty());
    if (full) {
      table.errors_not_kept += all[first].note ? 0 : 1;
      continue;
    }
    for (std::size_t i = first; i < end; ++i) ordered.push_back(std::move(all[i]));
  }
  all = std::move(ordered);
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
