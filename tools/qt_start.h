// Starting a Qt application where the display may be missing or unreachable. Qt ends such a
// program itself: warnings of its own, a fatal message about platform plugins, then abort().
// While a DisplayGuard lives (around the making of the QApplication), that becomes one line on
// standard error naming the program and what Qt could not reach, and exit code 1. Messages of a
// start that succeeds are passed on once it has.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace larkspur::tools {

class DisplayGuard {
 public:
  explicit DisplayGuard(const char* program) {
    State& s = state();
    s.program = program;
    s.held.clear();
    s.previous = qInstallMessageHandler(&Handle);
  }
  ~DisplayGuard() {
    State& s = state();
    qInstallMessageHandler(s.previous);
    for (const Held& m : s.held)
      if (s.previous)
        s.previous(m.type, QMessageLogContext(), m.text);
      else
        std::fprintf(stderr, "%s\n", qPrintable(m.text));
    s.held.clear();
  }
  DisplayGuard(const DisplayGuard&) = delete;
  DisplayGuard& operator=(const DisplayGuard&) = delete;

 private:
  struct Held {
    QtMsgType type;
    QString text;
  };
  struct State {
    const char* program = "";
    QtMessageHandler previous = nullptr;
    QList<Held> held;
  };
  static State& state() {
    static State s;
    return s;
  }

  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    State& s = state();
    if (type != QtFatalMsg) {
      s.held.push_back({type, text});
      return;
    }
    // The platform plugin's own words say what could not be reached ("could not connect to
    // display :1"); the fatal message itself only lists plugins.
    QString reason;
    for (const Held& m : s.held)
      if (reason.isEmpty() && m.text.contains(QLatin1String("display"), Qt::CaseInsensitive))
        reason = m.text;
    if (reason.isEmpty()) reason = text.section(QLatin1Char('\n'), 0, 0);
    (void)context;
    std::fprintf(stderr, "%s: cannot open a window: %s\n", s.program,
                 qPrintable(reason.simplified()));
    std::fflush(stderr);
    std::_Exit(1);
  }
};

}  // namespace larkspur::tools
