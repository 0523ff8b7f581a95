#include "stf/language_loader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "recordio/descriptor.h"
#include "table/language_image.h"
#include "table/language_layout.h"
#include "table/language_parser.h"

namespace stf {

Diagnostic language_diagnostic(const LanguageTable& language, Severity severity, const Place& place,
                               std::string message, const std::string& table_name) {
  const Source& source = language.sources[static_cast<std::size_t>(place.source)];
  Diagnostic diagnostic;
  diagnostic.severity = severity;
  diagnostic.line = place.line;
  diagnostic.column = place.column;
  diagnostic.message = std::move(message);
  diagnostic.has_source =
      place.line >= 1 && static_cast<std::size_t>(place.line) <= source.starts.size();
  if (diagnostic.has_source) diagnostic.source = std::string(source.line_text(place.line));
  if (place.source != 0) {
    diagnostic.file = source.name;
    // A file of tests read beside the table has no parent.
    for (int s = place.source;
         s > 0 && language.sources[static_cast<std::size_t>(s)].parent >= 0;) {
      const Source& inner = language.sources[static_cast<std::size_t>(s)];
      const int parent = inner.parent;
      diagnostic.included.push_back(
          (parent == 0 ? table_name : language.sources[static_cast<std::size_t>(parent)].name) +
          ":" + std::to_string(inner.parent_line));
      s = parent;
    }
  }
  return diagnostic;
}

void report_language(const LanguageTable& language, Report& report) {
  for (const LanguageDiagnostic& d : language.diagnostics)
    add(report, language_diagnostic(language, d.note ? Severity::kNote : Severity::kError, d.place,
                                    d.message, report.file));
  count_unshown(report, Severity::kError, language.errors_not_kept);
}

std::string row_place(const LanguageTable& language, std::int64_t row) {
  return place_name(language, language.rows[static_cast<std::size_t>(row)].place);
}

std::string place_name(const LanguageTable& language, const Place& place) {
  if (place.source == 0) return "line " + std::to_string(place.line);
  return language.sources[static_cast<std::size_t>(place.source)].name + ":" +
         std::to_string(place.line);
}

namespace {

// The rest of the file after the bytes already in `text`: straight into the string the
// parser keeps, sized once from what a regular file has left, so that the text is not
// copied as the string grows nor passed through a buffer on its way (a copy of a large
// table cost more fresh pages than the rest of its reading). 0, or the errno of the read
// that failed.
// The rest past the room given, or of a file whose size is not known: a rare road, read
// whole and then added.
int read_all_into(int fd, SourceText& text) {
  std::string more;
  const int error = read_all(fd, more, kMaxLanguageBytes + 1 - std::min(text.size(), kMaxLanguageBytes));
  text += more;
  return error;
}

int read_rest(TextFile& input, SourceText& text) {
  const std::uint64_t left = unread_size(input);  // the bytes buffered included
  const std::string_view ahead = buffered(input);
  if (left <= kMaxLanguageBytes && left >= ahead.size()) {
    // One byte more than the file has: a file that grows while it is read fills it.
    text.reserve(text.size() + static_cast<std::size_t>(left) + 1);
    text += ahead;
    consume(input, ahead.size());
    if (input.at_end) return 0;
    std::size_t at = text.size();
    text.resize(text.capacity());
    while (at < text.size()) {
      const long got = read_some(input.fd, text.data() + at, text.size() - at);
      if (got < 0) return errno;
      if (got == 0) break;
      at += static_cast<std::size_t>(got);
    }
    const bool full = at == text.size();
    text.resize(at);
    return full ? read_all_into(input.fd, text) : 0;
  }
  text += ahead;
  consume(input, ahead.size());
  return input.at_end ? 0 : read_all_into(input.fd, text);
}

}  // namespace

LoadStatus load_language_table(TextFile& input, std::string_view first_line,
                               const std::string& path, LoadedTable& table, Report& report) {
  // The parser numbers lines from the first: it is put back in front of the rest.
  SourceText text(first_line);
  text += '\n';
  if (const int error = read_rest(input, text); error != 0) {
    table.failure = std::strerror(error);
    return LoadStatus::kUnreadable;
  }
  auto language = std::make_shared<LanguageTable>(
      parse_language(path == "-" ? "" : path, report.file, std::move(text)));
  // The rows that were read are worked out even when others were not: every error at once.
  auto words = std::make_shared<WordImage>();
  // What reads the image a byte per address (graph, the plain explain) sees the first
  // chip's, with its deciders; build and lower (Keep::kImage) read the words alone.
  if (make_language_image(*language, *words) && words->address_lines <= kMaxAddressLines &&
      table.keep != Keep::kImage) {
    ImageTable& image = *table.image;
    expect_lines(image, 0);  // it takes no lines: the words are copied in
    set_address_lines(image, words->address_lines, Deciders::kTracked);
    // The first chip's, the lane's, or the first of the address's bytes: cut from each
    // word here, with no image of every chip made for one byte of one.
    const Layout& layout = language->layout;
    for (std::uint32_t a = 0; a < words->words.size(); ++a) {
      const std::uint32_t word = words->words[a];
      image.values[a] =
          layout.kind == LayoutKind::kNone ? static_cast<std::uint8_t>(word)
          : layout.kind == LayoutKind::kLanes
              ? slice_byte(layout.slices[static_cast<std::size_t>(lane_of(layout, a))], word)
              : slice_byte(layout.slices.front(), word);
    }
    std::copy(words->deciders.begin(), words->deciders.end(), image.deciders.get());
  }
  table.words = std::move(words);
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
