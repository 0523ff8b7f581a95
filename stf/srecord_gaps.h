// Declarations that the library behind our image files compiles in but whose headers
// the Debian package leaves out: the Motorola S-record writer and reader, and the program
// name used in comments. Declared here exactly as the library defines them.
#pragma once

#include <string>

#include <srecord/input.h>
#include <srecord/output.h>

namespace srecord {

/// The S-record writer (S0 header, S1/S2/S3 data, S5 count, S9/S8/S7 end).
class output_file_motorola {
 public:
  /// A writer of the named file.
  static output::pointer create(const std::string& file_name);
};

/// The S-record reader.
class input_file_motorola {
 public:
  /// A reader of the named file.
  static input::pointer create(const std::string& file_name);
};

/// Sets the program name the writers put in their comments.
void progname_set(char* name);

}  // namespace srecord
