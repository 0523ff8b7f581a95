#include "stf/command_table.h"

#include "stf/output.h"
#include "stf/text_form.h"

namespace stf {


std::string with_extension(const std::string& path, std::string_view extension) {
  const std::size_t slash = path.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= name_start) dot = path.size();  // no extension
  return path.substr(0, dot) + std::string(extension);
}

Result<LoadedTable> load_for_command(
    const std::string& path, Keep keep, std::string_view not_done, std::size_t error_limit,
    Language language, std::function<void(const LoadedTable&, const LineBatch&)> watch) {
  LoadedTable table;
  table.watch = std::move(watch);
  Report report;
  report.file = shown_name(path);
  report.error_limit = error_limit;
  report.spill = spill_to_stderr;
  switch (load_table(path, table, report, keep)) {
    case LoadStatus::kSound:
      table.watch = nullptr;  // it may hold what the caller lets go of
      // A command that names addresses by the lines of a plain table, and has no reading
      // of a table in the language, sends one through its plain form.
      if (table.language && keep != Keep::kImage && language == Language::kRefused)
        return trouble(report.file + " is a table in the language, which this command does not " +
                       "read yet: 'stf lower " + report.file + "' writes its plain form");
      return table;
    case LoadStatus::kUnreadable:
      return trouble(report.file + ": " + table.failure);
    case LoadStatus::kTableErrors:
      break;
  }
  return Failure{ExitStatus::kTableErrors,
                 format_report(report) + report.file + ": " +
                     counted(report.errors, "error", "errors") + ", " + std::string(not_done) + "\n",
                 Voice::kAsIs};
}

}  // namespace stf
