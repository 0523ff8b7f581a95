#include "stf/build_command.h"
#include "stf/text_form.h"

#include <cstdio>
#include <vector>

#include <srecord/crc32.h>

#include "stf/diagnostic.h"
#include "stf/output_file.h"
#include "stf/table_loader.h"

namespace stf {
namespace {

// The first title, without trailing blanks, for formats that carry a comment.
std::string title_of(const LoadedTable& table) {
  std::string title = table.titles[0];
  while (!title.empty() && (title.back() == ' ' || title.back() == '\t')) title.pop_back();
  return title;
}

// The 16-bit byte sum and the CRC-32 of the bytes, as the one line `--checksum` prints.
std::string checksum_line(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  unsigned sum = 0;
  for (std::uint8_t byte : bytes) sum += byte;
  srecord::crc32 crc;
  crc.nextbuf(bytes.data(), bytes.size());
  char text[96];
  std::snprintf(text, sizeof text, "%zu bytes, sum 0x%04X, CRC-32 0x%08lX", bytes.size(),
                sum & 0xFFFF, crc.get() & 0xFFFFFFFFUL);
  return name + ": " + text + "\n";
}

}  // namespace

std::string derived_output_name(const std::string& table, ImageFormat format) {
  if (table == "-") return "-";
  // The hex image's extension follows the case of the table's.
  const std::string plain = with_extension(table, "");
  bool upper = false, lower = false;
  for (std::size_t i = plain.size(); i < table.size(); ++i) {
    upper |= table[i] >= 'A' && table[i] <= 'Z';
    lower |= table[i] >= 'a' && table[i] <= 'z';
  }
  const LetterCase letter_case = upper && !lower ? LetterCase::kUpper : LetterCase::kLower;
  return plain + format_extension(format, letter_case);
}

ExitStatus run_build(const BuildOptions& options) {
  const std::string output =
      options.output.empty() ? derived_output_name(options.table, options.format) : options.output;
  if (output != "-" && options.table != "-" && same_file(output, options.table)) {
    print(stderr, "stf build: the image " + output + " would replace the table itself\n");
    return ExitStatus::kTrouble;
  }
  LoadedTable table;
  Report report;
  report.file = shown_name(options.table);
  report.error_limit = options.max_errors;
  const LoadStatus status =
      load_for_command("build", options.table, Keep::kImage, "no image written", table, report);
  if (status != LoadStatus::kSound) return exit_status_of(status);

  const std::size_t used = static_cast<std::size_t>(table.image->last_address) + 1;
  if (options.size && *options.size < used) {
    print(stderr, "stf build: --size " + std::to_string(*options.size) +
                      " is smaller than the table's " + std::to_string(used) + " addresses\n");
    return ExitStatus::kTrouble;
  }
  std::vector<std::uint8_t> bytes(table.image->values.begin(), table.image->values.begin() + used);
  if (options.size) bytes.resize(*options.size, options.fill);

  const Result<std::string> file = render_image(options.format, bytes, title_of(table));
  std::string error = file.ok() ? "" : file.failure().message;
  if (!file.ok() || !replace_file(output, *file, error)) {
    print(stderr, "stf build: " + error + "\n");
    return ExitStatus::kTrouble;
  }
  std::FILE* figures = output == "-" ? stderr : stdout;
  const std::string shown = output == "-" ? "<stdout>" : output;
  if (options.verbosity == Verbosity::kVerbose)
    print(figures, report.file + ": N = " + std::to_string(table.parameters.address_line_count) +
                       ", " + counted(table.state_lines, "state table line", "state table lines") +
                       ", " + counted(static_cast<std::int64_t>(used), "value", "values") +
                       " written to " + shown + "\n");
  if (options.checksums == Checksums::kShow) print(figures, checksum_line(shown, bytes));
  return ExitStatus::kSuccess;
}

}  // namespace stf
