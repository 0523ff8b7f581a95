// Reading a table in the language: the lines of each file, each cut into tokens
// (language_lexer) and dispatched on its first word, the declarations read here, the rows
// in language_rows and the expressions in language_expressions; included files are read
// in place.
#include "table/language_parser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "recordio/descriptor.h"
#include "table/language_csv_steps.h"
#include "table/language_layout.h"
#include "table/language_reader.h"

namespace stf {

// Words that start a line and are never names (title in out let default clock unused
// include layout), and `if`, which opens a guard: asked of the first word of every row
// and of every name looked up, so answered by length first.
bool LanguageReader::is_keyword(std::string_view word) {
  // Only words of the same length are compared, so a new keyword goes under the case of its own
  // length. It needs a branch in statement too, which reads any keyword it does not test for,
  // other than 'if', as a layout line.
  switch (word.size()) {
    case 2:
      return word == "in" || word == "if";
    case 3:
      return word == "out" || word == "let";
    case 5:
      return word == "title" || word == "clock";
    case 6:
      return word == "unused" || word == "layout";
    case 7:
      return word == "default" || word == "include";
    default:
      return false;
  }
}

// The number k of a line name such as A12, when its letter is `which`; -1 for any other token,
// including a bare letter or a letter followed by something other than digits. Leading zeros do
// not count: A007 gives 7.
int LanguageReader::line_number(const Token& token, char which) {
  if (token.kind != TokenKind::kName || token.text.size() < 2 || token.text[0] != which) return -1;
  int k = 0;
  for (std::size_t i = 1; i < token.text.size(); ++i) {
    if (token.text[i] < '0' || token.text[i] > '9') return -1;
    // The cap is applied at each digit, so k cannot overflow however long the name is: A99999 goes
    // 9, 99, 999, then stays at 1000.
    k = std::min(k * 10 + (token.text[i] - '0'), 1000);  // any number of digits names a line
  }
  return k;
}

// Takes up the table as it stands. For parse_language it holds no symbols yet; for parse_tests the
// names declared by the table must be known before the first line is read.
LanguageReader::LanguageReader(LanguageTable& table, StepsText tests, std::string test_name,
                               RowRoads roads)
    : t_(table), tests_(table, tests, std::move(test_name)), roads_(roads) {
  for (std::size_t s = 0; s < table.symbols.size(); ++s)
    names_.set(table.symbols[s].name, static_cast<int>(s));
  // Loop variables stay in the symbols but must not be found by name. A name is dropped only while
  // it leads to the loop variable itself, so another symbol that holds the same name keeps it.
  for (int loop : loop_variables(table))
    if (const std::string& name = table.symbols[static_cast<std::size_t>(loop)].name;
        names_.find(name) == loop)
      names_.erase(name);
  // Sources already held count towards the byte bound, so include measures the main file and its
  // included files together.
  for (const Source& source : table.sources) bytes_read_ += source.text.size();
}

// Never returns: it records the error and throws ReadingStopped, which read_source catches, so one
// bad line does not stop the lines after it. For a kBad token the lexer's own reason replaces the
// caller's message, which would only say that something else was expected.
void LanguageReader::fail(const Token& token, std::string message) {
  if (token.kind == TokenKind::kBad) message = token.text;
  language_error(t_, place(token), std::move(message));
  throw ReadingStopped{};
}

void LanguageReader::make_room(std::size_t size, std::size_t most, std::string_view what,
                               Place at) {
  // Called before an entry is added, so `size` is the count so far and a pool may reach exactly
  // `most` entries; the next one is refused.
  if (size < most) return;
  language_error(t_, at,
                 "the table holds more than " + std::to_string(most) + " " + std::string(what));
  // The included files are read by the same reader, so this flag ends the loop of each file being
  // read, not just the current one.
  full_ = true;
  throw ReadingStopped{};
}

// As fail, but the reading ends here instead of going on with the next line.
void LanguageReader::refuse_past(const Token& token, std::string message) {
  full_ = true;
  fail(token, std::move(message));
}

void LanguageReader::read_source(int source, int depth) {
  const Source& file = t_.sources[static_cast<std::size_t>(source)];
  const std::int64_t lines = static_cast<std::int64_t>(file.starts.size());
  // Past a bound the rest is not read: one error tells it, and reading on would only
  // refuse line after line.
  for (std::int64_t line = source == 0 ? 2 : 1; line <= lines && !full_; ++line) {
    source_ = source;
    line_ = line;
    // Source::line_text, here where it is asked of every line: the file is looked up again
    // each time, as an include adds to the sources.
    const Source& here = t_.sources[static_cast<std::size_t>(source)];
    const std::size_t from = here.starts[static_cast<std::size_t>(line - 1)];
    std::size_t to = line < lines ? here.starts[static_cast<std::size_t>(line)] - 1 : here.text.size();
    if (to > from && here.text[to - 1] == '\n') --to;
    if (to > from && here.text[to - 1] == '\r') --to;
    const std::string_view text(here.text.data() + from, to - from);
    // A row of the usual shape needs no tokens; the first line of an included file is
    // looked at whole.
    if (roads_ != RowRoads::kGeneralOnly && !tests_.inside() && (source == 0 || line > 1) &&
        ((roads_ == RowRoads::kAll && short_row(text)) || fast_line(text)))
      continue;
    // The token list and the position in it are shared by all files: an include line must be done
    // with its tokens before the included file is read, as that file's lines are cut into the same
    // list.
    lex_line(text, tokens_);
    at_ = 0;
    if (source != 0 && line == 1 && is_language_line(std::string(text))) {
      language_error(t_, {source, 1, 1},
                     "an included file holds declarations and rows, without the 'stf 2' line");
      // Only this line is refused; the rest of the included file is still read, so its other
      // errors show at once.
      continue;
    }
    // ReadingStopped ends at the line that raised it. If a bound was passed, full_ is set as well
    // and the loop condition ends the reading.
    try {
      statement(text, depth);
    } catch (const ReadingStopped&) {
    }
  }
  if (!full_) tests_.end_of_source(*this, source, lines);
}

void LanguageReader::statement(std::string_view text, int depth) {
  // Asked before anything else, so a line that belongs to the tests is never dispatched as a
  // declaration or a row, whatever its first word is.
  if (tests_.takes(tokens_)) return tests_.read(*this, tokens_, source_, line_);
  const Token& first = peek();
  if (first.kind == TokenKind::kEnd) return;  // blank or a comment
  if (first.kind == TokenKind::kBad) {
    // What a row would say of it, without unwinding from the depth of a condition: a
    // table of unreadable lines costs its messages alone.
    language_error(t_, place(first), first.text);
    return;
  }
  // 'if' is a keyword but begins a guarded row, so it goes on to row() with its token not yet
  // taken.
  if (first.kind == TokenKind::kName && is_keyword(first.text) && first.text != "if") {
    const std::string word = first.text;
    take();
    if (word == "title") return title(text, first);
    if (word == "in" || word == "out") return field(word == "in");
    if (word == "let") return constant();
    if (word == "default") return default_word(first);
    if (word == "clock") return clock();
    if (word == "unused") return unused();
    if (word == "include") return include(depth);
    // 'layout' is the one keyword left here. Its reader gets the whole token list, not the
    // position after the keyword.
    return read_layout(t_, tokens_, source_, line_);
  }
  // Any other first word is read as a row, so a misspelled keyword arrives here too.
  row();
}

// The title is cut from the characters of the line and not from its tokens, so its inner spaces
// stay as typed and characters the lexer cannot read are allowed in it.
void LanguageReader::title(std::string_view text, const Token& keyword) {
  // The column counts from 1, so a keyword at column 1 with length 5 gives offset 5, the character
  // just after "title".
  const std::size_t from = static_cast<std::size_t>(keyword.column - 1 + keyword.length);
  std::size_t to = text.size();
  if (const int comment = comment_column(text); comment > 0)
    to = static_cast<std::size_t>(comment - 1);
  // With nothing after the keyword, or a comment directly behind it, `from` equals `to` and the
  // title is empty; it still counts as one of the two.
  std::string_view rest = from < to ? text.substr(from, to - from) : std::string_view();
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  if (t_.titles.size() == 2) fail(keyword, "a table has at most two titles");
  t_.titles.emplace_back(rest);
}

// A new name, checked against the keywords, the line names and earlier declarations.
int LanguageReader::declare(const Token& token, SymbolKind kind) {
  if (token.kind != TokenKind::kName) fail(token, "expected a name, found " + shown(token));
  if (is_keyword(token.text)) fail(token, "'" + token.text + "' is a keyword, not a name");
  if (function_named(token.text) != Op::kNone) fail(token, "'" + token.text + "' is a function, not a name");
  if (reserved_line_name(token))
    fail(token, "'" + token.text + "' names a line: A<k> and D<k> are not names");
  // The error and its note must both be recorded before the line is given up, so this throws by
  // itself instead of calling fail.
  if (const int found = names_.find(token.text); found >= 0) {
    const Place earlier = t_.symbols[static_cast<std::size_t>(found)].place;
    language_error(t_, place(token), "'" + token.text + "' is declared twice");
    language_note(t_, earlier, "declared first here");
    throw ReadingStopped{};
  }
  return add_symbol(token.text, kind, place(token));
}

// Adds the symbol without checking its name, which declare does first. It returns an index, the
// form in which symbols are referred to, because a reference into the list may not survive the
// next addition.
int LanguageReader::add_symbol(std::string_view name, SymbolKind kind, Place at) {
  make_room(t_.symbols.size(), EntryBounds::kNames, "names", at);
  Symbol symbol;
  symbol.name = name;
  symbol.kind = kind;
  symbol.place = at;
  t_.symbols.push_back(std::move(symbol));
  const int index = static_cast<int>(t_.symbols.size()) - 1;
  names_.set(name, index);
  return index;
}

// Reads a field such as `A7-A4` or a single line such as `D3`. Every check comes before the
// declaration, so a refused line leaves neither a symbol nor a changed line count.
void LanguageReader::field(bool in) {
  const char letter = in ? 'A' : 'D';
  const int limit = in ? kLanguageAddressLines : kLanguageDataLines;
  bool active_low = false;
  if (peek().is("!")) {
    if (in) fail(peek(), "only an out field may be active low ('!')");
    take();
    active_low = true;
  }
  // Only taken here; declare checks it at the end, so mistakes in the line range are reported
  // before mistakes in the name.
  const Token& name = take();
  const auto line_of = [&](const Token& token) {
    const int k = line_number(token, letter);
    const std::string lines =
        std::string(1, letter) + "0 to " + letter + std::to_string(limit - 1);
    // A negative k means the token is no line of this direction, which includes D3 in an in field;
    // a k at or past the limit is a proper line name that is too high. The two get different
    // messages.
    if (k < 0)
      fail(token, std::string("expected ") + (in ? "an address line (" : "a data line (") +
                      lines + "), found " + shown(token));
    if (k >= limit)
      fail(token, std::string(in ? "address lines are " : "data lines are ") + lines +
                      ", found " + token.text);
    return k;
  };
  const Token& high_token = take();
  const int high = line_of(high_token);
  // A field of one line has equal high and low, giving a width of one.
  int low = high;
  if (peek().is("-")) {
    take();
    const Token& low_token = take();
    low = line_of(low_token);
    if (low > high)
      fail(low_token, "a field's lines are written high first (" + std::string(1, letter) +
                          std::to_string(low) + "-" + std::string(1, letter) +
                          std::to_string(high) + ")");
  }
  expect_end();
  // Only fields of the same direction are compared, as A and D lines are numbered separately.
  for (const Symbol& other : t_.symbols) {
    if (other.kind != (in ? SymbolKind::kInField : SymbolKind::kOutField)) continue;
    // Two ranges are apart only when one lies wholly above the other. A7-A4 against A5-A2 passes
    // neither test, so they overlap, and the message names the highest shared line, min(7, 5),
    // which is A5.
    if (other.low > high || other.high < low) continue;
    language_error(t_, place(high_token),
                   "'" + name.text + "' overlaps '" + other.name + "' (" +
                       std::string(1, letter) + std::to_string(std::min(high, other.high)) + ")");
    language_note(t_, other.place, "'" + other.name + "' is declared here");
    throw ReadingStopped{};
  }
  const int symbol = declare(name, in ? SymbolKind::kInField : SymbolKind::kOutField);
  Symbol& s = t_.symbols[static_cast<std::size_t>(symbol)];
  s.high = high;
  s.low = low;
  s.active_low = active_low;
  // The count follows the highest line named, not the number of lines covered: a lone field on A12
  // makes 13 address lines.
  if (in) t_.address_lines = std::max(t_.address_lines, high + 1);
  if (!in) t_.data_lines = std::max(t_.data_lines, high + 1);
}

// The name is declared only after its value has been read, so a constant or list cannot refer to
// itself.
void LanguageReader::constant() {
  const Token& name = take();
  if (name.kind != TokenKind::kName) fail(name, "expected a name, found " + shown(name));
  expect("=", "'=' after the constant's name");
  if (peek().is("[")) {
    take();
    std::vector<int> elements;
    // The depth of the deepest element is kept for the list's symbol; an empty list has depth 0.
    int deepest = 0;
    // `[]` is accepted, but a comma must be followed by another element, as the loop reads an
    // expression after each one.
    if (!peek().is("]")) {
      for (;;) {
        const int element = expression();
        elements.push_back(element);
        deepest = std::max(deepest, depth(element));
        if (!peek().is(",")) break;
        take();
      }
    }
    expect("]", "',' or ']' in the list");
    expect_end();
    const int symbol = declare(name, SymbolKind::kList);
    t_.symbols[static_cast<std::size_t>(symbol)].elements = std::move(elements);
    list_depth_[symbol] = deepest;
    return;
  }
  const int value = expression();
  expect_end();
  const int symbol = declare(name, SymbolKind::kConstant);
  t_.symbols[static_cast<std::size_t>(symbol)].expression = value;
}

void LanguageReader::default_word(const Token& keyword) {
  if (default_seen_) fail(keyword, "the default word is given twice");
  // Set before the assignments are read, so a second default line is refused even when the first
  // one had an error.
  default_seen_ = true;
  // The assignments are read into the pool that rows use, then copied out and cut off again, so
  // that none stay there without a row. If the pool held 6 and the default adds 2, `first` is 6,
  // entries 6 and 7 are copied, and the size goes back to 6.
  const int first = assignments();
  t_.default_word.assign(t_.assignments.begin() + first, t_.assignments.end());
  t_.assignments.resize(static_cast<std::size_t>(first));
}

// The symbol index of a declared field of the wanted direction; a constant, a list or a field of
// the other direction is refused.
int LanguageReader::field_named(const Token& token, SymbolKind kind) {
  if (token.kind != TokenKind::kName)
    fail(token, "expected a field's name, found " + shown(token));
  const int symbol = lookup(token);
  const Symbol& s = t_.symbols[static_cast<std::size_t>(symbol)];
  if (s.kind != kind)
    fail(token, "'" + token.text + "' is not an " +
                    (kind == SymbolKind::kInField ? "in" : "out") + " field");
  return symbol;
}

void LanguageReader::clock() {
  const Token& in = take();
  const int state = field_named(in, SymbolKind::kInField);
  const Token arrow = peek();
  // The arrow is read as two operators that must touch, so `< -` with a space is refused. The
  // second token is looked at only after a '<', when at least the end token follows.
  if (!arrow.is("<") || !peek(1).is("-") || peek(1).column != arrow.column + 1)
    fail(arrow,
         "expected '<-' between the present-state field and the field that feeds it, found " +
             shown(arrow));
  take();
  take();
  const Token& out = take();
  const int next = field_named(out, SymbolKind::kOutField);
  expect_end();
  const Symbol& a = t_.symbols[static_cast<std::size_t>(state)];
  const Symbol& b = t_.symbols[static_cast<std::size_t>(next)];
  if (a.width() != b.width())
    fail(out, "'" + b.name + "' has " + std::to_string(b.width()) + " lines but '" + a.name +
                  "' has " + std::to_string(a.width()) +
                  ": a clocked field feeds one of equal width");
  // A clock_in of zero or more means that a clock is already set. This is tested last, so a second
  // clock line with a mistake of its own reports that mistake instead.
  if (t_.clock_in >= 0) fail(in, "a table has one clock");
  t_.clock_in = state;
  t_.clock_out = next;
}

void LanguageReader::unused() {
  Conditions conditions = condition_list();
  expect_end();
  // Stored only once the line has ended properly, so a line with extra words adds no unused
  // condition.
  t_.unused.push_back(std::move(conditions));
}

void LanguageReader::include(int depth) {
  const Token file = take();
  if (file.kind != TokenKind::kString)
    fail(file, "expected a file name in quotes, found " + shown(file));
  expect_end();
  // The main file has depth 0 and counts towards the bound: with a bound of 4, depths 0 to 3 are
  // read, four files in one chain.
  if (depth + 1 >= kMaxIncludeDepth)
    fail(file, "includes nest deeper than " + std::to_string(kMaxIncludeDepth) + " files");
  const Source& here = t_.sources[static_cast<std::size_t>(source_)];
  // A relative path starts from the directory of the including file, not from the working
  // directory: "b" included by "rom/a" opens "rom/b". When the including path has no slash, the
  // name is used as written.
  std::string path = file.text;
  if (path.empty() || path[0] != '/') {
    const std::size_t slash = here.path.rfind('/');
    if (slash != std::string::npos) path = here.path.substr(0, slash + 1) + path;
  }
  std::string name = path;
  char* real = ::realpath(path.c_str(), nullptr);
  // realpath resolves links and '..', so two spellings of one file compare equal. When it fails
  // the path itself is used, and the open below reports why the file cannot be had.
  const std::string canonical = real ? real : path;
  std::free(real);
  // Only the chain of including files is searched, up to the file without a parent. A file
  // included twice side by side is therefore no cycle.
  for (int s = source_; s >= 0; s = t_.sources[static_cast<std::size_t>(s)].parent) {
    char* other = ::realpath(t_.sources[static_cast<std::size_t>(s)].path.c_str(), nullptr);
    const bool same = other && canonical == other;
    std::free(other);
    if (same && s == source_) fail(file, "'" + file.text + "' includes itself");
    if (same)
      fail(file, "'" + file.text + "' makes a cycle of includes: it is " +
                     t_.sources[static_cast<std::size_t>(s)].name + ", which leads here");
  }
  // Without waiting: a pipe or a device would hold the reading up, and only a file is
  // taken.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) fail(file, "cannot include '" + file.text + "': " + std::strerror(errno));
  Descriptor owned(fd);
  // Zeroed, so that if fstat fails the mode is 0, which is no regular file, and the include is
  // refused below.
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
    fail(file, "cannot include '" + file.text + "': it is a directory");
  if (!S_ISREG(info.st_mode)) fail(file, "cannot include '" + file.text + "': it is not a file");
  make_room(t_.sources.size(), EntryBounds::kFiles, "files", place(file));
  std::string bytes;
  // The min keeps the unsigned subtraction from wrapping round to a huge room when the bytes read
  // already exceed the bound; the room is then 0.
  const std::size_t room = kMaxLanguageBytes - std::min(kMaxLanguageBytes, bytes_read_);
  if (const int error = read_all(fd, bytes, room); error != 0)
    fail(file, "cannot include '" + file.text + "': " + std::strerror(error));
  if (bytes.size() > room)
    fail(file, "the table and its included files pass " +
                   std::to_string(kMaxLanguageBytes >> 10) + " KiB");
  Source source;
  source.name = std::move(name);
  source.path = path;
  source.parent = source_;
  source.parent_line = line_;
  // Counted before the next line moves `bytes` away.
  bytes_read_ += bytes.size();
  set_source_text(source, std::move(bytes));
  // `here` refers into this list and must not be used past this point, as the addition may move
  // the sources.
  t_.sources.push_back(std::move(source));
  // The nested read_source sets both members for each of its lines. It catches ReadingStopped
  // itself, so the restoring below is reached even when the included file has errors.
  const int saved_source = source_;
  const std::int64_t saved_line = line_;
  read_source(static_cast<int>(t_.sources.size()) - 1, depth + 1);
  source_ = saved_source;
  line_ = saved_line;
}

LanguageTable parse_language(const std::string& path, const std::string& name,
                             const std::string& text, RowRoads roads) {
  return parse_language(path, name, SourceText(text), roads);
}

LanguageTable parse_language(const std::string& path, const std::string& name, SourceText text,
                             RowRoads roads) {
  LanguageTable table;
  Source source;
  source.name = name;
  source.path = path;
  set_source_text(source, std::move(text));
  table.sources.push_back(std::move(source));
  // Tested before any line is read; the source is added first so that the error has a file to
  // point at.
  if (table.sources[0].text.size() > kMaxLanguageBytes) {
    language_error(table, {0, 1, 1},
                   "the table passes " + std::to_string(kMaxLanguageBytes >> 10) + " KiB");
    return table;
  }
  // Room for the rows of a table of many short lines at once, in one arena: growing the
  // pools as they fill would copy them again and again and touch their pages twice, and
  // side by side a large table's pools fill a few huge pages. A row a line, two conditions
  // and two values a row, or one for every 16 bytes where lines are long (a line of many
  // conditions or a long set); the nodes last, as their room is the most generous (a node
  // for every two bytes, an operand and its operator) and only the pages filled are
  // touched. Each is no more than its bound: a table past it is refused there.
  const std::size_t lines = table.sources[0].starts.size();
  const std::size_t bytes_of_text = table.sources[0].text.size();
  const auto room = [](std::size_t wanted, std::size_t bound) { return std::min(wanted, bound); };
  const std::size_t rows = room(lines, EntryBounds::kRows);
  // The second figure is larger when lines average over 32 bytes: 1000 lines of 40 bytes give
  // max(2000, 2500), so room for 2500 conditions.
  const std::size_t conditions =
      room(std::max(2 * lines, bytes_of_text / 16), EntryBounds::kConditions);
  const std::size_t values = room(std::max(2 * lines, bytes_of_text / 16), EntryBounds::kValues);
  const std::size_t assignments = room(lines, EntryBounds::kNodes);
  const std::size_t nodes = room(std::max(lines, bytes_of_text / 2), EntryBounds::kNodes);
  // Each pool's room aligned after the one before it.
  const std::size_t bytes = rows * sizeof(Row) + conditions * sizeof(Condition) +
                            values * sizeof(ValueSpec) + assignments * sizeof(Assignment) +
                            nodes * sizeof(Node) + 5 * alignof(std::max_align_t);
  // Sized once for all five pools. Another pool in this arena needs its own term in the sum and
  // one more alignment allowance.
  const auto arena = std::make_shared<PoolArena>(bytes);
  table.rows = Pool<Row>(PoolAllocator<Row>(arena));
  table.conditions = Pool<Condition>(PoolAllocator<Condition>(arena));
  table.values = Pool<ValueSpec>(PoolAllocator<ValueSpec>(arena));
  table.assignments = Pool<Assignment>(PoolAllocator<Assignment>(arena));
  table.nodes = Pool<Node>(PoolAllocator<Node>(arena));
  // The room is taken in this order, which puts the nodes at the end of the arena, before the
  // reader adds its first entry.
  table.rows.reserve(rows);
  table.conditions.reserve(conditions);
  table.values.reserve(values);
  table.assignments.reserve(assignments);
  table.nodes.reserve(nodes);
  LanguageReader parser(table, StepsText::kTests, std::string(), roads);
  parser.read_source(0, 0);
  give_back_room(table.rows);
  give_back_room(table.conditions);
  give_back_room(table.values);
  give_back_room(table.assignments);
  give_back_room(table.nodes);
  // Left until every line is read, because fields may be declared after the layout line.
  check_layout(table);
  return table;
}

// Adds the text as a further source of a table already read, so its errors are recorded in that
// table and its lines can use the table's names.
void parse_tests(LanguageTable& table, const std::string& path, const std::string& name,
                 std::string text, StepsText kind) {
  Source source;
  source.name = name;
  source.path = path;
  set_source_text(source, std::move(text));
  table.sources.push_back(std::move(source));
  const int index = static_cast<int>(table.sources.size()) - 1;
  // This text has a bound of its own, separate from the one on the table and its includes.
  if (table.sources.back().text.size() > kMaxStepsBytes) {
    language_error(table, {index, 1, 1},
                   "the file passes " + std::to_string(kMaxStepsBytes >> 10) + " KiB");
    return;
  }
  // Only steps may come as CSV, and they then bypass the line reader entirely; a tests text is
  // always read as lines of the language.
  if (kind == StepsText::kSteps && is_csv_steps(table.sources.back().text)) {
    read_csv_steps(table, index, std::string());
    return;
  }
  // Made after the source is added, so that its bytes are counted for any include. The file's name
  // is passed on only for tests.
  LanguageReader parser(table, kind, kind == StepsText::kSteps ? std::string() : name);
  parser.read_source(index, 0);
}

}  // namespace stf
