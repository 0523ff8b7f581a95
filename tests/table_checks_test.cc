// The warnings of stf check, one small table each: the line and column each points at,
// its name and message, and the line it echoes; the -W switches, the limit, and a table
// that changed before its lines could be read again.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stf/table_checks.h"
#include "tests/table_text.h"

namespace stf {
namespace {

using testing::line_of_text;
using testing::load_text;

// Runs small tables through loading and checking and compares the resulting diagnostics with lists
// written by hand. The parameterized test takes its rows from one array; two separate tests cover
// the limit and a file that changes underneath the table. In each test the options come first,
// since what loading keeps depends on them, then the load, which must end as sound, then the
// check. The loaded table and the report carry the results from one step to the next.
struct Expected {
  std::int64_t line;
  int column;
  std::string name;  // as shown in [-W...]
  std::string message;
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct CheckCase {
  const char* name;
  std::string text;
  std::vector<const char*> flags;  // -W arguments, without the -W
  std::vector<Expected> warnings;  // in the order shown
};

const std::string kTitles = "T1\r\nT2\r\n";

// Later lines win over earlier ones, which is what makes a line shadowed. For the default of three
// addresses: 0XXX sets 8, 10XX sets 4 and 1100 sets 1, leaving 1101, 1110 and 1111; the patterns
// 11X1 and 111X overlap at 1111, hence 3 and not 4. For trailing digits, six conditions and a
// blank put the value in columns 8-15, so the ninth digit stands at 16, while a digit set apart by
// a blank gives no warning.
const CheckCase kCases[] = {
    {"ShadowedNamesEachLineThatSetsItsAddresses",
     kTitles + " 4 00000000\r\n1XXX 00000001\r\n10XX 00000010\r\n11XX 00000011\r\n",
     {"no-default"},
     {{4, 1, "shadowed",
       "line 4 never takes effect: every address it matches is set by lines 5 and 6"}}},
    {"ShadowedPastThreeLinesCountsTheRest",
     kTitles + " 4 00000000\r\n1XXX 00000001\r\n100X 00000010\r\n101X 00000011\r\n110X 00000100\r\n"
               "111X 00000101\r\n",
     {"no-default"},
     {{4, 1, "shadowed",
       "line 4 never takes effect: every address it matches is set by lines 5, 6, 7 and 1 "
       "more"}}},
    {"DefaultCountsAndCoversTheAddressesNoLineMatches",
     kTitles + " 4 00000101\r\n0XXX 00000001\r\n10XX 00000001\r\n1100 00000001\r\n",
     {},
     {{3, 4, "default", "3 addresses hold the default 00000101: 11X1 and 111X"}}},
    {"DefaultOfOneAddress",
     kTitles + " 4 00000000\r\n0XXX 00000001\r\n10XX 00000001\r\n110X 00000001\r\n"
               "1110 00000001\r\n",
     {},
     {{3, 4, "default", "1 address holds the default 00000000: 1111"}}},
    {"TrailingDigitsPointAtTheFirstExtraDigit",
     kTitles + " 6 00000000\r\nXXXXXX 000000011  one digit too many\r\nXXXXX1 00000001 1 apart\r\n",
     {},
     {{4, 16, "trailing-digits",
       "the value is followed by more binary digits; only columns 8-15 are read"}}},
    {"DuplicateNamesTheLatestEarlierLineAlike",
     kTitles + " 4 00000000\r\n1XXX 00000001\r\n1XXX 00000010\r\n0XXX 00000000\r\n"
               "1XXX 00000010\r\n",
     {"no-shadowed"},
     {{5, 1, "duplicate",
       "the same conditions as line 4, with another value (00000001 there, 00000010 here)"},
      {7, 1, "duplicate", "the same conditions as line 5, with the same value"}}},
    {"TitlePastSixtyFiveColumns",
     std::string(65, 'a') + "\r\n" + std::string(66, 'b') + "\r\n 4 00000000\r\nXXXX 00000001\r\n",
     {},
     {{2, 66, "title", "the second title is longer than the 65 columns that are echoed"}}},
    {"RedundantOnlyWhenTurnedOn",
     kTitles + " 4 00000000\r\nXXXX 00000000\r\n1XXX 00000001\r\n11XX 00000001\r\n",
     {},
     {}},
    {"RedundantNamesTheLinesThatChangeNothing",
     kTitles + " 4 00000000\r\nXXXX 00000000\r\n1XXX 00000001\r\n11XX 00000001\r\n",
     {"redundant"},
     {{4, 1, "redundant",
       "line 4 changes no address: every address it decides holds 00000000 without it too"},
      {6, 1, "redundant",
       "line 6 changes no address: every address it decides holds 00000001 without it too"}}},
    {"AtOneLineInTheOrderOfTheKinds",
     kTitles + " 4 00000000\r\nXXXX 00000000\r\nXXXX 000000001\r\n",
     {"redundant"},
     {{4, 1, "shadowed", "line 4 never takes effect: every address it matches is set by line 5"},
      {5, 14, "trailing-digits",
       "the value is followed by more binary digits; only columns 6-13 are read"},
      {5, 1, "duplicate", "the same conditions as line 4, with the same value"},
      {5, 1, "redundant",
       "line 5 changes no address: every address it decides holds 00000000 without it too"}}},
    {"WerrorMakesThemErrors",
     kTitles + " 4 00000000\r\n1XXX 00000001\r\n1XXX 00000001\r\n",
     {"no-shadowed", "no-default", "error"},
     {{5, 1, "error=duplicate", "the same conditions as line 4, with the same value"}}},
};

// Test listings name a case, not its bytes.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class Checks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Checks, EachWarningAtItsLine) {
  const CheckCase& c = GetParam();
  WarningOptions options(WarningCommand::kCheck);
  // The switches must all be applied before the load, because keep_for reads the finished options.
  for (const char* flag : c.flags) ASSERT_TRUE(apply_warning_flag(flag, options).ok()) << flag;
  LoadedTable table;
  Report report;
  ASSERT_EQ(load_text(c.text, table, report, keep_for(options)), LoadStatus::kSound);
  ASSERT_TRUE(check_table(table, options, report).ok());
  // The "error" switch changes the severity expected of every diagnostic in the case, and with it
  // the counter that must hold them.
  const Severity severity =
      options.are == WarningsAre::kErrors ? Severity::kError : Severity::kWarning;
  // Stops the test on a mismatch, since the loop below indexes both lists by the same number.
  ASSERT_EQ(report.shown.size(), c.warnings.size());
  EXPECT_EQ(severity == Severity::kError ? report.errors : report.warnings,
            static_cast<std::int64_t>(c.warnings.size()));
  for (std::size_t i = 0; i < c.warnings.size(); ++i) {
    const Expected& e = c.warnings[i];
    const Diagnostic& d = report.shown[i];
    EXPECT_EQ(d.severity, severity) << i;
    EXPECT_EQ(d.line, e.line) << i;
    EXPECT_EQ(d.column, e.column) << i;
    EXPECT_EQ(d.name, e.name) << i;
    EXPECT_EQ(d.message, e.message) << i;
    EXPECT_TRUE(d.has_source) << i;
    // The expected echo is cut from the text in memory, as the file behind the table has been
    // removed by now.
    EXPECT_EQ(d.source, line_of_text(c.text, e.line)) << i;
  }
}

// Uses the case's own name in place of the running number that gtest would give it.
INSTANTIATE_TEST_SUITE_P(Warnings, Checks, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Past the limit, warnings are counted; those shown are the first in line order, whatever
// their kind.
TEST(ChecksLimit, TheFirstInLineOrderShownTheRestCounted) {
  // Four lines with the same conditions give several warnings each, of different kinds, so the cut
  // at the limit falls among the warnings of a single line.
  const std::string text = kTitles +
                           " 4 00000000\r\n1XXX 00000001\r\n1XXX 000000010\r\n1XXX 00000011\r\n"
                           "1XXX 00000011\r\n";
  LoadedTable table;
  Report report;
  report.warning_limit = 3;
  // The limit is set in two places, the report and the facts gathered while loading, and both
  // before the load.
  table.facts.keep_first = 3;
  const WarningOptions options(WarningCommand::kCheck);
  ASSERT_EQ(load_text(text, table, report, keep_for(options)), LoadStatus::kSound);
  ASSERT_TRUE(check_table(table, options, report).ok());
  // default at 3; shadowed at 4, 5, 6; trailing-digits at 5; duplicate at 5, 6, 7.
  EXPECT_EQ(report.warnings, 8);
  // The default gives 1 warning, shadowed 3, trailing digits 1 and duplicate 3, so 8 in all; 3 are
  // shown and 5 only counted.
  EXPECT_EQ(report.warnings_not_shown, 5);
  ASSERT_EQ(report.shown.size(), 3u);
  EXPECT_EQ(report.shown[0].name, "default");
  EXPECT_EQ(report.shown[1].name, "shadowed");
  EXPECT_EQ(report.shown[1].line, 4);
  EXPECT_EQ(report.shown[2].name, "shadowed");
  EXPECT_EQ(report.shown[2].line, 5);
}

// The lines a warning shows are read again; a table cut short since is trouble, not an
// empty echo.
TEST(ChecksReadAgain, ATableThatChangedCannotBeShown) {
  const std::string text = kTitles + " 4 00000000\r\n1XXX 00000001\r\n1XXX 00000001\r\n";
  // Held by the test itself, because load_text would remove the file on return and leave no path
  // to overwrite.
  const testing::TextFile file(text);
  LoadedTable table;
  Report report;
  const WarningOptions options(WarningCommand::kCheck);
  ASSERT_EQ(load_table(file.path(), table, report, keep_for(options)), LoadStatus::kSound);
  std::ofstream(file.path(), std::ios::binary | std::ios::trunc) << kTitles << " 4 00000000\r\n";
  const Done checked = check_table(table, options, report);
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.failure().status, ExitStatus::kTrouble);
  EXPECT_EQ(checked.failure().message, "the table could not be read again (has it changed?)");
}

}  // namespace
}  // namespace stf
