#include "stf/side_format.h"

#include <fcntl.h>

#include <memory>

#include "recordio/text_file.h"
#include "table/language_table.h"
#include "table/state_line.h"

namespace stf {
namespace {

// A table: its first line marks a table in the language; or its third line, read as the
// table reader reads it, is a sound parameter line, and no NUL comes before it (padding
// after the lines is a table's too).
bool is_table(const ImageFile& file, std::string_view head) {
  if (is_language_line(std::string(head.substr(0, std::min(head.find('\n'), head.size())))))
    return true;
  std::size_t end = 0;
  for (int line = 0; line < 3 && end != std::string_view::npos; ++line)
    end = head.find('\n', end == 0 && line == 0 ? 0 : end + 1);
  if (head.substr(0, end).find('\0') != std::string_view::npos) return false;
  const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  auto input = std::make_unique<TextFile>();
  adopt_for_reading(*input, fd, "");
  std::string_view record;
  bool third = true;
  for (int line = 1; line <= 3 && third; ++line) third = read_record(*input, record) == kOk;
  ParameterLine parameters;
  third = third && cut_parameter_line(record, parameters).problem == LineProblem::kNone;
  (void)close(*input);
  return third;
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
  if (is_table(file, *head) || has_table_extension(file.name))
    return SideFormat{SideKind::kTable, ImageFormat::kHex};
  if (const std::optional<ImageFormat> named = format_by_extension(file.name))
    return SideFormat{SideKind::kImage, *named};
  if (const std::optional<ImageFormat> found = recognised_format(head_of(*head)))
    return SideFormat{SideKind::kImage, *found};
  return trouble(file.name + ": text of no format read here; name its format (" +
                 readable_format_list() + ") with --a-format or --b-format");
}

}  // namespace stf
