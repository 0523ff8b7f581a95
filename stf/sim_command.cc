/*
 * Runs a state table over a file of steps and reports each field at each step. The table and steps
 * are loaded together, an optional hold is added to the steps, and the test bench then calls back
 * once per step seen; that callback fills both the printed rows and the waveform dump. Both stay
 * in memory until the run is over, the dump going out before the text. The command-line setup
 * binds the options and returns the run that uses them.
 */
#include "stf/sim_command.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <CLI/CLI.hpp>

#include "stf/option_values.h"
#include "stf/output.h"
#include "stf/output_file.h"
#include "stf/text_form.h"
#include "stf/vcd_writer.h"

namespace stf {
namespace {

// Half a step, in the dump's nanoseconds: the clock rises as each step begins.
constexpr std::uint64_t kHalfStep = 5;

// Text wider than the column comes back whole; the comparison keeps the unsigned subtraction from
// wrapping round.
std::string padded(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// The base name of a path, for the dump's scope.
std::string scope_of(const std::string& path) {
  // "runs/lamp.v2.stf" gives "lamp", cut at the first dot; a leading dot is kept, so ".stf" stays
  // as it is.
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  if (const std::size_t dot = name.find('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return name.empty() || path == "-" ? std::string("table") : name;
}

}  // namespace

Result<ExitStatus> run_sim(const SimOptions& options) {
  if (!options.vcd.empty())
    if (const Done apart = refuse_own_input(options.vcd, options.table, "dump"); !apart.ok())
      return apart.failure();
  Result<std::unique_ptr<TestedTable>> loaded =
      load_tested_table(options.table, options.sources, StepsText::kSteps);
  if (!loaded.ok()) return loaded.failure();
  TestedTable& table = **loaded;
  LanguageTable& names = *table.names;
  // The file's steps, then (for --cycles) steps that hold its last inputs.
  TableTest steps = names.tests.back();
  if (options.cycles) {
    // The repeat's count is an index into the nodes, not the number itself: with 7 nodes before,
    // the new one is at index 7, which is the size less one.
    names.nodes.push_back(number_node(*options.cycles, {}));
    TestItem hold;
    hold.kind = TestItem::Kind::kRepeat;
    hold.count = static_cast<int>(names.nodes.size()) - 1;
    // One empty item, which sets no input. It is repeated as often as the cycles asked for, enough
    // however few steps the file has; the bench's stop_after sets the real end.
    hold.body.emplace_back();
    hold.place = steps.place;
    steps.items.push_back(std::move(hold));
  }
  // Every field: the in fields, then the out fields, as declared.
  std::vector<const Symbol*> fields;
  // This order is shared by the headings, widths, signals and values, so all of them must be built
  // from this one list.
  for (SymbolKind kind : {SymbolKind::kInField, SymbolKind::kOutField})
    for (const Symbol& symbol : names.symbols)
      if (symbol.kind == kind) fields.push_back(&symbol);
  std::vector<std::size_t> widths{4};
  std::string text = "step";
  for (const Symbol* field : fields) {
    // The widest value sets the digits: a 3-bit field reaches 7, one digit, so a field named
    // "state" gets 5 columns from its name. The shift needs a width below 64.
    const std::size_t digits = std::to_string((std::uint64_t{1} << field->width()) - 1).size();
    widths.push_back(std::max(digits, field->name.size()));
    text += " " + padded(field->name, widths.back());
  }
  text += "  decided by\n";
  // The clock comes first, so field f is at f + 1 in the signals and values, as it is in the
  // widths after the step column.
  std::vector<VcdSignal> signals{{"clock", 1}};
  for (const Symbol* field : fields) signals.push_back({field->name, field->width()});
  VcdWriter dump(scope_of(options.table), std::move(signals));
  TestBench bench = table.bench();
  bench.stop_after = options.cycles.value_or(-1);
  bench.most_steps = kMostSimSteps;
  std::vector<std::uint64_t> values(fields.size() + 1);
  const auto watch = [&](const StepSeen& seen) {
    text += padded(std::to_string(seen.step), widths[0]);
    for (std::size_t f = 0; f < fields.size(); ++f) {
      values[f + 1] = static_cast<std::uint64_t>(field_value(*fields[f], seen.address, seen.word));
      text += " " + padded(std::to_string(values[f + 1]), widths[f + 1]);
    }
    text += "  " + bench.decider_name(seen.decider) + (seen.failed > 0 ? "  (failed)" : "") + "\n";
    if (options.vcd.empty()) return;
    // Steps count from 1: step 3 rises at 20 and falls at 25.
    const std::uint64_t time = static_cast<std::uint64_t>(seen.step - 1) * 2 * kHalfStep;
    values[0] = 1;
    dump.at(time, values);
    values[0] = 0;
    dump.at(time + kHalfStep, values);
  };
  std::int64_t steps_left = kMostSimSteps;
  const TestOutcome outcome = run_test(bench, steps, steps_left, watch);
  if (outcome.steps == 0 && !outcome.stopped)
    return trouble(shown_name(options.sources.file) + " holds no steps");
  // A run that a step could not finish dumps nothing: its report tells why.
  if (!options.vcd.empty() && !outcome.stopped) {
    // The last step gets its full low half: three steps end at 30, where a fourth would rise.
    const std::uint64_t end = static_cast<std::uint64_t>(outcome.steps) * 2 * kHalfStep;
    if (const Done written = replace_file(options.vcd, dump.finish(end)); !written.ok())
      return written.failure();
  }
  if (const Done written = put(Stream::kOut, text + outcome.report); !written.ok())
    return written.failure();
  return outcome.passed() ? ExitStatus::kSuccess : ExitStatus::kTableErrors;
}

Run setup_sim(CLI::App& command) {
  struct Typed {
    SimOptions options;
    // Stands for "not given"; the range check starts at 1, so no accepted value can be mistaken
    // for it.
    std::int64_t cycles = -1;
  };
  auto typed = std::make_shared<Typed>();
  command.add_option("TABLE", typed->options.table, "The state table file ('-': standard input)")
      ->required()
      ->check(file_name());
  command
      .add_option("--steps", typed->options.sources.file,
                  "The steps: inputs and outputs as a test's steps are written, or CSV with "
                  "a header of input names and a row per step")
      ->required()
      ->check(file_name());
  command.add_option("--vcd", typed->options.vcd, "Write a Value Change Dump of every field")
      ->check(file_name());
  command
      .add_option("--cycles", typed->cycles,
                  "Steps to run: the file's, then its last inputs held (at most " +
                      std::to_string(kMostSimSteps) + ")")
      ->check(CLI::Range(std::int64_t{1}, kMostSimSteps));
  command.add_option("--state", typed->options.sources.state,
                     "A plain table's present-state address bits and next-state data bits, "
                     "high-low: A5-A3:D7-D5 (the fields state and next)");
  command.add_option("--inputs", typed->options.sources.inputs,
                     "Names of a plain table's inputs: A2=timer,A1=car");
  command.add_option("--outputs", typed->options.sources.outputs,
                     "Names of a plain table's outputs: D4=main_green,...");
  // Parsing writes into the bound fields after this function has returned, so the returned run
  // shares ownership of them and reads them only when called.
  return [typed] {
    if (typed->cycles > 0) typed->options.cycles = typed->cycles;
    return run_sim(typed->options);
  };
}

}  // namespace stf
