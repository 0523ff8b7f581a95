// The cases of stf graph, as data: the traffic-light example's diagram, small machines
// for each check, Mealy outputs on the edges, the line a state's warning points at, and
// the --state and --reset arguments that make no machine; a table in the language drawn
// from its `clock` fields, named by its fields, with its checks at its rows.
#include "tests/stf_cases.h"

#include "tests/program_runner.h"

namespace stf::testing {
namespace {

// Replaces the first occurrence of `from` in `text` with `to`.
std::string edited_text(std::string text, const std::string& from, const std::string& to) {
  // The text is taken by value, so the caller's string stays as it was. `from` must occur in it:
  // otherwise find returns npos and replace throws std::out_of_range.
  text.replace(text.find(from), from.size(), to);
  return text;
}

// State 1 has Mealy outputs, state 2 is never left, state 3 is out of reach.
const std::string kTrap =
    "Trap and Mealy\n"
    "A3-A2 state, A1-A0 inputs; D7-D6 next state, D5-D0 outputs\n"
    " 4 00000000\n"
    "00XX 01000001\n"
    "01X0 10000010\n"
    "01X1 01000100\n"
    "10XX 10000000\n"
    "11XX 00000000\n";
// State 0 puts out the same word for every input, so its output D0 stands in the node. State 1's
// outputs depend on A0, so its node shows the code alone and its edges carry inputs/outputs: 01X0
// holds 10 000010, which becomes s1 -> s2 with -0/000010, the dash marking A1 as not looked at. A
// node with just "-" has all its outputs at 0, and dashed means out of reach. Edges of one state
// go by target number, so s1 -> s1 precedes s1 -> s2 although its row comes later.
const std::string kTrapDot =
    "digraph \"TRAP.STF\" {\n"
    "  rankdir=LR;\n"
    "  labelloc=b;\n"
    "  label=\"TRAP.STF\\ninputs A1 A0\";\n"
    "  node [shape=circle, fontname=\"Helvetica\"];\n"
    "  edge [fontname=\"Helvetica\", fontsize=10];\n"
    "  s0 [label=\"00\\nD0\", shape=doublecircle];\n"
    "  s1 [label=\"01\"];\n"
    "  s2 [label=\"10\\n-\"];\n"
    "  s3 [label=\"11\\n-\", style=dashed];\n"
    "  s0 -> s1 [label=\"--\"];\n"
    "  s1 -> s1 [label=\"-1/000100\"];\n"
    "  s1 -> s2 [label=\"-0/000010\"];\n"
    "  s2 -> s2 [label=\"--\"];\n"
    "  s3 -> s0 [label=\"--\"];\n"
    "}\n";
// State 01 loops on itself for A0=1 but leaves for A0=0, so it is no trap; state 10 goes to 10
// whatever the inputs. State 11 leads to 00, but nothing leads to it.
const std::string kTrapChecks =
    "TRAP.STF:7:1: warning: state 10 can never be left (which may be meant) [-Wtrap]\n"
    "    10XX 10000000\n"
    "    ^\n"
    "TRAP.STF:8:1: warning: state 11 cannot be reached from the reset state 00 [-Wunreachable]\n"
    "    11XX 00000000\n"
    "    ^\n";

// State 1 jumps to state 3, which no line describes.
const std::string kJump =
    "Jump\n"
    "A3-A2 state; D7-D6 next state\n"
    " 4 00000000\n"
    "00XX 01000001\n"
    "01XX 11000000\n"
    "10XX 00000000\n";
// Nodes come in the order the walk from reset finds them, 0, 1, 3, followed by those out of reach,
// here 2. State 3 is drawn solid because it is reached, and its edge to 0 comes from the default
// word 00000000.
const std::string kJumpDot =
    "digraph \"JUMP.STF\" {\n"
    "  rankdir=LR;\n"
    "  labelloc=b;\n"
    "  label=\"JUMP.STF\\ninputs A1 A0\";\n"
    "  node [shape=circle, fontname=\"Helvetica\"];\n"
    "  edge [fontname=\"Helvetica\", fontsize=10];\n"
    "  s0 [label=\"00\\nD0\", shape=doublecircle];\n"
    "  s1 [label=\"01\\n-\"];\n"
    "  s3 [label=\"11\\n-\"];\n"
    "  s2 [label=\"10\\n-\", style=dashed];\n"
    "  s0 -> s1 [label=\"--\"];\n"
    "  s1 -> s3 [label=\"--\"];\n"
    "  s3 -> s0 [label=\"--\"];\n"
    "  s2 -> s0 [label=\"--\"];\n"
    "}\n";
const std::string kJumpChecks =
    "JUMP.STF:3:1: warning: state 11 takes the default 00000000 for 4 of its 4 input combinations "
    "[-Wdefault-state]\n"
    "     4 00000000\n"
    "    ^\n"
    "JUMP.STF:5:1: warning: line 5 takes state 01 to state 11, which no line describes: its "
    "addresses hold the default [-Wundescribed]\n"
    "    01XX 11000000\n"
    "    ^\n"
    "JUMP.STF:6:1: warning: state 10 cannot be reached from the reset state 00 [-Wunreachable]\n"
    "    10XX 00000000\n"
    "    ^\n";

// Each of states 10 and 11 is decided by several lines and loops on itself: a warning
// about one points at the first line that decides one of its addresses (7 and 10), not
// at the first that matches it (6, overridden by 8), nor at the one deciding its first
// input combination (9 and 11). From reset 00, 10 is a trap and 11 out of reach; from
// reset 11 the other way round, and a state out of reach is not a trap as well.
const std::string kMany =
    "Lines per state\n"
    "A3-A2 state, A1-A0 inputs; D7-D6 next state, D5-D0 outputs\n"
    " 4 00000000\n"
    "00XX 10000000\n"
    "01XX 00000000\n"
    "101X 10000000\n"
    "1001 10000001\n"
    "101X 10000010\n"
    "1000 10000011\n"
    "11X1 11000000\n"
    "11X0 11000001\n";
// Everything here is independent of the reset state, so both expected diagrams of this table share
// it and differ in their nodes and in the order of their edges.
const std::string kManyHeader =
    "digraph \"MANY.STF\" {\n"
    "  rankdir=LR;\n"
    "  labelloc=b;\n"
    "  label=\"MANY.STF\\ninputs A1 A0\";\n"
    "  node [shape=circle, fontname=\"Helvetica\"];\n"
    "  edge [fontname=\"Helvetica\", fontsize=10];\n";
const std::string kManyDot = kManyHeader +
                             "  s0 [label=\"00\\n-\", shape=doublecircle];\n"
                             "  s2 [label=\"10\"];\n"
                             "  s1 [label=\"01\\n-\", style=dashed];\n"
                             "  s3 [label=\"11\", style=dashed];\n"
                             "  s0 -> s2 [label=\"--\"];\n"
                             "  s2 -> s2 [label=\"01/000001\\n1-/000010\\n00/000011\"];\n"
                             "  s1 -> s0 [label=\"--\"];\n"
                             "  s3 -> s3 [label=\"-1/000000\\n-0/000001\"];\n}\n";
// State 11 loops on itself just as 10 does, yet it gets the single warning that it is out of
// reach.
const std::string kManyChecks =
    "MANY.STF:5:1: warning: state 01 cannot be reached from the reset state 00 [-Wunreachable]\n"
    "    01XX 00000000\n"
    "    ^\n"
    "MANY.STF:7:1: warning: state 10 can never be left (which may be meant) [-Wtrap]\n"
    "    1001 10000001\n"
    "    ^\n"
    "MANY.STF:10:1: warning: state 11 cannot be reached from the reset state 00 "
    "[-Wunreachable]\n"
    "    11X1 11000000\n"
    "    ^\n";
// With reset 11 the walk ends where it starts, since state 3 leads only to itself. States 0, 1 and
// 2 follow in rising order, all dashed: 2 can be entered from 0, but 0 is itself out of reach.
const std::string kManyFrom3Dot = kManyHeader +
                                  "  s3 [label=\"11\", shape=doublecircle];\n"
                                  "  s0 [label=\"00\\n-\", style=dashed];\n"
                                  "  s1 [label=\"01\\n-\", style=dashed];\n"
                                  "  s2 [label=\"10\", style=dashed];\n"
                                  "  s3 -> s3 [label=\"-1/000000\\n-0/000001\"];\n"
                                  "  s0 -> s2 [label=\"--\"];\n"
                                  "  s1 -> s0 [label=\"--\"];\n"
                                  "  s2 -> s2 [label=\"01/000001\\n1-/000010\\n00/000011\"];\n}\n";
// State 10 still loops on itself but is now reported as unreachable, and the trap warning moves to
// 11. Each state is reported at the same line as before, because the deciding row does not depend
// on the reset.
const std::string kManyFrom3Checks =
    "MANY.STF:4:1: warning: state 00 cannot be reached from the reset state 11 [-Wunreachable]\n"
    "    00XX 10000000\n"
    "    ^\n"
    "MANY.STF:5:1: warning: state 01 cannot be reached from the reset state 11 [-Wunreachable]\n"
    "    01XX 00000000\n"
    "    ^\n"
    "MANY.STF:7:1: warning: state 10 cannot be reached from the reset state 11 [-Wunreachable]\n"
    "    1001 10000001\n"
    "    ^\n"
    "MANY.STF:10:1: warning: state 11 can never be left (which may be meant) [-Wtrap]\n"
    "    11X1 11000000\n"
    "    ^\n";

}  // namespace

// Builds the cases afresh at each call, for the Graph suite and for the Graphviz test. The values
// of a case stand in this order: name, files before, arguments, standard input, exit status,
// standard output, standard error, files after. Statuses here are 0 for a run that may have
// warned, 1 for checks turned into errors, and 2 for arguments or requests that are refused.
std::vector<StfCase> graph_cases() {
  const std::pair<std::string, std::string> traffic{"TRAFFIC.STF",
                                                    repository_file("examples", "TRAFFIC.STF")};
  const std::string traffic_checks =
      "TRAFFIC.STF:3:1: warning: state 110 cannot be reached from the reset state 000 "
      "[-Wunreachable]\n     6 01000000\n    ^\n"
      "TRAFFIC.STF:3:1: warning: state 110 takes the default 01000000 for 8 of its 8 input "
      "combinations [-Wdefault-state]\n     6 01000000\n    ^\n"
      "TRAFFIC.STF:3:1: warning: state 111 cannot be reached from the reset state 000 "
      "[-Wunreachable]\n     6 01000000\n    ^\n"
      "TRAFFIC.STF:3:1: warning: state 111 takes the default 01000000 for 8 of its 8 input "
      "combinations [-Wdefault-state]\n     6 01000000\n    ^\n";
  std::vector<StfCase> cases;
  // The name walk is given to both A0 and D0 and is accepted: the rule against one name on two
  // bits, tested by NameOnTwoBits below, applies within one list.
  cases.push_back({"TrafficDiagram",
                   {traffic},
                   {"graph", "TRAFFIC.STF", "--state", "A5-A3:D7-D5", "--inputs",
                    "A2=timer,A1=car,A0=walk", "--outputs",
                    "D4=main_green,D3=main_yellow,D2=side_green,D1=side_yellow,D0=walk", "-o", "-"},
                   "",
                   0,
                   repository_file("tests/expected", "TRAFFIC.dot"),
                   traffic_checks,
                   kept({traffic})});
  // The expected errors are made from the warnings, so the two texts cannot drift apart. The 11
  // characters of ": warning: " are replaced until none is left.
  std::string traffic_errors = traffic_checks;
  for (std::size_t at; (at = traffic_errors.find(": warning: ")) != std::string::npos;)
    traffic_errors.replace(at, 11, ": error: ");
  // Only the three characters "[-W" are replaced: [-Wunreachable] becomes [-Werror=unreachable].
  // The result no longer matches the search, which is what ends the loop. A further kind of
  // warning in traffic_checks would need its name added here.
  for (const char* name : {"unreachable", "default-state"})
    for (std::size_t at; (at = traffic_errors.find(std::string("[-W") + name)) != std::string::npos;)
      traffic_errors.replace(at, 3, "[-Werror=");
  // Without -o the diagram would go to TRAFFIC.dot, so that is the name that must not appear.
  std::vector<FileAfter> no_diagram = kept({traffic});
  no_diagram.push_back({"TRAFFIC.dot", std::nullopt});
  // The exit status is 1, not 2: the arguments were good and the checks failed. Every finding is
  // still reported, but no diagram is written.
  cases.push_back({"WerrorWritesNothing",
                   {traffic},
                   {"graph", "TRAFFIC.STF", "--state", "A5-A3:D7-D5", "-W", "error"},
                   "",
                   1,
                   "",
                   traffic_errors,
                   no_diagram});
  // -Werror is a flag: the table name after it stays the table.
  cases.push_back({"WerrorBeforeTheTable",
                   {traffic},
                   {"graph", "-Werror", "TRAFFIC.STF", "--state", "A5-A3:D7-D5"},
                   "",
                   1,
                   "",
                   traffic_errors,
                   no_diagram});
  const std::pair<std::string, std::string> trap{"TRAP.STF", kTrap}, jump{"JUMP.STF", kJump};
  // Warnings alone leave the exit status at 0 and the diagram is still written. Without --inputs
  // and --outputs the bits go by their own names, A1, A0 and D0.
  cases.push_back({"TrapMealyAndOutOfReach",
                   {trap},
                   {"graph", "TRAP.STF", "--state", "A3-A2:D7-D6", "-o", "-"},
                   "",
                   0,
                   kTrapDot,
                   kTrapChecks,
                   kept({trap})});
  // Each check is switched on its own; check's names are not graph's.
  cases.push_back({"TrapTurnedOff",
                   {trap},
                   {"graph", "TRAP.STF", "--state", "A3-A2:D7-D6", "-Wno-trap", "-o", "-"},
                   "",
                   0,
                   kTrapDot,
                   kTrapChecks.substr(kTrapChecks.find("TRAP.STF:8:")),
                   kept({trap})});
  // This is refused while the options are read: the message starts with the option itself and ends
  // with the hint at --help, unlike the "stf graph: " messages of the cases further down.
  cases.push_back({"ACheckWarningIsNotGraphs",
                   {trap},
                   {"graph", "TRAP.STF", "--state", "A3-A2:D7-D6", "-Wshadowed"},
                   "",
                   2,
                   "",
                   "-W: 'shadowed' is a warning of stf check, not of stf graph\n"
                   "Run with --help for more information.\n",
                   kept({trap})});
  // An undescribed target is a warning, not an error: the diagram follows the default word held
  // there.
  cases.push_back({"JumpToAStateNoLineDescribes",
                   {jump},
                   {"graph", "JUMP.STF", "--state", "A3-A2:D7-D6", "-o", "-"},
                   "",
                   0,
                   kJumpDot,
                   kJumpChecks,
                   kept({jump})});
  const std::pair<std::string, std::string> many{"MANY.STF", kMany};
  // No --reset is given, so the walk starts at state 00.
  cases.push_back({"WarningsAtTheFirstDecidingLine",
                   {many},
                   {"graph", "MANY.STF", "--state", "A3-A2:D7-D6", "-o", "-"},
                   "",
                   0,
                   kManyDot,
                   kManyChecks,
                   kept({many})});
  // 0b11 is state 3; a plain number such as the 4 in ResetOutOfRange is read as decimal. The
  // expected diagram starts from s3.
  cases.push_back({"ResetInBinary",
                   {many},
                   {"graph", "MANY.STF", "--state", "A3-A2:D7-D6", "--reset", "0b11", "-o", "-"},
                   "",
                   0,
                   kManyFrom3Dot,
                   kManyFrom3Checks,
                   kept({many})});
  // The 2 makes the whole argument invalid; it is not cut short to the 0b1 before it.
  cases.push_back({"ResetWithADigitNotOfBinary",
                   {many},
                   {"graph", "MANY.STF", "--state", "A3-A2:D7-D6", "--reset", "0b12"},
                   "",
                   2,
                   "",
                   "--reset: '0b12' is not a state code\nRun with --help for more information.\n",
                   kept({many})});
  // Each row has one thing wrong for JUMP.STF, whose four address lines end at A3. The widths
  // agree where the range is the point: A5-A4:D7-D6 and A3-A2:D8-D7 are two bits against two, so
  // the complaint must be about the bit out of range. Two state bits give states 0 to 3, so
  // --reset 4 is just past the end.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
  } bad[] = {
      {"UnequalWidths",
       {"--state", "A3-A2:D7-D5"},
       "the state takes 2 address bits but 3 data bits"},
      {"BeyondN", {"--state", "A5-A4:D7-D6"}, "A5 is beyond A3"},
      {"BeyondD7", {"--state", "A3-A2:D8-D7"}, "D8 is beyond D7"},
      {"LowToHigh", {"--state", "A2-A3:D7-D6"}, "'A2-A3' runs low to high; write it high-low"},
      {"NoDataBits",
       {"--state", "A3-A2"},
       "'A3-A2' is not ADDRESS-BITS:DATA-BITS, like A5-A3:D7-D5"},
      {"NameOfAStateBit",
       {"--state", "A3-A2:D7-D6", "--inputs", "A3=x"},
       "A3 is not an input of this machine"},
      {"BitNamedTwice", {"--state", "A3-A2:D7-D6", "--inputs", "A1=x,A1=y"}, "A1 is named twice"},
      {"NameOnTwoBits",
       {"--state", "A3-A2:D7-D6", "--inputs", "A1=x,A0=x"},
       "the name 'x' is given to two bits"},
      {"ResetOutOfRange",
       {"--state", "A3-A2:D7-D6", "--reset", "4"},
       "--reset 4 is not a state (0 to 3)"},
  };
  // The prefix "Graph" and the row's name together make the case name, as in GraphUnequalWidths.
  // No -o is given, so a JUMP.dot written in spite of the error would show up in the listing.
  for (const auto& b : bad) {
    std::vector<std::string> arguments = {"graph", "JUMP.STF"};
    arguments.insert(arguments.end(), b.arguments.begin(), b.arguments.end());
    cases.push_back({std::string("Graph") + b.name,
                     {jump},
                     arguments,
                     "",
                     2,
                     "",
                     std::string("stf graph: ") + b.message + "\n",
                     kept({jump})});
  }
  // A picture Graphviz would take minutes over is refused before it starts; its DOT text
  // is still written.
  {
    // Eight address lines with A7-A1 as the state give 2 to the 7th, 128 states, and one input,
    // A0. Every word is 0, so each state has a single edge to state 0, 128 in all: the edges are
    // within the limit of 256 and it is the 64 states that are exceeded.
    const std::pair<std::string, std::string> wide{"WIDE.STF",
                                                   "All to 0\r\n128 states\r\n 8 00000000\r\n"
                                                   "XXXXXXXX 00000000\r\n"};
    // The checks are switched off because nearly every state here is out of reach; what remains on
    // standard error is the refusal alone.
    cases.push_back({"PictureTooLargeToDraw",
                     {wide},
                     {"graph", "WIDE.STF", "--state", "A7-A1:D7-D1", "-f", "svg", "-Wno-unreachable",
                      "-Wno-trap", "-Wno-default-state", "-Wno-undescribed"},
                     "",
                     2,
                     "",
                     "stf graph: a picture of 128 states and 128 edges takes Graphviz too long to "
                     "draw (at most 64 states and 256 edges); write its DOT text (-f dot)\n",
                     kept({wide})});
  }
  // The diagram never replaces the table it is drawn from, named or derived.
  const struct {
    const char* name;
    // For the derived case the table is itself called JUMP.dot, the name the diagram would take by
    // default.
    const char* table;
    // Further arguments; none for the derived case, so that the program picks the name.
    std::vector<std::string> output;
    // The path as the message repeats it. ./JUMP.STF is the table under another spelling, so
    // comparing the two names as text would not be enough to notice it.
    const char* shown;
  } over_table[] = {
      {"NeverOverTheNamedTable", "JUMP.STF", {"-o", "./JUMP.STF"}, "./JUMP.STF"},
      {"NeverOverTheDerivedTable", "JUMP.dot", {}, "JUMP.dot"},
  };
  // The kept files are compared by content, which shows that the table still holds kJump after the
  // refusal.
  for (const auto& c : over_table) {
    std::vector<std::string> arguments = {"graph", c.table, "--state", "A3-A2:D7-D6"};
    arguments.insert(arguments.end(), c.output.begin(), c.output.end());
    cases.push_back({c.name,
                     {{c.table, kJump}},
                     arguments,
                     "",
                     2,
                     "",
                     std::string("stf graph: the graph ") + c.shown +
                         " would replace the table itself\n",
                     kept({{c.table, kJump}})});
  }
  // A table in the language: the state from `clock`, the inputs and outputs by their
  // fields (an active-low one lit when its field is 0); states declared unused are meant
  // to hold the default and be out of reach.
  const std::string three =
      "stf 2\ntitle Three states\nin  state A3-A2\nin  go    A1\nin  stop  A0\n"
      "out next  D7-D6\nout run   D0\nout !idle D1\nclock state <- next\n"
      "state=0      : next=0 idle\nstate=0 go   : next=1 idle\nstate=1      : next=1 run\n"
      "state=1 stop : next=2 run\nstate=2      : next=2\nunused state=3\n";
  // Rows that name idle drive D1 to 0, so state 0 shows no output and the others show !idle, the
  // pin being high. The row for state=1 stop overrides the one for state=1 when A0 is 1, giving
  // one edge for each value of stop. State 3 is declared unused but still drawn, dashed and
  // holding the default, which leads to 0.
  const std::string three_dot =
      "digraph \"G.stf\" {\n"
      "  rankdir=LR;\n"
      "  labelloc=b;\n"
      "  label=\"G.stf\\ninputs A1 A0: go stop\";\n"
      "  node [shape=circle, fontname=\"Helvetica\"];\n"
      "  edge [fontname=\"Helvetica\", fontsize=10];\n"
      "  s0 [label=\"00\\n-\", shape=doublecircle];\n"
      "  s1 [label=\"01\\n!idle run\"];\n"
      "  s2 [label=\"10\\n!idle\"];\n"
      "  s3 [label=\"11\\n!idle\", style=dashed];\n"
      "  s0 -> s0 [label=\"0-\"];\n"
      "  s0 -> s1 [label=\"1-\"];\n"
      "  s1 -> s1 [label=\"-0\"];\n"
      "  s1 -> s2 [label=\"-1\"];\n"
      "  s2 -> s2 [label=\"--\"];\n"
      "  s3 -> s0 [label=\"--\"];\n"
      "}\n";
  const std::string three_trap =
      "G.stf:14:1: warning: state 10 can never be left (which may be meant) [-Wtrap]\n"
      "    state=2      : next=2\n"
      "    ^\n";
  const std::pair<std::string, std::string> machine{"G.stf", three};
  // No --state is given: the line clock state <- next supplies A3-A2 and D7-D6.
  cases.push_back({"LanguageTableByItsClockAndFields", {machine}, {"graph", "G.stf", "-o", "-"},
                   "", 0, three_dot, three_trap, kept({machine})});
  // The same diagram as in the case before, but written to G.dot, the table's name with its ending
  // changed; standard output stays empty.
  cases.push_back({"LanguageTableToTheDerivedName",
                   {machine},
                   {"graph", "G.stf"},
                   "",
                   0,
                   "",
                   three_trap,
                   {{"G.stf", three}, {"G.dot", three_dot}}});
  // The same machine past 14 address lines, a field its rows never name between the
  // state and the inputs they test: the words and deciding rows come from the language's
  // own image, which every N has.
  const std::string wide_three = edited_text(three, "in  state A3-A2\nin  go    A1\n",
                                             "in  state A16-A15\nin  pad   A14-A2\nin  go    A1\n");
  const std::pair<std::string, std::string> wide_machine{"W.stf", wide_three};
  // Nodes, edges and their order are those of three_dot; just the input labels grow. pad is a dash
  // in all 13 places, so the 32768 input combinations of a state still merge into one or two
  // patterns.
  cases.push_back(
      {"LanguageTablePastFourteenLines",
       {wide_machine},
       {"graph", "W.stf", "-o", "-"},
       "",
       0,
       "digraph \"W.stf\" {\n"
       "  rankdir=LR;\n"
       "  labelloc=b;\n"
       "  label=\"W.stf\\ninputs A14 A13 A12 A11 A10 A9 A8 A7 A6 A5 A4 A3 A2 A1 A0: pad[12] "
       "pad[11] pad[10] pad[9] pad[8] pad[7] pad[6] pad[5] pad[4] pad[3] pad[2] pad[1] pad[0] go "
       "stop\";\n"
       "  node [shape=circle, fontname=\"Helvetica\"];\n"
       "  edge [fontname=\"Helvetica\", fontsize=10];\n"
       "  s0 [label=\"00\\n-\", shape=doublecircle];\n"
       "  s1 [label=\"01\\n!idle run\"];\n"
       "  s2 [label=\"10\\n!idle\"];\n"
       "  s3 [label=\"11\\n!idle\", style=dashed];\n"
       "  s0 -> s0 [label=\"-------------0-\"];\n"
       "  s0 -> s1 [label=\"-------------1-\"];\n"
       "  s1 -> s1 [label=\"--------------0\"];\n"
       "  s1 -> s2 [label=\"--------------1\"];\n"
       "  s2 -> s2 [label=\"---------------\"];\n"
       "  s3 -> s0 [label=\"---------------\"];\n"
       "}\n",
       "W.stf:15:1: warning: state 10 can never be left (which may be meant) [-Wtrap]\n"
       "    state=2      : next=2\n"
       "    ^\n",
       kept({wide_machine})});
  // Only part of state 3 declared unused: the rest is told, each check at its row or, for
  // the default's, at the first line when there is no `default`.
  const std::pair<std::string, std::string> partly{
      "H.stf", edited_text(three, "unused state=3\n", "unused state=3 go\n")};
  // Declaring state=3 go unused covers the two combinations with A1 at 1; the two with A1 at 0 are
  // left, hence 2 of 4. One undeclared combination is enough to bring back the unreachable
  // warning. Writing to /dev/null drops the diagram, so this case is about the warnings alone.
  cases.push_back({"LanguageStatePartlyUnused",
                   {partly},
                   {"graph", "H.stf", "-o", "/dev/null"},
                   "",
                   0,
                   "",
                   "H.stf:1:1: warning: state 11 cannot be reached from the reset state 00 "
                   "[-Wunreachable]\n"
                   "    stf 2\n"
                   "    ^\n"
                   "H.stf:1:1: warning: state 11 takes the default word for 2 of its 4 input "
                   "combinations not declared unused [-Wdefault-state]\n"
                   "    stf 2\n"
                   "    ^\n"
                   "H.stf:14:1: warning: state 10 can never be left (which may be meant) "
                   "[-Wtrap]\n"
                   "    state=2      : next=2\n"
                   "    ^\n",
                   kept({partly})});
  // --state, --inputs and --outputs still choose and rename; a bit of a field of several
  // lines is named by its place in the field.
  cases.push_back({"LanguageStateAndNamesGiven",
                   {machine},
                   {"graph", "G.stf", "-o", "-", "--state", "A3:D7", "--inputs", "A1=start",
                    "--outputs", "D1=busy", "-Wno-unreachable", "-Wno-default-state"},
                   "",
                   0,
                   "digraph \"G.stf\" {\n"
                   "  rankdir=LR;\n"
                   "  labelloc=b;\n"
                   "  label=\"G.stf\\ninputs A2 A1 A0: state[0] start stop\";\n"
                   "  node [shape=circle, fontname=\"Helvetica\"];\n"
                   "  edge [fontname=\"Helvetica\", fontsize=10];\n"
                   "  s0 [label=\"0\", shape=doublecircle];\n"
                   "  s1 [label=\"1\\nbusy\"];\n"
                   "  s0 -> s0 [label=\"00-/0000000\\n01-/1000000\\n1-0/1000011\"];\n"
                   "  s0 -> s1 [label=\"1-1/0000011\"];\n"
                   "  s1 -> s0 [label=\"1--\"];\n"
                   "  s1 -> s1 [label=\"0--\"];\n"
                   "}\n",
                   "",
                   kept({machine})});
  // Giving A1 the name its field already has is no clash: the given name takes the place of the
  // field's, so go still belongs to one bit.
  cases.push_back({"LanguageFieldNameGivenAgain",
                   {machine},
                   {"graph", "G.stf", "-o", "/dev/null", "--inputs", "A1=go"},
                   "",
                   0,
                   "",
                   three_trap,
                   kept({machine})});
  // The single row copies s to n, which looks like a state and its next state, but without a clock
  // line nothing says so.
  const std::pair<std::string, std::string> clockless{
      "N.stf", "stf 2\nin s A3-A2\nin go A1-A0\nout n D7-D6\n* : n=s\n"};
  // The program asks for the state instead of choosing fields by itself, and writes no N.dot.
  cases.push_back({"LanguageTableWithoutClock",
                   {clockless},
                   {"graph", "N.stf"},
                   "",
                   2,
                   "",
                   "stf graph: N.stf has no 'clock' line: name the state's fields there, or give "
                   "--state\n",
                   kept({clockless})});
  // A plain table has no fields to name, so the message offers --state alone, with an example of
  // its form.
  cases.push_back({"PlainTableWithoutState",
                   {jump},
                   {"graph", "JUMP.STF"},
                   "",
                   2,
                   "",
                   "stf graph: --state is needed for a plain table: the address and data bits of "
                   "the state, like A5-A3:D7-D5\n",
                   kept({jump})});
  // A finding in a language table is turned into an error just as in a plain one: the tag becomes
  // [-Werror=trap], the status is 1, and G.dot must not appear in the listing.
  cases.push_back({"LanguageChecksMadeErrors",
                   {machine},
                   {"graph", "G.stf", "-Werror"},
                   "",
                   1,
                   "",
                   "G.stf:14:1: error: state 10 can never be left (which may be meant) "
                   "[-Werror=trap]\n"
                   "    state=2      : next=2\n"
                   "    ^\n",
                   kept({machine})});
  return cases;
}

}  // namespace stf::testing
