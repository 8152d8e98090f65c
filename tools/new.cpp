// `larkspur new`: a form with one new button, as a starting point for editing by hand.
#include "larkspur/button.h"
#include "larkspur/formfile.h"
#include "larkspur/headless/form.h"
#include "tools/commands.h"

namespace larkspur::cli {

int RunNew(const NewOptions& options) {
  headless::Form form(136, 48);
  headless::Site& site = form.AddControl<Button>("Command1", 8, 8, 120, 32);
  site.InitNew();
  if (options.appearance) site.As<Button>().put_Appearance(*options.appearance);
  formfile::SaveForm(form, options.output);
  return 0;
}

}  // namespace larkspur::cli
