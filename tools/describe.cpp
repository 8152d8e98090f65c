// `larkspur describe`: the type library, as text or JSON, or the property reference page.
#include <iostream>

#include "tools/typelib_description.h"
#include "tools/commands.h"

namespace larkspur::cli {

int RunDescribe(const DescribeOptions& options) {
  if (options.html) {
    WriteReferencePage(*options.html);
    return 0;
  }
  std::cout << (options.json ? DescribeTypeLibraryJson() : DescribeTypeLibraryText());
  std::cout.flush();
  if (!std::cout) throw CommandError("cannot write to standard output");
  return 0;
}

}  // namespace larkspur::cli
