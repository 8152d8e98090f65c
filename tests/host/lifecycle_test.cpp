// The lifecycle notifications the form sends: initialise, load, save, show, hide, ambient
// changes and terminate.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "larkspur/testing/failures.h"
#include "tests/host/form_rig.h"

namespace larkspur::host_test {
namespace {

using headless::MemoryPropertyBag;
using headless::Site;
using ::testing::ElementsAre;

// Puts probe controls on a form, moves their sites through saving, loading, showing, hiding and
// ending, and checks which notifications arrive. The first two tests compare the ordered record
// that the rig's Sent returns. The last one collects Terminate through the probes' hooks instead,
// in a vector declared outside the form's block so that it can be read once the form is gone.
// Failures planned on a site make single host calls throw along the way.
TEST(Lifecycle, SavedSiteLoadsAgainFromEitherStore) {
  FormRig rig;
  Site& a = rig.Add("A", 0, 0, 20, 10);
  // Differs from the probe's default 0x2080E0, which B and C start with.
  FormRig::Probe(a).face = 0x010203;
  MemoryPropertyBag outside;
  a.Save(outside);
  a.Save();
  ASSERT_TRUE(outside.Has("Face"));

  Site& b = rig.form.AddControl<ProbeControl>("B", 30, 0, 20, 10);
  b.Load(outside);
  EXPECT_EQ(FormRig::Probe(b).face, 0x010203u);
  Site& c = rig.form.AddControl<ProbeControl>("C", 60, 0, 20, 10);
  c.Store() = a.Store();  // the values, not A's failure plan
  testing::Failures(a).Fail("ReadProperty");
  c.Load();
  EXPECT_EQ(FormRig::Probe(c).face, 0x010203u);
  testing::Failures(c).Fail("ReadProperty");
  EXPECT_THROW(c.Load(), HostError);
  // The load that threw counts too: the probe notes ReadProperties before it asks the store for
  // Face, so C appears twice.
  EXPECT_THAT(rig.Sent(),
              ElementsAre("A.InitProperties", "A.Show", "A.WriteProperties", "A.WriteProperties",
                          "B.ReadProperties", "C.ReadProperties", "C.ReadProperties"));
}

TEST(Lifecycle, ShowHideAndAmbientChangesReachStartedSitesOnce) {
  FormRig rig;
  Site& a = rig.Add("A", 0, 0, 20, 10);
  Site& fresh = rig.form.AddControl<ProbeControl>("Fresh", 30, 0, 20, 10);  // not initialised
  rig.Sent();
  a.Show();  // already visible
  a.Hide();
  a.Hide();
  a.Show();
  const FontRef bold = MakeFont(u"Tahoma", 10, true);
  rig.form.SetFont(bold);
  EXPECT_THAT(rig.Sent(), ElementsAre("A.Hide", "A.Show", "A.AmbientChanged Font"));
  EXPECT_EQ(a.AmbientFont(), bold);
  EXPECT_EQ(fresh.AmbientDisplayName(), u"Fresh");
  EXPECT_EQ(*headless::Form(10, 10).Font(), *MakeFont(u"MS Sans Serif", 8.25));
}

TEST(Lifecycle, TheFormTerminatesEverySiteOnceWhenItGoes) {
  std::vector<std::string> ended;
  {
    FormRig rig;
    Site& a = rig.Add("A", 0, 0, 20, 10);
    Site& b = rig.Add("B", 30, 0, 20, 10);
    Site& c = rig.Add("C", 60, 0, 20, 10);
    for (Site* s : {&a, &b, &c})
      FormRig::Probe(*s).hook = [&ended, s](const std::string& n) {
        if (n == "Terminate") ended.push_back(s->Name());
      };
    b.timerOver().SetEnabled(true);
    b.Terminate();
    b.Terminate();
    EXPECT_FALSE(b.over().IsEnabled()) << "the probe switches its timers off";
    // OnTerminate switches timerFading off first and runs the hook last, so this failure leaves
    // before the hook and C does not reach `ended`.
    testing::Failures(c).Fail("timerFading.SetEnabled");  // a terminate that fails
    EXPECT_THROW(c.Terminate(), HostError);
    rig.form.RemoveSite(a);
    EXPECT_EQ(rig.form.FindSite("A"), nullptr);
  }
  EXPECT_THAT(ended, ElementsAre("B", "A"));
}

}  // namespace
}  // namespace larkspur::host_test
