// The cases of tables in the language, as data: a table built and lowered, every kind
// of mistake in one run at its line and column, includes with the chain that leads to a
// mistake, and explain naming rows by their lines and addresses and words by their
// fields. (diff, graph and check of such tables are with their commands' cases.)
#include "tests/stf_cases.h"

namespace stf::testing {
namespace {

// A state machine with a guard, an active-low field, a default and unused states.
const std::string kLamps =
    "stf 2\ntitle Lamps\nin  s A3-A2\nin  go A1\nin  btn A0\nout n D7-D6\nout lamp D0\n"
    "out !busy D1\ndefault n=3\n* : n=s\ns=1..2 if go || btn : n=s+1, lamp\nunused s=3\n";
const std::string kLampsHex = "02 02 02 02 42 83 83 83 82 C3 C3 C3 C2 C2 C2 C2\r\n\r\n";
// The same table in plain form: title, blank line, then the count of address lines with the
// default word. The seven patterns don't overlap and cover 12 addresses; 11XX has no row, because
// the unused state s=3 is left to the default word. Each row ends with the line of kLamps it came
// from, so adding or removing a line above the rows there changes these numbers, as well as the
// ones the explain cases expect.
const std::string kLampsPlain =
    "Lamps\r\n\r\n 4 11000010\r\n"
    "00XX 00000010   line 10\r\n"
    "0100 01000010   line 10\r\n"
    "1000 10000010   line 10\r\n"
    "0101 10000011   line 11\r\n"
    "011X 10000011   line 11\r\n"
    "1001 11000011   line 11\r\n"
    "101X 11000011   line 11\r\n";

// One mistake of each kind a language table can have, each at its own line.
const std::string kMistakes =
    "stf 2\ntitle Every mistake\n"
    "in  s   A3-A1\n"
    "in  b   A1\n"  // 4: overlaps s
    "out o   D7-D4\n"
    "out o   D3\n"   // 6: declared twice
    "in  big A20\n"  // 7: no such line
    "let K = 2\n"
    "let Z = K / (K - 2)\n"  // 9: division by zero, though unused
    "let T = [1, 2]\n"
    "s=9 : o=1\n"            // 11: does not fit
    "s=5..3 : o=1\n"         // 12: reversed
    "s=0b1X : o=1\n"         // 13: pattern too short
    "nope : o=1\n"           // 14: unknown name
    "o=1 : o=1\n"            // 15: a condition on an out field
    "s=1 : o=T[s + 1]\n"     // 16: index out of range
    "s=2 : o=16\n"           // 17: does not fit, at an address
    "s=3 : o=K % (s - 3)\n"  // 18: remainder by zero
    "A7=1 : o=1\n"           // 19: above N
    "s=4 : o=(1\n";          // 20: a syntax error
// What stands on the error output for kMistakes, without the closing count, since build, lower and
// check each end with their own. It holds 14 errors; the two notes belong to the errors before
// them and are not counted. A column points at the offending part: the operator for a division,
// the value for a misfit, one past the last character for the unclosed parenthesis. Field s starts
// at A1, so s=1 is reported at address 0x2 and s=3 at 0x6. The rejected A20 does not raise N,
// which stays 4 from A3.
const std::string kMistakesReport =
    "E.stf:4:9: error: 'b' overlaps 's' (A1)\n"
    "    in  b   A1\n"
    "            ^\n"
    "E.stf:3:5: note: 's' is declared here\n"
    "    in  s   A3-A1\n"
    "        ^\n"
    "E.stf:6:5: error: 'o' is declared twice\n"
    "    out o   D3\n"
    "        ^\n"
    "E.stf:5:5: note: declared first here\n"
    "    out o   D7-D4\n"
    "        ^\n"
    "E.stf:7:9: error: address lines are A0 to A19, found A20\n"
    "    in  big A20\n"
    "            ^\n"
    "E.stf:9:11: error: division by zero\n"
    "    let Z = K / (K - 2)\n"
    "              ^\n"
    "E.stf:11:3: error: 9 does not fit 's' (3 lines: 0 to 7)\n"
    "    s=9 : o=1\n"
    "      ^\n"
    "E.stf:12:3: error: the range 5..3 is reversed (write the low bound first)\n"
    "    s=5..3 : o=1\n"
    "      ^\n"
    "E.stf:13:3: error: the pattern has 2 digits but 's' has 3 lines\n"
    "    s=0b1X : o=1\n"
    "      ^\n"
    "E.stf:14:1: error: unknown name 'nope'\n"
    "    nope : o=1\n"
    "    ^\n"
    "E.stf:15:1: error: 'o' is an out field: conditions test in fields\n"
    "    o=1 : o=1\n"
    "    ^\n"
    "E.stf:16:9: error: index 2 is outside the list 'T' (0 to 1) at address 0x2 (s=1)\n"
    "    s=1 : o=T[s + 1]\n"
    "            ^\n"
    "E.stf:17:7: error: 'o' = 16 does not fit (4 lines: 0 to 15) at address 0x4 (s=2)\n"
    "    s=2 : o=16\n"
    "          ^\n"
    "E.stf:18:11: error: remainder by zero at address 0x6 (s=3)\n"
    "    s=3 : o=K % (s - 3)\n"
    "              ^\n"
    "E.stf:19:1: error: A7 is above the table's address lines (N = 4: A0 to A3)\n"
    "    A7=1 : o=1\n"
    "    ^\n"
    "E.stf:20:11: error: expected ')', found the end of the line\n"
    "    s=4 : o=(1\n"
    "              ^\n";

// A table whose include includes a file with a mistake and a way back to the table.
const std::vector<std::pair<std::string, std::string>> kIncluding = {
    {"I.stf", "stf 2\nin a A3-A0\nout o D7-D0\ninclude \"inc/one.stf\"\na=1 : o=1\n"},
    {"inc/", ""},
    {"inc/one.stf", "include \"two.stf\"\n"},
    {"inc/two.stf", "a=2 : o=zz\ninclude \"../I.stf\"\n"},
};

}  // namespace

// Each case gives, in order, its name, the files to start from, the arguments, standard input, the
// exit status, standard output, error output and the files expected afterwards, where nullopt
// marks one that must not exist. The statuses follow a pattern: 0 for success, warnings included,
// 1 when the table has errors, and 2 when the command refuses a request, such as lowering a plain
// table. The strings above must be initialised before this is called, so it must not run from
// another file's static initialiser.
std::vector<StfCase> language_cases() {
  const std::pair<std::string, std::string> lamps{"L.stf", kLamps};
  std::vector<StfCase> cases;
  // With no -o and no -f, build writes Intel-free hex text to a file named after the table, L.hex,
  // and says nothing on either output.
  cases.push_back({"BuildsAGuardAnActiveLowFieldAndUnusedStates",
                   {lamps},
                   {"build", "L.stf"},
                   "",
                   0,
                   "",
                   "",
                   {{"L.stf", kLamps}, {"L.hex", kLampsHex}}});
  cases.push_back({"VerboseCountsRows",
                   {lamps},
                   {"build", "L.stf", "-o", "L.img", "-f", "bin", "-v"},
                   "",
                   0,
                   "L.stf: N = 4, 2 rows, 16 values written to L.img\n",
                   "",
                   {{"L.stf", kLamps},
                    {"L.img", std::string("\x02\x02\x02\x02\x42\x83\x83\x83\x82\xC3\xC3\xC3"
                                          "\xC2\xC2\xC2\xC2")}}});
  // The chain line comes before the error and names the line of the include, while the position
  // itself is in the included file. The closing count names the table given on the command line.
  // Though T.stf declares no fields of its own, this is the one error reported.
  cases.push_back(
      {"IncludedFileWithoutTheFirstLine",
       {{"T.stf", "stf 2\ninclude \"more.stf\"\n"}, {"more.stf", "stf 2\nin a A3-A0\n"}},
       {"build", "T.stf"},
       "",
       1,
       "",
       "in file included from T.stf:2\n"
       "more.stf:1:1: error: an included file holds declarations and rows, without the "
       "'stf 2' line\n"
       "    stf 2\n"
       "    ^\n"
       "T.stf: 1 error, no image written\n",
       {{"T.stf", "stf 2\ninclude \"more.stf\"\n"}, {"more.stf", "stf 2\nin a A3-A0\n"}}});
  // A dash as the input reads the table from the fourth member of the case, and a dash after -o
  // sends the image to standard output. The bytes must equal those of L.hex above, and no file is
  // left behind.
  cases.push_back(
      {"FromStandardInput", {}, {"build", "-", "-o", "-"}, kLamps, 0, kLampsHex, "", {}});
  // Without -o, lower prints the plain table, unlike build, which picks a file name of its own.
  cases.push_back({"LowerToStandardOutput",
                   {lamps},
                   {"lower", "L.stf"},
                   "",
                   0,
                   kLampsPlain,
                   "",
                   {{"L.stf", kLamps}}});
  // The console compiler's own table, named as it asks for it.
  cases.push_back({"LowerToAFile",
                   {lamps},
                   {"lower", "L.stf", "-o", "LAMPS.STF"},
                   "",
                   0,
                   "",
                   "",
                   {{"L.stf", kLamps}, {"LAMPS.STF", kLampsPlain}}});
  // A number that cannot fit its field is an error in the row, even where the row decides
  // no address: its guard never holds, a condition is wrong, or the default is never used.
  {
    const std::string unfit =
        "stf 2\nin a A3-A0\nout o D3-D0\ndefault o=99\n* : o=1\na=3 if a > 5 : o=40\n"
        "a=1..20 : o=2+30\n";
    // These messages name no address, unlike the one for o=16 in kMistakesReport, because no
    // address takes these values. The nullopt for U.hex checks that a failed build leaves no
    // image.
    cases.push_back({"NumbersThatCannotFitWhereNoAddressTakesThem",
                     {{"U.stf", unfit}},
                     {"build", "U.stf"},
                     "",
                     1,
                     "",
                     "U.stf:4:9: error: 'o' = 99 does not fit (4 lines: 0 to 15)\n"
                     "    default o=99\n"
                     "            ^\n"
                     "U.stf:6:16: error: 'o' = 40 does not fit (4 lines: 0 to 15)\n"
                     "    a=3 if a > 5 : o=40\n"
                     "                   ^\n"
                     "U.stf:7:6: error: 20 does not fit 'a' (4 lines: 0 to 15)\n"
                     "    a=1..20 : o=2+30\n"
                     "         ^\n"
                     "U.stf:7:11: error: 'o' = 32 does not fit (4 lines: 0 to 15)\n"
                     "    a=1..20 : o=2+30\n"
                     "              ^\n"
                     "U.stf: 4 errors, no image written\n",
                     {{"U.stf", unfit}, {"U.hex", std::nullopt}}});
  }
  // Tests name fields, which a plain table has not: they are left out, and said to be.
  {
    const std::string tested =
        "stf 2\nin a A3-A0\nout o D7-D0\n* : o=a\ntest \"one\"\n  a=1 -> o=1\nend\n"
        "test \"two\"\n  a=2 -> o=2\nend\n";
    std::string plain = "\r\n\r\n 4 00000000\r\n";  // as stf2hex reads its tables
    for (int a = 0; a < 16; ++a) {
      std::string bits;
      for (int k = 3; k >= 0; --k) bits += (a >> k & 1) ? '1' : '0';
      std::string word;
      // The word is eight digits wide while a stays below 16, so its upper four digits are 0.
      for (int k = 7; k >= 0; --k) word += (a >> k & 1) ? '1' : '0';
      plain += bits + " " + word + "   line 4\r\n";
    }
    // Leaving out the tests is a note on the error output and not a failure: the status is 0 and
    // the table is still written. T.stf and T.STF are expected with different contents, so the
    // case relies on a file system that tells upper and lower case apart.
    cases.push_back({"LowerTellsOfTheTestsItLeaves",
                     {{"T.stf", tested}},
                     {"lower", "T.stf", "-o", "T.STF"},
                     "",
                     0,
                     "",
                     "T.stf: note: its 2 tests are not in the plain table, which has no fields "
                     "to name: run them with 'stf test T.stf'\n",
                     {{"T.stf", tested}, {"T.STF", plain}}});
  }
  // A field on A2-A0 makes N = 3, one short of the smallest plain table. The table has no mistake
  // in itself, so this is a refusal with status 2 and no source line is quoted. A3 in the advice
  // is the fourth address line, which would bring N to 4.
  cases.push_back({"LowerRefusesFewerThanFourLines",
                   {{"S.stf", "stf 2\nin s A2-A0\nout o D7-D0\n* : o=s\n"}},
                   {"lower", "S.stf"},
                   "",
                   2,
                   "",
                   "stf lower: S.stf has no plain form: the table has 3 address lines and a plain "
                   "table has 4 to 14: declare a field for the pins up to A3\n",
                   {{"S.stf", "stf 2\nin s A2-A0\nout o D7-D0\n* : o=s\n"}}});
  // The refusal rests on the first line of the file and not on its name, and the input must be
  // left as it was.
  cases.push_back(
      {"LowerRefusesAPlainTable",
       {{"SMALL.STF", kStfSmall}},
       {"lower", "SMALL.STF"},
       "",
       2,
       "",
       "stf lower: SMALL.STF is a plain table already (its first line is not 'stf 2')\n",
       {{"SMALL.STF", kStfSmall}}});
  // The report is the same as from build, and only the closing line differs. The file named by -o
  // must not be created, not even empty.
  cases.push_back({"LowerRefusesATableWithErrors",
                   {{"E.stf", kMistakes}},
                   {"lower", "E.stf", "-o", "E.STF"},
                   "",
                   1,
                   "",
                   kMistakesReport + "E.stf: 14 errors, nothing written\n",
                   {{"E.stf", kMistakes}, {"E.STF", std::nullopt}}});
  // All 14 mistakes must come out of a single run: bad declarations, a syntax error and values
  // that fail only at some address do not hide one another. E.hex is the name build would have
  // used by default.
  cases.push_back({"EveryMistakeInOneRun",
                   {{"E.stf", kMistakes}},
                   {"build", "E.stf"},
                   "",
                   1,
                   "",
                   kMistakesReport + "E.stf: 14 errors, no image written\n",
                   {{"E.stf", kMistakes}, {"E.hex", std::nullopt}}});
  // The warnings of check, each at its row: one shadowed in an included file, addresses
  // left to the default that `unused` does not name.
  const std::vector<std::pair<std::string, std::string>> warned = {
      {"W.stf",
       "stf 2\nin a A3-A0\nout o D7-D0\ndefault o=7\ninclude \"w.stf\"\n"
       "a=0..11 if a != 3 : o=2\nunused a=12..14\n"},
      {"w.stf", "a=1 : o=3\n"}};
  cases.push_back({"CheckWarnsOfRowsAndTheDefault",
                   warned,
                   {"check", "W.stf"},
                   "",
                   0,
                   "",
                   "W.stf:4:9: warning: 2 addresses hold the default word and no 'unused' names "
                   "them: a=3 and a=15 [-Wdefault]\n"
                   "    default o=7\n"
                   "            ^\n"
                   "in file included from W.stf:5\n"
                   "w.stf:1:1: warning: w.stf:1 never takes effect: every address it matches is "
                   "decided by line 6 [-Wshadowed]\n"
                   "    a=1 : o=3\n"
                   "    ^\n"
                   "W.stf: 0 errors, 2 warnings\n",
                   kept(warned)});
  // -Wno-default silences the first warning altogether, so -Werror has just the shadowed row to
  // raise. It is then counted as an error, its tag becomes -Werror=shadowed, and the status turns
  // to 1.
  cases.push_back({"CheckWarningsMadeErrors",
                   warned,
                   {"check", "W.stf", "-Werror", "-Wno-default"},
                   "",
                   1,
                   "",
                   "in file included from W.stf:5\n"
                   "w.stf:1:1: error: w.stf:1 never takes effect: every address it matches is "
                   "decided by line 6 [-Werror=shadowed]\n"
                   "    a=1 : o=3\n"
                   "    ^\n"
                   "W.stf: 1 error, 0 warnings\n",
                   kept(warned)});
  // check writes no image, so its closing line gives both counts, even when there are no warnings.
  cases.push_back({"CheckTellsTheErrors",
                   {{"E.stf", kMistakes}},
                   {"check", "E.stf"},
                   "",
                   1,
                   "",
                   kMistakesReport + "E.stf: 14 errors, 0 warnings\n",
                   kept({{"E.stf", kMistakes}})});
  // The chain is printed from the nearest include outwards: one.stf:1 first, then I.stf:4. Paths
  // are taken from the directory of the file that includes, so "two.stf" is found in inc/ and
  // "../I.stf" leads back to the table. The cycle is reported where it closes, after the unknown
  // name on the line before, which shows that reading goes on past a mistake. The table must stay
  // the first entry of kIncluding, as the expected files take it by index.
  cases.push_back({"IncludeChainLeadsToEachMistake",
                   kIncluding,
                   {"build", "I.stf"},
                   "",
                   1,
                   "",
                   "in file included from inc/one.stf:1\n"
                   "in file included from I.stf:4\n"
                   "inc/two.stf:1:9: error: unknown name 'zz'\n"
                   "    a=2 : o=zz\n"
                   "            ^\n"
                   "in file included from inc/one.stf:1\n"
                   "in file included from I.stf:4\n"
                   "inc/two.stf:2:9: error: '../I.stf' makes a cycle of includes: it is I.stf, "
                   "which leads here\n"
                   "    include \"../I.stf\"\n"
                   "            ^\n"
                   "I.stf: 2 errors, no image written\n",
                   {{"I.stf", kIncluding[0].second}}});
  cases.push_back(
      {"IncludedRowsTakeTheirPlace",
       {{"T.stf",
         "stf 2\nin a A3-A0\nout o D7-D1\n* : o=1\ninclude \"rows.stf\"\n"
         "a=15 : o=4\n"},
        {"rows.stf", "out p D0\na=0b1XXX : o=2 p\n"}},
       {"build", "T.stf", "-f", "bin", "-o", "-"},
       "",
       0,
       std::string(8, '\x02') + std::string(7, '\x05') + "\x08",
       "",
       {{"T.stf", "stf 2\nin a A3-A0\nout o D7-D1\n* : o=1\ninclude \"rows.stf\"\na=15 : o=4\n"},
        {"rows.stf", "out p D0\na=0b1XXX : o=2 p\n"}}});
  // The entry "d.stf/" with its closing slash makes a directory, which differs from the table
  // D.stf only in case. The two includes fail for different reasons, and the first failure does
  // not keep the second from being reported.
  cases.push_back({"IncludeThatIsNoFile",
                   {{"D.stf", "stf 2\ninclude \"d.stf\"\ninclude \"none.stf\"\n"}, {"d.stf/", ""}},
                   {"build", "D.stf"},
                   "",
                   1,
                   "",
                   "D.stf:2:9: error: cannot include 'd.stf': it is a directory\n"
                   "    include \"d.stf\"\n"
                   "            ^\n"
                   "D.stf:3:9: error: cannot include 'none.stf': No such file or directory\n"
                   "    include \"none.stf\"\n"
                   "            ^\n"
                   "D.stf: 2 errors, no image written\n",
                   {{"D.stf", "stf 2\ninclude \"d.stf\"\ninclude \"none.stf\"\n"}}});
  // Only `stf 2` alone on the first line makes a table in the language.
  const std::string almost = "stf 2x\nsecond\n 4 00000001\n1XXX 00000010\n";
  // Read as a plain table, "stf 2x" and "second" are just its two heading lines. The default word
  // 01 fills addresses 0 to 7 and the one row gives 02 to 8 to 15. Plain line feeds are accepted
  // here, though lower writes CR LF.
  cases.push_back({"AnyOtherFirstLineIsAPlainTable",
                   {{"P.stf", almost}},
                   {"build", "P.stf", "-o", "-"},
                   "",
                   0,
                   "01 01 01 01 01 01 01 01 02 02 02 02 02 02 02 02\r\n\r\n",
                   "",
                   {{"P.stf", almost}}});
  // explain names rows by their lines: the deciding row, the earlier ones it overrides.
  cases.push_back({"ExplainAddresses",
                   {lamps},
                   {"explain", "L.stf", "5", "0xC"},
                   "",
                   0,
                   "address 5 = 0x5 = 0101: 0x83 = 10000011\n"
                   "  s=1 go=0 btn=1 -> n=2 lamp\n"
                   "  decided by line 11: s=1..2 if go || btn : n=s+1, lamp\n"
                   "  over line 10: * : n=s\n"
                   "  over the default word\n"
                   "\n"
                   "address 12 = 0xC = 1100: 0xC2 = 11000010\n"
                   "  s=3 go=0 btn=0 -> n=3\n"
                   "  no row decides it: the default word\n",
                   "",
                   kept({lamps})});
  // The counts must add up to the 16 addresses matched: 6 + 4 + 6. The groups listed may overlap,
  // so their sizes can't simply be added: the three after "decides" hold 0 and 8, 0 to 3, and 0
  // and 4, which together are the six addresses 0, 1, 2, 3, 4 and 8.
  cases.push_back({"ExplainARow",
                   {lamps},
                   {"explain", "L.stf", "--line", "10"},
                   "",
                   0,
                   "line 10: * : n=s\n"
                   "  matches 16 addresses: *\n"
                   "  decides 6: s=0bX0 go=0 btn=0, s=0 and s=0b0X go=0 btn=0\n"
                   "  unused takes 4: s=3\n"
                   "  line 11 takes 6: s=1 btn=1, s=1 go=1, s=2 btn=1 and s=2 go=1\n",
                   "",
                   kept({lamps})});
  cases.push_back({"ExplainALineWithoutARow",
                   {lamps},
                   {"explain", "L.stf", "--line", "2"},
                   "",
                   2,
                   "",
                   "stf explain: line 2 of L.stf holds no row\n",
                   kept({lamps})});
  // The unused line stands after the row for 8 to 15 and takes 15 from it. With no default
  // declared, that address holds 00.
  const std::vector<std::pair<std::string, std::string>> listed = {
      {"T.stf", "stf 2\nin a A3-A0\nout o D7-D1\n* : o=1\ninclude \"rows.stf\"\n"},
      {"rows.stf", "out p D0\na=0b1XXX : o=2 p\nunused a=15\n"}};
  cases.push_back({"ExplainListing",
                   listed,
                   {"explain", "T.stf", "--listing"},
                   "",
                   0,
                   "0x0 0000 0x02 00000010 line 4: a=0 -> o=1\n"
                   "0x1 0001 0x02 00000010 line 4: a=1 -> o=1\n"
                   "0x2 0010 0x02 00000010 line 4: a=2 -> o=1\n"
                   "0x3 0011 0x02 00000010 line 4: a=3 -> o=1\n"
                   "0x4 0100 0x02 00000010 line 4: a=4 -> o=1\n"
                   "0x5 0101 0x02 00000010 line 4: a=5 -> o=1\n"
                   "0x6 0110 0x02 00000010 line 4: a=6 -> o=1\n"
                   "0x7 0111 0x02 00000010 line 4: a=7 -> o=1\n"
                   "0x8 1000 0x05 00000101 rows.stf:2: a=8 -> o=2 p\n"
                   "0x9 1001 0x05 00000101 rows.stf:2: a=9 -> o=2 p\n"
                   "0xA 1010 0x05 00000101 rows.stf:2: a=10 -> o=2 p\n"
                   "0xB 1011 0x05 00000101 rows.stf:2: a=11 -> o=2 p\n"
                   "0xC 1100 0x05 00000101 rows.stf:2: a=12 -> o=2 p\n"
                   "0xD 1101 0x05 00000101 rows.stf:2: a=13 -> o=2 p\n"
                   "0xE 1110 0x05 00000101 rows.stf:2: a=14 -> o=2 p\n"
                   "0xF 1111 0x00 00000000 default: a=15 -> o=0\n",
                   "",
                   kept(listed)});
  // A guarded row of one address costs steps for its address, not for the whole space:
  // four thousand of them stay far inside the budget.
  {
    // Fourteen address lines make 16384 addresses. Testing 4000 guards at each of them would take
    // over 65 million steps, against 4000 when each row looks only at its own address.
    std::string guarded = "stf 2\nin a A13-A0\nout o D7-D0\n";
    for (int row = 0; row < 4000; ++row)
      guarded += "a=" + std::to_string(row) + " if a > 0 : o=1\n";
    // Built by count, since the image is mostly zero bytes and a literal would end at the first
    // one.
    std::string image(16384, '\0');
    // Starts at 1 because the row for address 0 has the guard a > 0, which is false there, so that
    // byte keeps the default 0. Addresses from 4000 up have no row.
    for (std::size_t a = 1; a < 4000; ++a) image[a] = '\x01';
    cases.push_back({"ManyGuardedRowsOfOneAddress",
                     {{"G.stf", guarded}},
                     {"build", "G.stf", "-f", "bin", "-o", "-"},
                     "",
                     0,
                     image,
                     "",
                     {{"G.stf", guarded}}});
  }
  return cases;
}

}  // namespace stf::testing
