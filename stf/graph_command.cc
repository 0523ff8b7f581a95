/*
 * Draws the state machine held in a lookup table as a Graphviz graph. setup_graph binds the
 * command's options and returns the function that later calls run_graph. That one loads the table,
 * settles which address and data bits are the state, reads the machine, checks it, and turns it
 * into DOT text, which Graphviz may then draw as a picture. The output file is written last, so an
 * earlier failure or a check that counts as an error leaves it untouched.
 */
#include "stf/graph_command.h"


#include <algorithm>
#include <memory>

#include <CLI/CLI.hpp>

#include "stf/field_text.h"
#include "stf/graphviz.h"
#include "stf/machine_checks.h"
#include "stf/option_values.h"
#include "stf/output.h"
#include "stf/output_file.h"
#include "stf/state_machine.h"
#include "stf/table_loader.h"
#include "stf/text_form.h"
#include "table/bits.h"

namespace stf {
namespace {

// A DOT string; names are checked to hold no quote or backslash, so that "\n" in a
// label stays Graphviz's line break.
std::string dot_string(const std::string& text) { return "\"" + text + "\""; }

// The states in drawing order: the reset state, the others as they are reached from it,
// then those out of reach.
std::vector<std::uint32_t> drawing_order(const Machine& machine) {
  // A breadth-first walk in which order is its own queue: it grows while the loop runs, so the
  // loop goes by index and reads the size anew each time. With reset 0, edges 0 to 2 and 2 to 1,
  // and four states, the result is 0, 2, 1, 3.
  std::vector<std::uint32_t> order{machine.reset};
  std::vector<bool> placed(machine.states.size(), false);
  placed[machine.reset] = true;
  for (std::size_t i = 0; i < order.size(); ++i)
    for (const Transition& t : machine.transitions)
      if (t.from == order[i] && !placed[t.to]) {
        placed[t.to] = true;
        order.push_back(t.to);
      }
  for (std::uint32_t s = 0; s < machine.states.size(); ++s)
    if (!placed[s]) order.push_back(s);
  return order;
}

// A name as DOT text in quotes: shown escaped, so that it stays one line of valid UTF-8;
// '&' written so that Graphviz cannot read an entity into it; quotes and backslashes,
// which a table's name alone may hold, as '_' so that "\n" stays the line break.
std::string dot_name(std::string_view name) {
  std::string text;
  for (char c : escaped(name)) {
    if (c == '&') {
      text += "&amp;";
    } else {
      text += c == '"' || c == '\\' ? '_' : c;
    }
  }
  return text;
}

// The graph's title: a long path is cut, at a character, so that Graphviz still reads it.
constexpr std::size_t kLongestTitle = 200;

std::string dot_text(const Machine& machine, const MachineBits& bits, std::string_view path) {
  // The limit counts bytes of the path, not of the finished name, which can be longer since one
  // '&' becomes five characters.
  std::string name = dot_name(path.substr(0, kLongestTitle));
  if (path.size() > kLongestTitle) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, and 0xC0 or above starts one of
    // several bytes. Both kinds are taken off the end; a name that ends in ASCII loses nothing.
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80)
      name.pop_back();  // the rest of a cut character
    if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.pop_back();
    name += "...";
  }
  const std::size_t width = bits.state_address.size();
  std::string inputs_line = "inputs", names;
  bool named = false;
  for (std::size_t i = 0; i < bits.inputs.size(); ++i) {
    const std::string bit = "A" + std::to_string(bits.inputs[i]);
    inputs_line += " " + bit;
    names += " " + bits.input_names[i];
    // One name that differs from its address line is enough to list them all. Inputs A2 and A1
    // named timer and car give `inputs A2 A1: timer car`; without names of their own the list
    // would only repeat the lines.
    named |= bits.input_names[i] != bit;
  }
  if (named) inputs_line += ":" + names;
  std::string text = "digraph " + dot_string(name) + " {\n";
  text += "  rankdir=LR;\n";
  text += "  labelloc=b;\n";
  // The doubled backslash puts a backslash and an 'n' into the file, which Graphviz reads as a
  // line break in the label. A real line end is not meant here.
  text += "  label=" + dot_string(bits.inputs.empty() ? name : name + "\\n" + inputs_line) + ";\n";
  text += "  node [shape=circle, fontname=\"Helvetica\"];\n";
  text += "  edge [fontname=\"Helvetica\", fontsize=10];\n";
  const std::vector<std::uint32_t> order = drawing_order(machine);
  for (std::uint32_t s : order) {
    const State& state = machine.states[s];
    std::string label = bits_text(s, width);
    // Only a state marked moore has outputs of its own to show under its code. The first output is
    // the highest bit: with three outputs, the value 101 lists the first and the third. A '-'
    // stands for none lit.
    if (state.moore && !bits.outputs.empty()) {
      std::string lit;
      for (std::size_t o = 0; o < bits.outputs.size(); ++o)
        if ((state.outputs >> (bits.outputs.size() - 1 - o)) & 1)
          lit += (lit.empty() ? "" : " ") + bits.output_names[o];
      label += "\\n" + (lit.empty() ? std::string("-") : lit);
    }
    text += "  s" + std::to_string(s) + " [label=" + dot_string(label) +
            (s == machine.reset ? ", shape=doublecircle" : "") +
            (state.reachable ? "" : ", style=dashed") + "];\n";
  }
  // Edges are grouped by the state they leave, in the same order as the nodes above.
  for (std::uint32_t s : order) {
    for (const Transition& t : machine.transitions) {
      if (t.from != s) continue;
      std::string label;
      // The input patterns that lead from one state to another share a single edge, one pattern a
      // line.
      for (const std::string& pattern : t.labels) label += (label.empty() ? "" : "\\n") + pattern;
      text += "  s" + std::to_string(t.from) + " -> s" + std::to_string(t.to);
      if (!label.empty()) text += " [label=" + dot_string(label) + "]";
      text += ";\n";
    }
  }
  return text + "}\n";
}

// The state bits a table names: --state when given, else a language table's `clock`.
Result<std::string> state_bits_of(const GraphOptions& options, const LoadedTable& table,
                                  const std::string& name) {
  // An explicit --state wins, even over a table that has a clock line.
  if (!options.state.empty()) return options.state;
  if (!table.language)
    return trouble(
        "--state is needed for a plain table: the address and data bits of the state, "
        "like A5-A3:D7-D5");
  const LanguageTable& language = *table.language;
  // A negative index means that the table has no clock line. It must be caught here, before the
  // index is used to look up a symbol.
  if (language.clock_in < 0)
    return trouble(name + " has no 'clock' line: name the state's fields there, or give --state");
  // Builds the same text a user would type, so both sources go through parse_state_bits. A field
  // from 5 down to 3 on the address side becomes `A5-A3`.
  const auto lines = [&language](int symbol, char letter) {
    const Symbol& field = language.symbols[static_cast<std::size_t>(symbol)];
    return std::string(1, letter) + std::to_string(field.high) + "-" + letter +
           std::to_string(field.low);
  };
  return lines(language.clock_in, 'A') + ":" + lines(language.clock_out, 'D');
}

}  // namespace

Result<ExitStatus> run_graph(const GraphOptions& options) {
  const char* extension = options.format == GraphFormat::kDot   ? ".dot"
                          : options.format == GraphFormat::kSvg ? ".svg"
                                                                : ".png";
  const std::string output =
      options.output.empty() ? with_extension(options.table, extension) : options.output;
  // Comes before the table is loaded, so that an output naming the table itself is refused at
  // once.
  if (const Done apart = refuse_own_input(output, options.table, "graph"); !apart.ok())
    return apart.failure();
  const Result<LoadedTable> loaded =
      load_for_command(options.table, Keep::kChecks, "nothing to draw", 20, Language::kTaken);
  if (!loaded.ok()) return loaded.failure();
  const LoadedTable& table = *loaded;
  Report report;
  report.file = shown_name(options.table);
  const Result<std::string> state = state_bits_of(options, table, report.file);
  if (!state.ok()) return state.failure();
  MachineBits bits;
  // parsed carries the first failure through the steps below: each runs only while it is still ok,
  // and a single return further down reports it.
  Done parsed = parse_state_bits(*state, table.parameters.address_line_count, bits);
  // A table in the language names its inputs and outputs by its fields; --inputs and
  // --outputs still rename them.
  if (parsed.ok() && table.language) {
    for (std::size_t i = 0; i < bits.inputs.size(); ++i)
      bits.input_names[i] = address_line_name(*table.language, bits.inputs[i]);
    for (std::size_t i = 0; i < bits.outputs.size(); ++i)
      bits.output_names[i] = data_line_name(*table.language, bits.outputs[i]);
  }
  if (parsed.ok()) parsed = apply_names(options.inputs, 'A', bits);
  if (parsed.ok()) parsed = apply_names(options.outputs, 'D', bits);
  // Three state bits make eight codes, so --reset may be 0 to 7. The bound depends on the parsed
  // state bits, which is why it is not checked with the other option values.
  const std::uint32_t states = std::uint32_t{1} << bits.state_address.size();
  if (parsed.ok() && options.reset && *options.reset >= states)
    parsed = trouble("--reset " + std::to_string(*options.reset) + " is not a state (0 to " +
                     std::to_string(states - 1) + ")");
  if (!parsed.ok()) return parsed.failure();
  // Done after the options have renamed the lines, so that names from the table and from the
  // command line are both made fit for DOT. dot_text puts them between quotes as they are.
  for (std::string& name : bits.input_names) name = dot_name(name);
  for (std::string& name : bits.output_names) name = dot_name(name);
  const Machine machine = read_machine(table, bits, options.reset.value_or(0));
  if (const Done checked = check_machine(machine, bits, table, options.warnings, report);
      !checked.ok())
    return trouble(report.file + ": " + checked.failure().message);
  // The report goes out before the errors are counted, so the user sees what stopped the run.
  if (const Done written = put(Stream::kErr, format_report(report)); !written.ok())
    return written.failure();
  // Checks made errors fail the run before anything is written, as a build would.
  if (report.errors > 0) return ExitStatus::kTableErrors;
  std::string file = dot_text(machine, bits, options.table);
  if (options.format != GraphFormat::kDot) {
    // These limits hold for pictures alone and are checked before Graphviz is started; DOT text is
    // written whatever its size.
    if (machine.states.size() > kMostDrawnStates || machine.transitions.size() > kMostDrawnEdges)
      return trouble("a picture of " + counted(static_cast<std::int64_t>(machine.states.size()),
                                               "state", "states") +
                     " and " +
                     counted(static_cast<std::int64_t>(machine.transitions.size()), "edge",
                             "edges") +
                     " takes Graphviz too long to draw (at most " +
                     std::to_string(kMostDrawnStates) + " states and " +
                     std::to_string(kMostDrawnEdges) + " edges); write its DOT text (-f dot)");
    // file holds the DOT text going in and is then replaced by the picture, so the write below
    // serves every format.
    Result<std::string> image = draw_with_graphviz(
        file, options.format == GraphFormat::kPng ? Picture::kPng : Picture::kSvg);
    if (!image.ok()) return image.failure();
    file = std::move(*image);
  }
  if (const Done written = replace_file(output, file); !written.ok()) return written.failure();
  return ExitStatus::kSuccess;
}

Run setup_graph(CLI::App& command) {
  struct Typed {
    GraphOptions options;
    std::string format = "dot", reset;
    std::vector<std::string> warning_flags;
  };
  // The options registered below refer to members of this object and do not own it. The callback
  // and the returned function each hold a share, which keeps it alive after setup_graph returns.
  auto typed = std::make_shared<Typed>();
  command.add_option("TABLE", typed->options.table, "The state table file")
      ->required()
      ->check(file_name());
  command
      .add_option("--state", typed->options.state,
                  "Present-state address bits and next-state data bits, high-low: "
                  "A5-A3:D7-D5 (a table in the language: its clock fields)")
      ->check(given());
  command.add_option("--reset", typed->reset,
                     "The reset state's code: decimal, 0x hex or 0b binary (default 0)")
      ->check(given());
  command.add_option("--inputs", typed->options.inputs, "Names of inputs: A2=timer,A1=car");
  command.add_option("--outputs", typed->options.outputs, "Names of outputs: D4=main_green,...");
  command.add_option("-f,--format", typed->format, "dot text, or svg or png drawn by Graphviz")
      ->check(CLI::IsMember({"dot", "svg", "png"}));
  command.add_option("-o,--output", typed->options.output,
                     "The file ('-': standard output); default: TABLE with .dot/.svg/.png")
      ->check(file_name());
  // Each -W takes its own word only, never the table name after it.
  command
      .add_option("-W", typed->warning_flags,
                  "-Wname or -Wno-name turns a check on or off; -Werror makes the "
                  "checks errors. Names: " +
                      warning_names(WarningCommand::kGraph))
      ->allow_extra_args(false);
  // Runs as part of parsing, so a bad -W or --reset is thrown as a ValidationError and reported
  // like the library's own usage errors.
  command.callback([typed] {
    GraphOptions& options = typed->options;
    for (const std::string& flag : typed->warning_flags)
      if (const Done applied = apply_warning_flag(flag, options.warnings); !applied.ok())
        throw CLI::ValidationError("-W", applied.failure().message);
    // IsMember has already limited the word to three, so what is left here is dot.
    options.format = typed->format == "svg"   ? GraphFormat::kSvg
                     : typed->format == "png" ? GraphFormat::kPng
                                              : GraphFormat::kDot;
    // Without --reset the option stays empty and run_graph takes state 0.
    if (!typed->reset.empty()) {
      options.reset = parse_address(typed->reset);
      if (!options.reset)
        throw CLI::ValidationError("--reset", "'" + escaped(typed->reset) + "' is not a state code");
    }
  });
  return [typed] { return run_graph(typed->options); };
}

}  // namespace stf
