// A readable description of the type library, produced from its tables: the library and class
// identity, every property of `_Button` in interface order (type, DISPID, access, the value of a
// new instance, the persisted default, the help string), the methods, the events with their
// parameters, the enumerations with their values and display texts, and the property pages.
// `larkspur describe` prints it as plain text or JSON.
#pragma once

#include <string>

namespace larkspur {

// Plain text for people, one block per member.
std::string DescribeTypeLibraryText();

// One JSON document. Numbers that are persisted defaults are JSON numbers (a colour as its
// unsigned 32-bit value), Booleans true/false, and a default that is no object is null.
std::string DescribeTypeLibraryJson();

}  // namespace larkspur
