/*
 * Turns one state table into an image file, or into a file for each of its chips. setup_build
 * binds the options to a shared record, whose text values the parse callback converts into
 * BuildOptions; the run it returns hands those to run_build. There the table is loaded, tested
 * when asked and made into images, which are named, checked and padded before writing starts. A
 * failure comes back as a Result and ends the run at once, while a bad option value is thrown as
 * CLI::ValidationError. Figures and checksums are gathered along the way and printed last.
 */
#include "stf/build_command.h"

#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include <CLI/CLI.hpp>

#include "stf/chip_images.h"
#include "stf/diagnostic.h"
#include "stf/made_table_text.h"
#include "stf/option_values.h"
#include "stf/output.h"
#include "stf/output_file.h"
#include "stf/table_loader.h"
#include "stf/test_command.h"
#include "stf/text_form.h"

namespace stf {
namespace {

// The first title, without trailing blanks, for formats that carry a comment.
std::string title_of(const LoadedTable& table) {
  std::string title = table.titles[0];
  while (!title.empty() && (title.back() == ' ' || title.back() == '\t')) title.pop_back();
  return title;
}

// The 16-bit byte sum and the CRC-32 of the bytes, as the one line `--checksum` prints.
std::string checksum_line(const std::string& name, std::span<const std::uint8_t> bytes) {
  return name + ": " + checksum_text(bytes) + "\n";
}

// The table, once its tests have passed (they are read with it, so that a table from a
// pipe is read once); the failed steps and the summary when one fails.
Result<LoadedTable> tested_table(const BuildOptions& options) {
  Result<std::unique_ptr<TestedTable>> tested =
      load_tested_table(options.table, {}, StepsText::kTests, options.max_errors);
  if (!tested.ok()) return tested.failure();
  const Result<TestsRun> run = run_table_tests(**tested);
  if (!run.ok()) return run.failure();
  if (run->failed > 0) {
    std::string summary = run->summary;
    // Goes in before the summary's last character, which so stays at the end. The summary must not
    // be empty, or size() - 1 would wrap round.
    summary.insert(summary.size() - 1, ", no image written");
    return Failure{ExitStatus::kTableErrors, run->report + summary, Voice::kAsIs};
  }
  // Moved out because the TestedTable is destroyed with `tested` on return; its tests have
  // finished by now.
  return std::move((*tested)->loaded);
}

}  // namespace

std::string derived_output_name(const std::string& table, ImageFormat format) {
  if (table == "-") return "-";
  // The hex image's extension follows the case of the table's.
  const std::string plain = with_extension(table, "");
  bool upper = false, lower = false;
  // Looks at the part with_extension took off. ".STF" sets `upper` alone and gives an upper case
  // extension; ".Stf" sets both flags and a table without an extension sets neither, so both of
  // these give lower case.
  for (std::size_t i = plain.size(); i < table.size(); ++i) {
    upper |= table[i] >= 'A' && table[i] <= 'Z';
    lower |= table[i] >= 'a' && table[i] <= 'z';
  }
  const LetterCase letter_case = upper && !lower ? LetterCase::kUpper : LetterCase::kLower;
  return plain + format_extension(format, letter_case);
}

Result<ExitStatus> run_build(const BuildOptions& options) {
  const std::string output =
      options.output.empty() ? derived_output_name(options.table, options.format) : options.output;
  // Comes before the load, so that a clash of names is told without reading the table.
  if (const Done apart = refuse_own_input(output, options.table, "image"); !apart.ok())
    return apart.failure();
  Result<LoadedTable> table =
      options.tests == BuildTests::kRun
          ? tested_table(options)
          : load_for_command(options.table, Keep::kImage, "no image written", options.max_errors);
  if (!table.ok()) return table.failure();
  Result<std::vector<ByteImage>> images =
      table_images(*table, options.chip, shown_name(options.table));
  if (!images.ok()) return images.failure();
  // Each chip to its own file; the one chip asked for to OUT itself when it is named.
  const bool own_names =
      images->size() > 1 || (options.chip && options.output.empty() && output != "-");
  // With "-" as output, own_names can be true only through the number of images, since its other
  // half excludes "-". The count in the message is therefore 2 or more.
  if (own_names && output == "-")
    return trouble("the table makes " + std::to_string(images->size()) +
                   " images (its chips): give --chip NAME to write one to standard output");
  struct File {
    std::string path;
    AddressArray<std::uint8_t> bytes;
  };
  // Every image is named, checked and padded before the first is written, so a --size too small
  // for the third chip is told while no file has been touched.
  std::vector<File> files;
  for (ByteImage& image : *images) {
    File file{own_names ? chip_file_name(output, image.name) : output, std::move(image.bytes)};
    // A name made for a chip can differ from `output`, which was compared above, so it needs its
    // own comparison with the table's path.
    if (own_names)
      if (const Done apart = refuse_own_input(file.path, options.table, "image"); !apart.ok())
        return apart.failure();
    if (options.size && *options.size < file.bytes.size())
      return trouble(
          "--size " + std::to_string(*options.size) + " is smaller than the table's " +
          std::to_string(file.bytes.size()) +
          (table->language && bytes_per_address(*table->language) > 1 ? " bytes" : " addresses"));
    // The size holds for each image by itself, not for their sum. With --size 8192 an image of
    // 2048 values gets 6144 fill values at its end; one of exactly 8192 is left as it is.
    if (options.size) file.bytes.resize(*options.size, options.fill);
    files.push_back(std::move(file));
  }
  // Keeps the figures out of an image sent to standard output. One test serves the whole run:
  // several images with "-" were refused above, and a single one then has `output` as its path.
  const Stream figures = output == "-" ? Stream::kErr : Stream::kOut;
  // Printed after the last file is written. If the second chip's write fails, the first chip's
  // file is not taken back here, but its figures are never shown.
  std::string text;
  for (const File& file : files) {
    // Written as it is made: however large the image, its text is never held whole. Each
    // chip's file is whole or not there; a failure stops before the next chip.
    if (const Done written = write_image_file(file.path, options.format, file.bytes,
                                              title_of(*table), options.placement);
        !written.ok())
      return written.failure();
    const std::string shown = file.path == "-" ? "<stdout>" : escaped(file.path);
    if (options.verbosity == Verbosity::kVerbose)
      text +=
          shown_name(options.table) +
          ": N = " + std::to_string(table->parameters.address_line_count) + ", " +
          (table->language ? counted(table->state_lines, "row", "rows")
                           : counted(table->state_lines, "state table line", "state table lines")) +
          ", " + counted(static_cast<std::int64_t>(file.bytes.size()), "value", "values") +
          " written to " + shown + "\n";
    // Summed after the padding, so the same table gives other checksums when --size or --fill
    // changes the bytes. The offset and the record layout have no part in them.
    if (options.checksums == Checksums::kShow) text += checksum_line(shown, file.bytes);
  }
  if (const Done written = put(figures, text); !written.ok()) return written.failure();
  return ExitStatus::kSuccess;
}

Run setup_build(CLI::App& command) {
  // The options as typed; the run reads the numbers out of them.
  struct Typed {
    BuildOptions options;
    // An empty string means the option was not typed. `fill` starts as "FF" instead, so the
    // callback parses it without asking whether it was given.
    std::string format = "hex", size, fill = "FF", offset, srec_type, chip;
    std::size_t record_length = 0;
    bool checksum = false, verbose = false, test = false;
  };
  // The options added below keep references to the fields of this record, and both the callback
  // and the returned run read it after this function has returned. Each of the two holds a share,
  // which keeps it alive.
  auto typed = std::make_shared<Typed>();
  command.add_option("TABLE", typed->options.table, "The state table file ('-': standard input)")
      ->required()
      ->check(file_name());
  command
      .add_option("-o,--output", typed->options.output,
                  "The image file ('-': standard output); default: TABLE with the "
                  "format's extension")
      ->check(file_name());
  command.add_option("-f,--format", typed->format, "The image format")
      ->check(CLI::IsMember(format_names(Formats::kAll)))
      ->default_str("hex");
  command.add_option("--size", typed->size, "Pad the image to a chip size: bytes, 0x..., or 32K")
      ->check(given());
  command.add_option("--fill", typed->fill, "The padding value in hex (default FF)")
      ->check(given());
  command
      .add_option(
          "--offset", typed->offset,
          "The address of the image's first byte: 0x8000 (" + formats_taking(kOffsetOption) + ")")
      ->check(given());
  command
      .add_option("--record-length", typed->record_length,
                  "Data bytes a record (" + formats_taking(kRecordLengthOption) + ")")
      ->check(CLI::Range(1, 255));
  command
      .add_option("--srec-type", typed->srec_type,
                  "S-records of 16, 24 or 32-bit addresses; default: the smallest that "
                  "holds the last address (" +
                      formats_taking(kSrecTypeOption) + ")")
      ->check(CLI::IsMember({"19", "28", "37"}));
  command
      .add_option("--chip", typed->chip,
                  "Write only this chip's image, to OUT as given (a table whose layout is chips)")
      ->check(given());
  command.add_flag("--checksum", typed->checksum,
                   "Print the byte sum and the CRC-32 of the bytes written");
  command.add_flag("--test", typed->test,
                   "Run the table's tests first, and build only when every one passes");
  command.add_flag("-v,--verbose", typed->verbose, "Print N, the line count and the value count");
  command
      .add_option("--max-errors", typed->options.max_errors, "Errors shown in full (default 20)")
      ->check(CLI::NonNegativeNumber);
  // Runs once the command line is parsed and before the build, so a value refused here stops the
  // command with no table read.
  command.callback([typed] {
    BuildOptions& options = typed->options;
    if (!typed->size.empty()) {
      options.size = parse_size(typed->size);
      if (!options.size)
        throw CLI::ValidationError(
            "--size",
            "'" + escaped(typed->size) + "' is not a size (bytes, 0x..., 32K; at most 16M)");
    }
    const std::optional<std::uint8_t> fill = parse_byte(typed->fill);
    if (!fill)
      throw CLI::ValidationError("--fill",
                                 "'" + escaped(typed->fill) + "' is not a byte in hex (00 to FF)");
    options.fill = *fill;
    // Dereferenced without a test: format_named must know each name that the --format check lets
    // through, and the initial "hex" as well.
    options.format = *format_named(typed->format);
    // An option the format has no use for would be a mistake passed over in silence.
    const unsigned takes = format_entry(options.format).write_options;
    // Pairs each placing option with its bit in `takes`. A record length of 0 can stand for not
    // given because the range check admits 1 to 255. The loop runs before the offset is parsed, so
    // an unsuitable format is reported ahead of a malformed address.
    const struct {
      bool given;
      unsigned option;
      const char* name;
    } placing[] = {{!typed->offset.empty(), kOffsetOption, "--offset"},
                   {typed->record_length > 0, kRecordLengthOption, "--record-length"},
                   {!typed->srec_type.empty(), kSrecTypeOption, "--srec-type"}};
    for (const auto& option : placing)
      if (option.given && (takes & option.option) == 0)
        throw CLI::ValidationError(option.name, std::string("does not apply to -f ") +
                                                    typed->format + " (only to " +
                                                    formats_taking(option.option) + ")");
    if (!typed->offset.empty()) {
      const std::optional<std::uint32_t> offset = parse_address(typed->offset);
      if (!offset)
        throw CLI::ValidationError(
            "--offset",
            "'" + escaped(typed->offset) + "' is not an address (decimal, 0x..., below 2^32)");
      options.placement.offset = *offset;
    }
    options.placement.record_length = typed->record_length;
    // The option's check admits just these three words, so the last case is reached when
    // --srec-type was not typed.
    options.placement.srec_type = typed->srec_type == "19"   ? SrecType::kS19
                                  : typed->srec_type == "28" ? SrecType::kS28
                                  : typed->srec_type == "37" ? SrecType::kS37
                                                             : SrecType::kSmallest;
    if (!typed->chip.empty()) options.chip = typed->chip;
    options.checksums = typed->checksum ? Checksums::kShow : Checksums::kNone;
    options.verbosity = typed->verbose ? Verbosity::kVerbose : Verbosity::kQuiet;
    options.tests = typed->test ? BuildTests::kRun : BuildTests::kNone;
  });
  return [typed] { return run_build(typed->options); };
}

}  // namespace stf
