// A form with probe controls, for the container's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "larkspur/headless/form.h"
#include "larkspur/testing/journal.h"
#include "tests/host/probe_control.h"

namespace larkspur::host_test {

struct FormRig {
  explicit FormRig(int width = 200, int height = 100, int dpi = 96) : form(width, height, dpi) {}

  // A started, visible probe site.
  headless::Site& Add(const std::string& name, int left, int top, int width, int height,
                      bool shaped = false) {
    headless::Site& site = form.AddControl<ProbeControl>(name, left, top, width, height);
    Probe(site).shaped = shaped;
    site.InitNew();
    site.Show();
    return site;
  }
  static ProbeControl& Probe(headless::Site& site) { return site.As<ProbeControl>(); }

  // What the form sent since the last call, as "<site>.<notification>".
  std::vector<std::string> Sent() {
    auto lines = form.Lines(headless::EntryKind::Notification);
    form.ClearJournal();
    return lines;
  }

  testing::JournaledForm form;
};

}  // namespace larkspur::host_test
