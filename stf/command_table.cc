#include "stf/command_table.h"

#include "stf/text_form.h"

namespace stf {

std::string shown_name(const std::string& path) { return path == "-" ? "<stdin>" : path; }

std::string with_extension(const std::string& path, std::string_view extension) {
  const std::size_t slash = path.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= name_start) dot = path.size();  // no extension
  return path.substr(0, dot) + std::string(extension);
}

LoadStatus load_for_command(std::string_view command, const std::string& path, Keep keep,
                            std::string_view not_done, LoadedTable& table, Report& report) {
  const LoadStatus status = load_table(path, table, report, keep);
  if (status == LoadStatus::kUnreadable)
    print(stderr, "stf " + std::string(command) + ": " + report.file + ": " + table.failure + "\n");
  if (status == LoadStatus::kTableErrors)
    print(stderr, format_report(report) + report.file + ": " +
                      counted(report.errors, "error", "errors") + ", " + std::string(not_done) +
                      "\n");
  return status;
}

ExitStatus exit_status_of(LoadStatus status) {
  return status == LoadStatus::kUnreadable ? ExitStatus::kTrouble : ExitStatus::kTableErrors;
}

}  // namespace stf
