/*
 * Turns script text into a list of actions, one for each line that is neither blank nor a comment.
 * The first word of a line is looked up in a fixed table, whose entry says how many arguments may
 * follow and whether the last one runs to the end of the line. Argument values are passed on as
 * text without being checked. The first bad line throws, so a caller gets the whole script or
 * nothing.
 */
#include "tools/script.h"

#include <map>
#include <sstream>

#include "tools/commands.h"

namespace larkspur::cli {
namespace {

struct Shape {
  size_t minArgs, maxArgs;
  bool restIsText;  // the last argument takes the rest of the line
};

const std::map<std::string, Shape, std::less<>>& Verbs() {
  static const std::map<std::string, Shape, std::less<>> verbs{
      {"move", {2, 2, false}},  {"down", {0, 1, false}},     {"up", {0, 1, false}},
      {"click", {1, 1, false}}, {"dblclick", {1, 1, false}}, {"key", {1, 1, false}},
      {"type", {1, 1, true}},   {"tab", {0, 1, false}},      {"alt", {1, 1, false}},
      {"call", {2, 2, false}},  {"set", {3, 3, true}},       {"wait", {1, 1, false}},
      {"snap", {0, 0, false}},
  };
  return verbs;
}

// Dropping \r lets scripts with CRLF line ends parse the same.
std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

}  // namespace

std::vector<Action> ParseScript(const std::string& text, const std::string& fileName) {
  std::vector<Action> actions;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      throw CommandError(fileName + ":" + std::to_string(lineNo) + ": " + why);
    };
    Action action;
    action.line = lineNo;
    size_t pos = line.find_first_of(" \t");
    action.verb = line.substr(0, pos);
    const auto verb = Verbs().find(action.verb);
    // fail throws, so end() is not dereferenced below.
    if (verb == Verbs().end()) fail("unknown action \"" + action.verb + "\"");
    const Shape shape = verb->second;
    while (pos != std::string::npos) {
      pos = line.find_first_not_of(" \t", pos);
      if (pos == std::string::npos) break;
      // With "set Ok Caption Save it" two words are already taken when this holds, so "Save it"
      // stays whole.
      if (shape.restIsText && action.args.size() + 1 == shape.maxArgs) {
        action.args.push_back(line.substr(pos));
        break;
      }
      const size_t end = line.find_first_of(" \t", pos);
      // At the last word end is npos, and substr clips the count to the end of the line.
      action.args.push_back(line.substr(pos, end - pos));
      pos = end;
    }
    if (action.args.size() < shape.minArgs || action.args.size() > shape.maxArgs) {
      fail("\"" + action.verb + "\" takes " +
           (shape.minArgs == shape.maxArgs
                ? std::to_string(shape.minArgs)
                : std::to_string(shape.minArgs) + " to " + std::to_string(shape.maxArgs)) +
           " argument" + (shape.maxArgs == 1 ? "" : "s"));
    }
    actions.push_back(std::move(action));
  }
  return actions;
}

}  // namespace larkspur::cli
