// The dump of `stf sim` read back by readers that are not ours: gtkwave's vcd2fst turns
// it into its own format and fst2vcd writes that out again, which is then read here and
// held, signal by signal and step by step, to the table sim printed; sigrok-cli samples
// the one-line signals of a dump. Each skips, saying why, when its tool is missing.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/program_runner.h"

namespace stf::testing {
namespace {

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A counter with two-line fields, and steps that make it count, wait and wrap.
const std::string kCounter =
    "stf 2\nin s A2-A1\nin go A0\nout n D2-D1\nout hit D0\nclock s <- n\n"
    "* : n=s\ngo : n=(s + 1) % 4, hit\n";
const std::string kSteps = "reset s=1\nfor i in 0..9 { go=i % 3 != 0 }\n";

// The rows of sim's table: per step, the values of its columns (step, fields...).
std::vector<std::vector<std::uint64_t>> table_rows(const std::string& out) {
  std::vector<std::vector<std::uint64_t>> rows;
  std::istringstream lines(out);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::uint64_t> row;
    std::uint64_t value;
    while (words >> value) row.push_back(value);
    rows.push_back(row);
  }
  return rows;
}

// A dump read plainly: per signal name, its value at each time it changes.
std::map<std::string, std::map<std::uint64_t, std::uint64_t>> read_dump(const std::string& text) {
  std::map<std::string, std::string> names;  // identifier -> name
  std::map<std::string, std::map<std::uint64_t, std::uint64_t>> changes;
  std::istringstream words(text);
  std::string word;
  std::uint64_t time = 0;
  while (words >> word) {
    if (word == "$var") {
      std::string type, width, id, name;
      words >> type >> width >> id >> name;
      names[id] = name;
    } else if (word[0] == '#') {
      time = std::stoull(word.substr(1));
    } else if (word[0] == 'b') {
      std::string id;
      words >> id;
      changes[names[id]][time] = std::stoull(word.substr(1), nullptr, 2);
    } else if ((word[0] == '0' || word[0] == '1') && names.count(word.substr(1))) {
      changes[names[word.substr(1)]][time] = word[0] == '1' ? 1 : 0;
    }
  }
  return changes;
}

std::uint64_t value_at(const std::map<std::uint64_t, std::uint64_t>& changes, std::uint64_t time) {
  auto at = changes.upper_bound(time);
  return at == changes.begin() ? ~std::uint64_t{0} : std::prev(at)->second;
}

TEST(VcdInterop, GtkwaveReadsBackEveryFieldAtEveryStep) {
  if (!have("vcd2fst") || !have("fst2vcd"))
    GTEST_SKIP() << "vcd2fst and fst2vcd are not installed (Debian package gtkwave)";
  RunDirectory dir;
  write_file(dir.path, "C.stf", kCounter);
  write_file(dir.path, "steps", kSteps);
  const RunResult sim =
      run_program({.directory = dir.path,
                   .program = Program::kStf,
                   .arguments = {"sim", "C.stf", "--steps", "steps", "--vcd", "C.vcd"}});
  ASSERT_EQ(sim.exit_status, 0) << sim.err;
  const std::string quiet = " >/dev/null 2>&1";
  ASSERT_EQ(std::system(("cd '" + dir.path + "' && vcd2fst C.vcd C.fst" + quiet).c_str()), 0);
  ASSERT_EQ(std::system(("cd '" + dir.path + "' && fst2vcd C.fst > back.vcd 2>/dev/null").c_str()),
            0);
  std::string back;
  ASSERT_TRUE(read_file(dir.path, "back.vcd", back));
  const auto changes = read_dump(back);
  const std::vector<std::string> fields{"s", "go", "n", "hit"};
  const auto rows = table_rows(sim.out);
  ASSERT_EQ(rows.size(), 10u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 1 + fields.size());
    const std::uint64_t step = row[0];
    // The clock rises as each step begins and falls halfway through it.
    EXPECT_EQ(value_at(changes.at("clock"), (step - 1) * 10), 1u) << "step " << step;
    EXPECT_EQ(value_at(changes.at("clock"), (step - 1) * 10 + 5), 0u) << "step " << step;
    for (std::size_t f = 0; f < fields.size(); ++f)
      for (std::uint64_t t : {(step - 1) * 10, (step - 1) * 10 + 9})
        EXPECT_EQ(value_at(changes.at(fields[f]), t), row[1 + f])
            << fields[f] << " at step " << step << ", time " << t;
  }
}

TEST(VcdInterop, SigrokSamplesTheOneLineSignals) {
  if (!have("sigrok-cli"))
    GTEST_SKIP() << "sigrok-cli is not installed (Debian package sigrok-cli)";
  RunDirectory dir;
  // One-line fields only: the sigrok of Debian 12 reads no vectors.
  write_file(dir.path, "X.stf", "stf 2\nin a A1\nin b A0\nout x D0\n* : x=a ^ b\n");
  write_file(dir.path, "in.csv", "a,b\n0,0\n0,1\n1,1\n1,0\n");
  const RunResult sim =
      run_program({.directory = dir.path,
                   .program = Program::kStf,
                   .arguments = {"sim", "X.stf", "--steps", "in.csv", "--vcd", "X.vcd"}});
  ASSERT_EQ(sim.exit_status, 0) << sim.err;
  ASSERT_EQ(
      std::system(("cd '" + dir.path + "' && sigrok-cli -I vcd -i X.vcd -O csv > X.csv 2>/dev/null")
                      .c_str()),
      0);
  std::string csv;
  ASSERT_TRUE(read_file(dir.path, "X.csv", csv));
  std::istringstream lines(csv);
  std::string line, channels;
  std::vector<std::string> samples;
  while (std::getline(lines, line)) {
    if (line.rfind("; Channels", 0) == 0) channels = line;
    if (!line.empty() && (line[0] == '0' || line[0] == '1')) samples.push_back(line);
  }
  EXPECT_NE(channels.find("clock, a, b, x"), std::string::npos) << csv;
  // A sample a nanosecond: the first of each step's ten, clock high, then a, b, x.
  ASSERT_GE(samples.size(), 31u) << csv;
  EXPECT_EQ(samples[0], "1,0,0,0");
  EXPECT_EQ(samples[5], "0,0,0,0");
  EXPECT_EQ(samples[10], "1,0,1,1");
  EXPECT_EQ(samples[20], "1,1,1,0");
  EXPECT_EQ(samples[30], "1,1,0,1");
}

}  // namespace
}  // namespace stf::testing
