#include "stf/made_language_text.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <utility>

#include "stf/row_text.h"
#include "stf/made_table_text.h"
#include "stf/text_form.h"
#include "table/bits.h"
#include "table/image_table.h"
#include "table/language_image.h"
#include "table/language_parser.h"

namespace stf {
namespace {

// How far back a line looks for a row of its word to join, and how many of the patterns
// it passes on the way it may test: what keeps the merging linear in the lines.
constexpr std::size_t kLookBack = 16;
constexpr std::size_t kPassTests = 256;
// Lines a row is made of at most, so that its set of values stays short enough to read.
constexpr std::size_t kMostJoined = 16;
// Columns the conditions and the words are padded to, so that the comments line up.
constexpr std::size_t kWidest = 40;

// A row in the making: per part of the address the patterns of its values (one, but for
// the one part where the lines it is made of differ), and those lines over the address.
struct FieldRow {
  std::vector<std::vector<Cube>> values;
  int merged = -1;
  std::vector<Cube> addresses;
  std::uint8_t word = 0;
};

bool apart(const Cube& a, const Cube& b) { return ((a.ones ^ b.ones) & a.care & b.care) != 0; }
bool same(const Cube& a, const Cube& b) { return a.care == b.care && a.ones == b.ones; }

// Adds `line` (a row of one line) to `row` when both set one word and together they are
// still a product of the parts' values: they differ in one part at most.
bool joined(FieldRow& row, const FieldRow& line) {
  if (row.word != line.word || row.addresses.size() >= kMostJoined) return false;
  int differs = -1;
  for (std::size_t d = 0; d < row.values.size(); ++d) {
    if (static_cast<int>(d) == row.merged || same(row.values[d][0], line.values[d][0])) continue;
    if (differs >= 0 || row.merged >= 0) return false;
    differs = static_cast<int>(d);
  }
  const int part = row.merged >= 0 ? row.merged : differs;
  if (part >= 0) {
    row.values[static_cast<std::size_t>(part)].push_back(
        line.values[static_cast<std::size_t>(part)][0]);
    row.merged = part;
  }
  row.addresses.push_back(line.addresses[0]);
  return true;
}

// The rows of the made table's lines. Lines before the first that sets a word other than
// the default change nothing and are left out (an image of one value has no row). A line
// joins an earlier row of its word when it may move up to it: every row it passes on the
// way is apart from it, so no address changes its deciding word.
std::vector<FieldRow> rows_of(const MadeTable& table, const std::vector<Dimension>& parts) {
  const int n = table.address_line_count;
  std::vector<FieldRow> rows;
  bool leading = true;
  for (const MadeLine& line : table.lines) {
    if (leading && line.value == table.default_value) continue;
    leading = false;
    const Cube cube{reverse_bits(line.pattern.care, n), reverse_bits(line.pattern.ones, n)};
    FieldRow row;
    row.addresses.push_back(cube);
    row.word = line.value;
    for (const Dimension& part : parts) {
      const std::uint32_t mask = (std::uint32_t{1} << part.width) - 1;
      row.values.push_back({{cube.care >> part.low & mask, cube.ones >> part.low & mask}});
    }
    std::size_t tests = 0;
    bool placed = false;
    for (std::size_t back = 0; back < kLookBack && back < rows.size() && !placed; ++back) {
      FieldRow& earlier = rows[rows.size() - 1 - back];
      if (joined(earlier, row)) {
        placed = true;
        break;
      }
      bool passes = true;
      for (const Cube& other : earlier.addresses)
        if (++tests > kPassTests || !apart(other, cube)) {
          passes = false;
          break;
        }
      if (!passes) break;
    }
    if (!placed) rows.push_back(std::move(row));
  }
  return rows;
}

// Pairs of patterns the reordering may test for a shared address; past this the rows keep
// the order they were made in.
constexpr std::uint64_t kOrderTests = std::uint64_t{1} << 22;

bool overlap(const FieldRow& a, const FieldRow& b) {
  for (const Cube& x : a.addresses)
    for (const Cube& y : b.addresses)
      if (!apart(x, y)) return true;
  return false;
}

// What a row is ordered by: per part, in the order declared, its lowest value, or -1 when
// it leaves the part free (so that a general row comes before the particular ones).
std::vector<std::int64_t> order_key(const FieldRow& row) {
  std::vector<std::int64_t> key;
  for (const std::vector<Cube>& values : row.values) {
    if (values.size() == 1 && values[0].care == 0) {
      key.push_back(-1);
      continue;
    }
    std::int64_t lowest = INT64_MAX;
    for (const Cube& cube : values) lowest = std::min<std::int64_t>(lowest, cube.ones & cube.care);
    key.push_back(lowest);
  }
  return key;
}

// The rows in the order a designer reads most easily, by the values of their fields, as
// far as the meaning allows: two rows of different words that share an address keep their
// order, since the later one wins there (rows of one word may pass each other, as every
// address they share takes that word either way).
void reorder(std::vector<FieldRow>& rows) {
  std::uint64_t patterns = 0;
  for (const FieldRow& row : rows) patterns += row.addresses.size();
  if (patterns * patterns / 2 > kOrderTests) return;
  const std::size_t count = rows.size();
  std::vector<std::vector<std::size_t>> later(count);
  std::vector<std::size_t> waiting(count, 0);
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = i + 1; j < count; ++j)
      if (rows[i].word != rows[j].word && overlap(rows[i], rows[j])) {
        later[i].push_back(j);
        ++waiting[j];
      }
  using Entry = std::pair<std::vector<std::int64_t>, std::size_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> ready;
  for (std::size_t i = 0; i < count; ++i)
    if (waiting[i] == 0) ready.push({order_key(rows[i]), i});
  std::vector<FieldRow> ordered;
  while (!ready.empty()) {
    const std::size_t i = ready.top().second;
    ready.pop();
    ordered.push_back(std::move(rows[i]));
    for (const std::size_t j : later[i])
      if (--waiting[j] == 0) ready.push({order_key(rows[j]), j});
  }
  rows = std::move(ordered);
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// What the table is made of, written out: its header, the declarations, the default and
// the rows; with `counts` (per row, then the default's), each with how many addresses it
// decides.
struct Parts {
  const LanguageTable& declarations;
  std::vector<std::string> conditions, words;
  std::string header, default_word;
};

std::string text_of(const Parts& p, const std::vector<std::int64_t>& counts) {
  std::string text = p.header;
  const Source& own = p.declarations.sources[0];
  std::int64_t last = static_cast<std::int64_t>(own.starts.size());
  while (last > 1 && own.line_text(last).find_first_not_of(" \t") == std::string_view::npos) --last;
  for (std::int64_t line = 2; line <= last; ++line) (text += own.line_text(line)) += '\n';
  text += '\n';
  const bool commented = !counts.empty();
  std::size_t left = 0, right = 0;
  for (std::size_t i = 0; i < p.conditions.size(); ++i) {
    left = std::max(left, std::min(p.conditions[i].size(), kWidest));
    right = std::max(right, std::min(p.words[i].size(), kWidest));
  }
  const std::string default_line = p.default_word.empty() ? "default" : "default " + p.default_word;
  if (!commented) {
    text += default_line + '\n';
    for (std::size_t i = 0; i < p.conditions.size(); ++i)
      text += p.conditions[i] + " : " + p.words[i] + '\n';
    return text;
  }
  // The comments line up after the widest rows or the default, whichever is longer.
  const std::size_t comment =
      std::max(p.conditions.empty() ? 0 : left + 3 + right, default_line.size());
  right = comment > left + 3 ? comment - left - 3 : 0;
  text += padded(default_line, comment) +
          "  # the default: " + counted(counts.back(), "address", "addresses") + '\n';
  for (std::size_t i = 0; i < p.conditions.size(); ++i)
    text += padded(p.conditions[i], left) + " : " + padded(p.words[i], right) + "  # decides " +
            counted(counts[i], "address", "addresses") + '\n';
  return text;
}

// The count of addresses each row of `text` decides (then the default's), when the
// language reads it as `rows` rows over N = `n` lines and it builds to exactly `bytes`.
Result<std::vector<std::int64_t>> proven_rows(const std::string& text,
                                              const std::vector<std::uint8_t>& bytes,
                                              std::size_t rows, int n) {
  if (text.size() > kMaxLanguageBytes)
    return trouble("the table made has " + counted(static_cast<std::int64_t>(rows), "row", "rows") +
                   ", past the " + std::to_string(kMaxLanguageBytes >> 10) +
                   " KiB a table in the language may hold: nothing written (without --fields it "
                   "is written as a plain table)");
  LanguageTable read = parse_language("", "the table made", text);
  WordImage image;
  if (read.errors != 0 || !make_language_image(read, image)) {
    const LanguageDiagnostic& first = read.diagnostics.front();
    return trouble("the table made does not read back (line " + std::to_string(first.place.line) +
                   ", column " + std::to_string(first.place.column) + ": " + first.message +
                   "): nothing written");
  }
  const std::size_t size = std::size_t{1} << n;
  if (read.address_lines != n || read.rows.size() != rows || bytes.size() != size)
    return trouble("the table made reads back as " +
                   counted(static_cast<std::int64_t>(read.rows.size()), "row", "rows") +
                   " over N = " + std::to_string(read.address_lines) + ", not " +
                   std::to_string(rows) + " over N = " + std::to_string(n) + ": nothing written");
  std::vector<std::int64_t> counts(rows + 1, 0);
  for (std::size_t a = 0; a < size; ++a) {
    // The words of a table of one byte a word are its image's bytes.
    if (image.words[a] != bytes[a]) {
      const int digits = std::max(2, (n + 3) / 4);
      return trouble("the table made gives " + hex(image.words[a], 2) + " at " + hex(a, digits) +
                     " where the image holds " + hex(bytes[a], 2) + ": nothing written");
    }
    const std::int64_t decider = image.deciders[a];
    ++counts[decider == kDefaultDecider ? rows : static_cast<std::size_t>(decider)];
  }
  return counts;
}

}  // namespace

Result<MadeLanguage> made_language_text(const MadeTable& table, const LanguageTable& declarations,
                                        const std::vector<std::uint8_t>& bytes,
                                        const std::string& name,
                                        const std::string& declarations_name) {
  const std::vector<Dimension> parts = address_dimensions(declarations);
  std::vector<FieldRow> rows = rows_of(table, parts);
  reorder(rows);
  Parts p{declarations, {}, {}, {}, assignments_text(declarations, table.default_value)};
  p.header = "stf 2\n# Made by stf decompile from " + name + " by the fields of " +
             declarations_name + "\n# " + checksum_text(bytes) + "\n";
  for (const FieldRow& row : rows) {
    std::string conditions;
    for (std::size_t d = 0; d < parts.size(); ++d) {
      const std::string condition = values_text(parts[d], row.values[d]);
      if (condition.empty()) continue;
      if (!conditions.empty()) conditions += ' ';
      conditions += condition;
    }
    p.conditions.push_back(conditions.empty() ? "*" : conditions);
    p.words.push_back(assignments_text(declarations, row.word));
  }
  // Proven twice: once to count what each row decides, and once as it is written.
  const int n = table.address_line_count;
  const Result<std::vector<std::int64_t>> counts =
      proven_rows(text_of(p, {}), bytes, rows.size(), n);
  if (!counts.ok()) return counts.failure();
  MadeLanguage made{text_of(p, *counts), static_cast<std::int64_t>(rows.size())};
  const Result<std::vector<std::int64_t>> again = proven_rows(made.text, bytes, rows.size(), n);
  if (!again.ok()) return again.failure();
  if (*again != *counts)
    return trouble("the table made counts its rows twice apart: nothing written");
  return made;
}

}  // namespace stf
