#include "stf/machine_checks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "stf/field_text.h"
#include "stf/language_loader.h"
#include "stf/lines_again.h"
#include "stf/text_form.h"
#include "table/bits.h"
#include "table/state_line.h"

namespace stf {
namespace {

// A finding, before the text of its line is read.
struct Finding {
  std::int64_t ordinal;  // the line (a row of a table in the language); -1 for the default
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
  const LanguageTable* language = table.language.get();
  // A line as messages name it: a row of a table in the language by its place.
  auto named = [language](std::int64_t ordinal) {
    return language ? row_place(*language, ordinal)
                    : "line " + std::to_string(file_line_of(ordinal));
  };
  // A default in the language may depend on the address: it is named, not shown.
  const std::string default_bits =
      language ? std::string("word") : bits_text(table.parameters.default_value, 8);
  for (const State& state : machine.states) {
    const std::string code = bits_text(state.code, width);
    // A state a table in the language declares wholly unused is meant to be out of reach.
    const std::int64_t inputs = state.default_inputs + state.described_inputs;
    const bool declared_unused = state.unused_inputs == inputs;
    if (!state.reachable && !declared_unused)
      find(state.first_line, Warning::kUnreachable,
           "state " + code + " cannot be reached from the reset state " +
               bits_text(machine.reset, width));
    bool leaves = false;
    for (const Transition& t : machine.transitions)
      leaves |= t.from == state.code && t.to != state.code;
    if (!leaves && state.reachable)
      find(state.first_line, Warning::kTrap,
           "state " + code + " can never be left (which may be meant)");
    const std::int64_t defaulted = state.default_inputs - state.unused_inputs;
    if (defaulted > 0)
      find(-1, Warning::kDefaultState,
           "state " + code + " takes the default " + default_bits + " for " +
               std::to_string(defaulted) + " of its " + std::to_string(inputs) +
               " input combinations" + (state.unused_inputs > 0 ? " not declared unused" : ""));
  }
  for (const Transition& t : machine.transitions) {
    if (machine.states[t.to].described_inputs > 0 || !machine.states[t.from].reachable) continue;
    if (t.first_line < 0) continue;  // the default's own jump is reported with its state
    find(t.first_line, Warning::kUndescribed,
         named(t.first_line) + " takes state " + bits_text(t.from, width) + " to state " +
             bits_text(t.to, width) + ", which no line describes: its addresses hold the default");
  }
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.ordinal < b.ordinal; });
  const bool as_error = warnings.are == WarningsAre::kErrors;
  const Severity severity = as_error ? Severity::kError : Severity::kWarning;
  if (language) {
    // Each at its row, the default's at the `default` line (else the first line).
    for (Finding& f : findings) {
      const Place place = f.ordinal >= 0 ? language->rows[static_cast<std::size_t>(f.ordinal)].place
                          : language->default_word.empty() ? Place{0, 1, 1}
                                                           : language->default_word.front().place;
      Diagnostic diagnostic =
          language_diagnostic(*language, severity, place, std::move(f.message), report.file);
      diagnostic.name = (as_error ? "error=" : "") + std::string(warning_name(f.kind));
      add(report, std::move(diagnostic));
    }
    return {};
  }
  std::vector<std::int64_t> wanted;
  for (const Finding& f : findings)
    if (f.ordinal >= 0) wanted.push_back(f.ordinal);
  const Result<KeptLines> kept = lines_again(table, wanted);
  if (!kept.ok()) return kept.failure();
  for (Finding& f : findings) {
    const std::string name(warning_name(f.kind));
    const std::int64_t line = f.ordinal < 0 ? kParameterLine : file_line_of(f.ordinal);
    add(report, {severity, line, 1, std::move(f.message),
                 f.ordinal < 0 ? table.parameter_line : kept->at(f.ordinal).text, true,
                 as_error ? "error=" + name : name});
  }
  return {};
}

}  // namespace stf
