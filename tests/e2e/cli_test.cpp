// The larkspur program as a user runs it: the example forms, scripts, the type library, and what
// bad forms and bad arguments give.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "larkspur/dispatch.h"
#include "larkspur/formfile.h"
#include "larkspur/formfile/json_store.h"
#include "larkspur/headless/form.h"
#include "larkspur/typelib.h"
#include "platform/png.h"
#include "tests/support/fifo.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The examples are read in place from the source tree. Whatever a test writes goes to its own
// folder, so the examples stay the same from run to run.
const fs::path kExamples = fs::path(LARKSPUR_SOURCE_DIR) / "examples";

// One run of the program. The status stays -1 unless the shell exited normally, so a run that did
// not end properly can never pass for the 0, 1 or 2 that the tests expect.
struct Outcome {
  int status = -1;
  std::string out, err;
  // Splits on newlines: the newline that ends the last line adds no empty entry, and empty output
  // gives no lines at all. A blank line in the middle is kept as an empty string, which
  // json::parse would then reject.
  std::vector<std::string> OutLines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

// Reads bytes unchanged, as pictures need. A file that is missing or cannot be opened gives an
// empty string and no error, so callers notice it only when they check the content.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Makes one word of the POSIX shell from any text. Nothing is special inside single quotes but the
// quote itself, so each one closes the word, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'. An empty string becomes '', which keeps it an argument; the tests with an
// empty --events list or output path need that.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Gives each test a fresh folder and runs the program in a shell, as a user would. Tests judge a
// run by its exit status, by what it printed on the two streams, and by which names are left in
// the folder.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps apart test processes that run at the same time, and the test's name
    // keeps apart the tests of one process. Process ids come round again, so whatever an earlier
    // run left under the same name is cleared before the folder is made.
    dir_ = fs::temp_directory_path() /
           ("larkspur-e2e-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // GoogleTest calls this after a failed ASSERT too, so the folder goes whether or not the test
  // passed.
  void TearDown() override { fs::remove_all(dir_); }

  // `prefix` is shell text put before the program: limits, a time-out.
  Outcome Larkspur(const std::vector<std::string>& args, const std::string& prefix = "") {
    // The prefix goes in unquoted, because the shell has to read it as code. It must therefore end
    // in a space or in a semicolon and a space, or it would run into the program's path.
    std::string command = prefix + Quote(LARKSPUR_CLI);
    for (const auto& a : args) command += " " + Quote(a);
    const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
    // With standard input at /dev/null the program can never sit waiting for a terminal. The shell
    // empties both output files at the start of each run, so a test that runs the program several
    // times sees only the latest output.
    command += " >" + Quote(out.string()) + " 2>" + Quote(err.string()) + " </dev/null";
    Outcome run;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not an exit code, so it has to be unpacked. A program
    // killed by a signal shows up as -1, or as 128 plus the signal number if the shell stayed to
    // report it; with a timeout prefix, 124 means that the time ran out.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
  }

  // The stream is a temporary, destroyed at the end of the statement. The text is therefore
  // flushed and the file closed before the path is returned, and a program started next reads all
  // of it.
  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // The size of a PNG the program wrote.
  static std::pair<int, int> PngSize(const fs::path& path) {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    // A picture that does not decode gives 0 x 0, which equals no size the tests expect, so the
    // caller's comparison fails without a check of its own.
    if (!larkspur::platform::DecodePng(Slurp(path), w, h, pixels)) return {0, 0};
    return {w, h};
  }

  // The names in the test's folder, hidden ones included, but for the program's own output.
  std::vector<std::string> Names(const fs::path& folder) const {
    std::vector<std::string> names;
    // Folders are listed as well as the files in them, so even an empty folder left behind shows
    // up. Names are relative to the given folder, such as real/file, and only a stdout.txt or
    // stderr.txt at its top is left out.
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      const std::string name = e.path().lexically_relative(folder).string();
      if (name != "stdout.txt" && name != "stderr.txt") names.push_back(name);
    }
    // Directory iteration has no defined order, so the names are sorted to be compared with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// What each writer of the program writes, and how its output starts.
struct Writer {
  const char* name;
  std::vector<std::string> args;  // the output path follows
  std::string magic;
};

// The table that the tests of every writer loop over. Each row's arguments must end with the
// option that takes the output path, since the tests simply append the path. A new way of writing
// a file needs only a new row to get the FIFO, folder and link checks.
std::vector<Writer> Writers() {
  const std::string dialog = (kExamples / "dialog.json").string();
  const std::string fading = (kExamples / "fading.json").string();
  const std::string play = (kExamples / "fading.play").string();
  return {
      {"render", {"render", dialog, "-o"}, "\x89PNG"},
      {"gallery", {"gallery", "-o"}, "\x89PNG"},
      {"new", {"new", "-o"}, "{"},
      {"play --gif", {"play", fading, play, "--gif"}, "GIF89a"},
      {"play --save", {"play", fading, play, "--save"}, "{"},
  };
}

// A FIFO or a device is written into, never replaced by a regular file.
TEST_F(CliTest, EveryWriterWritesIntoAFifo) {
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    const fs::path fifo = dir_ / "pipe";
    // The same name serves every writer in turn, so the pipe of the round before is removed first.
    fs::remove(fifo);
    // The reader is set up before the program runs, because opening a FIFO for writing blocks
    // until something has it open for reading. If the two still fail to meet, the time-out ends
    // the program with status 124 and the status check below reports it.
    larkspur::support::FifoReader reader(fifo);
    ASSERT_EQ(reader.error(), "");
    std::vector<std::string> args = w.args;
    args.push_back(fifo.string());
    const Outcome run = Larkspur(args, "timeout 60 ");
    const std::string bytes = reader.Stop();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(bytes.substr(0, w.magic.size()), w.magic);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    // Only the pipe may be left: a temporary file forgotten beside it would appear in this list.
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"pipe"});
  }
  // Standard output as the target, a pipe here: the bytes go down the pipe.
  const std::string command = Quote(LARKSPUR_CLI) + " render " +
                              Quote((kExamples / "dialog.json").string()) + " -o /dev/stdout";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr) << "cannot start the program: " << std::strerror(errno);
  std::string piped;
  char buffer[4096];
  // The pipe is read to its end before pclose. A picture larger than the pipe's buffer would
  // otherwise leave the program blocked in a write, or kill it once the reading end closed.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) piped.append(buffer, n);
  // pclose gives a wait status, and 0 there means both a normal exit and exit code 0.
  EXPECT_EQ(::pclose(pipe), 0);
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  EXPECT_TRUE(larkspur::platform::DecodePng(piped, w, h, pixels));

  // Any other kind of file is refused and stays as it was.
  fs::create_directory(dir_ / "folder");
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    std::vector<std::string> args = w.args;
    args.push_back((dir_ / "folder").string());
    const Outcome run = Larkspur(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("a folder, which is never replaced"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
  }
}

// A symbolic link at the target is followed: the file it names gets the output, the link stays.
TEST_F(CliTest, EveryWriterFollowsALinkAtTheTarget) {
  fs::create_directory(dir_ / "real");
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    const fs::path link = dir_ / "out", file = dir_ / "real" / "file";
    fs::remove(link);
    fs::remove(file);
    // The old text shows that the output really replaced the content: if the program wrote
    // nothing, the file would still begin with "old" and the check of the first bytes would fail.
    std::ofstream(file) << "old";
    // The link's target is relative, and the system resolves it from the link's own folder, not
    // from the working directory. A program that read the link and used its text as it stands
    // would look for real/file in the wrong place.
    fs::create_symlink(fs::path("real") / "file", link);
    std::vector<std::string> args = w.args;
    args.push_back(link.string());
    const Outcome run = Larkspur(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Slurp(file).substr(0, w.magic.size()), w.magic);
    // Covers both folders at once: no temporary file may remain beside the link or beside the file
    // it names.
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"out", "real", "real/file"}));
  }
}

// The temporary file beside an output is made afresh: a link planted where one used to be
// written is never followed.
TEST_F(CliTest, APlantedTemporaryLinkIsLeftAlone) {
  const fs::path victim = Write("victim", "precious");
  // The link sits at the name an output's temporary file could have. Opening that name for writing
  // in the ordinary way would follow the link and empty the victim file.
  fs::create_symlink(victim, dir_ / "out.gif.tmp");
  const Outcome run = Larkspur({"play", (kExamples / "fading.json").string(),
                                (kExamples / "fading.play").string(), "--gif",
                                (dir_ / "out.gif").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Slurp(victim), "precious");
  EXPECT_TRUE(fs::is_symlink(dir_ / "out.gif.tmp"));
  EXPECT_EQ(Slurp(dir_ / "out.gif").substr(0, 6), "GIF89a");
}

// A run that fails anywhere, in any of its outputs or in its script, leaves no output behind:
// neither a file written before the failure nor a folder made for the frames.
TEST_F(CliTest, AFailingPlayWritesNothing) {
  const std::string form = (kExamples / "fading.json").string();
  const std::string good = (kExamples / "fading.play").string();
  // The first three lines are valid and the fourth is not, so the script has already taken two
  // snaps when it fails. Any frames written by then must be gone again.
  const fs::path bad = Write("bad.play", "snap\nwait 100\nsnap\nbogus 1\n");
  // The frames folder is two levels deep and neither level exists, so a failing run must remove
  // both folders if it made them. The GIF path called nowhere lies in a folder that does not
  // exist, so it cannot be created.
  const std::string save = (dir_ / "saved.json").string(), frames = (dir_ / "frames" / "a").string(),
                    gif = (dir_ / "out.gif").string(), nowhere = (dir_ / "no" / "x.gif").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // Shell text for Larkspur. In the disk case, trap '' makes the shell ignore SIGXFSZ, and a
    // started program inherits that, so a write past the limit fails with an error the program can
    // report; by default the signal would kill it. The POSIX unit of ulimit -f is 512 bytes, so 4
    // allows 2048 bytes a file.
    std::string prefix;
    std::string mention;
  };
  const std::vector<Case> cases{
      {"the second output cannot be made", {good, "--save", save, "--gif", nowhere}, "", nowhere},
      {"the frames come before a bad output", {good, "--frames", frames, "--gif", nowhere}, "",
       nowhere},
      {"the script fails after two snaps",
       {bad.string(), "--frames", frames, "--save", save, "--gif", gif}, "", "bad.play:4"},
      // A file size limit stands for a full disk: the save fits, a frame does not.
      {"the disk fills up", {good, "--save", save, "--frames", frames, "--gif", gif},
       "trap '' XFSZ; ulimit -f 4; ", "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"play", form};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = Larkspur(args, c.prefix);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.mention), std::string::npos) << run.err;
    // The bad script was written before the loop, so it is present in every case, including those
    // that do not use it. Anything else in the list is output that a failed run left behind.
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"bad.play"});
  }
}

// Scripts, forms and pictures are read only from regular files, within a size limit: a folder,
// a device or a FIFO nobody writes to gives one line and no wait.
TEST_F(CliTest, OnlyRegularFilesAreRead) {
  const std::string dialog = (kExamples / "dialog.json").string();
  fs::create_directory(dir_ / "folder");
  const fs::path fifo = dir_ / "fifo";
  // Nothing ever opens this FIFO for writing, so a plain open for reading would block for good.
  // The time-out in the loop turns such a hang into status 124.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << "cannot make a FIFO: " << std::strerror(errno);
  // A picture's path is taken from the folder of the form file, so "fifo" here is the pipe made
  // just above. The form itself is a regular file and valid, which leaves the picture as the only
  // thing to refuse.
  const fs::path pictured = Write(
      "pictured.json",
      R"({"form": {"width": 50, "height": 30}, "controls": [{"type": "Larkspur.Button",
          "name": "B", "left": 0, "top": 0, "width": 40, "height": 20,
          "properties": {"Picture": "fifo"}}]})");
  struct Case {
    std::vector<std::string> args;
    std::string mention;
  };
  const std::vector<Case> cases{
      {{"play", dialog, (dir_ / "folder").string()}, "cannot read the script: it is a folder"},
      {{"play", dialog, "/dev/zero"}, "it is a character device, not a regular file"},
      {{"play", dialog, fifo.string()}, "it is a FIFO, not a regular file"},
      {{"render", fifo.string(), "-o", (dir_ / "x.png").string()}, "it is a FIFO"},
      {{"render", pictured.string(), "-o", (dir_ / "x.png").string()},
       "picture file \"fifo\" cannot be read: it is a FIFO, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2]);
    const Outcome run = Larkspur(c.args, "timeout 20 ");
    EXPECT_EQ(run.status, 1) << "124 is a time-out: " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.mention), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));
  }
}

// A picture that stays longer than one GIF frame can say (655.35 s) is shown for its whole time.
TEST_F(CliTest, ALongStillIsKeptWholeInTheAnimation) {
  const fs::path form = Write(
      "small.json",
      R"({"form": {"width": 50, "height": 30}, "controls": [{"type": "Larkspur.Button",
          "name": "B", "left": 0, "top": 0, "width": 40, "height": 20}]})");
  // The two waits make 1,200,000 ms, or 120,000 hundredths of a second, while a GIF delay is a
  // 16-bit number of hundredths and ends at 65535. The rest, 120000 - 65535 = 54465, needs a
  // second frame of the same picture. Two waits are used because a single one may not exceed
  // 600000 ms.
  const fs::path script = Write("still.play", "wait 600000\nwait 600000\nset B Caption X\n");
  const fs::path gif = dir_ / "still.gif";
  const Outcome run = Larkspur({"play", form.string(), script.string(), "--gif", gif.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  int error = 0;
  GifFileType* file = DGifOpenFileName(gif.c_str(), &error);
  ASSERT_NE(file, nullptr) << GifErrorString(error);
  // DGifSlurp reads the whole file into memory. The image count and the saved extension blocks
  // used below are complete only after it.
  ASSERT_EQ(DGifSlurp(file), GIF_OK) << GifErrorString(file->Error);
  std::vector<int> delays;  // hundredths of a second
  for (int i = 0; i < file->ImageCount; ++i) {
    GraphicsControlBlock gcb{};
    // The delay is stored in the graphics control extension that goes with each image. A frame
    // without one counts as 0 here, which the expected list would show as a mismatch.
    DGifSavedExtensionToGCB(file, i, &gcb);
    delays.push_back(gcb.DelayTime);
  }
  DGifCloseFile(file, &error);
  // 1200 s of the still picture in two frames, then the changed caption for the last second.
  EXPECT_EQ(delays, (std::vector<int>{65535, 54465, 100}));
}

// Tests both sides of the limit: 600000 ms is accepted and 600001 ms is not. The wait that is too
// long stands on the second line, so the message must carry that line's number and not just the
// first.
TEST_F(CliTest, AWaitHasAMaximum) {
  const std::string dialog = (kExamples / "dialog.json").string();
  Outcome run = Larkspur({"play", dialog, Write("long.play", "wait 600000\n").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  run = Larkspur({"play", dialog, Write("longer.play", "wait 100\nwait 600001\n").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("longer.play:2: cannot wait longer than 600000 ms"), std::string::npos)
      << run.err;
}

TEST_F(CliTest, RendersEveryExampleFormAtItsSize) {
  // New examples are picked up without a change here. The iterator does not enter subfolders, and
  // the extension check skips the scripts that lie beside the forms.
  for (const auto& entry : fs::directory_iterator(kExamples)) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const json form = json::parse(Slurp(entry.path()));
    const fs::path out = dir_ / (entry.path().stem().string() + ".png");
    const Outcome run = Larkspur({"render", entry.path().string(), "-o", out.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // The expected size comes from the form file itself, so at the default scale one unit of the
    // form is one pixel of the picture.
    EXPECT_EQ(PngSize(out),
              std::make_pair(form["form"]["width"].get<int>(), form["form"]["height"].get<int>()));
  }
}

TEST_F(CliTest, RenderWritesOneControlsSurfaceAndScales) {
  const fs::path out = dir_ / "ok.png";
  Outcome run = Larkspur({"render", (kExamples / "dialog.json").string(), "--control", "OK",
                          "--press", "OK", "--scale", "3", "-o", out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // The OK button is 84 x 26, so at scale 3 its surface alone is 252 x 78, whatever the size of
  // the form around it.
  EXPECT_EQ(PngSize(out), std::make_pair(84 * 3, 26 * 3));

  run = Larkspur(
      {"render", (kExamples / "dialog.json").string(), "--control", "Nope", "-o", out.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Nope"), std::string::npos) << run.err;
}

TEST_F(CliTest, PlayPrintsTheEventsOfAClickAsJsonLines) {
  // The length of the wait is part of what is expected. After a click the pointer rests on the
  // button and MouseOver keeps coming: 15 ms gives one here, while the 30 ms in the next test give
  // three.
  const fs::path script = Write("click.play", "# a click on OK\nclick OK\nwait 15\n");
  const Outcome run = Larkspur({"play", (kExamples / "dialog.json").string(), script.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> events;
  for (const std::string& line : run.OutLines()) {
    const json event = json::parse(line);
    ASSERT_TRUE(event.contains("time") && event.contains("args")) << line;
    EXPECT_EQ(event["control"], "OK");
    events.push_back(event["event"]);
    if (event["event"] == "MouseDown") {
      EXPECT_EQ(event["args"]["Button"], 1);
      EXPECT_EQ(event["args"]["X"], 42.0);  // the centre of an 84 x 26 button
      EXPECT_EQ(event["args"]["Y"], 13.0);
    }
  }
  const std::vector<std::string> expected{"MouseMove", "MouseDown", "MouseUp", "Click",
                                          "MouseOver"};
  // The whole sequence is compared, so an event that is extra, missing or out of order fails the
  // test.
  EXPECT_EQ(events, expected);
}

// --events keeps only the named events, whatever case they are written in; a name that is no
// event is a usage error that lists the events.
TEST_F(CliTest, PlayPrintsOnlyTheEventsNamed) {
  const fs::path script = Write("click.play", "click OK\nwait 30\n");
  const std::string dialog = (kExamples / "dialog.json").string();
  struct Case {
    const char* list;
    std::vector<std::string> events;
  };
  // The second list mixes cases and has a space after the comma; the printed events still carry
  // their proper names, in the order they happened.
  for (const Case& c : {Case{"Click", {"Click"}}, Case{"mousedown, CLICK", {"MouseDown", "Click"}},
                        Case{"MouseOver", {"MouseOver", "MouseOver", "MouseOver"}}}) {
    SCOPED_TRACE(c.list);
    const Outcome run = Larkspur({"play", dialog, script.string(), "--events", c.list});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> events;
    for (const std::string& line : run.OutLines()) events.push_back(json::parse(line)["event"]);
    EXPECT_EQ(events, c.events);
  }
  // A list that names nothing, whether empty or just a comma, is refused like a misspelt name. It
  // does not mean "print no events" or "print them all".
  for (const char* bad : {"Clik", "", ","}) {
    SCOPED_TRACE(bad);
    const Outcome run = Larkspur({"play", dialog, script.string(), "--events", bad});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("--events"), std::string::npos) << run.err;
  }
  // A valid name before it does not save a list with a bad one, and the message quotes only the
  // name at fault, not the whole list.
  const Outcome unknown = Larkspur({"play", dialog, script.string(), "--events", "Click,Clik"});
  EXPECT_NE(unknown.err.find("\"Clik\" is not an event (Click, DblClick,"), std::string::npos)
      << unknown.err;
}

TEST_F(CliTest, PlayRunsAFadeCycleIntoAGifAndFrames) {
  const fs::path gif = dir_ / "fade.gif", frames = dir_ / "frames";
  const Outcome run =
      Larkspur({"play", (kExamples / "fading.json").string(), (kExamples / "fading.play").string(),
                "--gif", gif.string(), "--frames", frames.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // Eleven 50 ms ticks out and eleven back: the cycle ends at 1100 ms.
  const std::vector<std::string> lines = run.OutLines();
  // The fade's steps print nothing: the only line for the whole run is the event that ends the
  // cycle.
  ASSERT_EQ(lines.size(), 1u) << run.out;
  const json end = json::parse(lines[0]);
  EXPECT_EQ(end["event"], "FadeCycleEnd");
  EXPECT_EQ(end["time"], 1100);
  EXPECT_EQ(Slurp(gif).substr(0, 6), "GIF89a");
  int snaps = 0;
  // Adds 1 for each PNG, since the comparison is a bool. The count checked below depends on the
  // example script, so changing its snaps means changing that number.
  for (const auto& f : fs::directory_iterator(frames)) snaps += f.path().extension() == ".png";
  EXPECT_EQ(snaps, 5);
  // Mid-cycle frames differ from the first: the caption colour moved.
  EXPECT_NE(Slurp(frames / "snap-001.png"), Slurp(frames / "snap-002.png"));
}

TEST_F(CliTest, PlayCanEditAFormAndSaveIt) {
  // A value runs to the end of its line, which is how "XP Standard" keeps its space. The file
  // holds the number behind a name or a hexadecimal text: 2 for that appearance and 255 for
  // 0x000000FF.
  const fs::path script = Write("edit.play",
                                "set OK Caption Accept\nset OK Appearance XP Standard\n"
                                "set Cancel BackColor 0x000000FF\n");
  const fs::path saved = dir_ / "saved.json";
  const Outcome run = Larkspur(
      {"play", (kExamples / "dialog.json").string(), script.string(), "--save", saved.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const json form = json::parse(Slurp(saved));
  const json& ok = form["controls"][0]["properties"];
  EXPECT_EQ(ok["Caption"], "Accept");
  EXPECT_EQ(ok["Appearance"], 2);
  EXPECT_EQ(form["controls"][1]["properties"]["BackColor"], 255);
  // The script never touches the form's default button, so this checks that loading and saving
  // keep the settings nobody edited.
  EXPECT_EQ(form["form"]["default"], "OK");
}

TEST_F(CliTest, PlaySetTakesBooleansAsAFormFileDoesAndNamesWhatItRefuses) {
  // Covers 1 and three spellings of the words in different cases. The saved file is checked for
  // the three true values; for fALSE the test relies on the run succeeding, since a refused value
  // ends a script with an error.
  const fs::path script = Write("toggle.play",
                                "set OK ToggleMode 1\nset OK ShowFocus TRUE\n"
                                "set Cancel ToggleMode true\nset Cancel ToggleValue fALSE\n");
  const fs::path saved = dir_ / "toggle.json";
  const Outcome run = Larkspur(
      {"play", (kExamples / "dialog.json").string(), script.string(), "--save", saved.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const json form = json::parse(Slurp(saved));
  EXPECT_EQ(form["controls"][0]["properties"]["ToggleMode"], true);  // 1 became -1
  EXPECT_EQ(form["controls"][0]["properties"]["ShowFocus"], true);
  EXPECT_EQ(form["controls"][1]["properties"]["ToggleMode"], true);

  // Each script has a single line that must fail, paired with the text its message must contain: a
  // word that is no boolean, 70000 against a 16-bit maximum of 32767, and a property that cannot
  // be set.
  const std::pair<const char*, const char*> refused[] = {
      {"set OK ToggleMode yes\n", "set OK ToggleMode: \"yes\" is not true or false"},
      {"set OK BorderWidth 70000\n", "set OK BorderWidth: 70000 does not fit a 16-bit integer"},
      {"set OK hwnd 3\n", "\"hwnd\" is read-only"},
  };
  for (const auto& [line, message] : refused) {
    const Outcome bad = Larkspur(
        {"play", (kExamples / "dialog.json").string(), Write("bad.play", line).string()});
    EXPECT_NE(bad.status, 0) << line;
    EXPECT_NE(bad.err.find(message), std::string::npos) << bad.err;
  }
}

TEST_F(CliTest, RenderAnnotateNamesTheStatesUnderTheForm) {
  const fs::path plain = dir_ / "plain.png", annotated = dir_ / "annotated.png";
  const std::string form = (kExamples / "toggles.json").string();
  ASSERT_EQ(Larkspur({"render", form, "-o", plain.string()}).status, 0);
  const Outcome run = Larkspur({"render", form, "-o", annotated.string(), "--annotate"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto [w, h] = PngSize(plain);
  // The band adds 18 rows below the form and leaves the width alone.
  EXPECT_EQ(PngSize(annotated), std::make_pair(w, h + 18));
  // The form itself is unchanged above the band.
  int pw = 0, ph = 0, aw = 0, ah = 0;
  std::vector<uint32_t> p, a;
  ASSERT_TRUE(larkspur::platform::DecodePng(Slurp(plain), pw, ph, p));
  ASSERT_TRUE(larkspur::platform::DecodePng(Slurp(annotated), aw, ah, a));
  // Pixels are stored row by row and both pictures have the same width, so the plain render must
  // equal the first w * h pixels of the annotated one. This holds only while the band is at the
  // bottom.
  EXPECT_TRUE(std::equal(p.begin(), p.end(), a.begin()));
  // The states are named under a whole form, so asking for them together with a single control is
  // a usage error, not a failed render.
  EXPECT_EQ(Larkspur({"render", form, "--annotate", "--control", "Bold"}).status, 2);
}

TEST_F(CliTest, DescribeHtmlWritesTheWholeReferenceWithItsRenders) {
  const fs::path page = dir_ / "reference.html";
  const Outcome run = Larkspur({"describe", "--html", page.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string html = Slurp(page);
  for (const auto& m : larkspur::typelib::Interface()) {
    // Methods get no section of their own checked; every other member must have a heading whose id
    // is exactly its name, so that links to it work.
    if (m.access == larkspur::typelib::Access::Method) continue;
    EXPECT_NE(html.find("<h2 id=\"" + std::string(m.name) + "\">"), std::string::npos) << m.name;
  }
  // Each render is a PNG of its own, embedded, and beside it the snippet that made it.
  const std::string marker = "data:image/png;base64,";
  int renders = 0;
  // Walks through the page from one embedded picture to the next. The base64 text starts right
  // after the marker and runs to the quote that closes the attribute.
  for (size_t at = html.find(marker); at != std::string::npos; at = html.find(marker, at + 1)) {
    const size_t begin = at + marker.size();
    std::string png;
    ASSERT_TRUE(larkspur::formfile::DecodeBase64(html.substr(begin, html.find('"', begin) - begin), png));
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(larkspur::platform::DecodePng(png, w, h, pixels)) << "render " << renders;
    ++renders;
  }
  // The loop above passes without checking anything if the marker is never found, so this floor
  // makes sure the page really holds its pictures.
  EXPECT_GT(renders, 100);
  EXPECT_NE(html.find("&quot;CaptionEffect&quot;: &quot;Engraved&quot;"), std::string::npos);
  // The preset table comes from the button itself: XP Standard's border colour.
  EXPECT_NE(html.find("<td>2 XP Standard</td><td>0x00FFFFFF</td><td>0x00FFFFFF</td><td>0x00743C00"),
            std::string::npos);

  // Only one form of output can be asked for at a time, so the two options together are a usage
  // error with status 2. The missing folder below is a failure of the work itself, with status 1.
  EXPECT_EQ(Larkspur({"describe", "--json", "--html", page.string()}).status, 2);
  const Outcome bad = Larkspur({"describe", "--html", (dir_ / "missing" / "r.html").string()});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("cannot write the reference page"), std::string::npos) << bad.err;
}

TEST_F(CliTest, DescribeJsonFollowsTheTypeLibrary) {
  const Outcome run = Larkspur({"describe", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const json described = json::parse(run.out);
  ASSERT_TRUE(described.contains("properties"));
  // Whole lists are compared, so the output must give the same names and dispids in the same order
  // as the type library, with methods left out. Events are compared by number only.
  std::vector<std::pair<std::string, int64_t>> got, expected;
  for (const json& p : described["properties"]) got.emplace_back(p["name"], p["dispid"]);
  for (const auto& m : larkspur::typelib::Interface()) {
    if (m.access != larkspur::typelib::Access::Method) expected.emplace_back(m.name, m.dispid);
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(described["events"].size(), larkspur::typelib::Events().size());
}

TEST_F(CliTest, NewWritesAFormThatRenders) {
  const fs::path form = dir_ / "new.json", out = dir_ / "new.png";
  Outcome run = Larkspur({"new", "-o", form.string(), "--appearance", "Office 2003"});
  ASSERT_EQ(run.status, 0) << run.err;
  const json saved = json::parse(Slurp(form));
  EXPECT_EQ(saved["controls"][0]["type"], "Larkspur.Button");
  EXPECT_EQ(saved["controls"][0]["properties"]["Appearance"], 6);
  run = Larkspur({"render", form.string(), "-o", out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(PngSize(out).first, saved["form"]["width"].get<int>());
}

// Bad input: one line on standard error that names the file, the control and the key; exit 1;
// and no output file.
// The README's form-file example draws the style it names: it holds the colours setting that
// style gives a new button, as `new --appearance` writes them.
TEST_F(CliTest, TheReadmesFormFileExampleHoldsTheColoursOfItsStyle) {
  const std::string readme = Slurp(fs::path(LARKSPUR_SOURCE_DIR) / "README.md");
  // The search starts at the section's heading, so a JSON block earlier in the README is not taken
  // by mistake.
  const size_t section = readme.find("\n## Form files");
  ASSERT_NE(section, std::string::npos);
  const size_t begin = readme.find("```json\n", section);
  ASSERT_NE(begin, std::string::npos);
  const size_t end = readme.find("```", begin + 8);
  // The opening fence with its newline is 8 characters long, so the form starts at begin + 8. With
  // begin at 100 and the closing fence at 300, the text is the 192 characters from 108.
  const fs::path form = Write("example.json", readme.substr(begin + 8, end - begin - 8));
  fs::create_directories(dir_ / "pictures");
  // Pictures are looked up beside the form file, so the copied example needs the same subfolder
  // next to it before it is loaded.
  fs::copy_file(kExamples / "pictures" / "new.png", dir_ / "pictures" / "new.png");
  const larkspur::formfile::FormDocument example = larkspur::formfile::LoadForm(form);
  // Without a control the loop below would compare nothing and pass.
  ASSERT_FALSE(example.controls.empty());

  const fs::path fresh = dir_ / "new.json";
  for (const auto& entry : example.controls) {
    auto& button = entry.site->As<larkspur::Button>();
    const int32_t style = button.get_Appearance();
    // The style is passed as its number here, while another test passes a name; `new` takes both.
    ASSERT_EQ(Larkspur({"new", "-o", fresh.string(), "--appearance", std::to_string(style)}).status, 0);
    const json made = json::parse(Slurp(fresh))["controls"][0]["properties"];
    // The preset button is reached through this document, which therefore stays in scope until the
    // comparisons are done.
    const larkspur::formfile::FormDocument reference = larkspur::formfile::LoadForm(fresh);
    auto& preset = reference.controls[0].site->As<larkspur::Button>();
    // The properties are read by name as variants, so one loop serves colours, numbers and
    // booleans alike. A property that a style begins to set should be added here, or the README
    // could drift from it unnoticed.
    for (const char* key : {"BackColor", "BackOver", "BorderColor", "BorderColorMedium",
                            "BorderDrawEvent", "CornerRounded", "BeTransparent",
                            "BeTransparentColor", "AutoColor", "CaptionEffect",
                            "ForeHighlightEvent", "ShowFocus"}) {
      larkspur::Variant a, b;
      // Both reads must succeed before the values are compared; otherwise two variants that were
      // never filled could count as equal.
      ASSERT_EQ(larkspur::dispatch::GetProperty(button, key, &a), larkspur::S_OK);
      ASSERT_EQ(larkspur::dispatch::GetProperty(preset, key, &b), larkspur::S_OK);
      EXPECT_TRUE(a == b) << entry.site->Name() << ": " << key << " is not what style " << style
                          << " sets (" << made.dump() << ")";
    }
  }
}

TEST_F(CliTest, BadFormsGiveOneLineNamingWhereAndWriteNothing) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> mentions;
  };
  // Opens the form and its list of controls; each case that uses it has to close the list and the
  // object itself. The case's name becomes the file name, which is why the mentions begin with it.
  const std::string head = R"({"form": {"width": 50, "height": 30}, "controls": [)";
  // Each form has one fault at a different stage: syntax, range, a name, a picture's path,
  // nesting, size. 1e400 is more than a double can hold, which is about 1.8e308. The 200000
  // brackets would exhaust the stack of a parser that recursed without a limit. The last button is
  // 9000 x 9000 = 81,000,000 pixels, over the 67,108,864 allowed.
  const std::vector<Case> cases{
      {"malformed", "{\"form\": {\"width\": 50,\n \"height\": }}", {"malformed.json", "line 2"}},
      {"overflow",
       head + R"({"type": "Larkspur.Button", "name": "B1", "left": 0, "top": 0, "width": 40,
                 "height": 20, "properties": {"BorderWidth": 70000}}]})",
       {"overflow.json", "B1", "BorderWidth"}},
      {"enumtext",
       head + R"({"type": "Larkspur.Button", "name": "B2", "left": 0, "top": 0, "width": 40,
                 "height": 20, "properties": {"Appearance": "Shiny"}}]})",
       {"enumtext.json", "B2", "Appearance"}},
      {"missingpicture",
       head + R"({"type": "Larkspur.Button", "name": "B3", "left": 0, "top": 0, "width": 40,
                 "height": 20, "properties": {"Picture": "nowhere.png"}}]})",
       {"missingpicture.json", "B3", "Picture"}},
      {"outside",
       head + R"({"type": "Larkspur.Button", "name": "B4", "left": 0, "top": 0, "width": 40,
                 "height": 20, "properties": {"Picture": "../escape.png"}}]})",
       {"outside.json", "B4", "Picture"}},
      {"beyond",
       head + R"({"type": "Larkspur.Button", "name": "B5", "left": 0, "top": 0, "width": 40,
                 "height": 20, "properties": {"BorderWidth": 1e400}}]})",
       {"beyond.json", "B5", "BorderWidth", "beyond the range"}},
      {"deep",
       head + std::string(200000, '[') + std::string(200000, ']') + "]}",
       {"deep.json", "line 1", "nested deeper"}},
      // Each side within range, but no surface could hold it: never a picture without it.
      {"toolarge",
       head + R"({"type": "Larkspur.Button", "name": "B6", "width": 9000, "height": 9000}]})",
       {"toolarge.json", "B6", "9000 x 9000", "67108864 pixels"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path form = Write(std::string(c.name) + ".json", c.text);
    const fs::path out = dir_ / "out.png";
    const Outcome run = Larkspur({"render", form.string(), "-o", out.string()});
    EXPECT_EQ(run.status, 1);
    // Counting newlines proves both that there is a message and that it is a single finished line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    for (const std::string& m : c.mentions)
      EXPECT_NE(run.err.find(m), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out));
  }
}

// Values from a script, and output paths, fail with the program's own one-line message.
TEST_F(CliTest, BadValuesAndPathsGiveOneLineAndWriteNothing) {
  // A font is given as JSON inside the script, so the limits on nesting and numbers must hold for
  // values there as well as in form files.
  const fs::path deep = Write(
      "deep.play", "set OK Font " + std::string(100000, '[') + std::string(100000, ']') + "\n");
  const fs::path nan = Write("nan.play", "set OK Font {\"size\": 1e999}\n");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"new", "-o", ""}, "cannot be saved: no file name was given"},
      {{"new", "-o", (dir_ / "none" / "x.json").string()}, "cannot be saved: cannot create a file"},
      {{"play", (kExamples / "dialog.json").string(), deep.string()}, "nested deeper than 32"},
      {{"play", (kExamples / "dialog.json").string(), nan.string()}, "beyond the range"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args.back());
    const Outcome run = Larkspur(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    // "filesystem error" is how the standard library's own exception text commonly begins. Finding
    // it would mean that an exception's message reached the user in place of the program's.
    EXPECT_EQ(run.err.find("filesystem error"), std::string::npos) << run.err;
  }
  // An output path in a missing folder is an error for `new`; it must not create the folder to
  // make the path work.
  EXPECT_FALSE(fs::exists(dir_ / "none"));
}

TEST_F(CliTest, UsageErrorsExitWithTwoAndPrintTheUsage) {
  // There is no form.json, yet the status must be 2 and not 1, so options are checked before the
  // form is opened. 71 and 481 are both refused as resolutions, and 96x shows that a number
  // followed by other text is not accepted.
  const std::vector<std::vector<std::string>> cases{
      {},
      {"frobnicate"},
      {"render"},
      {"render", "form.json", "--dpi", "71"},
      {"render", "form.json", "--dpi", "481"},
      {"render", "form.json", "--dpi", "96x"},
      {"gallery", "--scale", "0"},
      {"new", "--appearance", "Shiny"},
  };
  for (const auto& args : cases) {
    const Outcome run = Larkspur(args);
    EXPECT_EQ(run.status, 2) << (args.empty() ? "(none)" : args[0]);
    EXPECT_NE(run.err.find("Usage"), std::string::npos) << run.err;
  }
  // Help that was asked for is a success and goes to standard output, whereas the usage after a
  // mistake goes to standard error.
  const Outcome help = Larkspur({"render", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--control"), std::string::npos);
  const Outcome version = Larkspur({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("19.1"), std::string::npos);
  // The program's summary says what runs without a display, not that all of it does.
  const Outcome all = Larkspur({"--help"});
  EXPECT_EQ(all.status, 0);
#ifdef LARKSPUR_CLI_HAS_SHOW
  EXPECT_NE(all.out.find("Every command but show runs without a display."), std::string::npos)
      << all.out;
#endif
  EXPECT_EQ(all.out.find("describes Larkspur buttons, without a display"), std::string::npos)
      << all.out;
}

TEST_F(CliTest, ScriptErrorsNameTheLine) {
  const fs::path script = Write("bad.play", "click OK\n\njump 3\n");
  const Outcome run = Larkspur({"play", (kExamples / "dialog.json").string(), script.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("bad.play:3"), std::string::npos) << run.err;
}

}  // namespace

#ifdef LARKSPUR_CLI_HAS_SHOW
// `show` on the Qt host, offscreen: the window's pixels are the headless render's. A window
// takes its hover and press from the real pointer, so forms whose file asks for such a state
// are left out here.
TEST_F(CliTest, ShowOpensEveryExampleAsRenderDrawsIt) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Counts the forms that were not skipped, so that the test cannot pass by leaving out every
  // example.
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(kExamples)) {
    if (entry.path().extension() != ".json") continue;
    const json file = json::parse(Slurp(entry.path()));
    if (std::any_of(file["controls"].begin(), file["controls"].end(),
                    [](const json& c) { return c.contains("state"); }))
      continue;
    ++compared;
    SCOPED_TRACE(entry.path().filename().string());
    const fs::path shown = dir_ / "shown.png", rendered = dir_ / "rendered.png";
    const Outcome show = Larkspur({"show", entry.path().string(), "--quit-after", "100",
                                   "--screenshot", shown.string()});
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(show.out, "") << "no input, no events";
    ASSERT_EQ(Larkspur({"render", entry.path().string(), "-o", rendered.string()}).status, 0);
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    std::vector<uint32_t> a, b;
    ASSERT_TRUE(larkspur::platform::DecodePng(Slurp(shown), w1, h1, a));
    ASSERT_TRUE(larkspur::platform::DecodePng(Slurp(rendered), w2, h2, b));
    // The sizes must match before the loop, which uses the first picture's index in both. An
    // ASSERT is needed here, since going on after a mismatch could read past the end of the
    // second.
    ASSERT_EQ(std::make_pair(w1, h1), std::make_pair(w2, h2));
    for (size_t i = 0; i < a.size(); ++i)
      ASSERT_EQ(a[i], b[i]) << "first differing pixel at " << i % size_t(w1) << "," << i / size_t(w1);
  }
  EXPECT_GE(compared, 2) << "the examples without states, dialog.json among them";
}

// An X server that cannot be reached: one line naming what Qt could not connect to, exit code 1,
// as for any other failure of a command (Qt's own way is an abort with several lines).
TEST_F(CliTest, ShowWithAnUnreachableDisplaySaysSoInOneLine) {
  // A display number no X server takes (they count up from 0).
  const int display = 65530;
  // Assignments before the command reach timeout and, through it, the program, for this run alone.
  // They also override the offscreen platform that other tests set in this process. The time-out
  // bounds a connection attempt that never returns.
  const Outcome show = Larkspur({"show", (kExamples / "dialog.json").string()},
                                "DISPLAY=:" + std::to_string(display) +
                                    " QT_QPA_PLATFORM=xcb timeout 60 ");
  EXPECT_EQ(show.status, 1) << show.err;
  EXPECT_EQ(show.out, "");
  EXPECT_EQ(std::count(show.err.begin(), show.err.end(), '\n'), 1) << show.err;
  // rfind with position 0 can only match at the very start, so this tests that the line begins
  // with the text.
  EXPECT_EQ(show.err.rfind("larkspur: cannot open a window: ", 0), 0u) << show.err;
  EXPECT_NE(show.err.find(":" + std::to_string(display)), std::string::npos) << show.err;
}

// `show` takes the same --events as `play`, and refuses a name that is no event before it opens
// a window.
TEST_F(CliTest, ShowTakesTheEventsToPrint) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string dialog = (kExamples / "dialog.json").string();
  // No input arrives in an offscreen window, so this run shows only that the list is accepted;
  // which events get printed is tested with `play`.
  const Outcome shown = Larkspur({"show", dialog, "--events", "Click,MouseOver", "--quit-after", "50"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  const Outcome bad = Larkspur({"show", dialog, "--events", "Clik", "--quit-after", "50"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("\"Clik\" is not an event"), std::string::npos) << bad.err;
}

TEST_F(CliTest, ShowFailsOnABadFormWithRendersLine) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // One valid control apart from a border width that does not fit 16 bits, so both commands meet
  // the same error in the same file.
  const fs::path form = Write("bad.json", R"({"form": {"width": 50, "height": 30}, "controls": [
    {"type": "Larkspur.Button", "name": "B1", "left": 0, "top": 0, "width": 40, "height": 20,
     "properties": {"BorderWidth": 70000}}]})");
  const Outcome show = Larkspur({"show", form.string(), "--quit-after", "0"});
  const Outcome render = Larkspur({"render", form.string(), "-o", (dir_ / "x.png").string()});
  EXPECT_EQ(show.status, 1);
  // The messages must be equal to the last character, the path included, so the two commands
  // cannot come to report a bad form differently.
  EXPECT_EQ(show.err, render.err);
  EXPECT_EQ(render.status, 1);
}
#endif
