#include "stf/diff_sides.h"

#include <algorithm>

#include "stf/chip_images.h"
#include "stf/input_copy.h"
#include "stf/language_loader.h"
#include "stf/table_loader.h"
#include "table/image_table.h"
#include "table/language_layout.h"

namespace stf {
namespace {

// What naming a side's addresses and words takes of its table: its fields, layout and
// files' names, without its rows, expressions and text, so that the first side's table
// is let go before the second is read.
std::shared_ptr<const LanguageTable> names_of(const LanguageTable& table) {
  auto names = std::make_shared<LanguageTable>();
  names->symbols = table.symbols;
  names->address_lines = table.address_lines;
  names->data_lines = table.data_lines;
  names->layout = table.layout;
  names->sources.resize(table.sources.size());
  for (std::size_t f = 0; f < table.sources.size(); ++f)
    names->sources[f].name = table.sources[f].name;
  return names;
}

// Reads a side that is a table: of a table whose layout is chips, the chip asked for.
Done read_table_side(const std::string& path, const DiffOptions& options, Side& side) {
  Result<LoadedTable> table =
      load_for_command(path, Keep::kDeciders, "nothing to compare", 20, Language::kTaken);
  if (!table.ok()) {
    Failure failure = table.failure();
    failure.status = ExitStatus::kTrouble;  // exit status 1 says the two differ
    return failure;
  }
  const std::shared_ptr<const LanguageTable> language = table->language;
  if (language && language->layout.kind == LayoutKind::kChips && !options.chip) {
    std::string names;
    for (const Slice& slice : language->layout.slices)
      names += (names.empty() ? "" : ", ") + slice.name;
    return trouble(side.name + " makes an image per chip (" + names +
                   "): give --chip NAME to compare one");
  }
  Result<std::vector<ByteImage>> images = table_images(*table, options.chip, side.name);
  if (!images.ok()) return images.failure();
  side.is_table = true;
  side.address_lines = table->parameters.address_line_count;
  side.bytes.assign((*images)[0].bytes.begin(), (*images)[0].bytes.end());
  if (!language) {
    side.deciders.assign(table->image->deciders.get(),
                         table->image->deciders.get() + side.bytes.size());
    return {};
  }
  // A words layout has several bytes per address, each decided by the address's row.
  const std::size_t per = static_cast<std::size_t>(bytes_per_address(*language));
  const Layout& layout = language->layout;
  side.language = names_of(*language);
  side.row_places.reserve(language->rows.size());
  for (const Row& row : language->rows) side.row_places.push_back(row.place);
  if (per == 1) {
    // The words were made for this side alone: their deciders are taken, not copied.
    side.deciders = std::move(std::const_pointer_cast<WordImage>(table->words)->deciders);
  } else {
    side.deciders.resize(side.bytes.size());
    for (std::size_t i = 0; i < side.bytes.size(); ++i)
      side.deciders[i] = table->words->deciders[i / per];
  }
  // A word of one byte is all one slice.
  if (word_width(*language) <= 8) return {};
  side.slice_low.resize(side.bytes.size());
  for (std::size_t i = 0; i < side.bytes.size(); ++i) {
    const std::size_t address = i / per;
    int low = 0;
    if (layout.kind == LayoutKind::kWords) low = layout.slices[i % per].low;
    if (layout.kind == LayoutKind::kLanes)
      low = layout
                .slices[static_cast<std::size_t>(
                    lane_of(layout, static_cast<std::uint32_t>(address)))]
                .low;
    if (layout.kind == LayoutKind::kChips)
      for (const Slice& slice : layout.slices)
        if (slice.name == *options.chip) low = slice.low;
    side.slice_low[i] = static_cast<std::int8_t>(low);
  }
  return {};
}

// Only the window from `offset` on is compared: an image placed at a CPU's address, or
// one part of a larger dump.
enum class Cut { kCutHere, kReadFromIt };  // whether the reader started at the offset
void window(Side& side, std::uint32_t offset, Cut cut) {
  side.offset = offset;
  if (cut == Cut::kReadFromIt) return;
  const auto below = static_cast<std::ptrdiff_t>(std::min<std::size_t>(offset, side.bytes.size()));
  side.bytes.erase(side.bytes.begin(), side.bytes.begin() + below);
  side.present.erase(side.present.begin(), side.present.begin() + below);
}

}  // namespace

// The out fields with lines among `bits` of the slice from data line `low` up.
std::string fields_in(const LanguageTable& language, int low, std::uint8_t bits) {
  std::string names;
  for (const Symbol& field : language.symbols) {
    if (field.kind != SymbolKind::kOutField) continue;
    const std::uint64_t lines = ((std::uint64_t{1} << field.width()) - 1) << field.low;
    if (((std::uint64_t{bits} << low) & lines) != 0)
      names += (names.empty() ? "" : ", ") + field.name;
  }
  return names;
}

// Reads a side, from its own offset, else the images' one, when it is an image; a table
// given an offset of its own is refused. `input_copy` keeps standard input's copy open
// while the side is read.
Done read_side(std::string path, std::optional<SideFormat> named,
               std::optional<std::uint32_t> own_offset, const char* option,
               const DiffOptions& options, Side& side, Descriptor& input_copy) {
  side.name = shown_name(path);
  // A side is looked at twice (its format, then its bytes): one from a pipe is read once,
  // into a copy.
  Result<ReadableInput> readable = readable_input(path);
  if (!readable.ok()) return trouble(side.name + ": " + readable.failure().message);
  path = readable->path;
  input_copy = std::move(readable->copy);
  ImageFile file{path, side.name};
  const Result<SideFormat> format = named ? Result<SideFormat>(*named) : detect_side_format(file);
  if (!format.ok()) return format.failure();
  if (format->kind == SideKind::kTable) {
    if (own_offset)
      return trouble(side.name + " is a table, whose addresses start at 0: " + option +
                     " applies to an image");
    return read_table_side(path, options, side);
  }
  const std::optional<std::uint32_t> offset = own_offset ? own_offset : options.offset;
  // The formats written at an offset read from one, however high; the others are cut.
  const FormatEntry& entry = format_entry(format->image);
  const bool read_from_offset = offset && (entry.write_options & kOffsetOption) != 0;
  if (read_from_offset) file.base = *offset;
  Result<ReadImage> image = entry.read(file, options.strictness);
  if (!image.ok()) return image.failure();
  side.bytes = std::move(image->bytes);
  side.present = std::move(image->present);
  side.warnings = std::move(image->warnings);
  // An image placed at a CPU's address and compared from 0: where its first byte is, for
  // the note that tells how to compare it from there.
  if (!offset && (entry.write_options & kOffsetOption) != 0)
    side.first_given = static_cast<std::size_t>(
        std::find(side.present.begin(), side.present.end(), true) - side.present.begin());
  if (offset) window(side, *offset, read_from_offset ? Cut::kReadFromIt : Cut::kCutHere);
  if (options.holes == Holes::kFill) {
    for (std::size_t address = 0; address < side.bytes.size(); ++address)
      if (!side.present[address]) side.bytes[address] = options.fill;
    side.present.clear();
  } else if (std::find(side.present.begin(), side.present.end(), false) == side.present.end()) {
    side.present.clear();
  }
  return {};
}

// An image shorter than the table it is compared with leaves the table's last addresses
// out; with --holes=fill it holds the fill value there.
void reach(Side& image, std::size_t size, const DiffOptions& options) {
  if (image.bytes.size() >= size) return;
  const bool holes = options.holes == Holes::kDiffer;
  if (holes && image.present.empty()) image.present.assign(image.bytes.size(), true);
  image.bytes.resize(size, options.fill);
  if (holes) image.present.resize(size, false);
}

std::string decided_by(const Side& side, std::size_t address) {
  if (!side.is_table) return "";
  const std::int64_t by = side.deciders[address];
  if (by == kDefaultDecider) return " (default)";
  if (side.language)
    return " (" + place_name(*side.language, side.row_places[static_cast<std::size_t>(by)]) + ")";
  return " (line " + std::to_string(file_line_of(by)) + ")";
}

}  // namespace stf
