// A table read as a state machine: the --state and name arguments and what is wrong with
// them, a small machine's states and transitions as the image holds them, and graph's
// checks on it, each switchable.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stf/machine_checks.h"
#include "stf/state_machine.h"
#include "tests/table_text.h"

namespace stf {
namespace {

using testing::line_of_text;
using testing::load_text;

// The rest of the bits are listed high first, so a list position is not a bit number: inputs[0] is
// A2 here. Names not given by the user are the bit's own letter and number.
TEST(StateBits, TheRestAreInputsAndOutputsHighFirst) {
  MachineBits bits;
  // With n = 6 the address bits are A5 to A0. The state takes 5, 4 and 3, which leaves 2, 1 and 0
  // as inputs, and the data side leaves D4 to D0 as outputs in the same way.
  ASSERT_TRUE(parse_state_bits("A5-A3:D7-D5", 6, bits).ok());
  EXPECT_EQ(bits.state_address, (std::vector<int>{5, 4, 3}));
  EXPECT_EQ(bits.state_data, (std::vector<int>{7, 6, 5}));
  EXPECT_EQ(bits.inputs, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(bits.outputs, (std::vector<int>{4, 3, 2, 1, 0}));
  EXPECT_EQ(bits.input_names, (std::vector<std::string>{"A2", "A1", "A0"}));
  EXPECT_EQ(bits.output_names, (std::vector<std::string>{"D4", "D3", "D2", "D1", "D0"}));
  // Parsing into the bits already filled above has to replace the lists, not add to them. This
  // case also shows that one bit without a dash is a range of one, and that the state may sit at
  // the low end, with the inputs above it.
  ASSERT_TRUE(parse_state_bits("A0:D0", 4, bits).ok());
  EXPECT_EQ(bits.state_address, (std::vector<int>{0}));
  EXPECT_EQ(bits.inputs, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(bits.outputs, (std::vector<int>{7, 6, 5, 4, 3, 2, 1}));
}

// Each text breaks one rule, and the message quotes just the part at fault: the side before or
// after the colon, or the whole text when there is no colon. The limit on addresses comes from n,
// so with n = 4 the bit A4 is beyond A3, while the data side ends at D7 whatever n is.
TEST(StateBits, WhatIsWrongWithThem) {
  const struct {
    const char* text;
    int n;
    const char* message;
  } cases[] = {
      {"A3-A2", 4, "'A3-A2' is not ADDRESS-BITS:DATA-BITS, like A5-A3:D7-D5"},
      {"B3-A2:D7-D6", 4, "'B3-A2' is not a bit range like A5-A3"},
      {"A3-A2:A7-A6", 4, "'A7-A6' is not a bit range like D5-D3"},
      {"A3-:D7-D6", 4, "'A3-' is not a bit range like A5-A3"},
      {"A3-A2:D7-D6x", 4, "'D7-D6x' is not a bit range like D5-D3"},
      {"A100:D7", 14, "'A100' is not a bit range like A5-A3"},
      {"A2-A3:D7-D6", 4, "'A2-A3' runs low to high; write it high-low"},
      {"A4-A3:D7-D6", 4, "A4 is beyond A3"},
      {"A3-A2:D8-D7", 4, "D8 is beyond D7"},
      {"A3-A2:D7-D5", 4, "the state takes 2 address bits but 3 data bits"},
  };
  for (const auto& c : cases) {
    // A fresh value for each case, so nothing parsed by one case can help the next.
    MachineBits bits;
    const Done parsed = parse_state_bits(c.text, c.n, bits);
    ASSERT_FALSE(parsed.ok()) << c.text;
    EXPECT_EQ(parsed.failure().message, c.message) << c.text;
    EXPECT_EQ(parsed.failure().status, ExitStatus::kTrouble) << c.text;
  }
}

// Names go to the bit they mention, not to their place in the argument: A0=walk comes first in the
// text but lands last in input_names, because the inputs are held as A1, A0. Bits without a name
// keep D5, D4 and so on.
TEST(StateBits, NamesOfInputsAndOutputs) {
  MachineBits bits;
  ASSERT_TRUE(parse_state_bits("A3-A2:D7-D6", 4, bits).ok());
  ASSERT_TRUE(apply_names("A0=walk,A1=car", 'A', bits).ok());
  ASSERT_TRUE(apply_names("D0=lamp", 'D', bits).ok());
  EXPECT_EQ(bits.input_names, (std::vector<std::string>{"car", "walk"}));
  EXPECT_EQ(bits.output_names, (std::vector<std::string>{"D5", "D4", "D3", "D2", "D1", "lamp"}));
  const struct {
    const char* text;
    char kind;
    const char* message;
  } cases[] = {
      {"A1", 'A', "'A1' is not A<bit>=name"},
      {"A1=", 'A', "'A1=' is not A<bit>=name"},
      {"A1-A0=x", 'A', "'A1-A0=x' is not A<bit>=name"},
      {"D5=x", 'A', "'D5=x' is not A<bit>=name"},
      {"A1=ok,A0", 'A', "'A0' is not A<bit>=name"},
      {"A3=x", 'A', "A3 is not an input of this machine"},
      {"D7=x", 'D', "D7 is not an output of this machine"},
      {"A1=a\"b", 'A', "the name 'a\"b' holds a quote, a backslash or a control character"},
      {"D1=a\\b", 'D', "the name 'a\\b' holds a quote, a backslash or a control character"},
      {"A1=a\tb", 'A', "the name 'a\\x09b' holds a quote, a backslash or a control character"},
  };
  // The cases share the bits set up above, where A3-A2 and D7-D6 belong to the state. That is why
  // A3=x and D7=x are well formed and still refused. In a list the message quotes the failing item
  // alone, as with A0 after A1=ok, and a control character is shown escaped.
  for (const auto& c : cases) {
    const Done applied = apply_names(c.text, c.kind, bits);
    ASSERT_FALSE(applied.ok()) << c.text;
    EXPECT_EQ(applied.failure().message, c.message) << c.text;
  }
}

// A3-A2 state, A1-A0 inputs; D7-D6 next state, D5-D0 outputs. State 00 is Mealy, its
// input 11 left to the default; line 6 is overridden by the two lines of state 01 after
// it, the later of which decides the lower inputs; state 10 is Mealy; state 11 loops on
// itself out of reach of state 00.
const std::string kMachine =
    "Machine\r\nfor the unit tests\r\n 4 00000000\r\n"
    "000X 01000001\r\n"
    "0010 01000001\r\n"
    "01XX 00000000\r\n"
    "011X 01000100\r\n"
    "010X 10000100\r\n"
    "10X0 10000010\r\n"
    "10X1 00000001\r\n"
    "11XX 11000000\r\n";

// State 01 takes the machine to 11, which no line describes.
const std::string kJump =
    "Jump\r\nT2\r\n 4 00000000\r\n00XX 01000001\r\n01XX 11000000\r\n10XX 00000000\r\n";

// A transition as one line of text: "from->to labels @first_line".
std::string text_of(const Transition& t) {
  std::string text = std::to_string(t.from) + "->" + std::to_string(t.to);
  for (const std::string& label : t.labels) text += " " + label;
  return text + " @" + std::to_string(t.first_line);
}

TEST(Machine, StatesAndTransitionsAsTheImageHoldsThem) {
  LoadedTable table;
  Report report;
  ASSERT_EQ(load_text(kMachine, table, report, Keep::kChecks), LoadStatus::kSound);
  MachineBits bits;
  ASSERT_TRUE(parse_state_bits("A3-A2:D7-D6", 4, bits).ok());
  const Machine machine = read_machine(table, bits, 0);
  ASSERT_EQ(machine.states.size(), 4u);
  const struct {
    bool moore;
    std::uint32_t outputs;  // when Moore
    std::int64_t default_inputs, described_inputs, first_line;
    bool reachable;
  } states[] = {
      {false, 0, 1, 3, 0, true},
      {true, 0b000100, 0, 4, 3, true},
      {false, 0, 0, 4, 5, true},
      {true, 0, 0, 4, 7, false},
  };
  for (std::uint32_t s = 0; s < 4; ++s) {
    const State& state = machine.states[s];
    EXPECT_EQ(state.code, s);
    EXPECT_EQ(state.moore, states[s].moore) << s;
    // A Mealy state has no single output value, so the outputs in its row are not compared.
    if (state.moore) {
      EXPECT_EQ(state.outputs, states[s].outputs) << s;
    }
    EXPECT_EQ(state.default_inputs, states[s].default_inputs) << s;
    EXPECT_EQ(state.described_inputs, states[s].described_inputs) << s;
    EXPECT_EQ(state.first_line, states[s].first_line) << s;
    EXPECT_EQ(state.reachable, states[s].reachable) << s;
  }
  std::vector<std::string> transitions;
  for (const Transition& t : machine.transitions) transitions.push_back(text_of(t));
  // Transitions come ordered by source state, then by target. A Moore state's labels hold the
  // inputs alone, a Mealy state's add the outputs after a slash. Labels may overlap: inputs 00, 01
  // and 10 of state 00 become -0 and 0-, which both cover 00. Input 11 is decided by no line,
  // hence the first line -1.
  EXPECT_EQ(transitions, (std::vector<std::string>{
                             "0->0 11/000000 @-1",
                             "0->1 -0/000001 0-/000001 @0",
                             "1->1 1- @3",
                             "1->2 0- @4",
                             "2->0 -1/000001 @6",
                             "2->2 -0/000010 @5",
                             "3->3 -- @7",
                         }));
  // From state 11 only state 11 is reached.
  const Machine from_three = read_machine(table, bits, 3);
  for (std::uint32_t s = 0; s < 4; ++s) EXPECT_EQ(from_three.states[s].reachable, s == 3) << s;
}

struct Found {
  std::int64_t line;
  std::string name;  // as shown in [-W...]
  std::string message;
};

// The text is held by pointer, so it must outlive the tests, as the two constants above do. The
// reset is a state code, and the flags are applied in the order given.
struct GraphCheckCase {
  const char* name;
  const std::string* text;
  std::uint32_t reset;
  std::vector<const char*> flags;  // -W arguments, without the -W
  std::vector<Found> found;        // in the order shown
};

const GraphCheckCase kGraphCases[] = {
    {"OutOfReachIsNoTrap",
     &kMachine,
     0,
     {},
     {{3, "default-state", "state 00 takes the default 00000000 for 1 of its 4 input combinations"},
      {11, "unreachable", "state 11 cannot be reached from the reset state 00"}}},
    {"UnreachableOff", &kMachine, 0, {"no-unreachable"}, {{3, "default-state", ""}}},
    {"FromTheLoneStateItIsATrap",
     &kMachine,
     3,
     {},
     {{3, "default-state", ""},
      {4, "unreachable", "state 00 cannot be reached from the reset state 11"},
      {7, "unreachable", "state 01 cannot be reached from the reset state 11"},
      {9, "unreachable", "state 10 cannot be reached from the reset state 11"},
      {11, "trap", "state 11 can never be left (which may be meant)"}}},
    {"TrapAloneAsAnError",
     &kMachine,
     3,
     {"no-unreachable", "no-default-state", "error"},
     {{11, "error=trap", ""}}},
    {"TrapOff", &kMachine, 3, {"no-unreachable", "no-default-state", "no-trap"}, {}},
    {"Undescribed",
     &kJump,
     0,
     {},
     {{3, "default-state", ""},
      {5, "undescribed",
       "line 5 takes state 01 to state 11, which no line describes: its addresses hold the "
       "default"},
      {6, "unreachable", ""}}},
    {"UndescribedOff",
     &kJump,
     0,
     {"no-undescribed"},
     {{3, "default-state", ""}, {6, "unreachable", ""}}},
};

// Test listings name a case, not its bytes.
void PrintTo(const GraphCheckCase& c, std::ostream* out) { *out << c.name; }

class GraphChecks : public ::testing::TestWithParam<GraphCheckCase> {};

// Each finding at its line, with the line echoed; "" stands for a message another case
// shows in full.
TEST_P(GraphChecks, EachAtItsLine) {
  const GraphCheckCase& c = GetParam();
  WarningOptions options(WarningCommand::kGraph);
  for (const char* flag : c.flags) ASSERT_TRUE(apply_warning_flag(flag, options).ok()) << flag;
  LoadedTable table;
  Report report;
  ASSERT_EQ(load_text(*c.text, table, report, Keep::kChecks), LoadStatus::kSound);
  MachineBits bits;
  ASSERT_TRUE(parse_state_bits("A3-A2:D7-D6", 4, bits).ok());
  const Machine machine = read_machine(table, bits, c.reset);
  // Findings go to the report and leave the returned value ok, even when the flags turn them into
  // errors.
  ASSERT_TRUE(check_machine(machine, bits, table, options, report).ok());
  // The expected severity follows from the flags just applied, so a case with "error" needs no
  // field of its own for it.
  const Severity severity =
      options.are == WarningsAre::kErrors ? Severity::kError : Severity::kWarning;
  // This has to stop the test on a mismatch, because the loop below indexes the report by the
  // expected count.
  ASSERT_EQ(report.shown.size(), c.found.size());
  for (std::size_t i = 0; i < c.found.size(); ++i) {
    const Found& f = c.found[i];
    const Diagnostic& d = report.shown[i];
    EXPECT_EQ(d.severity, severity) << i;
    EXPECT_EQ(d.line, f.line) << i;
    EXPECT_EQ(d.column, 1) << i;
    EXPECT_EQ(d.name, f.name) << i;
    if (!f.message.empty()) {
      EXPECT_EQ(d.message, f.message) << i;
    }
    // Comparing the echoed text as well catches a finding whose number is right but whose line was
    // taken from elsewhere.
    EXPECT_EQ(d.source, line_of_text(*c.text, f.line)) << i;
  }
}

// The case name becomes the last part of the test's name. GoogleTest wants such names unique and
// made of letters and digits, so a new case cannot use a check's name with its dash.
INSTANTIATE_TEST_SUITE_P(Machine, GraphChecks, ::testing::ValuesIn(kGraphCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stf
