// The cases of stf check and stf explain, as data: each warning on a small table (the
// four mistakes that went through the console compiler among them), the switches, the
// exit statuses, and the explanations of the traffic-light example; the warnings of a
// table in the language, each at its row.
#include "tests/stf_cases.h"

#include "tests/program_runner.h"

namespace stf::testing {
namespace {

// A stepper driver whose hold line was moved below the two lines that move on.
const std::string kHoldBelow =
    "Stepper motor driver\r\n"
    "A3-A2 state, A1 step, A0 direction; D7-D6 next state, D3-D0 coils\r\n"
    " 4 00000000\r\n"
    "0010 01000011\r\n"
    "0011 11000011\r\n"
    "00XX 00000011\r\n"
    "01XX 01000110\r\n"
    "0110 10000110\r\n"
    "0111 00000110\r\n"
    "10XX 10001100\r\n"
    "1010 11001100\r\n"
    "1011 01001100\r\n"
    "11XX 11001001\r\n"
    "1110 00001001\r\n"
    "1111 10001001\r\n";

// The same driver with state 2's three lines deleted.
const std::string kStateGone =
    "Stepper motor driver\r\n"
    "A3-A2 state, A1 step, A0 direction; D7-D6 next state, D3-D0 coils\r\n"
    " 4 00000000\r\n"
    "00XX 00000011\r\n"
    "0010 01000011\r\n"
    "0011 11000011\r\n"
    "01XX 01000110\r\n"
    "0110 10000110\r\n"
    "0111 00000110\r\n"
    "11XX 11001001\r\n"
    "1110 00001001\r\n"
    "1111 10001001\r\n";

// A decoder whose blanking line, 01XXXX, became X1XXXX.
const std::string kBlankingEverywhere =
    "Decoder with lamp test and blanking\r\n"
    "A5-A4: 11 lamp test, 01 blank; A3-A0 digit\r\n"
    " 6 00000000\r\n"
    "00XXXX 01111001\r\n"
    "10XXXX 01111001\r\n"
    "11XXXX 11111111\r\n"
    "X1XXXX 00000000\r\n";

// A value typed with nine digits.
const std::string kNineDigits =
    "Seven segments\r\n"
    "Nine digits\r\n"
    " 4 00000000\r\n"
    "XXXX 00111111\r\n"
    "0001 100101000\r\n";

// A long title, a repeated pattern and a line that changes nothing.
const std::string kMixed =
    "A title that runs past the sixty-five columns that the console compiler echoes\r\n"
    "T2\r\n 4 00000000\r\n"
    "1XXX 10010100\r\n"
    "1XXX 00000001\r\n"
    "0XXX 00000000\r\n"
    "1XXX 00000001\r\n";

const std::string kHoldReport =
    "HOLD.STF:4:1: warning: line 4 never takes effect: every address it matches is set by "
    "line 6 [-Wshadowed]\n"
    "    0010 01000011\n"
    "    ^\n"
    "HOLD.STF:5:1: warning: line 5 never takes effect: every address it matches is set by "
    "line 6 [-Wshadowed]\n"
    "    0011 11000011\n"
    "    ^\n";

}  // namespace

// Builds the list in order and returns it by value. Each entry is filled by position: case name,
// files present before, arguments, standard input, exit status, standard output, standard error,
// files expected afterwards. The two outputs are both plain strings, so swapping them would still
// compile; check reports go in the second, explanations in the first. The last field repeats the
// input files unchanged, as neither command writes one.
std::vector<StfCase> check_cases() {
  const std::pair<std::string, std::string> hold{"HOLD.STF", kHoldBelow};
  const std::pair<std::string, std::string> traffic{"TRAFFIC.STF",
                                                    repository_file("examples", "TRAFFIC.STF")};
  std::vector<StfCase> cases;
  // Warnings alone leave the exit status at 0. There is no default warning, because 00XX, 01XX,
  // 10XX and 11XX together match all 16 addresses.
  cases.push_back({"HoldLineBelowTheLinesThatMoveOn",
                   {hold},
                   {"check", "HOLD.STF"},
                   "",
                   0,
                   "",
                   kHoldReport + "HOLD.STF: 0 errors, 2 warnings\n",
                   {{"HOLD.STF", kHoldBelow}}});
  cases.push_back({"StateLinesDeleted",
                   {{"GONE.STF", kStateGone}},
                   {"check", "GONE.STF"},
                   "",
                   0,
                   "",
                   "GONE.STF:3:4: warning: 4 addresses hold the default 00000000: 10XX "
                   "[-Wdefault]\n"
                   "     4 00000000\n"
                   "       ^\n"
                   "GONE.STF: 0 errors, 1 warning\n",
                   {{"GONE.STF", kStateGone}}});
  cases.push_back({"BlankingOverridesTheLampTest",
                   {{"LAMP.STF", kBlankingEverywhere}},
                   {"check", "LAMP.STF"},
                   "",
                   0,
                   "",
                   "LAMP.STF:6:1: warning: line 6 never takes effect: every address it matches "
                   "is set by line 7 [-Wshadowed]\n"
                   "    11XXXX 11111111\n"
                   "    ^\n"
                   "LAMP.STF: 0 errors, 1 warning\n",
                   {{"LAMP.STF", kBlankingEverywhere}}});
  // With N = 4 the conditions take columns 1 to 4, column 5 is the space and the value takes
  // columns 6 to 13. The ninth digit is therefore at column 14, where the caret stands. It is a
  // warning and not an error, since the first eight digits still make a value.
  cases.push_back({"NineDigitValue",
                   {{"NINE.STF", kNineDigits}},
                   {"check", "NINE.STF"},
                   "",
                   0,
                   "",
                   "NINE.STF:5:14: warning: the value is followed by more binary digits; only "
                   "columns 6-13 are read [-Wtrailing-digits]\n"
                   "    0001 100101000\n"
                   "                 ^\n"
                   "NINE.STF: 0 errors, 1 warning\n",
                   {{"NINE.STF", kNineDigits}}});
  const std::string mixed_report =
      "M.STF:1:66: warning: the first title is longer than the 65 columns that are echoed "
      "[-Wtitle]\n"
      "    A title that runs past the sixty-five columns that the console compiler echoes\n"
      "                                                                     ^\n"
      "M.STF:4:1: warning: line 4 never takes effect: every address it matches is set by line 7 "
      "[-Wshadowed]\n"
      "    1XXX 10010100\n    ^\n"
      "M.STF:5:1: warning: line 5 never takes effect: every address it matches is set by line 7 "
      "[-Wshadowed]\n"
      "    1XXX 00000001\n    ^\n"
      "M.STF:5:1: warning: the same conditions as line 4, with another value (10010100 there, "
      "00000001 here) [-Wduplicate]\n"
      "    1XXX 00000001\n    ^\n";
  const std::string line7_duplicate =
      "M.STF:7:1: warning: the same conditions as line 5, with the same value [-Wduplicate]\n"
      "    1XXX 00000001\n    ^\n";
  const std::string line6_redundant =
      "M.STF:6:1: warning: line 6 changes no address: every address it decides holds 00000000 "
      "without it too [-Wredundant]\n"
      "    0XXX 00000000\n    ^\n";
  const std::pair<std::string, std::string> mixed{"M.STF", kMixed};
  cases.push_back({"TitleShadowedDuplicate",
                   {mixed},
                   {"check", "M.STF"},
                   "",
                   0,
                   "",
                   mixed_report + line7_duplicate + "M.STF: 0 errors, 5 warnings\n",
                   {{"M.STF", kMixed}}});
  cases.push_back({"RedundantOnlyWhenAskedFor",
                   {mixed},
                   {"check", "-Wredundant", "M.STF"},
                   "",
                   0,
                   "",
                   mixed_report + line6_redundant + line7_duplicate +
                       "M.STF:7:1: warning: line 7 changes no address: every address it decides "
                       "holds 00000001 without it too [-Wredundant]\n"
                       "    1XXX 00000001\n    ^\n"
                       "M.STF: 0 errors, 7 warnings\n",
                   {{"M.STF", kMixed}}});
  // Warnings turned off are left out of the totals as well, unlike those past --max-warnings. Even
  // with nothing to tell, the summary line is still printed.
  cases.push_back({"WarningsTurnedOff",
                   {mixed},
                   {"check", "-Wno-shadowed", "-Wno-duplicate", "-Wno-title", "M.STF"},
                   "",
                   0,
                   "",
                   "M.STF: 0 errors, 0 warnings\n",
                   {{"M.STF", kMixed}}});
  // The expected text is cut just before the second warning, which keeps the three lines of the
  // first. The limit only shortens what is printed: the summary still says 2 warnings. If the
  // search text were no longer found, substr would keep the whole report and the case would fail.
  cases.push_back({"WarningsPastTheLimitAreCounted",
                   {hold},
                   {"check", "--max-warnings", "1", "HOLD.STF"},
                   "",
                   0,
                   "",
                   kHoldReport.substr(0, kHoldReport.find("HOLD.STF:5")) +
                       "HOLD.STF: 1 more warning not shown\nHOLD.STF: 0 errors, 2 warnings\n",
                   {{"HOLD.STF", kHoldBelow}}});
  // A copy, since the shared report is constant. The two loops below rewrite it into what -Werror
  // prints, so the wording of the warnings is kept in one place.
  std::string as_errors = kHoldReport;
  // Each pass searches from the start again, and the loop ends because the replacement does not
  // contain the text searched for. The 11 is the length of ": warning: " with its spaces and must
  // change with it.
  for (std::size_t at; (at = as_errors.find(": warning: ")) != std::string::npos;)
    as_errors.replace(at, 11, ": error: ");
  // Under -Werror the bracket names the flag as -Werror=shadowed. The 12 is the length of
  // "[-Wshadowed]"; the new text does not contain the old, so this loop ends too.
  for (std::size_t at; (at = as_errors.find("[-Wshadowed]")) != std::string::npos;)
    as_errors.replace(at, 12, "[-Werror=shadowed]");
  // The promoted warnings are counted as errors, 2 and 0, and the exit status becomes 1, the
  // status for a table with errors. Status 2 is for a call that cannot be carried out.
  cases.push_back({"WerrorFails",
                   {hold},
                   {"check", "-Werror", "HOLD.STF"},
                   "",
                   1,
                   "",
                   as_errors + "HOLD.STF: 2 errors, 0 warnings\n",
                   {{"HOLD.STF", kHoldBelow}}});
  // Tables are reported in the order of the arguments, not of the files listed, and neither an
  // error nor a missing file keeps the others from being told. The exit status is the worst one:
  // F.STF alone would give 1, the missing NONE.STF raises it to 2. A file that cannot be opened
  // gets a message but no summary line.
  cases.push_back(
      {"EveryTableSummedUp",
       {hold, {"F.STF", "A\r\nB\r\n 4 00000000\r\n1XxX 00000001\r\n"}},
       {"check", "F.STF", "HOLD.STF", "NONE.STF"},
       "",
       2,
       "",
       "F.STF:4:3: error: 'x' is not a condition (use 0, 1 or X)\n"
       "    1XxX 00000001\n      ^\n"
       "F.STF: 1 error, 0 warnings\n" +
           kHoldReport + "HOLD.STF: 0 errors, 2 warnings\n" +
           "stf check: NONE.STF: No such file or directory\n",
       {{"HOLD.STF", kHoldBelow}, {"F.STF", "A\r\nB\r\n 4 00000000\r\n1XxX 00000001\r\n"}}});
  // A warning name must match in full, so 'shadow' does not stand for shadowed. The call is
  // refused before any table is reported: there is no summary line, and the status is 2.
  cases.push_back({"UnknownWarning",
                   {hold},
                   {"check", "-Wshadow", "HOLD.STF"},
                   "",
                   2,
                   "",
                   "-W: 'shadow' names no warning\nRun with --help for more information.\n",
                   {{"HOLD.STF", kHoldBelow}}});
  // -W flags take no table name, wherever they stand.
  cases.push_back({"WarningFlagsBeforeTheTables",
                   {hold},
                   {"check", "-Wno-shadowed", "-Werror", "HOLD.STF", "HOLD.STF"},
                   "",
                   0,
                   "",
                   "HOLD.STF: 0 errors, 0 warnings\nHOLD.STF: 0 errors, 0 warnings\n",
                   {{"HOLD.STF", kHoldBelow}}});
  // A name that belongs to another command gets a message of its own, which tells the user where
  // it works, instead of the one for an unknown name. The status is 2 all the same.
  cases.push_back({"AGraphCheckIsNotChecks",
                   {hold},
                   {"check", "-Wno-trap", "HOLD.STF"},
                   "",
                   2,
                   "",
                   "-W: 'trap' is a warning of stf graph, not of stf check\n"
                   "Run with --help for more information.\n",
                   {{"HOLD.STF", kHoldBelow}}});
  // With "-" the table comes from the fourth field and no file exists before or after. The report
  // must be the same as for the file, with <stdin> in place of its name.
  cases.push_back({"CheckFromStandardInput",
                   {},
                   {"check", "-"},
                   kHoldBelow,
                   0,
                   "",
                   [] {
                     std::string report = kHoldReport;
                     // The colon is part of the search text, so 9 characters are replaced. The
                     // loop ends because "<stdin>:" does not contain "HOLD.STF:".
                     for (std::size_t at; (at = report.find("HOLD.STF:")) != std::string::npos;)
                       report.replace(at, 9, "<stdin>:");
                     // The summary is added after the renaming and so already carries the new
                     // name. The lambda is called on the spot, and its result is the expected
                     // standard error.
                     return report + "<stdin>: 0 errors, 2 warnings\n";
                   }(),
                   {}});

  // stf explain on the traffic-light example.
  cases.push_back({"ExplainTheSpecificLineOverTheCatchAll",
                   {traffic},
                   {"explain", "TRAFFIC.STF", "12", "0x30"},
                   "",
                   0,
                   "address 12 = 0x0C = 001100: 0x48 = 01001000\n"
                   "  decided by line 8: 0011XX 01001000   main yellow, timer done: to all red\n"
                   "  over line 7: 001XXX 00101000   main yellow: stay\n"
                   "  over the default 01000000\n"
                   "\n"
                   "address 48 = 0x30 = 110000: 0x40 = 01000000\n"
                   "  no line matches it: the default 01000000 (line 3)\n",
                   "",
                   {{"TRAFFIC.STF", traffic.second}}});
  // Under many earlier matching lines: the newest eight and the oldest, the rest counted.
  {
    std::string table = "Every line\r\nmatches\r\n 4 00000000\r\n";
    for (int k = 0; k < 12; ++k) table += "XXXX 000" + std::string(k & 16 ? "1" : "0") +
                                           (k & 8 ? "1" : "0") + (k & 4 ? "1" : "0") +
                                           (k & 2 ? "1" : "0") + (k & 1 ? "1" : "0") + "\r\n";
    std::string out = "address 0 = 0x0 = 0000: 0x0B = 00001011\n"
                      "  decided by line 15: XXXX 00001011\n";
    for (int line = 14; line >= 7; --line)
      out += "  over line " + std::to_string(line) + ": XXXX 0000" +
             std::string((line - 4) & 8 ? "1" : "0") + ((line - 4) & 4 ? "1" : "0") +
             ((line - 4) & 2 ? "1" : "0") + ((line - 4) & 1 ? "1" : "0") + "\n";
    out += "  over 2 more lines that match it, lines 5 to 6\n"
           "  over line 4: XXXX 00000000\n"
           "  over the default 00000000\n";
    cases.push_back({"ExplainUnderManyLines", {{"MANY.STF", table}}, {"explain", "MANY.STF", "0"},
                     "", 0, out, "", {{"MANY.STF", table}}});
  }
  cases.push_back({"ExplainALinePartlyOverridden",
                   {traffic},
                   {"explain", "TRAFFIC.STF", "--line", "7"},
                   "",
                   0,
                   "line 7: 001XXX 00101000   main yellow: stay\n"
                   "  matches 8 addresses: 001XXX\n"
                   "  decides 4: 0010XX\n"
                   "  line 8 takes 4: 0011XX\n",
                   "",
                   {{"TRAFFIC.STF", traffic.second}}});
  // The expected listing is a file of its own and follows from the example table, so the two have
  // to be changed together.
  cases.push_back({"ExplainEveryAddress",
                   {traffic},
                   {"explain", "TRAFFIC.STF", "--listing"},
                   "",
                   0,
                   repository_file("tests/expected", "TRAFFIC.listing"),
                   "",
                   {{"TRAFFIC.STF", traffic.second}}});
  // 0b110111 is 32 + 16 + 4 + 2 + 1 = 55. The answer gives the address in all three notations,
  // whichever one was typed; decimal and hex input are covered above.
  cases.push_back({"ExplainBinaryAddress",
                   {traffic},
                   {"explain", "TRAFFIC.STF", "0b110111"},
                   "",
                   0,
                   "address 55 = 0x37 = 110111: 0x40 = 01000000\n"
                   "  no line matches it: the default 01000000 (line 3)\n",
                   "",
                   {{"TRAFFIC.STF", traffic.second}}});
  // Six address lines give 0 to 63, so 64 is the first number past the end. It is refused with
  // status 2 and not wrapped round to address 0.
  cases.push_back({"AddressOutOfRange",
                   {traffic},
                   {"explain", "TRAFFIC.STF", "64"},
                   "",
                   2,
                   "",
                   "stf explain: '64' is not an address of TRAFFIC.STF (0 to 63; decimal, 0x hex "
                   "or 0b binary)\n",
                   {{"TRAFFIC.STF", traffic.second}}});
  // A digit that its base does not have makes no address, however near the rest is.
  const struct {
    // Completes the case name, so each notation fails under a name of its own.
    const char* base;
    // The wrong digit stands last on purpose: a reader that stopped there would take 0b102 as 2,
    // 1a as 1 and 0x3g as 3, all of them addresses of this table.
    const char* address;
  } other_digits[] = {{"Binary", "0b102"}, {"Decimal", "1a"}, {"Hex", "0x3g"}};
  // The good address 0b11 comes first, yet standard output is expected to be empty: every address
  // is checked before the first one is explained.
  for (const auto& d : other_digits)
    cases.push_back({std::string("AddressWithADigitNotOf") + d.base,
                     {traffic},
                     {"explain", "TRAFFIC.STF", "0b11", d.address},
                     "",
                     2,
                     "",
                     std::string("stf explain: '") + d.address +
                         "' is not an address of TRAFFIC.STF (0 to 63; decimal, 0x hex or 0b "
                         "binary)\n",
                     {{"TRAFFIC.STF", traffic.second}}});
  cases.push_back({"NotAStateTableLine",
                   {traffic},
                   {"explain", "TRAFFIC.STF", "--line", "3"},
                   "",
                   2,
                   "",
                   "stf explain: line 3 is not a state table line of TRAFFIC.STF (lines 4 to 16)\n",
                   {{"TRAFFIC.STF", traffic.second}}});
  // Values of --line that are no number at all. These messages name the option and point to
  // --help, while a number that is only wrong for this table, as in the case above, is answered
  // with the table's name.
  const struct {
    const char* name;
    // The twenty nines are more than 64 bits can hold, so an overflow must be refused, not wrapped
    // into some line number. In 7x the leading 7 would be a valid line of the table, so the whole
    // text has to be a number.
    const char* line;
    const char* message;
  } not_lines[] = {
      {"LineEmpty", "", "--line: an empty value says nothing"},
      {"LineTooLarge", "99999999999999999999",
       "--line: '99999999999999999999' is not a line number"},
      {"LineNotDecimal", "7x", "--line: '7x' is not a line number"},
  };
  for (const auto& c : not_lines)
    cases.push_back({c.name,
                     {traffic},
                     {"explain", "TRAFFIC.STF", "--line", c.line},
                     "",
                     2,
                     "",
                     std::string(c.message) + "\nRun with --help for more information.\n",
                     {{"TRAFFIC.STF", traffic.second}}});
  // A table alone asks for nothing. The call is refused with status 2 instead of falling back to
  // the listing.
  cases.push_back({"NothingToExplain",
                   {traffic},
                   {"explain", "TRAFFIC.STF"},
                   "",
                   2,
                   "",
                   "explain: give addresses, --line L or --listing (one of them)\n"
                   "Run with --help for more information.\n",
                   {{"TRAFFIC.STF", traffic.second}}});
  // A table in the language: rows that never take effect, one that matches the very
  // addresses an earlier one does, one that would decide addresses declared unused. The
  // first row, '*' alone, names no address in particular and is not told of them.
  const std::string rows =
      "stf 2\nin  s A3-A2\nin  go A1\nin  btn A0\nout n D7-D6\nout lamp D0\ndefault n=3\n"
      "* : n=s\n"
      "s=1..2 if go || btn : n=s+1, lamp\n"
      "s=2..3 btn : n=1\n"
      "s={1,2} if go || btn : lamp\n"
      "s=3 : n=2\n"
      "s=0b0X : lamp\n"
      "unused s=3\n";
  const std::string row9 =
      "R.stf:9:1: warning: line 9 never takes effect: every address it matches is decided by "
      "line 11 and line 13 [-Wshadowed]\n"
      "    s=1..2 if go || btn : n=s+1, lamp\n"
      "    ^\n"
      "R.stf:10:1: warning: line 10 never takes effect: every address it matches is decided by "
      "unused and line 11 [-Wshadowed]\n"
      "    s=2..3 btn : n=1\n"
      "    ^\n";
  const std::pair<std::string, std::string> language{"R.stf", rows};
  cases.push_back({"LanguageRowWarnings",
                   {language},
                   {"check", "R.stf"},
                   "",
                   0,
                   "",
                   row9 +
                       "R.stf:11:1: warning: the same conditions as line 9: both match s=1 btn=1, "
                       "s=1 go=1, s=2 btn=1 and s=2 go=1 (6 addresses) [-Wduplicate]\n"
                       "    s={1,2} if go || btn : lamp\n"
                       "    ^\n"
                       "R.stf:12:1: warning: line 12 would decide 4 addresses declared unused, "
                       "which hold the default word instead: s=3 [-Wunused-decided]\n"
                       "    s=3 : n=2\n"
                       "    ^\n"
                       "R.stf: 0 errors, 4 warnings\n",
                   kept({language})});
  // Without unused-decided, a row that only `unused` overrides is shadowed.
  cases.push_back({"LanguageUnusedDecidedOff",
                   {language},
                   {"check", "R.stf", "-Wno-unused-decided", "-Wno-duplicate"},
                   "",
                   0,
                   "",
                   row9 +
                       "R.stf:12:1: warning: line 12 never takes effect: every address it matches "
                       "is decided by unused [-Wshadowed]\n"
                       "    s=3 : n=2\n"
                       "    ^\n"
                       "R.stf: 0 errors, 3 warnings\n",
                   kept({language})});
  // A row that decides some addresses and would decide unused ones; its words there are
  // never worked out, so a value that would not fit them is no error of the table. The
  // row of '*' alone would decide s=3 go=0 and is not told.
  const std::pair<std::string, std::string> reaching{
      "U.stf",
      "stf 2\nin s A3-A2\nin go A1-A0\nout n D7-D6\ndefault n=3\n* : n=0\ns=0 : n=1\n"
      "s=1..3 go=0b1X : n=s+1\nunused s=3 go=0b1X\nunused s=3 go=0\n"};
  cases.push_back({"LanguageRowReachingIntoUnused",
                   {reaching},
                   {"check", "U.stf", "-Wno-default"},
                   "",
                   0,
                   "",
                   "U.stf:8:1: warning: line 8 would decide 2 addresses declared unused, which "
                   "hold the default word instead: s=3 go=0b1X [-Wunused-decided]\n"
                   "    s=1..3 go=0b1X : n=s+1\n"
                   "    ^\n"
                   "U.stf: 0 errors, 1 warning\n",
                   kept({reaching})});
  // A value that does not fit is an error of the table, whatever the warnings.
  const std::pair<std::string, std::string> too_big{
      "E.stf", "stf 2\nin a A3-A0\nout o D7-D0\na=1 : o=256\n"};
  // Eight data lines hold 0 to 255, so 256 is the first value too large. The caret stands at the
  // assignment, column 7, and the message adds an address where it happens. No flag follows in
  // brackets, as no switch turns this off, and the status is 1 as for other errors in a table.
  cases.push_back({"LanguageValueThatDoesNotFitIsAnError",
                   {too_big},
                   {"check", "E.stf", "-Wno-default", "-Wno-shadowed", "-Wno-duplicate",
                    "-Wno-unused-decided"},
                   "",
                   1,
                   "",
                   "E.stf:4:7: error: 'o' = 256 does not fit (8 lines: 0 to 255) at address 0x1 "
                   "(a=1)\n"
                   "    a=1 : o=256\n"
                   "          ^\n"
                   "E.stf: 1 error, 0 warnings\n",
                   kept({too_big})});
  return cases;
}

}  // namespace stf::testing
