#include "stf/machine_checks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "stf/lines_again.h"
#include "stf/text_form.h"
#include "table/bits.h"
#include "table/state_line.h"

namespace stf {
namespace {

// A finding, before the text of its line is read.
struct Finding {
  std::int64_t line;  // file line; 3 for the default's
  Warning kind;
  std::string message;
};

}  // namespace

Done check_machine(const Machine& machine, const MachineBits& bits, const LoadedTable& table,
                   const WarningOptions& warnings, Report& report) {
  const std::size_t width = bits.state_address.size();
  std::vector<Finding> findings;
  auto find = [&](std::int64_t line, Warning kind, std::string message) {
    if (warnings.on(kind)) findings.push_back({line, kind, std::move(message)});
  };
  auto line_of = [](std::int64_t ordinal) { return ordinal < 0 ? kParameterLine : file_line_of(ordinal); };
  const std::string default_bits = bits_text(table.parameters.default_value, 8);
  for (const State& state : machine.states) {
    const std::string code = bits_text(state.code, width);
    if (!state.reachable)
      find(line_of(state.first_line), Warning::kUnreachable,
           "state " + code + " cannot be reached from the reset state " +
               bits_text(machine.reset, width));
    bool leaves = false;
    for (const Transition& t : machine.transitions)
      leaves |= t.from == state.code && t.to != state.code;
    if (!leaves && state.reachable)
      find(line_of(state.first_line), Warning::kTrap,
           "state " + code + " can never be left (which may be meant)");
    if (state.default_inputs > 0)
      find(3, Warning::kDefaultState,
           "state " + code + " takes the default " + default_bits + " for " +
               std::to_string(state.default_inputs) + " of its " +
               std::to_string(state.default_inputs + state.described_inputs) +
               " input combinations");
  }
  for (const Transition& t : machine.transitions) {
    if (machine.states[t.to].described_inputs > 0 || !machine.states[t.from].reachable) continue;
    if (t.first_line < 0) continue;  // the default's own jump is reported with its state
    find(line_of(t.first_line), Warning::kUndescribed,
         "line " + std::to_string(line_of(t.first_line)) + " takes state " +
             bits_text(t.from, width) + " to state " + bits_text(t.to, width) +
             ", which no line describes: its addresses hold the default");
  }
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  std::vector<std::int64_t> wanted;
  for (const Finding& f : findings)
    if (f.line > kParameterLine) wanted.push_back(ordinal_of(f.line));
  const Result<KeptLines> kept = lines_again(table, wanted);
  if (!kept.ok()) return kept.failure();
  const bool as_error = warnings.are == WarningsAre::kErrors;
  for (Finding& f : findings) {
    const std::string name(warning_name(f.kind));
    add(report, {as_error ? Severity::kError : Severity::kWarning, f.line, 1, std::move(f.message),
                 f.line == kParameterLine ? table.parameter_line : kept->at(ordinal_of(f.line)).text, true,
                 as_error ? "error=" + name : name});
  }
  return {};
}

}  // namespace stf
