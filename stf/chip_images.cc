/*
 * Gives the byte images of a loaded table, branching on whether the table carries a language
 * layout, and picks one of them when a chip is named. A chip asked of a table that makes a single
 * image is refused rather than ignored.
 */
#include "stf/chip_images.h"

#include "stf/command_table.h"
#include "stf/text_form.h"

namespace stf {

Result<std::vector<ByteImage>> table_images(const LoadedTable& table,
                                            const std::optional<std::string>& chip,
                                            const std::string& name) {
  if (!table.language) {
    if (chip)
      return trouble(
          name +
          " is a plain table, which makes one image: --chip is for a table whose layout is chips");
    // last_address is the highest address in use, so a value of 8191 keeps 8192 bytes and drops
    // the rest.
    const std::size_t used = static_cast<std::size_t>(table.image->last_address) + 1;
    return std::vector<ByteImage>{
        {"", AddressArray<std::uint8_t>(table.image->values.begin(),
                                        table.image->values.begin() + used)}};
  }
  const Layout& layout = table.language->layout;
  if (chip && layout.kind != LayoutKind::kChips)
    return trouble(name +
                   " makes one image (its layout is not chips): --chip is for a table "
                   "whose layout is chips");
  std::vector<ByteImage> images = layout_images(*table.language, table.words->words);
  if (!chip) return images;
  std::string names;
  // The names passed over are gathered on the way, so a search that finds nothing can list every
  // chip.
  for (ByteImage& image : images) {
    if (image.name == *chip) return std::vector<ByteImage>{std::move(image)};
    names += (names.empty() ? "" : ", ") + image.name;
  }
  return trouble(name + " has no chip '" + escaped(*chip) + "' (its chips: " + names + ")");
}

std::string chip_file_name(const std::string& path, const std::string& chip) {
  const std::string base = with_extension(path, "");
  // What follows base in path is the extension with its dot, or nothing: "rom" and chip LO give
  // "rom.LO".
  return base + "." + chip + path.substr(base.size());
}

}  // namespace stf
