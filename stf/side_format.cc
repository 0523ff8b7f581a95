#include "stf/side_format.h"

#include "table/language_table.h"
#include "table/state_line.h"

namespace stf {
namespace {

// A table: its third line is a sound parameter line, and the head is text; or its first
// line marks a table in the language.
bool is_table(std::string_view head) {
  if (is_language_line(std::string(head.substr(0, std::min(head.find('\n'), head.size())))))
    return true;
  const std::size_t first = head.find('\n');
  const std::size_t second = first == std::string_view::npos ? first : head.find('\n', first + 1);
  if (second == std::string_view::npos || head.find('\0') != std::string_view::npos) return false;
  std::string_view third = head.substr(second + 1);
  third = third.substr(0, std::min(third.find_first_of("\r\n"), third.size()));
  ParameterLine parameters;
  return cut_parameter_line(third, parameters).problem == LineProblem::kNone;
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
  if (is_table(*head)) return SideFormat{SideKind::kTable, ImageFormat::kHex};
  return SideFormat{SideKind::kImage, recognised_format(head_of(*head))};
}

}  // namespace stf
