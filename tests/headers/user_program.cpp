// A program of a user's own: the window system's header first, with its macros (None, Bool,
// Status, True, False, Success, Always, CurrentTime, KeyPress, ...), then the Windows-style and
// Qt-style macro sets such programs often carry, then every public header. This file is compiled
// with -Wshadow -Wconversion -Werror and sees only include/, so an internal include, a collision
// with one of these macros or a warning in our headers fails the build.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#define min(a, b) (((a) < (b)) ? (a) : (b))
#define max(a, b) (((a) > (b)) ? (a) : (b))
#define ERROR 0
#define DELETE 0x00010000L
#define IN
#define OUT
#define OPTIONAL
#define TRUE 1
#define FALSE 0
#define CONST const
#define VOID void
#define signals public
#define slots
#define emit
#define foreach(variable, container) for (variable : container)

// Generated from include/: every public header but the Qt host's.
#include "every_public_header.h"

#include "user_program.h"

// Our headers leave the caller's macros as they found them.
static_assert(KeyPress == 2 && None == 0L && True == 1 && False == 0 && Success == 0);
static_assert(Always == 2 && CurrentTime == 0L && ERROR == 0 && TRUE == 1);

// The button's fields sit behind one pointer, so adding one leaves the layout a program compiled
// against this header sees.
static_assert(sizeof(larkspur::Button) == sizeof(larkspur::Control) + sizeof(void*),
              "Button holds a field of its own: put it in the record of control/button_record.h");

namespace user_program {

Outcome Run() {
  using namespace larkspur;
  Outcome outcome;
  headless::Form form(120, 40);
  headless::Site& site = form.AddControl<Button>("Command1", 10, 8, 100, 24);
  site.InitNew();
  site.Show();
  site.handlers.Click = [&] { ++outcome.clicks; };
  site.As<Button>().put_Caption(u"&OK");
  form.Click(site);

  Variant caption;
  if (dispatch::GetProperty(site.As<Button>(), "Caption", &caption) == S_OK)
    outcome.caption = ToUtf8(std::get<String>(caption));
  outcome.libraryVersion = std::string(LibraryVersion());
  outcome.headerVersion = LARKSPUR_VERSION_STRING;
  outcome.typeLibraryMajor = typelib::kLibrary.majorVersion;
  outcome.typeLibraryMinor = typelib::kLibrary.minorVersion;
  outcome.headerMajor = LARKSPUR_VERSION_MAJOR;
  outcome.headerMinor = LARKSPUR_VERSION_MINOR;
  return outcome;
}

}  // namespace user_program
