/*
 * Loads a table from a file or a pipe and lets its lines be read a second time. load_table reads
 * the titles and the parameter line, then sets up the image and passes on to read_state_lines,
 * unless the first line shows a table in the language, which goes to its own loader.
 * read_state_lines attaches the collectors for the checks to the image while read_lines runs
 * through the lines. Mistakes in the table go to the report, failures to read go to table.failure.
 * read_lines_again works from the descriptor that load_table leaves in table.reread.
 */
#include "stf/table_loader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "recordio/text_file.h"
#include "stf/input_copy.h"
#include "stf/line_beneath.h"
#include "stf/language_loader.h"
#include "stf/repeat_finder.h"
#include "table/state_line.h"
#include "table/state_line_reader.h"

namespace stf {
namespace {

// The leading run of condition characters of a line.
std::size_t condition_run(std::string_view record) {
  std::size_t run = 0;
  while (run < record.size() && (record[run] == '0' || record[run] == '1' || record[run] == 'X'))
    ++run;
  return run;
}

// Whether the line would be sound with its conditions `width` columns wide.
bool sound_at_width(std::string_view record, std::size_t width) {
  // A line is `width` conditions, one column that is not looked at here, and eight digits: for
  // width 5, at least 14 characters with the value at indexes 6 to 13.
  if (condition_run(record) < width || record.size() < width + 9) return false;
  std::uint8_t value;
  return binary_value(record.substr(width + 1, 8), value);
}

Diagnostic at_line(std::int64_t line, int column, std::string message, std::string_view source) {
  return {Severity::kError, line, column, std::move(message), std::string(source), true, ""};
}

Diagnostic parameter_error(const LineCheck& check, std::string_view record,
                           const ParameterLine& parameters) {
  const std::string field(record.substr(0, std::min<std::size_t>(2, record.size())));
  switch (check.problem) {
    case LineProblem::kAddressLinesNotNumber:
      return at_line(
          kParameterLine, 1,
          "'" + field + "' is not a number of address lines (columns 1-2 hold N, 4 to 14)", record);
    // The number shown comes from `parameters`, so this relies on cut_parameter_line storing the
    // count even when it is out of range.
    case LineProblem::kAddressLinesOutOfRange:
      return at_line(kParameterLine, 1,
                     "the number of address lines must be 4 to 14, found " +
                         (field.find_first_not_of(" \t") == std::string::npos
                              ? std::string("a blank field")
                              : std::to_string(parameters.address_line_count)),
                     record);
    default: {
      // Columns count from 1 and indexes from 0. A record that stops short of the column is
      // reported as ending there, and nothing past it is read.
      const std::size_t at = static_cast<std::size_t>(check.column - 1);
      const std::string found =
          at < record.size() ? describe_character(record[at]) : std::string("the end of the line");
      return at_line(
          kParameterLine, check.column,
          "the default value must be eight binary digits in columns 4-11, found " + found, record);
    }
  }
}

// The error for a state table line, and a note when the line would be sound with its
// conditions one column narrower or wider than N.
void state_line_error(Report& report, std::int64_t line_number, const LineCheck& check,
                      std::string_view record, int n) {
  const std::size_t at = static_cast<std::size_t>(check.column - 1);
  const bool past_end = at >= record.size();
  std::string message;
  if (check.problem == LineProblem::kInvalidCondition) {
    // Tested before past_end, since an empty line is past its end as well and would be told as
    // ending after 0 conditions.
    if (record.empty())
      message =
          "an empty line is not a state table line (" + std::to_string(n) + " conditions expected)";
    else if (past_end)
      message = "the line ends after " + std::to_string(record.size()) + " of its " +
                std::to_string(n) + " conditions";
    else
      message = describe_character(record[at]) + " is not a condition (use 0, 1 or X)";
  } else {
    // With N = 8 the value stands in columns 10-17: eight conditions and one column between come
    // first.
    const std::string columns = "columns " + std::to_string(n + 2) + "-" + std::to_string(n + 9);
    message = "the output value must be eight binary digits in " + columns + ", found " +
              (past_end ? std::string("the end of the line") : describe_character(record[at]));
  }
  add(report, at_line(line_number, check.column, std::move(message), record));
  const std::size_t width = static_cast<std::size_t>(n);
  // With N = 5, "0101 00000001" has a run of 4 conditions and 13 characters, so it fits width 4
  // and gets the note; width 6 fails on the run.
  for (std::size_t other : {width - 1, width + 1}) {
    if (!sound_at_width(record, other)) continue;
    add(report, {Severity::kNote, line_number, 1,
                 "the line reads as " + std::to_string(other) +
                     " conditions and a value, but N is " + std::to_string(n) + " (line 3)",
                 "", false, ""});
  }
}

// Whether the line just read ended its data at a CR that no LF follows: lines that end
// in CR alone, as some old systems write them, read as one line here.
bool ends_in_lone_cr(const TextFile& input, std::string_view record) {
  // Looks at the bytes behind the record in the input's buffer, so it must be called before the
  // next read.
  const char* const begin = input.in.data();
  const char* const end = begin + input.in_end;
  const char* const after = record.data() + record.size();
  // The byte after the CR must be in the buffer too; otherwise the answer is no, as nothing tells
  // what follows.
  if (record.data() < begin || after + 1 >= end) return false;
  return after[0] == '\r' && after[1] != '\n' && after[1] != '\r';
}

// Opens the table, or says why not. One from a pipe is read once, into a copy: its lines
// may be read again for their texts, and every input is held to the same bound.
bool open_table(const std::string& path, TextFile& input, std::string& failure) {
  Result<ReadableInput> readable = readable_input(path);
  if (!readable.ok()) {
    failure = readable.failure().message;
    return false;
  }
  // release() hands the copy's descriptor over, so that it stays open when `readable` goes out of
  // scope; from here on `input` holds it.
  const int fd = readable->copy.valid() ? readable->copy.release()
                                        : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    failure = std::strerror(errno);
    return false;
  }
  adopt_for_reading(input, fd, path == "-" ? "<stdin>" : path);
  return true;
}

// Notes a sound line whose value runs on in more digits.
void note_trailing_digits(LineFacts& facts, std::int64_t ordinal, std::string_view record, int n) {
  // Index of the first character behind the value: with n = 4 it is 13, after four conditions, one
  // column and eight digits.
  const std::size_t after = static_cast<std::size_t>(n) + 9;
  if (record.size() > after && (record[after] == '0' || record[after] == '1')) {
    // The list stops at keep_first to bound memory, while the count goes on, so check_table can
    // still tell how many there were.
    if (facts.trailing_digits.size() < facts.keep_first) facts.trailing_digits.push_back(ordinal);
    ++facts.trailing_digit_count;
  }
}

// Reads the remaining lines, reporting each bad one; the image takes lines while the
// table is sound.
LoadStatus read_lines(TextFile& input, LoadedTable& table, Report& report, Keep keep) {
  const int n = table.parameters.address_line_count;
  ImageTable& image = *table.image;
  const bool checks = keep == Keep::kChecks || keep == Keep::kEveryLine;
  // A bad default value has been reported by now, so the lines are then checked for errors but not
  // taken into the image.
  StateLineReader reader(input, image, report.errors == 0 ? Taking::kSoundLines : Taking::kNoLines);
  for (;;) {
    const StateLineRead read = reader.next();
    const std::int64_t line_number = file_line_of(reader.ordinal());
    switch (read.check.problem) {
      case LineProblem::kNone:
        if (report.errors == 0 && checks)
          note_trailing_digits(table.facts, reader.ordinal(), read.record, n);
        continue;
      case LineProblem::kMissing:
        // At the end of the table the ordinal, counted from 0, equals the number of lines read.
        table.state_lines = reader.ordinal();
        if (line_number == kFirstStateLine)
          add(report,
              {Severity::kError, kFirstStateLine, 1,
               "no state table lines: the table ends after its parameter line", "", false, ""});
        // resolve() stands first so that it runs even when errors were reported; its failure
        // matters only for a table that is otherwise sound.
        if (!reader.resolve() && report.errors == 0) {
          table.failure =
              "cannot read its lines again: the file changed while it was read, or a read failed";
          return LoadStatus::kUnreadable;
        }
        return report.errors == 0 ? LoadStatus::kSound : LoadStatus::kTableErrors;
      case LineProblem::kUnreadable:
        table.state_lines = reader.ordinal();
        // A failed read may leave errno at 0, which would print as success; EIO stands in for it.
        table.failure = "cannot read line " + std::to_string(line_number) + ": " +
                        std::strerror(errno == 0 ? EIO : errno);
        return LoadStatus::kUnreadable;
      default:
        state_line_error(report, line_number, read.check, read.record, n);
        // One bad line stops the image from taking more, but reading goes on so that later bad
        // lines are reported in the same run.
        reader.set_taking(Taking::kNoLines);
        continue;
    }
  }
}

// Reads the state table lines, noting what the checks need on the way when asked: the
// image shows each sound line once more, while it is still in the cache.
LoadStatus read_state_lines(TextFile& input, LoadedTable& table, Report& report, Keep keep) {
  if (keep != Keep::kChecks && keep != Keep::kEveryLine)
    return read_lines(input, table, report, keep);
  RepeatFinder repeats(table.parameters.address_line_count, table.facts.keep_first);
  if (!repeats.ready()) {
    table.failure = "not enough memory for the checks";
    return LoadStatus::kUnreadable;
  }
  ImageTable& image = *table.image;
  LineFacts& facts = table.facts;
  std::unique_ptr<LineBeneath> beneath;
  // Only kEveryLine pays for this: it supplies facts.beneath, from which the checks find the value
  // an address would hold without its deciding line.
  if (keep == Keep::kEveryLine)
    beneath = std::make_unique<LineBeneath>(table.parameters.address_line_count);
  // The callback holds references to this function's locals, so it may stay attached only while
  // they live.
  watch_lines(image, [&repeats, &beneath, &table](const LineBatch& batch) {
    repeats.add(batch);
    if (table.watch) table.watch(table, batch);
    if (beneath) beneath->add(batch);
  });
  const LoadStatus status = read_lines(input, table, report, keep);
  // Detached before returning, since the image outlives `repeats` and `beneath`.
  watch_lines(image, nullptr);
  // The results below are taken only after finish(), and also when the table has errors.
  repeats.finish();
  facts.duplicates = repeats.lines();
  facts.duplicate_patterns = repeats.patterns();
  facts.duplicate_count = repeats.count();
  if (beneath) facts.beneath = beneath->finish();
  return status;
}

}  // namespace

LoadStatus load_table(const std::string& path, LoadedTable& table, Report& report, Keep keep) {
  table.keep = keep;
  TextFile input;
  if (!open_table(path, input, table.failure)) return LoadStatus::kUnreadable;
  // The outcome for all paths that set no other: a table that ends too early or has an unusable N.
  LoadStatus status = LoadStatus::kTableErrors;
  std::string_view record;
  std::int64_t line_number = 1;
  bool lone_cr = false;
  for (; line_number <= kParameterLine; ++line_number) {
    // Cleared so that an error left by an earlier call is not blamed for this read.
    errno = 0;
    const Status read = read_record(input, record);
    if (read == kEndOfFile) {
      static const char* const kWhat[] = {"its first title line", "its second title line",
                                          "its parameter line"};
      add(report, {Severity::kError, line_number, 1,
                   std::string("the table ends before ") + kWhat[line_number - 1] +
                       " (a table starts with two titles, then N and the default value)",
                   "", false, ""});
      // In a file with CR alone the first read swallows all the lines, so the end comes at the
      // second; the note explains that puzzling error.
      if (lone_cr)
        add(report, {Severity::kNote, 1, 1,
                     "its lines end in CR alone, which reads as one line: end them in LF or "
                     "CR LF",
                     "", false, ""});
      break;
    }
    if (line_number == 1 && read == kOk) lone_cr = ends_in_lone_cr(input, record);
    if (read != kOk) {
      table.failure = std::string("cannot read line ") + std::to_string(line_number) + ": " +
                      std::strerror(errno == 0 ? EIO : errno);
      status = LoadStatus::kUnreadable;
      break;
    }
    // Only the first line chooses the format. The loader called here carries on from the same
    // input, and line_number stays 1, so the part after the loop is skipped.
    if (line_number == 1 && is_language_line(std::string(record))) {
      status = load_language_table(input, record, path, table, report);
      break;
    }
    // Copied, because the record is a view into a buffer that the next read may change.
    if (line_number < kParameterLine) table.titles[line_number - 1] = std::string(record);
  }
  // True only when the loop ran through all three lines without a break.
  if (line_number == kFirstStateLine) {
    table.parameter_line = std::string(record);
    const LineCheck check = cut_parameter_line(record, table.parameters);
    if (check.problem != LineProblem::kNone)
      add(report, parameter_error(check, record, table.parameters));
    // With a bad default N is still good, so the lines can be checked against it and all mistakes
    // reported together.
    if (check.problem == LineProblem::kNone || check.problem == LineProblem::kInvalidDefault) {
      expect_lines(*table.image,
                   most_state_lines(unread_size(input), table.parameters.address_line_count));
      // Only kImage goes without tracked deciders, which read_machine and the checks read from the
      // image.
      set_address_lines(*table.image, table.parameters.address_line_count,
                        keep == Keep::kImage ? Deciders::kUntracked : Deciders::kTracked);
      // The default goes in before any line is read, so addresses that no line sets keep it.
      fill_default(*table.image, table.parameters.default_value);
      status = read_state_lines(input, table, report, keep);
    }
  }
  // Duplicated before the close below, so the file, or the copy made of a pipe, can be read again
  // without its path.
  if ((keep == Keep::kChecks || keep == Keep::kEveryLine) && !table.language) table.reread = Descriptor(::dup(input.fd));
  if (input.fd != STDIN_FILENO) (void)close(input);  // standard input is not ours to close
  return status;
}

void read_lines_again(const LoadedTable& table, std::int64_t last,
                      const std::function<void(const LineAgain&)>& visit) {
  auto input = std::make_unique<TextFile>();
  // A duplicate shares its file offset with table.reread, hence the seek to the start; two
  // readings of one table must not overlap.
  const int fd = ::dup(table.reread.get());
  if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
    if (fd >= 0) ::close(fd);
    return;
  }
  adopt_for_reading(*input, fd, "");
  std::string_view record;
  bool readable = true;
  // Passes over the titles and the parameter line, so that ordinal 0 is the first state line.
  for (std::int64_t line = 1; line <= kParameterLine && readable; ++line)
    readable = read_record(*input, record) == kOk;
  StateLine line;
  for (std::int64_t ordinal = 0; readable && ordinal <= last; ++ordinal) {
    const StateLineRead read = read_state_line(*input, table.parameters.address_line_count, line);
    if (read.check.problem != LineProblem::kNone) break;  // the file changed under us
    visit({ordinal, line, line.output, read.record});
  }
  (void)close(*input);
}

}  // namespace stf
