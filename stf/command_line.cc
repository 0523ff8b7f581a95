#include "stf/command_line.h"

#include <csignal>
#include <string>

#include <CLI/CLI.hpp>

#include "stf/build_command.h"
#include "stf/check_command.h"
#include "stf/diff_command.h"
#include "stf/explain_command.h"
#include "stf/graph_command.h"
#include "table/bits.h"

namespace stf {
namespace {

// The largest image padding makes: larger than any byte-wide memory chip.
constexpr std::uint64_t kLargestSize = std::uint64_t{16} << 20;

// At most sixteen digits, however many of them are leading zeros.
std::optional<std::uint64_t> sixteen_digits(std::string_view text, int base) {
  if (text.size() > 16) return std::nullopt;
  return parse_digits(text, base);
}

bool has_hex_prefix(std::string_view text) {
  return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

}  // namespace

std::optional<std::uint64_t> parse_size(std::string_view text) {
  std::uint64_t unit = 1;
  if (!text.empty() && (text.back() == 'K' || text.back() == 'k')) unit = 1024;
  if (!text.empty() && (text.back() == 'M' || text.back() == 'm')) unit = 1024 * 1024;
  if (unit != 1) text.remove_suffix(1);
  const std::optional<std::uint64_t> count =
      has_hex_prefix(text) ? sixteen_digits(text.substr(2), 16) : sixteen_digits(text, 10);
  if (!count || *count > kLargestSize / unit) return std::nullopt;
  return *count * unit;
}

std::optional<std::uint8_t> parse_byte(std::string_view text) {
  if (has_hex_prefix(text)) text.remove_prefix(2);
  if (text.size() > 2) return std::nullopt;
  const std::optional<std::uint64_t> value = parse_digits(text, 16);
  if (!value) return std::nullopt;
  return static_cast<std::uint8_t>(*value);
}

int run_command_line(int argc, char** argv) {
  // A closed pipe is reported as a failed write, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  CLI::App app{"stf - compile state tables into memory images", "stf"};
  app.set_version_flag("--version", std::string("stf ") + STF_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Run 'stf COMMAND --help' for a command's options. Exit status: 0 done, "
      "1 the table has errors (for diff: the two differ), 2 usage or file trouble.");

  BuildOptions build;
  std::string format_name = "hex", size_text, fill_text = "FF";
  bool checksum = false, verbose = false;
  CLI::App* build_command =
      app.add_subcommand("build", "Compile a state table into an image file, without questions");
  build_command->add_option("TABLE", build.table, "The state table file ('-': standard input)")
      ->required();
  build_command->add_option("-o,--output", build.output,
                            "The image file ('-': standard output); default: TABLE with the "
                            "format's extension");
  std::vector<std::string> names;
  for (const auto& entry : kFormatNames) names.emplace_back(entry.first);
  build_command->add_option("-f,--format", format_name, "The image format")
      ->check(CLI::IsMember(names))
      ->default_str("hex");
  build_command->add_option("--size", size_text,
                            "Pad the image to a chip size: bytes, 0x..., or 32K");
  build_command->add_option("--fill", fill_text, "The padding value in hex (default FF)");
  build_command->add_flag("--checksum", checksum,
                          "Print the byte sum and the CRC-32 of the bytes written");
  build_command->add_flag("-v,--verbose", verbose, "Print N, the line count and the value count");
  build_command->add_option("--max-errors", build.max_errors, "Errors shown in full (default 20)")
      ->check(CLI::NonNegativeNumber);

  CheckOptions check;
  std::vector<std::string> warning_flags;
  CLI::App* check_command = app.add_subcommand(
      "check", "Report every error and the mistakes that still compile, with warnings");
  check_command->add_option("TABLE", check.tables, "The state table files ('-': standard input)")
      ->required();
  check_command->add_option("-W", warning_flags,
                            "-Wname or -Wno-name turns a warning on or off; -Werror makes "
                            "warnings errors. Names: shadowed, default, trailing-digits, "
                            "duplicate, title, redundant (off by default)");
  check_command
      ->add_option("--max-errors", check.max_errors, "Errors shown in full per table (default 20)")
      ->check(CLI::NonNegativeNumber);
  check_command
      ->add_option("--max-warnings", check.max_warnings,
                   "Warnings shown in full per table (default 50)")
      ->check(CLI::NonNegativeNumber);

  ExplainOptions explain;
  bool listing = false;
  CLI::App* explain_command = app.add_subcommand(
      "explain", "Show why addresses hold their values, what a line decides, or every address");
  explain_command->add_option("TABLE", explain.table, "The state table file ('-': standard input)")
      ->required();
  explain_command->add_option("ADDRESS", explain.addresses,
                              "Addresses to explain: decimal, 0x hex or 0b binary");
  CLI::Option* line_option = explain_command->add_option(
      "--line", explain.line, "Show the addresses the line decides and who takes the rest");
  CLI::Option* listing_option = explain_command->add_flag(
      "--listing", listing, "Every address with its value and the line that decides it");
  line_option->excludes(listing_option);

  DiffOptions diff;
  std::string a_format, b_format, diff_fill = "FF";
  bool quiet = false;
  CLI::App* diff_command = app.add_subcommand(
      "diff", "Compare two memories: tables or images (hex, bin, ihex, srec, vmem)");
  diff_command->add_option("A", diff.a, "A state table or an image file")->required();
  diff_command->add_option("B", diff.b, "A state table or an image file")->required();
  std::vector<std::string> side_names;
  for (const auto& entry : kSideFormatNames) side_names.emplace_back(entry.first);
  diff_command->add_option("--a-format", a_format, "What A holds (found from its contents)")
      ->check(CLI::IsMember(side_names));
  diff_command->add_option("--b-format", b_format, "What B holds (found from its contents)")
      ->check(CLI::IsMember(side_names));
  diff_command->add_option("--fill", diff_fill,
                           "The value extra bytes of the larger image may all hold (default FF)");
  diff_command->add_option("--max-runs", diff.max_runs, "Runs listed, then a count (default 50)")
      ->check(CLI::NonNegativeNumber);
  diff_command->add_flag("-q,--quiet", quiet, "Print nothing; only set the exit status");

  GraphOptions graph;
  std::string graph_format = "dot", reset_text;
  std::vector<std::string> graph_flags;
  CLI::App* graph_command =
      app.add_subcommand("graph", "Draw a state machine table as its state diagram");
  graph_command->add_option("TABLE", graph.table, "The state table file")->required();
  graph_command
      ->add_option("--state", graph.state,
                   "Present-state address bits and next-state data bits, high-low: "
                   "A5-A3:D7-D5")
      ->required();
  graph_command->add_option("--reset", reset_text,
                            "The reset state's code: decimal, 0x hex or 0b binary (default 0)");
  graph_command->add_option("--inputs", graph.inputs, "Names of inputs: A2=timer,A1=car");
  graph_command->add_option("--outputs", graph.outputs, "Names of outputs: D4=main_green,...");
  graph_command
      ->add_option("-f,--format", graph_format, "dot text, or svg or png drawn by Graphviz")
      ->check(CLI::IsMember({"dot", "svg", "png"}));
  graph_command->add_option("-o,--output", graph.output,
                            "The file ('-': standard output); default: TABLE with .dot/.svg/.png");
  graph_command->add_option("-W", graph_flags, "-Werror makes the checks errors");

  try {
    app.parse(argc, argv);
    if (graph_command->parsed()) {
      for (const std::string& flag : graph_flags)
        if (flag != "error") throw CLI::ValidationError("-W", "graph takes only -Werror");
      if (!graph_flags.empty()) graph.warnings = WarningsAre::kErrors;
      graph.format = graph_format == "svg"   ? GraphFormat::kSvg
                     : graph_format == "png" ? GraphFormat::kPng
                                             : GraphFormat::kDot;
      if (!reset_text.empty()) {
        graph.reset = parse_address(reset_text);
        if (!graph.reset)
          throw CLI::ValidationError("--reset", "'" + reset_text + "' is not a state code");
      }
    }
    if (diff_command->parsed()) {
      const std::optional<std::uint8_t> value = parse_byte(diff_fill);
      if (!value)
        throw CLI::ValidationError("--fill", "'" + diff_fill + "' is not a byte in hex (00 to FF)");
      diff.fill = *value;
      if (!a_format.empty()) diff.a_format = side_format_named(a_format);
      if (!b_format.empty()) diff.b_format = side_format_named(b_format);
      diff.listing = quiet ? Listing::kQuiet : Listing::kShown;
    }
    for (const std::string& flag : warning_flags)
      if (!apply_warning_flag(flag, check.warnings))
        throw CLI::ValidationError("-W", "'" + flag + "' names no warning");
    if (explain_command->parsed()) {
      const int modes = (explain.addresses.empty() ? 0 : 1) + (line_option->count() > 0 ? 1 : 0) +
                        (listing ? 1 : 0);
      if (modes != 1)
        throw CLI::ValidationError("explain",
                                   "give addresses, --line L or --listing (one of them)");
      explain.what = listing                    ? ExplainWhat::kListing
                     : line_option->count() > 0 ? ExplainWhat::kLine
                                                : ExplainWhat::kAddresses;
    }
    if (!size_text.empty()) {
      build.size = parse_size(size_text);
      if (!build.size)
        throw CLI::ValidationError(
            "--size", "'" + size_text + "' is not a size (bytes, 0x..., 32K; at most 16M)");
    }
    const std::optional<std::uint8_t> fill = parse_byte(fill_text);
    if (!fill)
      throw CLI::ValidationError("--fill", "'" + fill_text + "' is not a byte in hex (00 to FF)");
    build.fill = *fill;
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? 0 : static_cast<int>(ExitStatus::kTrouble);
  }
  build.format = *format_named(format_name);
  build.checksums = checksum ? Checksums::kShow : Checksums::kNone;
  build.verbosity = verbose ? Verbosity::kVerbose : Verbosity::kQuiet;
  if (build_command->parsed()) return static_cast<int>(run_build(build));
  if (check_command->parsed()) return static_cast<int>(run_check(check));
  if (explain_command->parsed()) return static_cast<int>(run_explain(explain));
  if (diff_command->parsed()) return static_cast<int>(run_diff(diff));
  if (graph_command->parsed()) return static_cast<int>(run_graph(graph));
  return static_cast<int>(ExitStatus::kTrouble);
}

}  // namespace stf
