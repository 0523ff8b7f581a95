#include "stf/language_loader.h"

#include <cerrno>
#include <cstring>

#include "recordio/descriptor.h"
#include "table/language_image.h"
#include "table/language_parser.h"

namespace stf {

void report_language(const LanguageTable& language, Report& report) {
  for (const LanguageDiagnostic& d : language.diagnostics) {
    const Source& source = language.sources[static_cast<std::size_t>(d.place.source)];
    Diagnostic diagnostic;
    diagnostic.severity = d.note ? Severity::kNote : Severity::kError;
    diagnostic.line = d.place.line;
    diagnostic.column = d.place.column;
    diagnostic.message = d.message;
    diagnostic.has_source =
        d.place.line >= 1 && static_cast<std::size_t>(d.place.line) <= source.starts.size();
    if (diagnostic.has_source) diagnostic.source = std::string(source.line_text(d.place.line));
    if (d.place.source != 0) {
      diagnostic.file = source.name;
      for (int s = d.place.source; s > 0;) {
        const Source& inner = language.sources[static_cast<std::size_t>(s)];
        const int parent = inner.parent;
        diagnostic.included.push_back(
            (parent == 0 ? report.file : language.sources[static_cast<std::size_t>(parent)].name) +
            ":" + std::to_string(inner.parent_line));
        s = parent;
      }
    }
    add(report, std::move(diagnostic));
  }
}

std::string row_place(const LanguageTable& language, std::int64_t row) {
  const Place& place = language.rows[static_cast<std::size_t>(row)].place;
  if (place.source == 0) return "line " + std::to_string(place.line);
  return language.sources[static_cast<std::size_t>(place.source)].name + ":" +
         std::to_string(place.line);
}

LoadStatus load_language_table(TextFile& input, std::string_view first_line,
                               const std::string& path, LoadedTable& table, Report& report) {
  // The parser numbers lines from the first: it is put back in front of the rest.
  std::string text(first_line);
  text += '\n';
  const std::string_view ahead = buffered(input);
  text += ahead;
  consume(input, ahead.size());
  if (!input.at_end) {
    if (const int error = read_all(input.fd, text, kMaxLanguageBytes + 1); error != 0) {
      table.failure = std::strerror(error);
      return LoadStatus::kUnreadable;
    }
  }
  auto language = std::make_shared<LanguageTable>(
      parse_language(path == "-" ? "" : path, report.file, std::move(text)));
  // The rows that were read are worked out even when others were not: every error at once.
  (void)make_language_image(*language, *table.image);
  report_language(*language, report);
  for (std::size_t t = 0; t < language->titles.size() && t < 2; ++t)
    table.titles[t] = language->titles[t];
  table.parameters.address_line_count = language->address_lines;
  table.parameters.default_value = 0;
  table.state_lines = static_cast<std::int64_t>(language->rows.size());
  table.language = std::move(language);
  return report.errors == 0 ? LoadStatus::kSound : LoadStatus::kTableErrors;
}

}  // namespace stf
