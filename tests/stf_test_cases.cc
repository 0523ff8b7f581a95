// The cases of tests and simulation, as data: tests that pass and fail (each failed step
// at its line, with its address by its fields and the row that decides it), each step
// form, clocked and unclocked tables, mistakes in tests at their columns and steps that
// cannot run, a plain table with a file of tests (and a mistake planted in it), build
// --test, and stf sim's table of fields, CSV steps, --cycles and its Value Change Dump.
#include "tests/stf_cases.h"

namespace stf::testing {
namespace {

// A two-bit counter whose out field n is clocked back into s, so one step's n is the next step's
// s. The address is s*2+go and the word n*2+hit. Row 8 holds the count, and row 9 overrides it
// while go is set. The expected outputs quote this text's line numbers (8, 9 and 11 for the first
// test), its ten steps and its image, so an added or removed line changes several cases.
const std::string kCounter =
    "stf 2\n"
    "title Counter\n"
    "in  s   A2-A1\n"
    "in  go  A0\n"
    "out n   D2-D1\n"
    "out hit D0\n"
    "clock s <- n\n"
    "*  : n=s\n"
    "go : n=(s + 1) % 4, hit\n"
    "\n"
    "test \"counts while go\"\n"
    "  go -> n=1 hit\n"
    "  -> n=2\n"
    "  !go -> n=2 !hit\n"
    "  for i in 3..4 { go -> n=i % 4 hit }\n"
    "  -> n=1\n"
    "end\n"
    "\n"
    "test \"reset and repeat\"\n"
    "  reset s=3\n"
    "  repeat 2 {\n"
    "    !go -> n=3\n"
    "  }\n"
    "  go -> n=0\n"
    "  reset\n"
    "  go -> n=1\n"
    "end\n";
const std::string kCounterMistaken =
    "stf 2\n"
    "title Counter\n"
    "in  s   A2-A1\n"
    "in  go  A0\n"
    "out n   D2-D1\n"
    "out hit D0\n"
    "clock s <- n\n"
    "*  : n=s\n"
    "go : n=(s + 1) % 3, hit\n"
    "\n"
    "test \"counts while go\"\n"
    "  go -> n=1 hit\n"
    "  -> n=2\n"
    "  !go -> n=2 !hit\n"
    "  for i in 3..4 { go -> n=i % 4 hit }\n"
    "  -> n=1\n"
    "end\n"
    "\n"
    "test \"reset and repeat\"\n"
    "  reset s=3\n"
    "  repeat 2 {\n"
    "    !go -> n=3\n"
    "  }\n"
    "  go -> n=0\n"
    "  reset\n"
    "  go -> n=1\n"
    "end\n";
// Without a `clock` line no out field feeds an in field. The last step sets nothing and still
// expects y=1: a keeps the 2 of the step before, and 3-2=1. So inputs are held between steps even
// where there is no state to carry.
const std::string kUnclocked =
    "stf 2\n"
    "in  a A1-A0\n"
    "out y D1-D0\n"
    "* : y=3 - a\n"
    "test \"each step alone\"\n"
    "  a=0 -> y=3\n"
    "  a=2 -> y=1\n"
    "  -> y=1\n"
    "end\n";
const std::string kTestMistakes =
    "stf 2\n"
    "in  a A1-A0\n"
    "out y D1-D0\n"
    "* : y=a\n"
    "test \"mistakes\"\n"
    "  y=1 -> y=1\n"
    "  a=1 -> a=1\n"
    "  }\n"
    "  a=1 -> y=nope\n"
    "  for a in 0..1 { -> y=a }\n"
    "  repeat 2 {\n"
    "end\n"
    "test \"mistakes\"\n"
    "end\n"
    "test \"open\"\n";
// Mistakes that reading cannot find, since they depend on a loop's values. In the first test i=0
// to 3 fit the two lines of a and pass, and i=4 does not fit. In the second the range runs
// downwards, so the test stops before its first step.
const std::string kRunMistakes =
    "stf 2\n"
    "in  a A1-A0\n"
    "out y D1-D0\n"
    "* : y=a\n"
    "test \"too big\"\n"
    "  for i in 0..4 { a=i -> y=i }\n"
    "end\n"
    "test \"reversed\"\n"
    "  for i in 3..1 { -> }\n"
    "end\n";
// A valid table without a test. Other cases build their input from it: one appends a test after
// its last newline, and one cuts it at the last "* :" to put in another row, so the row has to
// stay last and the text has to end with a newline.
const std::string kNoTests =
    "stf 2\n"
    "in  a A1-A0\n"
    "out y D1-D0\n"
    "* : y=a\n";
// Steps alone, without `test` and `end`, for stf sim. Against kCounter they make 1+2+2=5 steps:
// the reset takes none and sets s=1, `go` moves to 2, the two `!go` steps hold it there, and the
// loop runs go=0 and then go=1. The checks after `->` hold for the unmistaken counter.
const std::string kSteps =
    "reset s=1\n"
    "go\n"
    "repeat 2 { !go -> n=2 }\n"
    "for i in 0..1 { go=i -> hit=i }\n";
// A header that names one in field, with a comment after it, and then a row for each step. It
// gives three steps, go=1, 0, 1; a run asked for more has to go on from the last row.
const std::string kCsv =
    "go  # one column\n"
    "1\n"
    "0\n"
    "1\n";

}  // namespace

// Builds the whole list anew at each call and reads the two example files each time, so the
// expected text for TRAFFIC depends on the line numbers and words in those files. It also copies
// the strings above, which are built at program start: called from another file's static
// initializer, it could find them not yet constructed.
std::vector<StfCase> test_cases() {
  const std::string traffic = repository_file("examples", "TRAFFIC.STF");
  const std::string traffic_tests = repository_file("examples", "TRAFFIC.TESTS");
  // The side car's transition planted wrong: main green stays.
  std::string traffic_mistaken = traffic;
  // Old and new text are both 15 characters (6 of conditions, a blank, 8 of value), so nothing
  // after them moves and the line numbers stay true. Only D5 changes: with D7-D5 as the next
  // state, 001 becomes 000. Should the example no longer hold this exact text, find returns npos
  // and replace throws std::out_of_range, so the list is not built with an unplanted table.
  traffic_mistaken.replace(traffic_mistaken.find("00011X 00110000"), 15, "00011X 00010000");
  std::vector<StfCase> cases;

  // The values go by position: the case's name, the files put in place, the arguments, standard
  // input, the exit status, standard output, standard error, and the files there afterwards. That
  // last list is complete and in byte order of names, so a file left behind by mistake fails the
  // case. The ten steps are six in the first test (1+1+1+2+1) and four in the second (2+1+1).
  cases.push_back({"EveryTestPasses",
                   {{"C.stf", kCounter}},
                   {"test", "C.stf"},
                   "",
                   0,
                   "C.stf: 2 tests passed, 10 steps\n",
                   "",
                   {{"C.stf", kCounter}}});
  // A failed step does not end its test, and the state goes on from what the table gave, not from
  // what was expected. Step 4 is at s=2 and gets n=0 instead of 3, so step 5 reads address 1 (s=0,
  // go=1) rather than 7, and step 6 address 3. In the second test the reset after step 3 puts s
  // back to 0, so its step 4 passes again.
  cases.push_back({"EachFailedStepAtItsLine",
                   {{"C.stf", kCounterMistaken}},
                   {"test", "C.stf"},
                   "",
                   1,
                   "C.stf:15: test \"counts while go\", step 4: expected n=3, got 0 (address 0x5, "
                   "s=2 go=1, decided by line 9)\n"
                   "C.stf:15: test \"counts while go\", step 5: expected n=0, got 1 (address 0x1, "
                   "s=0 go=1, decided by line 9)\n"
                   "C.stf:16: test \"counts while go\", step 6: expected n=1, got 2 (address 0x3, "
                   "s=1 go=1, decided by line 9)\n"
                   "C.stf:24: test \"reset and repeat\", step 3: expected n=0, got 1 (address 0x7, "
                   "s=3 go=1, decided by line 9)\n"
                   "C.stf: 2 of 2 tests failed, 10 steps\n",
                   "",
                   {{"C.stf", kCounterMistaken}}});
  cases.push_back({"ExplainNamesTheRowTheTestNames",
                   {{"C.stf", kCounterMistaken}},
                   {"explain", "C.stf", "0x5"},
                   "",
                   0,
                   "address 5 = 0x5 = 101: 0x01 = 00000001\n"
                   "  s=2 go=1 -> n=0 hit\n"
                   "  decided by line 9: go : n=(s + 1) % 3, hit\n"
                   "  over line 8: *  : n=s\n"
                   "  over the default word\n",
                   "",
                   {{"C.stf", kCounterMistaken}}});
  // The text has three steps, and the third one passes only if a is still 2 from the step before.
  cases.push_back({"UnclockedStepsStandAlone",
                   {{"U.stf", kUnclocked}},
                   {"test", "U.stf"},
                   "",
                   0,
                   "U.stf: 1 test passed, 3 steps\n",
                   "",
                   {{"U.stf", kUnclocked}}});
  // A failure in the first table does not keep the second from being tested. Each table gets its
  // own summary, and the status is 1 if one of them fails, even though the last one passes.
  cases.push_back({"TablesTestedInTurn",
                   {{"C.stf", kCounterMistaken}, {"U.stf", kUnclocked}},
                   {"test", "C.stf", "U.stf"},
                   "",
                   1,
                   "C.stf:15: test \"counts while go\", step 4: expected n=3, got 0 (address 0x5, "
                   "s=2 go=1, decided by line 9)\n"
                   "C.stf:15: test \"counts while go\", step 5: expected n=0, got 1 (address 0x1, "
                   "s=0 go=1, decided by line 9)\n"
                   "C.stf:16: test \"counts while go\", step 6: expected n=1, got 2 (address 0x3, "
                   "s=1 go=1, decided by line 9)\n"
                   "C.stf:24: test \"reset and repeat\", step 3: expected n=0, got 1 (address 0x7, "
                   "s=3 go=1, decided by line 9)\n"
                   "C.stf: 2 of 2 tests failed, 10 steps\n"
                   "U.stf: 1 test passed, 3 steps\n",
                   "",
                   {{"C.stf", kCounterMistaken}, {"U.stf", kUnclocked}}});
  // The table comes through standard input and is called <stdin> in the summary. No file is put in
  // place and none may be there afterwards.
  cases.push_back({"FromStandardInput",
                   {},
                   {"test", "-"},
                   kCounter,
                   0,
                   "<stdin>: 2 tests passed, 10 steps\n",
                   "",
                   {}});
  cases.push_back({"TestMistakesAtTheirColumns",
                   {{"E.stf", kTestMistakes}},
                   {"test", "E.stf"},
                   "",
                   1,
                   "",
                   "E.stf:6:3: error: 'y' is not an in field: a step sets in fields\n"
                   "      y=1 -> y=1\n"
                   "      ^\n"
                   "E.stf:7:10: error: 'a' is not an out field: a step checks out fields\n"
                   "      a=1 -> a=1\n"
                   "             ^\n"
                   "E.stf:8:3: error: '}' closes no block\n"
                   "      }\n"
                   "      ^\n"
                   "E.stf:9:12: error: unknown name 'nope'\n"
                   "      a=1 -> y=nope\n"
                   "               ^\n"
                   "E.stf:10:7: error: 'a' is in use: a loop's name is a new one\n"
                   "      for a in 0..1 { -> y=a }\n"
                   "          ^\n"
                   "E.stf:11:3: error: the block is not closed: '}' is missing\n"
                   "      repeat 2 {\n"
                   "      ^\n"
                   "E.stf:13:6: error: a test named \"mistakes\" is written before\n"
                   "    test \"mistakes\"\n"
                   "         ^\n"
                   "E.stf:5:1: note: the first is here\n"
                   "    test \"mistakes\"\n"
                   "    ^\n"
                   "E.stf:15:1: error: the test \"open\" has no 'end'\n"
                   "    test \"open\"\n"
                   "    ^\n"
                   "E.stf: 8 errors, no tests run\n",
                   {{"E.stf", kTestMistakes}}});
  // No --test is given here: mistakes in the tests are mistakes in the table, and they stop a
  // plain build too. The messages have to be those of the case above, with only the end of the
  // summary different, so a changed wording has to be changed in both.
  cases.push_back({"TestMistakesStopABuild",
                   {{"E.stf", kTestMistakes}},
                   {"build", "E.stf"},
                   "",
                   1,
                   "",
                   "E.stf:6:3: error: 'y' is not an in field: a step sets in fields\n"
                   "      y=1 -> y=1\n"
                   "      ^\n"
                   "E.stf:7:10: error: 'a' is not an out field: a step checks out fields\n"
                   "      a=1 -> a=1\n"
                   "             ^\n"
                   "E.stf:8:3: error: '}' closes no block\n"
                   "      }\n"
                   "      ^\n"
                   "E.stf:9:12: error: unknown name 'nope'\n"
                   "      a=1 -> y=nope\n"
                   "               ^\n"
                   "E.stf:10:7: error: 'a' is in use: a loop's name is a new one\n"
                   "      for a in 0..1 { -> y=a }\n"
                   "          ^\n"
                   "E.stf:11:3: error: the block is not closed: '}' is missing\n"
                   "      repeat 2 {\n"
                   "      ^\n"
                   "E.stf:13:6: error: a test named \"mistakes\" is written before\n"
                   "    test \"mistakes\"\n"
                   "         ^\n"
                   "E.stf:5:1: note: the first is here\n"
                   "    test \"mistakes\"\n"
                   "    ^\n"
                   "E.stf:15:1: error: the test \"open\" has no 'end'\n"
                   "    test \"open\"\n"
                   "    ^\n"
                   "E.stf: 8 errors, no image written\n",
                   {{"E.stf", kTestMistakes}}});
  // The table reads without error, so these messages are results of the run and go to standard
  // output, unlike the mistakes found in reading. The step that cannot set its input is counted:
  // four that pass and the fifth make 5 steps. The reversed range adds none, as it fails before
  // step 1. The second test still runs after the first one fails.
  cases.push_back(
      {"StepsThatCannotRun",
       {{"R.stf", kRunMistakes}},
       {"test", "R.stf"},
       "",
       1,
       "R.stf:6:19: error: 4 does not fit 'a' (2 lines: 0 to 3) (test \"too big\", step 5)\n"
       "      for i in 0..4 { a=i -> y=i }\n"
       "                      ^\n"
       "R.stf:9:3: error: the range 3..1 is reversed (write the low bound first) (test "
       "\"reversed\", before step 1)\n"
       "      for i in 3..1 { -> }\n"
       "      ^\n"
       "R.stf: 2 of 2 tests failed, 5 steps\n",
       "",
       {{"R.stf", kRunMistakes}}});
  // Having nothing to test is status 2, as for a misused command, and not 1, which stands for
  // failed tests and mistakes in the input. A run that checks nothing must not look like a pass.
  cases.push_back({"ATableWithoutTests",
                   {{"N.stf", kNoTests}},
                   {"test", "N.stf"},
                   "",
                   2,
                   "",
                   "stf test: N.stf holds no tests (test \"NAME\" ... end)\n",
                   {{"N.stf", kNoTests}}});
  // The options give a plain table the fields its text does not have. --state joins A5-A3 with
  // D7-D5, so the table can be clocked: the messages call the address side `state` and the data
  // side `next`. The tests file relies on these names, so they have to match it.
  cases.push_back({"PlainTableWithItsTestsFile",
                   {{"TRAFFIC.STF", traffic}, {"TRAFFIC.TESTS", traffic_tests}},
                   {"test", "TRAFFIC.STF", "--tests", "TRAFFIC.TESTS", "--state", "A5-A3:D7-D5",
                    "--inputs", "A2=timer,A1=car,A0=walk", "--outputs",
                    "D4=main_green,D3=main_yellow,D2=side_green,D1=side_yellow,D0=walk_lamp"},
                   "",
                   0,
                   "TRAFFIC.STF: 2 tests passed, 13 steps\n",
                   "",
                   {{"TRAFFIC.STF", traffic}, {"TRAFFIC.TESTS", traffic_tests}}});
  // One wrong bit makes six steps fail. In step 2 (address 000110: state 0, timer=1, car=1) next
  // is 0 instead of 1, the machine stays in state 0, and the steps after it are checked against
  // states it never reached. Lines of steps name the tests file, while the summary names the
  // table. The other test does not meet the planted row and passes.
  cases.push_back({"PlainTableWithAPlantedMistake",
                   {{"TRAFFIC.STF", traffic_mistaken}, {"TRAFFIC.TESTS", traffic_tests}},
                   {"test", "TRAFFIC.STF", "--tests", "TRAFFIC.TESTS", "--state", "A5-A3:D7-D5",
                    "--inputs", "A2=timer,A1=car,A0=walk", "--outputs",
                    "D4=main_green,D3=main_yellow,D2=side_green,D1=side_yellow,D0=walk_lamp"},
                   "",
                   1,
                   "TRAFFIC.TESTS:10: test \"a car on the side road gets green\", step 2: expected "
                   "next=1, got 0 (address 0x06, state=0 timer=1 car=1 walk=0, decided by line 5)\n"
                   "TRAFFIC.TESTS:11: test \"a car on the side road gets green\", step 3: expected "
                   "main_yellow=1 main_green=0 next=1, got main_yellow=0 main_green=1 next=0 "
                   "(address 0x02, state=0 timer=0 car=1 walk=0, decided by line 4)\n"
                   "TRAFFIC.TESTS:11: test \"a car on the side road gets green\", step 4: expected "
                   "main_yellow=1 main_green=0 next=1, got main_yellow=0 main_green=1 next=0 "
                   "(address 0x02, state=0 timer=0 car=1 walk=0, decided by line 4)\n"
                   "TRAFFIC.TESTS:12: test \"a car on the side road gets green\", step 5: expected "
                   "main_yellow=1 next=2, got main_yellow=0 next=0 (address 0x06, state=0 timer=1 "
                   "car=1 walk=0, decided by line 5)\n"
                   "TRAFFIC.TESTS:13: test \"a car on the side road gets green\", step 6: expected "
                   "main_green=0 next=3, got main_green=1 next=0 (address 0x06, state=0 timer=1 "
                   "car=1 walk=0, decided by line 5)\n"
                   "TRAFFIC.TESTS:14: test \"a car on the side road gets green\", step 7: expected "
                   "side_green=1 walk_lamp=1 next=3, got side_green=0 walk_lamp=0 next=0 (address "
                   "0x00, state=0 timer=0 car=0 walk=0, decided by line 4)\n"
                   "TRAFFIC.STF: 1 of 2 tests failed, 13 steps\n",
                   "",
                   {{"TRAFFIC.STF", traffic_mistaken}, {"TRAFFIC.TESTS", traffic_tests}}});
  // A plain table cannot hold tests of its own, so the advice differs from that for a table in the
  // language: it points to --tests. The names given by the options change nothing in the status,
  // which is 2.
  cases.push_back(
      {"PlainTableWithoutTests",
       {{"TRAFFIC.STF", traffic}},
       {"test", "TRAFFIC.STF", "--state", "A5-A3:D7-D5", "--inputs", "A2=timer,A1=car,A0=walk",
        "--outputs", "D4=main_green,D3=main_yellow,D2=side_green,D1=side_yellow,D0=walk_lamp"},
       "",
       2,
       "",
       "stf test: TRAFFIC.STF holds no tests: give them with --tests FILE\n",
       {{"TRAFFIC.STF", traffic}}});
  // With no naming options the bits go by their lines, and there is no state field. The step sets
  // address 0111xx and leaves A1 and A0 unset; the word has to have 100 in D7-D5 and 1 in D0. The
  // files afterwards are in byte order, where "T." comes before "TR", not in the order they were
  // put in place.
  cases.push_back({"PlainTableBitsByTheirLines",
                   {{"TRAFFIC.STF", traffic},
                    {"T.tests",
                     "test \"lines\"\n"
                     "  A5=0 A4=1 A3=1 A2=1 -> D7=1 D6=0 D5=0 D0=1\n"
                     "end\n"}},
                   {"test", "TRAFFIC.STF", "--tests", "T.tests"},
                   "",
                   0,
                   "TRAFFIC.STF: 1 test passed, 1 step\n",
                   "",
                   {{"T.tests",
                     "test \"lines\"\n"
                     "  A5=0 A4=1 A3=1 A2=1 -> D7=1 D6=0 D5=0 D0=1\n"
                     "end\n"},
                    {"TRAFFIC.STF", traffic}}});
  // The names given are main_green and side_green, and a part of a name is not enough. The summary
  // counts the error under the tests file, where it is, and not under the table.
  cases.push_back({"TestsFileWithAMistake",
                   {{"TRAFFIC.STF", traffic},
                    {"T.tests",
                     "test \"x\"\n"
                     "  timer=1 -> green\n"
                     "end\n"}},
                   {"test", "TRAFFIC.STF", "--tests", "T.tests", "--state", "A5-A3:D7-D5",
                    "--inputs", "A2=timer,A1=car,A0=walk", "--outputs",
                    "D4=main_green,D3=main_yellow,D2=side_green,D1=side_yellow,D0=walk_lamp"},
                   "",
                   1,
                   "",
                   "T.tests:2:14: error: unknown name 'green'\n"
                   "      timer=1 -> green\n"
                   "                 ^\n"
                   "T.tests: 1 error, no tests run\n",
                   {{"T.tests",
                     "test \"x\"\n"
                     "  timer=1 -> green\n"
                     "end\n"},
                    {"TRAFFIC.STF", traffic}}});
  // The table already names its fields, so naming bits again is refused as a misuse with status 2,
  // before a test runs, although all the tests in this table would pass.
  cases.push_back({"NamesAreForPlainTables",
                   {{"C.stf", kCounter}},
                   {"test", "C.stf", "--state", "A2-A1:D2-D1"},
                   "",
                   2,
                   "",
                   "stf test: --state, --inputs and --outputs name a plain table's bits; C.stf "
                   "names its own fields\n",
                   {{"C.stf", kCounter}}});
  // Nothing is said when the tests pass; the image is the result, under the table's name with
  // .hex. Its bytes are n*2+hit for addresses 0 to 7: address 1 (s=0, go=1) gives n=1 with hit,
  // 03, and address 7 (s=3, go=1) wraps to n=0 with hit, 01. The lines end in CR LF.
  cases.push_back({"BuildAfterTheTestsPass",
                   {{"C.stf", kCounter}},
                   {"build", "--test", "C.stf"},
                   "",
                   0,
                   "",
                   "",
                   {{"C.hex",
                     "00 03 02 05 04 07 06 01\r\n"
                     "\r\n"},
                    {"C.stf", kCounter}}});
  // The same report as stf test gives, but on standard error, since a build's standard output is
  // for an image. The summary adds that no image was written, and the list of files proves it:
  // C.hex must not be there.
  cases.push_back({"NoBuildWhenATestFails",
                   {{"C.stf", kCounterMistaken}},
                   {"build", "--test", "C.stf"},
                   "",
                   1,
                   "",
                   "C.stf:15: test \"counts while go\", step 4: expected n=3, got 0 (address 0x5, "
                   "s=2 go=1, decided by line 9)\n"
                   "C.stf:15: test \"counts while go\", step 5: expected n=0, got 1 (address 0x1, "
                   "s=0 go=1, decided by line 9)\n"
                   "C.stf:16: test \"counts while go\", step 6: expected n=1, got 2 (address 0x3, "
                   "s=1 go=1, decided by line 9)\n"
                   "C.stf:24: test \"reset and repeat\", step 3: expected n=0, got 1 (address 0x7, "
                   "s=3 go=1, decided by line 9)\n"
                   "C.stf: 2 of 2 tests failed, 10 steps, no image written\n",
                   {{"C.stf", kCounterMistaken}}});
  cases.push_back({"SimPrintsEveryField",
                   {{"C.stf", kCounter}, {"steps.txt", kSteps}},
                   {"sim", "C.stf", "--steps", "steps.txt"},
                   "",
                   0,
                   "step s go n hit  decided by\n"
                   "   1 1  1 2   1  line 9\n"
                   "   2 2  0 2   0  line 8\n"
                   "   3 2  0 2   0  line 8\n"
                   "   4 2  0 2   0  line 8\n"
                   "   5 2  1 3   1  line 9\n",
                   "",
                   {{"C.stf", kCounter}, {"steps.txt", kSteps}}});
  // Three rows of CSV are stretched to six cycles: steps 4 to 6 keep the last row's go=1 while the
  // state goes on, 2, 3, 0. Step 5 shows the wrap, (3+1)%4=0. Without a reset, s begins at 0.
  cases.push_back({"SimReadsCsvAndHoldsForCycles",
                   {{"C.stf", kCounter}, {"in.csv", kCsv}},
                   {"sim", "C.stf", "--steps", "in.csv", "--cycles", "6"},
                   "",
                   0,
                   "step s go n hit  decided by\n"
                   "   1 0  1 1   1  line 9\n"
                   "   2 1  0 1   0  line 8\n"
                   "   3 1  1 2   1  line 9\n"
                   "   4 2  1 3   1  line 9\n"
                   "   5 3  1 0   1  line 9\n"
                   "   6 0  1 1   1  line 9\n",
                   "",
                   {{"C.stf", kCounter}, {"in.csv", kCsv}}});
  // --cycles also shortens a run: the file asks for five steps and only two are made. The second
  // is the first pass of the `repeat`, so the cut may fall inside a block.
  cases.push_back({"SimCyclesCutTheSteps",
                   {{"C.stf", kCounter}, {"steps.txt", kSteps}},
                   {"sim", "C.stf", "--steps", "steps.txt", "--cycles", "2"},
                   "",
                   0,
                   "step s go n hit  decided by\n"
                   "   1 1  1 2   1  line 9\n"
                   "   2 2  0 2   0  line 8\n",
                   "",
                   {{"C.stf", kCounter}, {"steps.txt", kSteps}}});
  // A step takes 10 ns: the clock rises at its start and falls 5 later. After the first values
  // only changes are written. At #10 s, go and hit change but n stays 2, so n has no line; steps 3
  // and 4 change only the clock; at #40 go, n and hit change while s stays 2. The closing #50
  // gives the fifth step its full length. The table of steps is still printed.
  cases.push_back({"SimWritesAValueChangeDump",
                   {{"C.stf", kCounter}, {"steps.txt", kSteps}},
                   {"sim", "C.stf", "--steps", "steps.txt", "--vcd", "C.vcd"},
                   "",
                   0,
                   "step s go n hit  decided by\n"
                   "   1 1  1 2   1  line 9\n"
                   "   2 2  0 2   0  line 8\n"
                   "   3 2  0 2   0  line 8\n"
                   "   4 2  0 2   0  line 8\n"
                   "   5 2  1 3   1  line 9\n",
                   "",
                   {{"C.stf", kCounter},
                    {"C.vcd",
                     "$version stf sim $end\n"
                     "$timescale 1ns $end\n"
                     "$scope module C $end\n"
                     "$var wire 1 ! clock $end\n"
                     "$var wire 2 \" s [1:0] $end\n"
                     "$var wire 1 # go $end\n"
                     "$var wire 2 $ n [1:0] $end\n"
                     "$var wire 1 % hit $end\n"
                     "$upscope $end\n"
                     "$enddefinitions $end\n"
                     "#0\n"
                     "$dumpvars\n"
                     "1!\n"
                     "b01 \"\n"
                     "1#\n"
                     "b10 $\n"
                     "1%\n"
                     "$end\n"
                     "#5\n"
                     "0!\n"
                     "#10\n"
                     "1!\n"
                     "b10 \"\n"
                     "0#\n"
                     "0%\n"
                     "#15\n"
                     "0!\n"
                     "#20\n"
                     "1!\n"
                     "#25\n"
                     "0!\n"
                     "#30\n"
                     "1!\n"
                     "#35\n"
                     "0!\n"
                     "#40\n"
                     "1!\n"
                     "1#\n"
                     "b11 $\n"
                     "1%\n"
                     "#45\n"
                     "0!\n"
                     "#50\n"},
                    {"steps.txt", kSteps}}});
  cases.push_back({"SimStepsFileWithoutTestBlocks",
                   {{"C.stf", kCounter},
                    {"s.txt",
                     "test \"x\"\n"
                     "  go\n"
                     "end\n"}},
                   {"sim", "C.stf", "--steps", "s.txt"},
                   "",
                   1,
                   "",
                   "s.txt:1:1: error: a file of steps holds steps alone, without 'test' and 'end'\n"
                   "    test \"x\"\n"
                   "    ^\n"
                   "s.txt:3:1: error: unknown name 'end'\n"
                   "    end\n"
                   "    ^\n"
                   "s.txt: 2 errors, no tests run\n",
                   {{"C.stf", kCounter},
                    {"s.txt",
                     "test \"x\"\n"
                     "  go\n"
                     "end\n"}}});
  // A CSV file may only set in fields, and n is an out field. The column counts from the start of
  // the header line: "go," takes three, so n is at 4. The row of one cell below it draws no error
  // of its own.
  cases.push_back({"SimCsvMistakes",
                   {{"C.stf", kCounter},
                    {"in.csv",
                     "go,n\n"
                     "1\n"},
                    {"b.csv",
                     "go\n"
                     "1,0\n"
                     "x\n"}},
                   {"sim", "C.stf", "--steps", "in.csv"},
                   "",
                   1,
                   "",
                   "in.csv:1:4: error: expected the name of an in field, found 'n'\n"
                   "    go,n\n"
                   "       ^\n"
                   "in.csv: 1 error, no tests run\n",
                   {{"C.stf", kCounter},
                    {"b.csv",
                     "go\n"
                     "1,0\n"
                     "x\n"},
                    {"in.csv",
                     "go,n\n"
                     "1\n"}}});
  // The extra cell is reported at the comma that opens it, column 4 of "1,0,1". The row "x" is
  // wrong for its cell alone: a row may have fewer cells than the header has names. s is the state
  // but also an in field, so the header may name it and the last row may set it to 2.
  cases.push_back({"SimCsvCellMistakes",
                   {{"C.stf", kCounter},
                    {"b.csv",
                     "go,s\n"
                     "1,0,1\n"
                     "x\n"
                     "0,2\n"}},
                   {"sim", "C.stf", "--steps", "b.csv"},
                   "",
                   1,
                   "",
                   "b.csv:2:4: error: the row has more cells than the header has names (2)\n"
                   "    1,0,1\n"
                   "       ^\n"
                   "b.csv:3:1: error: expected a number in the cell, found 'x'\n"
                   "    x\n"
                   "    ^\n"
                   "b.csv: 2 errors, no tests run\n",
                   {{"C.stf", kCounter},
                    {"b.csv",
                     "go,s\n"
                     "1,0,1\n"
                     "x\n"
                     "0,2\n"}}});
  // a=1 gives y=3-1=2, so all 22 repeated steps fail, as steps 3 to 24. The first 20 are written
  // out, up to step 22, and the other 2 are counted in one line placed at the test's own line, 5.
  // The summary still has all 24 steps, including the two that pass first.
  cases.push_back({"FailedStepsPastTheShownOnesCounted",
                   {{"U.stf",
                     "stf 2\n"
                     "in  a A1-A0\n"
                     "out y D1-D0\n"
                     "* : y=3 - a\n"
                     "test \"each step alone\"\n"
                     "  a=0 -> y=3\n"
                     "  a=2 -> y=1\n"
                     "  repeat 22 { a=1 -> y=0 }\n"
                     "end\n"}},
                   {"test", "U.stf"},
                   "",
                   1,
                   "U.stf:8: test \"each step alone\", step 3: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 4: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 5: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 6: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 7: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 8: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 9: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 10: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 11: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 12: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 13: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 14: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 15: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 16: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 17: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 18: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 19: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 20: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 21: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:8: test \"each step alone\", step 22: expected y=0, got 2 (address 0x1, "
                   "a=1, decided by line 4)\n"
                   "U.stf:5: test \"each step alone\": 2 more failed steps not shown\n"
                   "U.stf: 1 of 1 test failed, 24 steps\n",
                   "",
                   {{"U.stf",
                     "stf 2\n"
                     "in  a A1-A0\n"
                     "out y D1-D0\n"
                     "* : y=3 - a\n"
                     "test \"each step alone\"\n"
                     "  a=0 -> y=3\n"
                     "  a=2 -> y=1\n"
                     "  repeat 22 { a=1 -> y=0 }\n"
                     "end\n"}}});
  // The rows with a single cell set timer and leave car at the 1 of the first row; walk has no
  // column and stays 0. The state follows next: 0, 0, 1, 2. A column is as wide as its heading,
  // with the values set to the right, so a longer field name moves everything after it.
  cases.push_back({"SimPlainTable",
                   {{"TRAFFIC.STF", traffic},
                    {"in.csv",
                     "timer,car\n"
                     "0,1\n"
                     "1\n"
                     "1\n"
                     "1\n"}},
                   {"sim", "TRAFFIC.STF", "--steps", "in.csv", "--state", "A5-A3:D7-D5", "--inputs",
                    "A2=timer,A1=car,A0=walk", "--outputs",
                    "D4=main_green,D3=main_yellow,D2=side_green,D1=side_yellow,D0=walk_lamp"},
                   "",
                   0,
                   "step state timer car walk next main_green main_yellow side_green side_yellow "
                   "walk_lamp  decided by\n"
                   "   1     0     0   1    0    0          1           0          0           0   "
                   "      0  line 4\n"
                   "   2     0     1   1    0    1          1           0          0           0   "
                   "      0  line 5\n"
                   "   3     1     1   1    0    2          0           1          0           0   "
                   "      0  line 8\n"
                   "   4     2     1   1    0    3          0           0          0           0   "
                   "      0  line 10\n",
                   "",
                   {{"TRAFFIC.STF", traffic},
                    {"in.csv",
                     "timer,car\n"
                     "0,1\n"
                     "1\n"
                     "1\n"
                     "1\n"}}});
  // Standard input can be read only once, so the arguments alone are refused, with status 2. The
  // counter is supplied all the same, which shows that a good table there does not change the
  // answer.
  cases.push_back({"TableAndStepsBothFromStandardInput",
                   {},
                   {"sim", "-", "--steps", "-"},
                   kCounter,
                   2,
                   "",
                   "stf sim: the table and its steps cannot both come from standard input\n",
                   {}});
  // A plain table's tests through a pipe, a bit named or by its line.
  const std::string piped = "test \"from a pipe\"\n  timer=1 A1=1 -> next=1 D4\nend\n";
  // Only A2 has a name here; A1 and D4 are written by their lines in the same step as named
  // fields. D4 alone asks for 1, as a named bit would. The address is 000110 (state 0, timer and
  // A1 set, A0 left at 0), and its word 00110000 has next=1 and D4=1.
  cases.push_back(
      {"PlainTableTestsFromStandardInput",
       {{"TRAFFIC.STF", traffic}},
       {"test", "TRAFFIC.STF", "--tests", "-", "--state", "A5-A3:D7-D5", "--inputs", "A2=timer"},
       piped,
       0,
       "TRAFFIC.STF: 1 test passed, 1 step\n",
       "",
       {{"TRAFFIC.STF", traffic}}});
  // A file of tests beside a table's own: one namespace of tests, one of fields.
  const std::string more = "test \"more\"\n  go -> n=1\nend\ntest \"counts while go\"\nend\n";
  cases.push_back({"TestsFileBesideTheTablesOwn",
                   {{"C.stf", kCounter}, {"more.tests", more}},
                   {"test", "C.stf", "--tests", "more.tests"},
                   "",
                   1,
                   "",
                   "more.tests:4:6: error: a test named \"counts while go\" is written before\n"
                   "    test \"counts while go\"\n"
                   "         ^\n"
                   "C.stf:11:1: note: the first is here\n"
                   "    test \"counts while go\"\n"
                   "    ^\n"
                   "more.tests: 1 error, no tests run\n",
                   {{"C.stf", kCounter}, {"more.tests", more}}});
  // '->' ends an input's expression where '-' does not; steps share a line in a block;
  // blanks around '=' and commas are allowed; reset sets an input without a step.
  const std::string forms = kNoTests.substr(0, kNoTests.rfind("* :")) +
                            "* : y=3 - a\n"
                            "test \"forms\"\n"
                            "  a=3-1 -> y=3 - 2\n"
                            "  a=1->y=2\n"
                            "  repeat 2 { a=0 -> y=3  a=3 -> y=0 }\n"
                            "  for k in 1..2 { a = k, -> y = 3 - k, }\n"
                            "  reset a=2\n"
                            "  -> y=1\n"
                            "end\n";
  cases.push_back({"StepFormsOnOneLine",
                   {{"F.stf", forms}},
                   {"test", "F.stf"},
                   "",
                   0,
                   "F.stf: 1 test passed, 9 steps\n",
                   "",
                   {{"F.stf", forms}}});
  // An active-low field is checked and shown by its value, not by its line (01 00).
  const std::string low =
      "stf 2\nin  a A0\nout !busy D0\na : busy\n"
      "test \"busy is low when a\"\n  a -> busy\n  !a -> !busy\nend\n";
  // With a=1 the row makes busy true, which puts D0 at 0; with a=0 no row matches and the default
  // has busy false, D0 at 1. Both checks pass only if the value is turned round from the line
  // before it is compared.
  cases.push_back({"ActiveLowFieldByItsValue",
                   {{"A.stf", low}},
                   {"test", "A.stf"},
                   "",
                   0,
                   "A.stf: 1 test passed, 2 steps\n",
                   "",
                   {{"A.stf", low}}});
  // The busy column shows 1 and then 0, while D0 itself is 0 and then 1. No row matches in the
  // second step, so the last column says that the default decided it instead of naming a line.
  cases.push_back({"SimShowsAnActiveLowFieldByItsValue",
                   {{"A.stf", low}, {"a.csv", "a\n1\n0\n"}},
                   {"sim", "A.stf", "--steps", "a.csv"},
                   "",
                   0,
                   "step a busy  decided by\n"
                   "   1 1    1  line 4\n"
                   "   2 0    0  the default\n",
                   "",
                   {{"A.stf", low}, {"a.csv", "a\n1\n0\n"}}});
  // The steps of one run are bounded, whatever the loops ask for.
  const std::string endless = kNoTests + "test \"endless\"\n  repeat 1000001 { -> y=0 }\nend\n";
  // The loop asks for one step more than the bound. a stays 0 and y=0 holds, so a million steps
  // pass and the test fails only for the one that is refused. That step is not counted, so the
  // summary says 1000000, unlike a step whose input does not fit. The place given is the step
  // inside the block, column 20, and not the `repeat`.
  cases.push_back({"StepsPastTheMostOneRunTakes",
                   {{"N.stf", endless}},
                   {"test", "N.stf"},
                   "",
                   1,
                   "N.stf:6:20: error: the steps pass 1000000, the most one run takes (test "
                   "\"endless\", before step 1000001)\n"
                   "      repeat 1000001 { -> y=0 }\n"
                   "                       ^\n"
                   "N.stf: 1 of 1 test failed, 1000000 steps\n",
                   "",
                   {{"N.stf", endless}}});
  return cases;
}

}  // namespace stf::testing
