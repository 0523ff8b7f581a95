// The facts behind every warning of `stf check` against the matching rule read literally,
// on seeded random tables for every N from 4 to 14: which line decides each address,
// which lines are shadowed, repeated or redundant, and which addresses hold the default.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stf/table_checks.h"
#include "tests/literal_rule.h"

namespace stf {
namespace {

// One state line as drawn, before it becomes text. Its position in the vector is the 0-based
// number that both the literal facts and warned_lines use.
struct Line {
  std::string conditions;  // column 1 first
  int value;
};

// Draws 2 to 201 lines. x_chance is fixed for the whole table at 0.0 to 0.9, so some tables hold
// only exact addresses and others mostly wide, overlapping patterns, which give the shadowed and
// redundant lines.
std::vector<Line> random_lines(int n, std::mt19937& random) {
  std::vector<Line> lines;
  const int count = 2 + static_cast<int>(random() % 200);
  const double x_chance = (random() % 10) / 10.0;
  std::uniform_real_distribution<double> chance(0, 1);
  for (int i = 0; i < count; ++i) {
    if (!lines.empty() && chance(random) < 0.15) {  // a repeat, maybe with the same value
      Line copy = lines[random() % lines.size()];
      // Half of the copies redraw the value, and a redraw can hit the old one again, so repeats
      // come both with equal and with differing values.
      if (random() % 2) copy.value = static_cast<int>(random() % 4);
      lines.push_back(copy);
      continue;
    }
    Line line{"", static_cast<int>(random() % 4)};  // few values, so some lines change nothing
    for (int c = 0; c < n; ++c)
      line.conditions += chance(random) < x_chance ? 'X' : "01"[random() % 2];
    if (random() % 3 == 0) line.conditions[0] = '0';  // leave some addresses to the default
    lines.push_back(line);
  }
  return lines;
}

std::string table_text(int n, const std::vector<Line>& lines) {
  std::string text =
      "Random\r\nTable\r\n" + std::string(n < 10 ? " " : "") + std::to_string(n) + " 00000001\r\n";
  for (const Line& line : lines) {
    std::string bits;
    // Most significant bit first, so 3 becomes 00000011.
    for (int b = 7; b >= 0; --b) bits += (line.value >> b) & 1 ? '1' : '0';
    text += line.conditions + " " + bits + "\r\n";
  }
  return text;
}

// The lines (0-based) that warnings of one kind name, from a check with only that kind on.
std::set<std::int64_t> warned_lines(const LoadedTable& table, Warning kind, Report& report) {
  WarningOptions options(WarningCommand::kCheck);
  options.enabled.reset();
  options.enabled.set(static_cast<std::size_t>(kind));
  // Far above the 201 lines a table can have, so the limit does not cut the list and the sets can
  // be compared whole.
  report.warning_limit = 1000000;
  EXPECT_TRUE(check_table(table, options, report).ok());
  std::set<std::int64_t> lines;
  for (const Diagnostic& d : report.shown)
    if (d.severity == Severity::kWarning) lines.insert(d.line - 4);
  EXPECT_EQ(report.warnings, static_cast<std::int64_t>(report.shown.size()));
  return lines;
}

TEST(CheckDifferential, EveryWarningsFactsAgainstTheLiteralRule) {
  std::mt19937 random(1979);
  // The process id keeps test processes running at the same time from overwriting each other's
  // table. Each round rewrites this one file.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("stf-check-differential-" + std::to_string(::getpid()) + ".STF"))
                               .string();
  for (int n = 4; n <= 14; ++n) {
    for (int round = 0; round < 6; ++round) {
      const std::vector<Line> lines = random_lines(n, random);
      {
        // The inner block closes the stream, which flushes it, before load_table opens the same
        // path. Binary mode keeps the CR LF ends as written.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << table_text(n, lines);
      }
      const std::string what = "N = " + std::to_string(n) + ", round " + std::to_string(round);
      // The literal facts.
      const std::uint32_t size = std::uint32_t{1} << n;
      std::vector<std::int64_t> decider(size, -1), runner_up(size, -1);
      for (std::uint32_t a = 0; a < size; ++a) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
          if (!literal_match(lines[i].conditions, n, a)) continue;
          runner_up[a] = decider[a];
          decider[a] = static_cast<std::int64_t>(i);
        }
      }
      // Holds -1 too when some address is left to the default; that does no harm, as the lookups
      // below use only line numbers from 0 up.
      std::set<std::int64_t> deciding(decider.begin(), decider.end()), shadowed, duplicate,
          redundant;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::int64_t k = static_cast<std::int64_t>(i);
        if (!deciding.count(k)) shadowed.insert(k);
        // Only the conditions are compared, not the values, and the first of several equal lines
        // is not itself a duplicate.
        for (std::size_t j = 0; j < i; ++j)
          if (lines[j].conditions == lines[i].conditions) duplicate.insert(k);
        // A line is redundant if it decides some address but taking it out would change none: each
        // would fall to its runner-up, or to the default 1, with the same value. A line that
        // decides nothing is shadowed instead, so the two sets never overlap.
        bool decides = false, changes = false;
        for (std::uint32_t a = 0; a < size; ++a) {
          if (decider[a] != k) continue;
          decides = true;
          const int without =
              runner_up[a] < 0 ? 1 : lines[static_cast<std::size_t>(runner_up[a])].value;
          if (without != lines[i].value) changes = true;
        }
        if (decides && !changes) redundant.insert(k);
      }

      for (Warning kind :
           {Warning::kShadowed, Warning::kDuplicate, Warning::kRedundant, Warning::kDefault}) {
        // Loaded anew for each kind, so the report holds the diagnostics of one kind only and its
        // counts can be compared directly.
        LoadedTable table;
        Report report;
        table.facts.keep_first = 1000000;
        ASSERT_EQ(load_table(path, table, report, Keep::kEveryLine), LoadStatus::kSound) << what;
        for (std::uint32_t a = 0; a < size; ++a)
          ASSERT_EQ(table.image->deciders[a], decider[a]) << what << ", address " << a;
        const std::set<std::int64_t> warned = warned_lines(table, kind, report);
        // For kDefault the last arm picks redundant, but the default has its own branch below and
        // does not use expected.
        const std::set<std::int64_t>& expected = kind == Warning::kShadowed    ? shadowed
                                                 : kind == Warning::kDuplicate ? duplicate
                                                                               : redundant;
        if (kind != Warning::kDefault) {
          EXPECT_EQ(warned, expected) << what << ", " << warning_name(kind);
          continue;
        }
        // The default: its count, and patterns that cover exactly those addresses.
        const std::int64_t count = std::count(decider.begin(), decider.end(), -1);
        if (count == 0) {
          EXPECT_TRUE(report.shown.empty()) << what;
          continue;
        }
        // However many addresses hold the default, they share one warning, whose text starts with
        // their count and lists the patterns after a colon.
        ASSERT_EQ(report.shown.size(), 1u) << what;
        const std::string& message = report.shown[0].message;
        EXPECT_EQ(message.substr(0, message.find(' ')), std::to_string(count)) << what;
        std::string patterns = message.substr(message.find(": ") + 2);
        if (patterns.find(" more") != std::string::npos) continue;  // listed in part
        std::vector<bool> covered(size, false);
        for (std::size_t at = 0; at < patterns.size();) {
          // Splits at a comma or a space, whichever comes first: "0X, 10 and 11" gives 0X, an
          // empty piece, 10, "and" and 11. The empty piece and the word are skipped below.
          const std::size_t end = patterns.find_first_of(", ", at);
          const std::string pattern = patterns.substr(at, end - at);
          if (!pattern.empty() && pattern != "and")
            for (std::uint32_t a = 0; a < size; ++a)
              if (literal_match(pattern, n, a)) covered[a] = true;
          at = end == std::string::npos ? patterns.size() : end + 1;
        }
        for (std::uint32_t a = 0; a < size; ++a)
          EXPECT_EQ(covered[a], decider[a] == -1) << what << ", address " << a;
      }
    }
  }
  std::filesystem::remove(path);
}

// Long tables, where the lines reach the checks in blocks and most lines skip the
// per-line road: the repeats and the runs-on found against the literal facts, with lines
// of other shapes (a comment, a value too long, a short line end) among the plain ones.
TEST(CheckDifferential, RepeatsAndRunsOnInLongTables) {
  std::mt19937 random(1981);
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("stf-check-long-" + std::to_string(::getpid()) + ".STF"))
                               .string();
  // With N = 4 there are only 81 different conditions, so nearly all of the 9000 lines repeat;
  // with N = 14 there are 4782969, so repeats come mainly from the deliberate copies.
  for (int n : {4, 9, 14}) {
    std::vector<std::string> conditions;
    std::set<std::string> seen;
    std::set<std::int64_t> repeats, runs_on;
    std::string text =
        "Long\r\nTable\r\n" + std::string(n < 10 ? " " : "") + std::to_string(n) + " 00000000\r\n";
    for (std::int64_t k = 0; k < 9000; ++k) {
      std::string line;
      if (k > 0 && random() % 20 == 0) {
        line = conditions[random() % conditions.size()];
      } else {
        for (int c = 0; c < n; ++c) line += "01X"[random() % 3];
      }
      // Catches chance repeats as well as the copies made above. Only the conditions are in the
      // line at this point, so values and line shapes play no part.
      if (!seen.insert(line).second) repeats.insert(k);
      conditions.push_back(line);
      line += " 1010011";
      line += "01"[random() % 2];
      switch (random() % 50) {
        case 0:
          line += "1";  // a ninth digit
          runs_on.insert(k);
          break;
        case 1:
          line += " a comment";
          break;
        case 2:
          line += "\n";  // a bare LF
          break;
        default:
          break;
      }
      // The bare LF case already carries its line end; adding CR LF there would put an empty line
      // into the table and shift the numbers that follow.
      text += line.back() == '\n' ? line : line + "\r\n";
    }
    {
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file << text;
    }
    LoadedTable table;
    Report report;
    table.facts.keep_first = 1000000;
    ASSERT_EQ(load_table(path, table, report, Keep::kChecks), LoadStatus::kSound) << "N = " << n;
    // The odd shapes must still count as state lines, or the indices in repeats and runs_on would
    // not fit the loader's.
    EXPECT_EQ(table.state_lines, 9000);
    EXPECT_EQ(std::set<std::int64_t>(table.facts.duplicates.begin(), table.facts.duplicates.end()),
              repeats)
        << "N = " << n;
    EXPECT_EQ(table.facts.duplicate_count, static_cast<std::int64_t>(repeats.size()));
    EXPECT_EQ(std::set<std::int64_t>(table.facts.trailing_digits.begin(),
                                     table.facts.trailing_digits.end()),
              runs_on)
        << "N = " << n;
    // Past the limit the first ones are listed, in line order.
    LoadedTable limited;
    // Only the list is cut at 7; the count must still be the full one. The set iterates in
    // ascending order, so its first seven entries are the earliest repeated lines.
    limited.facts.keep_first = 7;
    ASSERT_EQ(load_table(path, limited, report, Keep::kChecks), LoadStatus::kSound);
    EXPECT_EQ(limited.facts.duplicates,
              std::vector<std::int64_t>(repeats.begin(), std::next(repeats.begin(), 7)));
    EXPECT_EQ(limited.facts.duplicate_count, static_cast<std::int64_t>(repeats.size()));
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace stf
