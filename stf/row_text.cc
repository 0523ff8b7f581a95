#include "stf/row_text.h"

#include <algorithm>
#include <cstdio>

namespace stf {
namespace {

std::string pattern_text(const Cube& cube, int width) {
  std::string text = "0b";
  for (int bit = width - 1; bit >= 0; --bit)
    text += (cube.care >> bit & 1) == 0 ? 'X' : (cube.ones >> bit & 1) != 0 ? '1' : '0';
  return text;
}

// One pattern of a field's values as the shortest of its number, its range (when its X
// bits are the lowest ones; also when no longer, as numbers read more easily) or itself.
std::string item_text(const Cube& cube, int width) {
  const std::uint32_t all = (std::uint32_t{1} << width) - 1;
  const std::uint32_t free = all & ~cube.care;
  if (free == 0) return std::to_string(cube.ones);
  std::string pattern = pattern_text(cube, width);
  if ((free & (free + 1)) != 0) return pattern;
  std::string range =
      std::to_string(cube.ones & ~free) + ".." + std::to_string((cube.ones & ~free) | free);
  return range.size() <= pattern.size() ? range : pattern;
}

std::string joined(const std::vector<std::string>& items) {
  if (items.size() == 1) return items[0];
  std::string text = "{";
  for (std::size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : ", ") + items[i];
  return text + "}";
}

std::size_t joined_size(const std::vector<std::string>& items) {
  std::size_t size = items.size() == 1 ? 0 : 2 * items.size();
  for (const std::string& item : items) size += item.size();
  return size;
}

// Widest field whose values are listed and covered again by patterns (a set, a cover split
// on the highest bit, and one grown greedily): wider ones keep the patterns they have, so
// that the work per row stays small.
constexpr int kGrownWidth = 10;

bool within(const std::vector<bool>& member, const Cube& cube, std::uint32_t all) {
  const std::uint32_t free = all & ~cube.care;
  for (std::uint32_t s = free;; s = (s - 1) & free) {
    if (!member[cube.ones | s]) return false;
    if (s == 0) break;
  }
  return true;
}

// Patterns that may overlap, as a designer writes them: from each value not yet covered,
// the pattern grown over every bit that keeps it inside the set, the lowest bit first;
// then those whose values the others all cover are dropped.
std::vector<Cube> grown_cover(const std::vector<bool>& member, int width) {
  const std::uint32_t all = (std::uint32_t{1} << width) - 1;
  std::vector<Cube> cubes;
  std::vector<int> covered(member.size(), 0);
  for (std::uint32_t v = 0; v <= all; ++v) {
    if (!member[v] || covered[v] != 0) continue;
    Cube cube{all, v};
    for (int bit = 0; bit < width; ++bit) {
      const Cube wider{cube.care & ~(1u << bit), cube.ones & ~(1u << bit)};
      if (within(member, wider, all)) cube = wider;
    }
    const std::uint32_t free = all & ~cube.care;
    for (std::uint32_t s = free;; s = (s - 1) & free) {
      ++covered[cube.ones | s];
      if (s == 0) break;
    }
    cubes.push_back(cube);
  }
  std::vector<Cube> kept;
  for (const Cube& cube : cubes) {
    const std::uint32_t free = all & ~cube.care;
    bool needed = false;
    for (std::uint32_t s = free;; s = (s - 1) & free) {
      needed |= covered[cube.ones | s] == 1;
      if (s == 0) break;
    }
    if (needed) {
      kept.push_back(cube);
      continue;
    }
    for (std::uint32_t s = free;; s = (s - 1) & free) {
      --covered[cube.ones | s];
      if (s == 0) break;
    }
  }
  return kept;
}

// A word field's value: in decimal up to four lines, in hex past them.
std::string number_text(std::uint32_t value, int width) {
  char number[16];
  if (width <= 4)
    std::snprintf(number, sizeof number, "%u", value);
  else
    std::snprintf(number, sizeof number, "0x%0*X", (width + 3) / 4, value);
  return number;
}

}  // namespace

std::vector<Dimension> address_dimensions(const LanguageTable& table) {
  std::vector<Dimension> parts;
  std::vector<bool> taken(static_cast<std::size_t>(table.address_lines), false);
  for (const Symbol& symbol : table.symbols) {
    if (symbol.kind != SymbolKind::kInField) continue;
    parts.push_back({symbol.name, symbol.low, symbol.width(), DimensionKind::kField});
    for (int k = symbol.low; k <= symbol.high && k < table.address_lines; ++k)
      taken[static_cast<std::size_t>(k)] = true;
  }
  for (int k = table.address_lines - 1; k >= 0; --k)
    if (!taken[static_cast<std::size_t>(k)])
      parts.push_back({"A" + std::to_string(k), k, 1, DimensionKind::kLine});
  return parts;
}

std::string values_text(const Dimension& part, const std::vector<Cube>& values) {
  const int width = part.width;
  const std::uint32_t all = (std::uint32_t{1} << width) - 1;
  if (values.size() == 1) {
    // One pattern, as most rows have: no need to list its values.
    const Cube cube{values[0].care & all, values[0].ones & values[0].care & all};
    if (cube.care == 0) return "";
    if (width > 1) return part.name + "=" + item_text(cube, width);
    if (part.kind == DimensionKind::kLine) return part.name + (cube.ones != 0 ? "=1" : "=0");
    return (cube.ones != 0 ? "" : "!") + part.name;
  }
  const auto as_items = [&](std::vector<Cube> cubes, std::vector<std::string>& best) {
    std::sort(cubes.begin(), cubes.end(),
              [](const Cube& a, const Cube& b) { return (a.ones & a.care) < (b.ones & b.care); });
    std::vector<std::string> items;
    for (const Cube& cube : cubes) items.push_back(item_text(cube, width));
    if (best.empty() || joined_size(items) < joined_size(best)) best = std::move(items);
  };
  std::vector<std::string> best;
  if (width > kGrownWidth) {
    // Too wide to list its values: the patterns as they are.
    as_items(values, best);
    return part.name + "=" + joined(best);
  }
  std::vector<bool> member(std::size_t{all} + 1, false);
  for (const Cube& cube : values) {
    const std::uint32_t free = all & ~cube.care;
    for (std::uint32_t s = free;; s = (s - 1) & free) {
      member[(cube.ones & cube.care) | s] = true;
      if (s == 0) break;
    }
  }
  std::size_t count = 0;
  for (const bool held : member) count += held ? 1 : 0;
  if (count == member.size()) return "";
  if (width == 1) {
    const bool one = member[1];
    if (part.kind == DimensionKind::kLine) return part.name + (one ? "=1" : "=0");
    return (one ? "" : "!") + part.name;
  }
  // The values as runs of numbers, and as the few patterns that cover them; the shortest.
  std::vector<std::string> runs;
  for (std::uint32_t v = 0; v <= all; ++v) {
    if (!member[v]) continue;
    std::uint32_t end = v;
    while (end < all && member[end + 1]) ++end;
    if (end - v >= 2)
      runs.push_back(std::to_string(v) + ".." + std::to_string(end));
    else
      for (std::uint32_t u = v; u <= end; ++u) runs.push_back(std::to_string(u));
    v = end;
  }
  best = std::move(runs);
  std::int64_t steps = 0;
  as_items(values, best);
  as_items(cover(member, width, steps), best);
  as_items(grown_cover(member, width), best);
  return part.name + "=" + joined(best);
}

std::string assignments_text(const LanguageTable& table, std::uint32_t word) {
  std::string text;
  const Symbol* first = nullptr;
  for (const Symbol& field : table.symbols) {
    if (field.kind != SymbolKind::kOutField) continue;
    if (!first) first = &field;
    const std::uint32_t mask = (std::uint32_t{1} << field.width()) - 1;
    std::uint32_t value = word >> field.low & mask;
    if (field.active_low) value ^= mask;
    if (value == 0) continue;
    if (!text.empty()) text += ' ';
    if (field.width() == 1) {
      text += field.name;
      continue;
    }
    text += field.name + "=" + number_text(value, field.width());
  }
  if (text.empty() && first) text = first->name + "=" + number_text(0, first->width());
  return text;
}

std::uint32_t data_lines_in_fields(const LanguageTable& table) {
  std::uint32_t lines = 0;
  for (const Symbol& field : table.symbols)
    if (field.kind == SymbolKind::kOutField)
      lines |= ((std::uint32_t{1} << field.width()) - 1) << field.low;
  return lines;
}

}  // namespace stf
