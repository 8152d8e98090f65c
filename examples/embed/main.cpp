// Hosting a Larkspur button in a program of your own: a form on the headless host, one button,
// two event handlers, properties set through the typed interface and by name, and a picture of
// the result.
#include <cstdio>
#include <string>

#include <larkspur/button.h>
#include <larkspur/dispatch.h>
#include <larkspur/headless/form.h>

int main(int argc, char** argv) {
  using namespace larkspur;
  const std::string output = argc > 1 ? argv[1] : "embed.png";

  // A 200 × 60 form at 96 dpi with one button on it. The site is the button's Host.
  headless::Form form(200, 60);
  headless::Site& site = form.AddControl<Button>("Hello", 20, 14, 160, 32);
  site.InitNew();  // a new instance: the button sets its defaults
  site.Show();
  auto& button = site.As<Button>();

  // Events reach the program through handlers on the site.
  int clicks = 0;
  site.handlers.Click = [&] { ++clicks; };
  bool cycleEnded = false;
  site.handlers.FadeCycleEnd = [&] { cycleEnded = true; };

  // The typed interface, as a C++ program would use it...
  button.put_Caption(u"&Hello");
  button.put_Appearance(2);  // XP Standard

  // ...and late binding by name, as a script or a form designer does.
  // A failure comes back as a negative result code, never as an exception.
  if (dispatch::PutProperty(button, "FadeStep", Variant(int16_t(10))) < 0 ||
      dispatch::PutProperty(button, "FadeCycle", Variant(int16_t(1))) < 0) {
    std::fprintf(stderr, "embed: cannot set the fade properties\n");
    return 1;
  }

  // A user clicks the button; then the caption fades one cycle on the virtual clock.
  form.Click(site);
  dispatch::CallMethod(button, "StartFading");
  form.Advance(2000);

  std::string error;
  if (!form.WritePng(output, &error)) {
    std::fprintf(stderr, "embed: %s\n", error.c_str());
    return 1;
  }
  std::printf("clicks: %d, fade cycle ended: %s, wrote %s\n", clicks, cycleEnded ? "yes" : "no",
              output.c_str());
  return clicks == 1 && cycleEnded ? 0 : 1;
}
