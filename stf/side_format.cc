#include "stf/side_format.h"

#include "table/state_line.h"

namespace stf {
namespace {

// A table: its third line is a sound parameter line, and the head is text.
bool is_table(std::string_view head) {
  const std::size_t first = head.find('\n');
  const std::size_t second = first == std::string_view::npos ? first : head.find('\n', first + 1);
  if (second == std::string_view::npos || head.find('\0') != std::string_view::npos) return false;
  std::string_view third = head.substr(second + 1);
  third = third.substr(0, std::min(third.find_first_of("\r\n"), third.size()));
  ParameterLine parameters;
  return cut_parameter_line(third, parameters).problem == LineProblem::kNone;
}

// ".STF", in any case.
bool has_table_extension(std::string_view name) {
  if (name.size() < 4 || name[name.size() - 4] != '.') return false;
  const std::string_view extension = name.substr(name.size() - 3);
  return (extension[0] | 0x20) == 's' && (extension[1] | 0x20) == 't' &&
         (extension[2] | 0x20) == 'f';
}

}  // namespace

std::vector<std::string> side_format_names() {
  std::vector<std::string> names{std::string(kTableSideName)};
  for (std::string& name : format_names(Formats::kReadable)) names.push_back(std::move(name));
  return names;
}

std::optional<SideFormat> side_format_named(std::string_view name) {
  if (name == kTableSideName) return SideFormat{SideKind::kTable, ImageFormat::kHex};
  const std::optional<ImageFormat> format = format_named(name);
  if (!format || !format_entry(*format).read) return std::nullopt;
  return SideFormat{SideKind::kImage, *format};
}

Result<SideFormat> detect_side_format(const ImageFile& file) {
  const Result<std::string> head = read_head(file);
  if (!head.ok()) return head.failure();
  // A table's name says so too: one whose third line is broken is told of as a table.
  if (is_table(*head) || has_table_extension(file.name))
    return SideFormat{SideKind::kTable, ImageFormat::kHex};
  if (const std::optional<ImageFormat> named = format_by_extension(file.name))
    return SideFormat{SideKind::kImage, *named};
  if (const std::optional<ImageFormat> found = recognised_format(head_of(*head)))
    return SideFormat{SideKind::kImage, *found};
  return trouble(file.name + ": text of no format read here; name its format (" +
                 readable_format_list() + ") with --a-format or --b-format");
}

}  // namespace stf
