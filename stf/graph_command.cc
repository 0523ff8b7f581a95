#include "stf/graph_command.h"
#include "stf/text_form.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

#include "stf/output_file.h"
#include "stf/state_machine.h"
#include "stf/table_loader.h"
#include "table/bits.h"
#include "table/state_line.h"

extern char** environ;

namespace stf {
namespace {

// A DOT string; names are checked to hold no quote or backslash, so that "\n" in a
// label stays Graphviz's line break.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The states in drawing order: the reset state, the others as they are reached from it,
// then those out of reach.
std::vector<std::uint32_t> drawing_order(const Machine& machine) {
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

std::string dot_text(const Machine& machine, const MachineBits& bits, std::string name) {
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == '"' || c == '\\'; }, '_');
  const int width = static_cast<int>(bits.state_address.size());
  std::string inputs_line = "inputs", names;
  bool named = false;
  for (std::size_t i = 0; i < bits.inputs.size(); ++i) {
    const std::string bit = "A" + std::to_string(bits.inputs[i]);
    inputs_line += " " + bit;
    names += " " + bits.input_names[i];
    named |= bits.input_names[i] != bit;
  }
  if (named) inputs_line += ":" + names;
  std::string text = "digraph " + quoted(name) + " {\n";
  text += "  rankdir=LR;\n";
  text += "  labelloc=b;\n";
  text += "  label=" + quoted(bits.inputs.empty() ? name : name + "\\n" + inputs_line) + ";\n";
  text += "  node [shape=circle, fontname=\"Helvetica\"];\n";
  text += "  edge [fontname=\"Helvetica\", fontsize=10];\n";
  const std::vector<std::uint32_t> order = drawing_order(machine);
  for (std::uint32_t s : order) {
    const State& state = machine.states[s];
    std::string label = bits_text(s, width);
    if (state.moore && !bits.outputs.empty()) {
      std::string lit;
      for (std::size_t o = 0; o < bits.outputs.size(); ++o)
        if ((state.outputs >> (bits.outputs.size() - 1 - o)) & 1)
          lit += (lit.empty() ? "" : " ") + bits.output_names[o];
      label += "\\n" + (lit.empty() ? std::string("-") : lit);
    }
    text += "  s" + std::to_string(s) + " [label=" + quoted(label) +
            (s == machine.reset ? ", shape=doublecircle" : "") +
            (state.reachable ? "" : ", style=dashed") + "];\n";
  }
  for (std::uint32_t s : order) {
    for (const Transition& t : machine.transitions) {
      if (t.from != s) continue;
      std::string label;
      for (const std::string& pattern : t.labels) label += (label.empty() ? "" : "\\n") + pattern;
      text += "  s" + std::to_string(t.from) + " -> s" + std::to_string(t.to);
      if (!label.empty()) text += " [label=" + quoted(label) + "]";
      text += ";\n";
    }
  }
  return text + "}\n";
}

// A check's finding, before the text of its line is read.
struct GraphFinding {
  std::int64_t line;  // file line; the parameter line for the default's
  const char* name;
  std::string message;
};

// The checks of the machine, in stf check's form, in line order, each line echoed.
void check_machine(const Machine& machine, const MachineBits& bits, const LoadedTable& table,
                   WarningsAre warnings, Report& report) {
  const int width = static_cast<int>(bits.state_address.size());
  std::vector<GraphFinding> findings;
  auto line_of = [](std::int64_t ordinal) {
    return ordinal < 0 ? kParameterLine : file_line_of(ordinal);
  };
  const std::string default_bits = bits_text(table.parameters.default_value, 8);
  for (const State& state : machine.states) {
    const std::string code = bits_text(state.code, width);
    if (!state.reachable)
      findings.push_back({line_of(state.first_line), "unreachable",
                          "state " + code + " cannot be reached from the reset state " +
                              bits_text(machine.reset, width)});
    bool leaves = false;
    for (const Transition& t : machine.transitions)
      leaves |= t.from == state.code && t.to != state.code;
    if (!leaves && state.reachable)
      findings.push_back({line_of(state.first_line), "trap",
                          "state " + code + " can never be left (which may be meant)"});
    if (state.default_inputs > 0)
      findings.push_back({kParameterLine, "default-state",
                          "state " + code + " takes the default " + default_bits + " for " +
                              std::to_string(state.default_inputs) + " of its " +
                              std::to_string(state.default_inputs + state.described_inputs) +
                              " input combinations"});
  }
  for (const Transition& t : machine.transitions) {
    if (machine.states[t.to].described_inputs > 0 || !machine.states[t.from].reachable) continue;
    if (t.first_line < 0) continue;  // the default's own jump is reported with its state
    findings.push_back({line_of(t.first_line), "undescribed",
                        "line " + std::to_string(line_of(t.first_line)) + " takes state " +
                            bits_text(t.from, width) + " to state " + bits_text(t.to, width) +
                            ", which no line describes: its addresses hold the default"});
  }
  std::stable_sort(findings.begin(), findings.end(),
                   [](const GraphFinding& a, const GraphFinding& b) { return a.line < b.line; });
  std::map<std::int64_t, std::string> texts;  // file line -> text
  std::int64_t last = -1;
  for (const GraphFinding& f : findings)
    if (f.line > kParameterLine) {
      texts[f.line];
      last = std::max(last, ordinal_of(f.line));
    }
  if (last >= 0)
    read_lines_again(table, last, [&](const LineAgain& line) {
      if (const auto at = texts.find(file_line_of(line.ordinal)); at != texts.end())
        at->second = line.text;
    });
  const bool as_error = warnings == WarningsAre::kErrors;
  for (GraphFinding& f : findings)
    add(report, {as_error ? Severity::kError : Severity::kWarning, f.line, 1, std::move(f.message),
                 f.line == kParameterLine ? table.parameter_line : texts[f.line], true,
                 as_error ? std::string("error=") + f.name : f.name});
}

// Renders DOT text with Graphviz's dot program; false, with `error` set, when it cannot.
bool render(const std::string& dot, GraphFormat format, std::string& image, std::string& error) {
  const int input = ::memfd_create("stf-graph", MFD_CLOEXEC);
  int output[2];
  if (input < 0 || ::pipe2(output, O_CLOEXEC) != 0) {
    error = std::string("cannot start Graphviz: ") + std::strerror(errno);
    return false;
  }
  if (::write(input, dot.data(), dot.size()) != static_cast<ssize_t>(dot.size()) ||
      ::lseek(input, 0, SEEK_SET) != 0) {
    error = "cannot hand the graph to Graphviz";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  char program[] = "dot";
  char type[] = "-Tsvg";
  if (format == GraphFormat::kPng) std::strcpy(type, "-Tpng");
  char* argv[] = {program, type, nullptr};
  pid_t pid;
  const int spawned = posix_spawnp(&pid, "dot", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input);
  ::close(output[1]);
  if (spawned != 0) {
    ::close(output[0]);
    error = "drawing svg or png needs Graphviz's dot program (Debian package graphviz)";
    return false;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(output[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    image.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(output[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "Graphviz's dot program failed to draw the graph";
    return false;
  }
  return true;
}

}  // namespace

ExitStatus run_graph(const GraphOptions& options) {
  LoadedTable table;
  Report report;
  report.file = shown_name(options.table);
  const LoadStatus status =
      load_for_command("graph", options.table, Keep::kChecks, "nothing to draw", table, report);
  if (status != LoadStatus::kSound) return exit_status_of(status);
  MachineBits bits;
  std::string error = parse_state_bits(options.state, table.parameters.address_line_count, bits);
  if (error.empty()) error = apply_names(options.inputs, 'A', bits);
  if (error.empty()) error = apply_names(options.outputs, 'D', bits);
  const std::uint32_t states = std::uint32_t{1} << bits.state_address.size();
  if (error.empty() && options.reset && *options.reset >= states)
    error = "--reset " + std::to_string(*options.reset) + " is not a state (0 to " +
            std::to_string(states - 1) + ")";
  if (!error.empty()) {
    print(stderr, "stf graph: " + error + "\n");
    return ExitStatus::kTrouble;
  }
  const Machine machine = read_machine(table, bits, options.reset.value_or(0));
  check_machine(machine, bits, table, options.warnings, report);
  print(stderr, format_report(report));
  // Checks made errors fail the run before anything is written, as a build would.
  if (report.errors > 0) return ExitStatus::kTableErrors;
  std::string file = dot_text(machine, bits, options.table);
  if (options.format != GraphFormat::kDot) {
    std::string image;
    if (!render(file, options.format, image, error)) {
      print(stderr, "stf graph: " + error + "\n");
      return ExitStatus::kTrouble;
    }
    file = std::move(image);
  }
  const char* extension = options.format == GraphFormat::kDot   ? ".dot"
                          : options.format == GraphFormat::kSvg ? ".svg"
                                                                : ".png";
  const std::string output =
      options.output.empty() ? with_extension(options.table, extension) : options.output;
  if (!replace_file(output, file, error)) {
    print(stderr, "stf graph: " + error + "\n");
    return ExitStatus::kTrouble;
  }
  return ExitStatus::kSuccess;
}

}  // namespace stf
