#include "stf/decompile_command.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <CLI/CLI.hpp>

#include "stf/address_set.h"
#include "stf/command_table.h"
#include "stf/field_declarations.h"
#include "stf/input_copy.h"
#include "stf/made_language_text.h"
#include "stf/made_table_text.h"
#include "stf/option_values.h"
#include "stf/output.h"
#include "stf/output_file.h"
#include "stf/side_format.h"
#include "stf/table_loader.h"
#include "stf/text_form.h"
#include "table/minimizer.h"
#include "table/state_line.h"

namespace stf {
namespace {

// An image's bytes, address 0 first, and which of them its file leaves out.
struct HeldImage {
  // Both vectors are indexed by address and have the same length; a byte whose hole flag is set
  // counts for nothing until a fill replaces it.
  std::vector<std::uint8_t> bytes;
  std::vector<bool> hole;
};

// The image as the format's reader gives it, strictly: a broken file is refused at its
// line, and the addresses the file leaves out are holes.
Result<HeldImage> read_image(const ImageFile& file, ImageFormat format) {
  Result<ReadImage> read = format_entry(format).read(file, Strictness::kStrict);
  if (!read.ok()) return read.failure();
  HeldImage image{std::move(read->bytes), {}};
  // The reader marks the addresses that are present, and the flag is turned round here because the
  // later steps ask for what is missing.
  image.hole.resize(image.bytes.size());
  for (std::size_t a = 0; a < image.bytes.size(); ++a) image.hole[a] = !read->present[a];
  return image;
}

// N: as asked, when the bytes past 2^N all hold one value (the padding of a larger chip),
// else from the image's size.
Result<int> address_lines_of(const HeldImage& image, std::optional<int> asked,
                             const std::string& name) {
  const std::size_t size = image.bytes.size();
  if (!asked) {
    // With no N asked, the size must be a power of two exactly: 8192 bytes give 13, while 10000
    // match no N and are refused.
    for (int n = kMinAddressLines; n <= kMaxAddressLines; ++n)
      if (size == std::size_t{1} << n) return n;
    return trouble(name + " holds " + counted(static_cast<std::int64_t>(size), "byte", "bytes") +
                   ", not the 2^N (16 to 16384) of a table; --lines N takes the first 2^N when "
                   "the rest all hold one value");
  }
  const std::size_t memory = std::size_t{1} << *asked;
  const std::string lines = "--lines " + std::to_string(*asked);
  if (size < memory)
    return trouble(name + " holds " + counted(static_cast<std::int64_t>(size), "byte", "bytes") +
                   ", fewer than the " + std::to_string(memory) + " of " + lines);
  // Finds how many hex digits the addresses in the message need, two at the least: for 32768
  // bytes, 16^3 = 4096 is too few and 16^4 = 65536 is enough, so four.
  int digits = 2;
  while ((std::size_t{1} << (4 * digits)) < size) ++digits;
  // The first byte present past 2^N is the one the others must equal. Holes there are skipped, so
  // a tail made only of holes passes too. With N = 13 and 16384 bytes, FF at 2000 and 00 at 2001
  // is refused, and the message names both addresses.
  std::optional<std::size_t> first;
  for (std::size_t a = memory; a < size; ++a) {
    if (image.hole[a]) continue;
    if (!first) first = a;
    if (image.bytes[a] == image.bytes[*first]) continue;
    return trouble(name + ": the bytes past the first " + std::to_string(memory) + " (" + lines +
                   ") do not all hold one value: " + hex(*first, digits) + " holds " +
                   hex(image.bytes[*first], 2) + ", " + hex(a, digits) + " holds " +
                   hex(image.bytes[a], 2));
  }
  return *asked;
}

// The 2^N bytes the table is to give: the addresses the file leaves out hold --fill, or
// are refused, named as patterns.
Result<std::vector<std::uint8_t>> memory_of(const HeldImage& image, int n,
                                            std::optional<std::uint8_t> fill,
                                            const std::string& name) {
  const std::size_t size = std::size_t{1} << n;
  // This copy relies on address_lines_of having refused an image shorter than 2^N. Cutting the
  // holes to the same length means that one in the padding needs no fill.
  std::vector<std::uint8_t> bytes(image.bytes.begin(), image.bytes.begin() + size);
  std::vector<bool> holes(image.hole.begin(), image.hole.begin() + size);
  std::int64_t count = 0;
  for (std::size_t a = 0; a < size; ++a) {
    if (!holes[a]) continue;
    ++count;
    if (fill) bytes[a] = *fill;
  }
  // Without a fill, a single hole is enough to refuse the image; with one, every hole already
  // holds its value.
  if (count == 0 || fill) return bytes;
  return trouble(name + " leaves " + counted(count, "address", "addresses") + " out (" +
                 joined(cover(holes, n), 3) + "); --fill BYTE gives them a value");
}

// Whether anything, a dangling link too, has that name.
bool exists(const std::string& path) {
  struct stat status;
  // lstat looks at the link itself, where stat would follow it and report a dangling one as
  // missing.
  return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

std::string derived_table_name(const std::string& image) {
  if (image == "-") return "-";
  // The characters of image past plain are its extension, and their case picks the new one:
  // ROM.BIN gives ROM.STF, while rom.Bin, having both cases, gives rom.stf. With no extension
  // neither flag is set and .stf is appended.
  const std::string plain = with_extension(image, "");
  bool upper = false, lower = false;
  for (std::size_t i = plain.size(); i < image.size(); ++i) {
    upper |= image[i] >= 'A' && image[i] <= 'Z';
    lower |= image[i] >= 'a' && image[i] <= 'z';
  }
  return plain + (upper && !lower ? ".STF" : ".stf");
}

Result<ExitStatus> run_decompile(const DecompileOptions& options) {
  const std::string name = shown_name(options.image);
  const std::string output =
      options.output.empty() ? derived_table_name(options.image) : options.output;
  // Compared before anything is read or written. "-" is a stream and not a path, so it is left out
  // of the comparison.
  if (output != "-" && options.image != "-" && same_file(output, options.image))
    return trouble("the table " + escaped(output) + " would replace the image itself");

  std::optional<FieldDeclarations> fields;
  if (!options.fields.empty()) {
    if (options.fields == "-" && options.image == "-")
      return trouble("standard input is read once: the image and --fields cannot both be '-'");
    if (output != "-" && options.fields != "-" && same_file(output, options.fields))
      return trouble("the table " + escaped(output) + " would replace the declarations " +
                     shown_name(options.fields));
    Result<FieldDeclarations> declared = load_declarations(options.fields);
    if (!declared.ok()) return declared.failure();
    fields = std::move(*declared);
  }

  // The image is looked at twice (its format, then its bytes): one from a pipe is read
  // once, into a copy.
  Result<ReadableInput> readable = readable_input(options.image);
  if (!readable.ok()) return trouble(name + ": " + readable.failure().message);
  // The path may be that of the copy, so messages take the name the user gave.
  const ImageFile file{readable->path, name};
  // This value is only a placeholder: both branches below set the format or return before it is
  // used. With -f the bytes are not examined, so the refusal of a state table applies only to a
  // detected format.
  ImageFormat format = ImageFormat::kBin;
  if (options.format) {
    format = *options.format;
  } else {
    const Result<SideFormat> found = detect_side_format(file);
    if (!found.ok()) return found.failure();
    if (found->kind == SideKind::kTable)
      return trouble(name + " is a state table, not an image; -f names the image's format");
    format = found->image;
  }
  const Result<HeldImage> image = read_image(file, format);
  if (!image.ok()) return image.failure();
  // With declarations, N comes from declared_address_lines, which is handed the size and any
  // --lines. Its answer then counts as asked, so address_lines_of checks the bytes past 2^N even
  // when --lines was not typed.
  std::optional<int> lines = options.address_lines;
  if (fields) {
    const Result<int> declared = declared_address_lines(*fields, image->bytes.size(), lines, name);
    if (!declared.ok()) return declared.failure();
    lines = *declared;
  }
  const Result<int> n = address_lines_of(*image, lines, name);
  if (!n.ok()) return n.failure();
  const Result<std::vector<std::uint8_t>> bytes = memory_of(*image, *n, options.fill, name);
  if (!bytes.ok()) return bytes.failure();
  // This has to follow memory_of, because the declarations are checked against the bytes with the
  // fill already in them.
  if (fields)
    if (const Done held = data_lines_declared(*fields, *bytes, name); !held.ok())
      return held.failure();
  // A derived name may be the table the image was once built from: only -o replaces it.
  if (options.output.empty() && output != "-" && exists(output))
    return trouble(escaped(output) + " exists already; -o " + escaped(output) + " replaces it");

  // Both writers below take the bytes as well as the lines made from them, and a failure of either
  // ends the run before the output is touched.
  const MadeTable table = make_table(*bytes, *n);
  std::string text;
  std::string lines_written;
  if (fields) {
    Result<MadeLanguage> made =
        made_language_text(table, *fields->table, *bytes, name, fields->name);
    if (!made.ok()) return made.failure();
    text = std::move(made->text);
    lines_written = counted(made->rows, "row", "rows");
  } else {
    Result<std::string> made = made_table_text(table, *bytes, name);
    if (!made.ok()) return made.failure();
    text = std::move(*made);
    lines_written = counted(static_cast<std::int64_t>(table.lines.size()), "state table line",
                            "state table lines");
  }
  if (const Done written = replace_file(output, text); !written.ok()) return written.failure();
  if (options.verbosity == Verbosity::kQuiet) return ExitStatus::kSuccess;
  // The figures must not mix with a table that is itself going to standard output.
  const Stream figures = output == "-" ? Stream::kErr : Stream::kOut;
  const std::string shown = output == "-" ? "<stdout>" : escaped(output);
  const Done said = put(figures, name + ": N = " + std::to_string(*n) + ", " + lines_written +
                                     " written to " + shown + "\n");
  if (!said.ok()) return said.failure();
  return ExitStatus::kSuccess;
}

Run setup_decompile(CLI::App& command) {
  // The options as typed; the run reads the values out of them.
  struct Typed {
    DecompileOptions options;
    std::string format, fill;
    int lines = 0;
    bool verbose = false;
  };
  // Shared by the callback and the returned run, both of which are called after this function has
  // returned, when a local object would be gone.
  auto typed = std::make_shared<Typed>();
  command.add_option("IMAGE", typed->options.image, "The image file ('-': standard input)")
      ->required()
      ->check(file_name());
  command
      .add_option("-o,--output", typed->options.output,
                  "The table ('-': standard output); default: IMAGE with .stf (.STF after an "
                  "upper-case extension), which is never replaced")
      ->check(file_name());
  command
      .add_option("-f,--format", typed->format, "The image's format; default: found from its bytes")
      ->check(CLI::IsMember(format_names(Formats::kReadable)));
  command
      .add_option("--lines", typed->lines,
                  "N, the address lines (4 to 14); default: from the image's size. The bytes "
                  "past 2^N must all hold one value")
      ->check(CLI::Range(kMinAddressLines, kMaxAddressLines));
  command
      .add_option("--fill", typed->fill,
                  "The value in hex of the addresses the file leaves out (default: refused)")
      ->check(given());
  command
      .add_option("--fields", typed->options.fields,
                  "A table in the language holding only declarations: the table is written in "
                  "the language, by its fields ('-': standard input)")
      ->check(file_name());
  command.add_flag("-v,--verbose", typed->verbose, "Print N and the line count");
  command.callback([typed, &command] {
    DecompileOptions& options = typed->options;
    if (!typed->format.empty()) options.format = format_named(typed->format);
    // The count tells whether --lines was typed; without it, lines is still 0, which is no valid
    // N.
    if (command.count("--lines") != 0) options.address_lines = typed->lines;
    if (!typed->fill.empty()) {
      options.fill = parse_byte(typed->fill);
      // Tests whether a byte was parsed and not its value, so a fill of 00 is accepted.
      if (!options.fill)
        throw CLI::ValidationError(
            "--fill", "'" + escaped(typed->fill) + "' is not a byte in hex (00 to FF)");
    }
    options.verbosity = typed->verbose ? Verbosity::kVerbose : Verbosity::kQuiet;
  });
  return [typed] { return run_decompile(typed->options); };
}

}  // namespace stf
