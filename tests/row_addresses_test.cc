// The addresses check works out per row without a mark per address, against the rule
// read literally (the table layer's mark of every address a row matches), on seeded
// random tables of fields, lines, values, ranges, patterns, sets, guards and constants:
// the same addresses, the same count, fingerprints equal exactly when the sets are, and
// check's duplicate and unused-decided warnings on the rows the literal rule names.
#include "stf/row_addresses.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stf/language_checks.h"
#include "stf/table_loader.h"
#include "table/language_image.h"
#include "table/language_parser.h"

namespace stf {
namespace {

// A random table over N lines: fields hi (the top lines), mid and a one-line field, the
// line A0 in no field; rows often written again, or as the same addresses in other words.
std::string random_table(int n, std::mt19937& random, bool with_unused) {
  // The lines below the top one are shared between the fields. For n = 6, mid is A2-A1 and hi is
  // A4-A3; for n = 16, mid is A7-A1 and hi A14-A8. Smaller n would leave mid one line wide, too
  // narrow for the halved ranges and patterns written at the end.
  const int mid_low = 1, mid_high = (n - 1) / 2, hi_low = mid_high + 1, hi_high = n - 2;
  const int hi_width = hi_high - hi_low + 1, mid_width = mid_high - mid_low + 1;
  // K is 2, which fits both fields at every n used here, as each is at least two lines wide.
  std::string text = "stf 2\nin one A" + std::to_string(n - 1) + "\nin hi A" +
                     std::to_string(hi_high) + "-A" + std::to_string(hi_low) + "\nin mid A" +
                     std::to_string(mid_high) + "-A" + std::to_string(mid_low) +
                     "\nout d D7-D0\nlet K = 2\n";
  const auto pick = [&](int width) { return random() % (1u << width); };
  // X is drawn half of the time, so patterns tend to match several addresses and overlap.
  const auto pattern = [&](int width) {
    std::string p = "0b";
    for (int b = 0; b < width; ++b) p += "01XX"[random() % 4];
    return p;
  };
  const auto value = [&](int width) -> std::string {
    switch (random() % 5) {
      case 0:
        return std::to_string(pick(width));
      case 1:
        return pattern(width);
      case 2:
        return "K";
      // Two draws in five come here and give a range.
      default: {
        unsigned a = pick(width), b = pick(width);
        if (a > b) std::swap(a, b);
        // K may be the upper end only when the lower is at most 2, so that no range ends before it
        // starts.
        const bool to_k = a <= 2 && random() % 4 == 0;
        return std::to_string(a) + ".." + (to_k ? std::string("K") : std::to_string(b));
      }
    }
  };
  const auto field = [&](const std::string& name, int width) {
    if (random() % 4) return name + "=" + value(width);
    std::string set = name + "={" + value(width);
    // Adds none to two more members, which may repeat or overlap the first, so a set can name an
    // address more than once.
    for (unsigned k = random() % 3; k-- > 0;) set += ", " + value(width);
    return set + "}";
  };
  std::vector<std::string> rows;
  const int count = 10 + static_cast<int>(random() % 60);
  for (int i = 0; i < count; ++i) {
    std::string row;
    if (!rows.empty() && random() % 5 == 0) {
      row = rows[random() % rows.size()];  // again, as written
    } else if (random() % 12 == 0) {
      row = "*";
    } else {
      if (random() % 2) row += field("hi", hi_width) + " ";
      if (random() % 2) row += field("mid", mid_width) + " ";
      // Both conditions must hold, so the row matches where they agree, perhaps nowhere. This is
      // where rows without any address come from.
      if (random() % 5 == 0) row += field("mid", mid_width) + " ";  // twice: both hold
      if (random() % 3 == 0) row += random() % 2 ? "one " : "!one ";
      if (random() % 3 == 0) row += "A0=" + std::to_string(random() % 2) + " ";
      // This comes before the guard is added, so a guard always has a condition in front of it, as
      // in "* if mid > K".
      if (row.empty()) row = "*";
      if (random() % 5 == 0)
        row += std::string(" if ") + (random() % 2 ? "mid > K" : "hi % 3 != 1");
    }
    rows.push_back(row);
  }
  // The same addresses in other words.
  rows.push_back("mid=0.." + std::to_string((1u << (mid_width - 1)) - 1));
  // Three spellings of the lower half of mid. With mid two lines wide they are "mid=0..1",
  // "mid=0b0X" and "mid=0..3 if mid < 2", and each matches mid 0 and 1.
  rows.push_back("mid=0b0" + std::string(static_cast<std::size_t>(mid_width - 1), 'X'));
  rows.push_back("mid=0.." + std::to_string((1u << mid_width) - 1) + " if mid < " +
                 std::to_string(1u << (mid_width - 1)));
  // Only these three change places, so any of the spellings can be the earlier row that the others
  // repeat.
  std::shuffle(rows.end() - 3, rows.end(), random);
  // The outputs are drawn apart from the conditions, so rows with the same addresses often decide
  // different values.
  for (const std::string& row : rows) text += row + " : d=" + std::to_string(random() % 4) + "\n";
  if (with_unused) text += "unused " + field("hi", hi_width) + "\nunused A0=1 one\n";
  return text;
}

TEST(RowAddresses, AgreeWithTheMarkOfEveryAddressOnRandomTables) {
  std::mt19937 random(2026);
  for (int n = 6; n <= 16; ++n) {
    for (int round = 0; round < 8; ++round) {
      LanguageTable table = parse_language("R.stf", "R.stf", random_table(n, random, true));
      ASSERT_EQ(table.errors, 0) << table.diagnostics.front().message;
      RowAddresses addresses(table);
      std::vector<Conditions> all;
      for (const Row& row : table.rows) all.push_back(row.conditions);
      // The unused lines hold conditions too, and go through the same comparisons as the rows.
      all.insert(all.end(), table.unused.begin(), table.unused.end());
      // The two maps test the print in both directions, within one table: a set met again must
      // have its first print, and a print met again must belong to its first set.
      std::map<std::vector<bool>, AddressesPrint> print_of;  // the literal set's print
      std::map<AddressesPrint, std::vector<bool>> set_of;
      for (std::size_t r = 0; r < all.size(); ++r) {
        const std::vector<bool> literal = addresses_where(table, all[r]);
        const std::vector<Cube>& cubes = addresses.cubes(all[r]);
        const AddressesPrint print = addresses.print(cubes);
        ASSERT_EQ(addresses.marks(cubes), literal) << "N = " << n << ", row " << r;
        // Steps of 1 to 7 sample the addresses, since asking for each one separately would be slow
        // at 65536 per row.
        for (std::uint32_t a = 0; a < literal.size(); a += 1 + random() % 7)
          ASSERT_EQ(addresses.holds_at(all[r], a), literal[a]) << "N = " << n << ", row " << r;
        EXPECT_EQ(print.count,
                  static_cast<std::uint64_t>(std::count(literal.begin(), literal.end(), true)));
        // Disjoint: each address once.
        std::uint64_t visited = 0;
        // The marks above would hide cubes that overlap, but the visits do not: cubes over 0-3 and
        // 2-5 make eight visits for six addresses.
        addresses.each_address(cubes, [&](std::uint32_t) { ++visited; });
        EXPECT_EQ(visited, print.count);
        // try_emplace keeps an entry that is already there and returns it. A new set is thus
        // compared with itself, and a later one with the first print stored.
        const auto [known, fresh] = print_of.try_emplace(literal, print);
        EXPECT_EQ(known->second, print) << "one set, two prints: N = " << n << ", row " << r;
        const auto [seen, new_print] = set_of.try_emplace(print, literal);
        EXPECT_EQ(seen->second, literal) << "one print, two sets: N = " << n << ", row " << r;
      }
    }
  }
}

// Check's warnings of one kind, by row (0-based), from a table loaded as check loads it.
std::map<std::int64_t, std::string> warned_rows(const std::string& path, const std::string& text,
                                                Warning kind) {
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
  }
  LoadedTable table;
  Report report;
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to
  // return.
  EXPECT_EQ(load_table(path, table, report, Keep::kChecks), LoadStatus::kSound);
  WarningOptions options(WarningCommand::kCheck);
  // With every other kind switched off, the messages can be keyed by row alone.
  options.enabled.reset();
  options.enabled.set(static_cast<std::size_t>(kind));
  // Far above the number of rows, so that the limit on shown warnings drops none.
  report.warning_limit = 1000000;
  check_language(table, options, report);
  std::map<std::int64_t, std::string> rows;
  // random_table writes one row per line without gaps, so the distance from the first row's line
  // is the row's index.
  const std::int64_t first_row_line = table.language->rows.front().place.line;
  for (const Diagnostic& d : report.shown) rows[d.line - first_row_line] = d.message;
  return rows;
}

TEST(RowAddresses, ChecksWarningsNameTheRowsOfTheLiteralRule) {
  std::mt19937 random(1223);
  // The process id keeps test processes that run at the same time from writing to one file.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("stf-row-addresses-" + std::to_string(::getpid()) + ".stf"))
                               .string();
  for (int n = 6; n <= 18; n += 2) {
    for (int round = 0; round < 4; ++round) {
      const std::string text = random_table(n, random, true);
      LanguageTable table = parse_language(path, path, text);
      ASSERT_EQ(table.errors, 0) << table.diagnostics.front().message;
      // Duplicates: a row whose addresses, not none, an earlier row's are.
      std::map<std::vector<bool>, std::size_t> first;
      std::map<std::int64_t, std::string> duplicates;
      // Unused-decided: the last row that matches each unused address, but for `*` alone.
      std::vector<bool> unused(std::size_t{1} << n, false);
      for (const Conditions& c : table.unused) {
        const std::vector<bool> these = addresses_where(table, c);
        for (std::size_t a = 0; a < unused.size(); ++a) unused[a] = unused[a] || these[a];
      }
      // -1 stands for no row at all. The rows are gone through in order and overwrite each other,
      // so what remains is the last row that matches each address.
      std::vector<std::int64_t> would(unused.size(), -1);
      for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const std::vector<bool> marked = addresses_where(table, table.rows[r].conditions);
        for (std::size_t a = 0; a < marked.size(); ++a)
          if (marked[a]) would[a] = static_cast<std::int64_t>(r);
        // Rows that match nothing all have the same empty set, and would otherwise count as
        // duplicates of each other.
        if (std::find(marked.begin(), marked.end(), true) == marked.end()) continue;
        // The first row with a set stays in the map, so a third copy is expected to name the first
        // row and not the second.
        const auto [earlier, fresh] = first.try_emplace(marked, r);
        if (!fresh)
          duplicates[static_cast<std::int64_t>(r)] =
              "line " + std::to_string(table.rows[earlier->second].place.line);
      }
      std::map<std::int64_t, std::int64_t> reaching;  // row: unused addresses
      for (std::size_t a = 0; a < unused.size(); ++a) {
        if (!unused[a] || would[a] < 0) continue;
        const Row& row = table.rows[static_cast<std::size_t>(would[a])];
        // Leaves out a bare `*` only. With a guard, as in "* if hi % 3 != 1", or with a second
        // condition, the row is counted.
        if (row.conditions.count == 1 && row.conditions.guard < 0 &&
            table.all_of(row.conditions).front().kind == Condition::Kind::kAll)
          continue;
        ++reaching[would[a]];
      }
      const std::map<std::int64_t, std::string> told = warned_rows(path, text, Warning::kDuplicate);
      // Equal sizes, together with each expected row being found below, mean that check warns of
      // no other rows.
      ASSERT_EQ(told.size(), duplicates.size()) << "N = " << n << "\n" << text;
      for (const auto& [row, earlier] : duplicates) {
        ASSERT_TRUE(told.count(row)) << "row " << row << ", N = " << n << "\n" << text;
        EXPECT_NE(told.at(row).find("the same conditions as " + earlier + ":"), std::string::npos)
            << told.at(row);
      }
      const std::map<std::int64_t, std::string> decided =
          warned_rows(path, text, Warning::kUnusedDecided);
      ASSERT_EQ(decided.size(), reaching.size()) << "N = " << n << "\n" << text;
      for (const auto& [row, count] : reaching) {
        ASSERT_TRUE(decided.count(row)) << "row " << row << ", N = " << n;
        // The words on both sides fix the whole number, and "address" without an ending matches
        // one address as well as several.
        EXPECT_NE(decided.at(row).find(" would decide " + std::to_string(count) + " address"),
                  std::string::npos)
            << decided.at(row);
      }
    }
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace stf
