/*
 * Builds the argument text of a mouse event by joining two integers and two coordinates with
 * single spaces, each coordinate cut at the end its conversion returns.
 */
#include "hosts/headless/journal.h"

#include <charconv>

#include "common/decimal.h"

namespace larkspur::headless {

namespace {

std::string Decimal(float v) {
  char buf[32];
  auto r = decimal::ToChars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string MouseArgs(int16_t button, int16_t shift, float x, float y) {
  return std::to_string(button) + " " + std::to_string(shift) + " " + Decimal(x) + " " + Decimal(y);
}

}  // namespace larkspur::headless
