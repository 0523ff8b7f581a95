// The readers against the tools a designer already has: images that srec_cat and objcopy
// write are read as the bytes they were made from, the images we write at an offset are
// read by them as the bytes, and hex and binary words are read as a Verilog simulator's
// $readmemh and $readmemb read them, left-out addresses and all. A tool that is not
// installed skips its part.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stf/image_format.h"
#include "stf/side_format.h"

namespace stf {
namespace {

bool have(const std::string& tool) {
  // The shell's own lookup answers, so a tool counts as present exactly when the commands run
  // later through the shell would find it.
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class ReadersAndTools : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into the string itself, so directory_ is taken from it only
    // after the call.
    std::string pattern = ::testing::TempDir() + "stf-tools-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { (void)std::system(("rm -rf '" + directory_ + "'").c_str()); }
  std::string path(const std::string& name) const { return directory_ + "/" + name; }
  // Runs a shell command in the directory; its standard output.
  std::string run(const std::string& command) {
    std::string out;
    // Each command starts in the test's directory, so the tools can be given bare file names. A
    // non-zero exit fails the test but still returns what was printed.
    if (std::FILE* pipe = ::popen(("cd '" + directory_ + "' && " + command).c_str(), "r")) {
      char buffer[4096];
      for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
      EXPECT_EQ(::pclose(pipe), 0) << command;
    }
    return out;
  }
  std::string directory_;
};

TEST_F(ReadersAndTools, ImagesTheyWriteReadAsTheirBytes) {
  std::vector<std::uint8_t> bytes(5000);
  std::uint32_t state = 99;
  for (std::uint8_t& byte : bytes) {
    // A fixed seed gives the same bytes in every run. The product wraps modulo 2^32 and bits 16 to
    // 23 are taken: the first state is 1873839200, which gives the byte 0xB0.
    state = state * 1103515245 + 12345;
    byte = static_cast<std::uint8_t>(state >> 16);
  }
  std::ofstream(path("IMG.bin"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Each row is a tool's command, the file it leaves and the format that detection must name for
  // it; S19 and S37 files both count as kSrec.
  const struct {
    const char* tool;
    const char* command;
    const char* written;
    ImageFormat format;
  } cases[] = {
      {"srec_cat", "srec_cat IMG.bin -binary -o OUT.ihx -intel", "OUT.ihx", ImageFormat::kIhex},
      {"srec_cat", "srec_cat IMG.bin -binary -o OUT.s19 -motorola", "OUT.s19", ImageFormat::kSrec},
      {"srec_cat", "srec_cat IMG.bin -binary -o OUT.s37 -motorola -address-length=4", "OUT.s37",
       ImageFormat::kSrec},
      {"srec_cat", "srec_cat IMG.bin -binary -o OUT.mif -mif", "OUT.mif", ImageFormat::kMif},
      {"srec_cat", "srec_cat IMG.bin -binary -o OUT.logisim -logisim", "OUT.logisim",
       ImageFormat::kLogisim},
      {"objcopy", "objcopy -I binary -O ihex IMG.bin OUT.ihex", "OUT.ihex", ImageFormat::kIhex},
      {"objcopy", "objcopy -I binary -O srec IMG.bin OUT.srec", "OUT.srec", ImageFormat::kSrec},
      {"objcopy", "objcopy -I binary -O verilog IMG.bin OUT.vmem", "OUT.vmem", ImageFormat::kVmem},
  };
  std::string skipped;
  for (const auto& c : cases) {
    if (!have(c.tool)) {
      // A missing tool leaves out its own rows only. The skip is reported after the loop because
      // GTEST_SKIP returns from the test at once.
      skipped += std::string(" ") + c.tool;
      continue;
    }
    SCOPED_TRACE(c.command);
    run(c.command);
    const ImageFile file{path(c.written), c.written};
    // The format is detected first and compared with the expected one; the read then uses the
    // expected format, so the two steps are checked separately.
    const Result<SideFormat> found = detect_side_format(file);
    ASSERT_TRUE(found.ok()) << found.failure().message;
    EXPECT_EQ(found->image, c.format);
    const Result<ReadImage> read = format_entry(c.format).read(file, Strictness::kStrict);
    ASSERT_TRUE(read.ok()) << read.failure().message;
    EXPECT_EQ(read->bytes, bytes);
    // The tools were given one unbroken run of bytes, so no address may be reported as left out.
    EXPECT_EQ(read->present, std::vector<bool>(bytes.size(), true));
  }
  if (!skipped.empty())
    GTEST_SKIP() << "not installed:" << skipped << " (Debian srecord, binutils)";
}

TEST_F(ReadersAndTools, ImagesWeWriteTheyRead) {
  std::vector<std::uint8_t> bytes(3000);
  // The i / 256 term makes each block of 256 bytes differ from the one before: byte 0 is 0 and
  // byte 256 is 1, where i * 7 alone would repeat. A block read back in another's place would
  // show.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  const std::string expected(bytes.begin(), bytes.end());
  // Each image placed as a CPU finds it, back to raw bytes from its offset on.
  const struct {
    const char* tool;
    ImageFormat format;
    Placement placement;
    const char* command;  // OUT is the file written
  } cases[] = {
      {"srec_cat",
       ImageFormat::kIhex,
       {0x18000, 7, SrecType::kSmallest},
       "srec_cat OUT -intel -offset -0x18000 -o IN.bin -binary"},
      {"srec_cat",
       ImageFormat::kSrec,
       {0xFFF0, 0, SrecType::kSmallest},
       "srec_cat OUT -motorola -offset -0xFFF0 -o IN.bin -binary"},
      {"srec_cat",
       ImageFormat::kSrec,
       {0x8000, 250, SrecType::kS37},
       "srec_cat OUT -motorola -offset -0x8000 -o IN.bin -binary"},
      {"objcopy",
       ImageFormat::kIhex,
       {0x123400, 0, SrecType::kSmallest},
       "objcopy -I ihex -O binary OUT IN.bin"},
      {"objcopy",
       ImageFormat::kSrec,
       {0x20000, 16, SrecType::kS28},
       "objcopy -I srec -O binary OUT IN.bin"},
  };
  std::string skipped;
  for (const auto& c : cases) {
    if (!have(c.tool)) {
      skipped += std::string(" ") + c.tool;
      continue;
    }
    SCOPED_TRACE(c.command);
    const Result<std::string> text = render_image(c.format, bytes, "T", c.placement);
    ASSERT_TRUE(text.ok()) << text.failure().message;
    std::ofstream(path("OUT"), std::ios::binary) << *text;
    run(c.command);
    std::ifstream in(path("IN.bin"), std::ios::binary);
    const std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(read, expected);
  }
  if (!skipped.empty())
    GTEST_SKIP() << "not installed:" << skipped << " (Debian srecord, binutils)";
}

TEST_F(ReadersAndTools, MebibyteImagesWeWriteTheyReadBack) {
  // A chip of 20 address lines, in the records past 64 KiB (Intel type 04, S28 or S37),
  // placed at 0 and where no record boundary falls on a segment's: srec_info finds the
  // one range, srec_cat and objcopy the bytes.
  std::vector<std::uint8_t> bytes(std::size_t{1} << 20);
  // The i >> 16 term tells the 64 KiB banks apart: byte 65536 is 1 while byte 0 is 0. Without it
  // every bank would hold the same bytes, and a wrong upper address could go unseen.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8) + (i >> 16));
  const std::string expected(bytes.begin(), bytes.end());
  // The last address is the offset plus 0xFFFFF: 0xFFF5 gives 0x10FFF4, and 0xF00003 gives
  // 0x1000002, which no longer fits in 24 bits and so needs the four-byte addresses of S37.
  const struct {
    ImageFormat format;
    Placement placement;
    const char* kind;   // srec_cat's name of the format
    const char* range;  // as srec_info shows it
  } cases[] = {
      {ImageFormat::kIhex, {0, 0, SrecType::kSmallest}, "-intel", "000000 - 0FFFFF"},
      {ImageFormat::kIhex, {0xFFF5, 255, SrecType::kSmallest}, "-intel", "00FFF5 - 10FFF4"},
      {ImageFormat::kSrec, {0, 0, SrecType::kSmallest}, "-motorola", "000000 - 0FFFFF"},
      {ImageFormat::kSrec, {0xF00003, 250, SrecType::kS37}, "-motorola", "00F00003 - 01000002"},
  };
  // Each case goes through all three tools, so one missing skips the whole test, not single rows.
  if (!have("srec_cat") || !have("srec_info") || !have("objcopy"))
    GTEST_SKIP() << "not installed: srec_cat, srec_info or objcopy (Debian srecord, binutils)";
  for (const auto& c : cases) {
    // Written in decimal, so 0xFFF5 reaches srec_cat as -offset -65525.
    const std::string offset = std::to_string(c.placement.offset);
    SCOPED_TRACE(std::string(format_entry(c.format).name) + " at " + offset);
    const Result<std::string> text = render_image(c.format, bytes, "T", c.placement);
    ASSERT_TRUE(text.ok()) << text.failure().message;
    std::ofstream(path("OUT"), std::ios::binary) << *text;
    EXPECT_NE(run(std::string("srec_info OUT ") + c.kind).find(std::string("Data:   ") + c.range),
              std::string::npos);
    for (const std::string& command :
         {std::string("srec_cat OUT ") + c.kind + " -offset -" + offset + " -o IN.bin -binary",
          std::string("objcopy -I ") + (c.format == ImageFormat::kIhex ? "ihex" : "srec") +
              " -O binary OUT IN.bin"}) {
      // IN.bin is removed before each command, so a tool that writes nothing cannot pass on the
      // bytes the one before it left.
      SCOPED_TRACE(command);
      ::unlink(path("IN.bin").c_str());
      run(command);
      std::ifstream in(path("IN.bin"), std::ios::binary);
      const std::string read((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
      // Compared inside EXPECT_TRUE so that a mismatch prints a size and not two strings of a
      // mebibyte each.
      EXPECT_TRUE(read == expected) << read.size() << " bytes read back";
    }
  }
}

TEST_F(ReadersAndTools, BinaryWordsReadAsReadmembReadsThem) {
  if (!have("iverilog") || !have("vvp")) GTEST_SKIP() << "iverilog is not installed";
  // Our own text, and one with comments, '_', short words and addresses left out.
  std::vector<std::uint8_t> bytes(20);
  // Fills 20 of the simulator's 32 words, so the first text also shows how the addresses past its
  // end compare.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
  const Result<std::string> own = render_image(ImageFormat::kVmemb, bytes, "T");
  ASSERT_TRUE(own.ok());
  // Addresses are hexadecimal even among binary words. The second text puts 01, 02 and f0 at 0 to
  // 2, 05 at 10 and 01 at 31; the rest stay unset.
  const std::string texts[] = {
      *own, "// a title\n@00 1 10 /* three\n words: */ 1111_0000\n@0a 00000101 //\n@1F 1\n"};
  // The module prints all 32 words, one to a line. A reg that was not loaded holds x and prints as
  // "xx", which makes left-out addresses visible in the comparison.
  std::ofstream(path("w.v")) << "module w;\n  reg [7:0] m [0:31];\n  integer a;\n"
                                "  initial begin\n    $readmemb(\"W.memb\", m);\n"
                                "    for (a = 0; a < 32; a = a + 1) $display(\"%h\", m[a]);\n"
                                "  end\nendmodule\n";
  for (const std::string& text : texts) {
    std::ofstream(path("W.memb"), std::ios::binary) << text;
    // Warnings are filtered out because the rest is compared as a whole with the text built below.
    const std::string simulated =
        run("iverilog -g2005 -o sim w.v && vvp -n sim | grep -v '^WARNING'");
    const Result<ReadImage> read =
        format_entry(ImageFormat::kVmemb).read({path("W.memb"), "W.memb"}, Strictness::kStrict);
    ASSERT_TRUE(read.ok()) << read.failure().message;
    std::ostringstream ours;
    // Goes over the simulator's 32 words and not the image's size: an address past the image
    // counts as left out, and its size is checked before the bytes or presence flags are indexed.
    for (std::size_t address = 0; address < 32; ++address) {
      char value[4];
      std::snprintf(value, sizeof value, "%02x",
                    address < read->bytes.size() ? read->bytes[address] : 0);
      ours << (address < read->bytes.size() && read->present[address] ? value : "xx") << "\n";
    }
    EXPECT_EQ(ours.str(), simulated) << text;
  }
}

TEST_F(ReadersAndTools, HexWordsReadAsReadmemhReadsThem) {
  if (!have("iverilog") || !have("vvp")) GTEST_SKIP() << "iverilog is not installed";
  // Comments of both kinds, '_' in words, addresses of any width, values written with
  // fewer and more digits, and addresses left out.
  const std::string words =
      "// a title\n@00 01 2 /* three\n words: */ 0_3 04\n@0000000a 0a 0B /**/ 0c\n"
      "@10 ff 001\n\n@1F 1f\n";
  // These words put 01 to 04 at 0 to 3, 0a to 0c at 10 to 12, ff and 01 at 16 and 17, and 1f at
  // 31; the other addresses must come out as "xx" on both sides.
  std::ofstream(path("W.mem"), std::ios::binary) << words;
  std::ofstream(path("w.v")) << "module w;\n  reg [7:0] m [0:31];\n  integer a;\n"
                                "  initial begin\n    $readmemh(\"W.mem\", m);\n"
                                "    for (a = 0; a < 32; a = a + 1) $display(\"%h\", m[a]);\n"
                                "  end\nendmodule\n";
  // Its warnings aside (of "001", which it reads as we do).
  const std::string simulated =
      run("iverilog -g2005 -o sim w.v && vvp -n sim | grep -v '^WARNING'");
  const Result<ReadImage> read =
      format_entry(ImageFormat::kVmem).read({path("W.mem"), "W.mem"}, Strictness::kStrict);
  ASSERT_TRUE(read.ok()) << read.failure().message;
  // The highest word is at 1F, so the image must reach exactly 32 bytes. Stopping here on any
  // other size lets the loop below index without a check of its own.
  ASSERT_EQ(read->bytes.size(), 32u);
  std::ostringstream ours;
  for (std::size_t address = 0; address < 32; ++address) {
    char text[4];
    // Two lower-case digits, as $display prints an 8-bit reg with %h.
    std::snprintf(text, sizeof text, "%02x", read->bytes[address]);
    ours << (read->present[address] ? text : "xx") << "\n";
  }
  EXPECT_EQ(ours.str(), simulated);
}

}  // namespace
}  // namespace stf
