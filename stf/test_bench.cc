/*
 * Prepares one table for running tests: load_tested_table loads it with its deciders, settles its
 * field names, parses a file of tests into the same LanguageTable when one is given, and returns
 * table and names together. A plain table has no LanguageTable of its own, so plain_names builds
 * one from the bit names given as options. After that both kinds look alike to the runner, which
 * receives them through TestedTable::bench(). The names must be in place before parse_tests is
 * called, because it works on the table that holds them.
 */
#include "stf/test_bench.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "recordio/descriptor.h"
#include "stf/command_table.h"
#include "stf/language_loader.h"
#include "stf/state_machine.h"
#include "table/language_parser.h"
#include "table/state_line.h"

namespace stf {
namespace {

// `high` and `low` are both inclusive bit numbers, so a field of one line passes the same number
// twice.
Symbol field(std::string name, SymbolKind kind, int high, int low) {
  Symbol symbol;
  symbol.name = std::move(name);
  symbol.kind = kind;
  symbol.high = high;
  symbol.low = low;
  return symbol;
}

// A plain table's fields: the state and its next state as `state` and `next` (clocked),
// every other address and data bit a field of one line, named as graph names them.
Result<std::shared_ptr<LanguageTable>> plain_names(const LoadedTable& table,
                                                   const TestSources& sources,
                                                   const std::string& file) {
  const int n = table.parameters.address_line_count;
  MachineBits bits;
  if (!sources.state.empty()) {
    if (const Done parsed = parse_state_bits(sources.state, n, bits); !parsed.ok())
      return parsed.failure();
  } else {
    // Without a state option every line becomes a field of its own, highest bit first: with n = 3
    // the inputs are A2, A1, A0, and the outputs run from D7 down to D0.
    for (int bit = n - 1; bit >= 0; --bit) {
      bits.inputs.push_back(bit);
      bits.input_names.push_back("A" + std::to_string(bit));
    }
    for (int bit = 7; bit >= 0; --bit) {
      bits.outputs.push_back(bit);
      bits.output_names.push_back("D" + std::to_string(bit));
    }
  }
  // Renaming comes after either branch above has filled the bit lists, because apply_names works
  // on the entries already in `bits`.
  if (const Done named = apply_names(sources.inputs, 'A', bits); !named.ok())
    return named.failure();
  if (const Done named = apply_names(sources.outputs, 'D', bits); !named.ok())
    return named.failure();
  auto language = std::make_shared<LanguageTable>();
  Source source;
  source.name = file;
  language->sources.push_back(std::move(source));
  language->address_lines = n;
  // The bit lists are read as high to low, front and back giving the ends of the field:
  // A5-A3:D7-D5 makes `state` bits 5 to 3 of the address and `next` bits 7 to 5 of the data.
  if (!bits.state_address.empty()) {
    language->symbols.push_back(field("state", SymbolKind::kInField, bits.state_address.front(),
                                      bits.state_address.back()));
    language->symbols.push_back(
        field("next", SymbolKind::kOutField, bits.state_data.front(), bits.state_data.back()));
    // These are indexes into `symbols`: `state` was pushed first and `next` second. Pushing
    // another symbol ahead of them would make the clock copy the wrong field.
    language->clock_in = 0;
    language->clock_out = 1;
  }
  for (std::size_t i = 0; i < bits.inputs.size(); ++i)
    language->symbols.push_back(
        field(bits.input_names[i], SymbolKind::kInField, bits.inputs[i], bits.inputs[i]));
  for (std::size_t i = 0; i < bits.outputs.size(); ++i)
    language->symbols.push_back(
        field(bits.output_names[i], SymbolKind::kOutField, bits.outputs[i], bits.outputs[i]));
  // Each name is compared with all those before it, `state` and `next` included, so an input
  // renamed to `next` in a clocked table is refused here.
  for (std::size_t i = 0; i < language->symbols.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (language->symbols[i].name == language->symbols[j].name)
        return trouble("'" + escaped(language->symbols[i].name) + "' names two fields of " + file);
  return language;
}

// The bytes of the file of tests, read once (a pipe as well as a file).
Result<std::string> read_tests_file(const std::string& path) {
  // Standard input is duplicated, so what `owned` holds is a descriptor of its own and not
  // descriptor 0 itself.
  const int fd = path == "-" ? ::dup(0) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return trouble(shown_name(path) + ": " + std::strerror(errno));
  Descriptor owned(fd);
  std::string bytes;
  // The bound is one byte more than kMaxStepsBytes, so that a text over the limit can be told from
  // one that just fits.
  if (const int error = read_all(fd, bytes, kMaxStepsBytes + 1); error != 0)
    return trouble(shown_name(path) + ": " + std::strerror(error));
  return bytes;
}

}  // namespace

// The bench borrows: it refers to `*names` and holds plain pointers to the image and the words, so
// this TestedTable must outlive it. The function that names deciders captures its own shared
// pointer to the names instead of `this`. It tests for the default first, as that is neither a
// line nor a row; other deciders are state line ordinals in a plain table and row numbers in a
// table in the language.
TestBench TestedTable::bench() {
  const bool plain = !loaded.language;
  const std::shared_ptr<LanguageTable> language = names;
  return {*names, loaded.image.get(), loaded.words.get(), file, [plain, language](std::int64_t decider) -> std::string {
            if (decider == kDefaultDecider) return "the default";
            if (plain) return "line " + std::to_string(file_line_of(decider));
            return row_place(*language, decider);
          }};
}

Result<std::unique_ptr<TestedTable>> load_tested_table(const std::string& path,
                                                       const TestSources& sources, StepsText kind,
                                                       std::size_t error_limit) {
  // Standard input can be read through only once, so this is refused before either is opened.
  if (path == "-" && sources.file == "-")
    return trouble("the table and its " +
                   std::string(kind == StepsText::kSteps ? "steps" : "tests") +
                   " cannot both come from standard input");
  Result<LoadedTable> loaded =
      load_for_command(path, Keep::kDeciders, "no tests run", error_limit, Language::kTaken);
  if (!loaded.ok()) return loaded.failure();
  auto tested = std::make_unique<TestedTable>();
  tested->loaded = std::move(*loaded);
  tested->file = shown_name(path);
  // Only after loading is it known which kind of table this is, so options that fit a plain table
  // alone are refused here and not earlier.
  if (tested->loaded.language) {
    if (!sources.state.empty() || !sources.inputs.empty() || !sources.outputs.empty())
      return trouble("--state, --inputs and --outputs name a plain table's bits; " + tested->file +
                     " names its own fields");
    // Read for this run alone: a file of tests adds to the table itself, not to a copy of
    // its rows, which for a long table is as much memory again.
    tested->names = std::const_pointer_cast<LanguageTable>(tested->loaded.language);
    // Cleared before parse_tests adds its own, so that the report below is about the file of tests
    // and does not repeat what loading the table left.
    tested->names->diagnostics.clear();
  } else {
    Result<std::shared_ptr<LanguageTable>> names =
        plain_names(tested->loaded, sources, tested->file);
    if (!names.ok()) return names.failure();
    tested->names = std::move(*names);
  }
  // With no file beside it the table is ready as it stands; whether it holds any tests at all is
  // checked by run_table_tests.
  if (sources.file.empty()) return tested;
  Result<std::string> bytes = read_tests_file(sources.file);
  if (!bytes.ok()) return bytes.failure();
  const std::string shown = shown_name(sources.file);
  parse_tests(*tested->names, sources.file == "-" ? "" : sources.file, shown, std::move(*bytes),
              kind);
  if (tested->names->errors == 0) return tested;
  order_diagnostics(*tested->names);
  Report report;
  report.file = tested->file;
  report.error_limit = error_limit;
  report_language(*tested->names, report);
  // This status lets run_test_command go on to its next table. The message already holds the
  // formatted diagnostics and the closing count, hence the as-is voice.
  return Failure{ExitStatus::kTableErrors,
                 format_report(report) + shown + ": " + counted(report.errors, "error", "errors") +
                     ", no tests run\n",
                 Voice::kAsIs};
}

}  // namespace stf
