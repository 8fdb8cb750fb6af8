// Tests of the metrics setting and file: which folders are taken, the file renewed whole in one step, a failure
// said once, nothing followed through a planted link, and the file gone at the end.
#include "metrics/metrics_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "metrics/metrics_folder.h"
#include "metrics/metrics_writer.h"

namespace galemetr {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Each row gives ChooseMetricsFolder a whole settings text and expects one of three outcomes: a
// folder and no refusal, a refusal and an empty folder, or both empty when the key is absent,
// blank or in another section. Off and refused thus differ only in Refusal.
TEST(MetricsFolder, OnlyAFullWindowsPathIsTakenAndAbsentOrBlankIsOff) {
  struct Case {
    const char* name;
    std::string settings;
    std::string folder;
    bool refused;
  };
  const Case cases[] = {
      {"absent", "[GaleMetr]\nTest Seconds=1\n", "", false},
      {"blank", "[GaleMetr]\nMetrics Folder=   \n", "", false},
      {"in another section", "[Other]\nMetrics Folder=C:\\m\n[GaleMetr]\n", "", false},
      {"a drive's folder", "[GaleMetr]\nmetrics folder = C:\\ProgramData\\textfile\n", "C:\\ProgramData\\textfile",
       false},
      {"forward slashes", "[GaleMetr]\nMetrics Folder=d:/metrics\n", "d:/metrics", false},
      {"a drive's root", "[GaleMetr]\nMetrics Folder=Z:\\\n", "Z:\\", false},
      {"UNC", "[GaleMetr]\nMetrics Folder=\\\\server\\share\\m\n", "\\\\server\\share\\m", false},
      {"a device path", "[GaleMetr]\r\nMetrics Folder=\\\\?\\C:\\m\r\n", "\\\\?\\C:\\m", false},
      {"UTF-8 name", "[GaleMetr]\nMetrics Folder=C:\\M\xC3\xA9triques\n", "C:\\M\xC3\xA9triques", false},
      {"relative", "[GaleMetr]\nMetrics Folder=metrics\n", "", true},
      {"dot relative", "[GaleMetr]\nMetrics Folder=.\\metrics\n", "", true},
      {"the current drive's root", "[GaleMetr]\nMetrics Folder=\\metrics\n", "", true},
      {"a drive without its root", "[GaleMetr]\nMetrics Folder=C:metrics\n", "", true},
      {"a drive alone", "[GaleMetr]\nMetrics Folder=C:\n", "", true},
      {"three slashes", "[GaleMetr]\nMetrics Folder=\\\\\\x\n", "", true},
      {"a POSIX path", "[GaleMetr]\nMetrics Folder=/var/lib/textfile\n", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MetricsFolderChoice choice = ChooseMetricsFolder(c.settings);
    EXPECT_EQ(choice.Folder, c.folder);
    EXPECT_EQ(!choice.Refusal.empty(), c.refused) << choice.Refusal;
  }
  // The refusal quotes the value as it was given, so the exact sentence is compared once for a
  // relative path; the rows above check only whether there is one.
  EXPECT_EQ(ChooseMetricsFolder("[GaleMetr]\nMetrics Folder=metrics\n").Refusal,
            "Metrics Folder \"metrics\" is not a full path (such as C:\\metrics); no metrics file is written.");
}

// Collects what a MetricsFile says, so that tests can count the messages as well as read them. It
// is declared before the MetricsFile in each test, because the file may still speak while it is
// being destroyed.
class Messages : public MetricsMessages {
 public:
  // The view is copied into a string, so the line stays readable whatever becomes of the speaker's
  // buffer.
  void Say(std::string_view line) override { said.emplace_back(line); }
  std::vector<std::string> said;
};

// Gives each test an empty folder of its own. Prom() and NewProm() are fixed to session 7, so a
// test that uses them must build its file with MetricsFileName(7).
class MetricsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name and the process id are both in the folder's name, so tests that run at once
    // in separate processes do not share a folder.
    folder_ = fs::temp_directory_path() / ("galemetr-metrics-"s + info->name() + "-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  const fs::path& Folder() const { return folder_; }
  fs::path Prom() const { return folder_ / "galemetr-7.prom"; }
  fs::path NewProm() const { return folder_ / "galemetr-7.prom.new"; }

  // Binary mode compares line ends as they were written. A file that cannot be opened reads as an
  // empty string, which lets a test poll before the first file is there.
  static std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> Names(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so the names are sorted before they are compared with
    // a list.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path folder_;
};

// The destructor removes the finished file, so the inner scope ends the MetricsFile before the
// folder is looked at for the last time.
TEST_F(MetricsFileTest, EachPublishReplacesTheWholeFileAndTheEndRemovesIt) {
  Messages messages;
  {
    MetricsFile file(Folder(), MetricsFileName(7), messages);
    EXPECT_EQ(file.Path(), Prom());
    ASSERT_TRUE(file.Publish("a 1\n"));
    EXPECT_EQ(ReadBytes(Prom()), "a 1\n");
    ASSERT_TRUE(file.Publish("a 2\nb 3\n"));
    EXPECT_EQ(ReadBytes(Prom()), "a 2\nb 3\n");
    // Shorter than the text before it, 4 bytes after 8: bytes left over from the old text would
    // show in the comparison.
    ASSERT_TRUE(file.Publish("a 4\n"));
    EXPECT_EQ(ReadBytes(Prom()), "a 4\n");
    EXPECT_EQ(Names(Folder()), std::vector<std::string>{"galemetr-7.prom"});
    // Without the read bit for others, a reader that runs as another user could not open the file.
    EXPECT_EQ(fs::status(Prom()).permissions() & fs::perms::others_read, fs::perms::others_read);

    // Counted after three publishes, so what the first ones may set up is left out. From then on a
    // publish of such a short text allocates nothing.
    const std::uint64_t before = test::AllocationCount();
    EXPECT_TRUE(file.Publish("a 5\n"));
    EXPECT_EQ(test::AllocationCount(), before);
  }
  EXPECT_TRUE(Names(Folder()).empty());
  EXPECT_TRUE(messages.said.empty());
}

TEST_F(MetricsFileTest, AFolderThatCannotBeWrittenIsSaidOnceAndTriedAgainAtEverySample) {
  Messages messages;
  // The folder is missing when the MetricsFile is built and Publish does not create it: it fails
  // until the test makes the folder itself.
  const fs::path missing = Folder() / "not-yet";
  MetricsFile file(missing, MetricsFileName(7), messages);
  EXPECT_FALSE(file.Publish("a 1\n"));
  EXPECT_FALSE(file.Publish("a 2\n"));
  EXPECT_FALSE(file.Publish("a 3\n"));
  ASSERT_EQ(messages.said.size(), 1u);
  // rfind from position 0 tests the beginning only. What stands in the brackets between this part
  // and the ending is left unchecked.
  EXPECT_EQ(messages.said[0].rfind("cannot write the metrics file " + (missing / "galemetr-7.prom").string() + " (", 0),
            0u)
      << messages.said[0];
  EXPECT_TRUE(messages.said[0].ends_with("); trying again at every sample")) << messages.said[0];

  fs::create_directory(missing);
  EXPECT_TRUE(file.Publish("a 4\n"));
  EXPECT_EQ(ReadBytes(missing / "galemetr-7.prom"), "a 4\n");
  // A new failure after a success is news again.
  fs::remove(missing / "galemetr-7.prom");
  // fs::remove takes only an empty folder, which is why the file in it goes first.
  fs::remove(missing);
  EXPECT_FALSE(file.Publish("a 5\n"));
  EXPECT_EQ(messages.said.size(), 2u);
}

// What can stand at a path before the program comes to it. File is the one kind that may be
// removed as a leftover; the other five are in kNotOurs.
enum class Planted { File, Link, LinkToNowhere, SecondName, Fifo, Folder };

// Puts `kind` at `at`; links and second names are of `victim`.
void Plant(Planted kind, const fs::path& at, const fs::path& victim) {
  switch (kind) {
    case Planted::File: std::ofstream(at) << "a 0\n"; break;
    case Planted::Link: fs::create_symlink(victim, at); break;
    // The target is not created, so the link dangles. A write that followed it would make a file
    // named nowhere, which a listing of the folder shows.
    case Planted::LinkToNowhere: fs::create_symlink(victim.parent_path() / "nowhere", at); break;
    // A hard link is a regular file by its type; only its link count, 2 here, tells it from a file
    // of the program's own.
    case Planted::SecondName: fs::create_hard_link(victim, at); break;
    // A plain open of a FIFO for writing waits for a reader, so following it would hang a publish.
    // A failed ASSERT_EQ leaves Plant only, not the test that called it.
    case Planted::Fifo: ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); break;
    case Planted::Folder: fs::create_directory(at); break;
  }
}

struct PlantedCase {
  const char* name;
  Planted kind;
};
// Used at both names, the new file's and the finished file's; in either place the thing must stay
// and the victim keep its bytes.
const PlantedCase kNotOurs[] = {{"a link", Planted::Link},
                                {"a link to nowhere", Planted::LinkToNowhere},
                                {"a second name of another file", Planted::SecondName},
                                {"a FIFO", Planted::Fifo},
                                {"a folder", Planted::Folder}};

TEST_F(MetricsFileTest, WhatIsAtTheNewFilesNameIsRemovedOnlyWhenItIsAPlainFileOfOneLink) {
  // Somebody else's file in the same folder. The link and the second name lead to it, so a write
  // through them would change its text.
  const fs::path victim = Folder() / "thesis.txt";
  {
    SCOPED_TRACE("a plain file left by a crash");
    // The leftover holds "a 0" and the finished file must hold "a 1" alone, so the old text is
    // neither kept nor added to.
    Plant(Planted::File, NewProm(), victim);
    Messages messages;
    MetricsFile file(Folder(), MetricsFileName(7), messages);
    ASSERT_TRUE(file.Publish("a 1\n"));
    EXPECT_EQ(ReadBytes(Prom()), "a 1\n");
    EXPECT_EQ(Names(Folder()), std::vector<std::string>{"galemetr-7.prom"});
  }
  for (const PlantedCase& c : kNotOurs) {
    SCOPED_TRACE(c.name);
    { std::ofstream(victim) << "four years of work"; }
    // The victim is written before this call because a hard link can only be made to a file that
    // exists.
    Plant(c.kind, NewProm(), victim);
    Messages messages;
    {
      MetricsFile file(Folder(), MetricsFileName(7), messages);
      EXPECT_FALSE(file.Publish("a 1\n"));
      EXPECT_FALSE(file.Publish("a 2\n"));
      EXPECT_EQ(ReadBytes(victim), "four years of work");
      // symlink_status looks at the entry itself. Plain exists would follow the link to nowhere
      // and report that nothing is there.
      EXPECT_TRUE(fs::exists(fs::symlink_status(NewProm()))) << "what was planted is never removed";
      EXPECT_FALSE(fs::exists(Prom()));
      ASSERT_EQ(messages.said.size(), 1u) << "said once";
      EXPECT_EQ(messages.said[0],
                "the metrics folder holds galemetr-7.prom.new, which is not a plain file; no metrics file is "
                "written until it is gone");
      // Gone (its owner removed it): the next sample writes the file.
      fs::remove(NewProm());
      // The same object recovers without being built again, so a refusal holds only as long as the
      // thing stands in the way.
      EXPECT_TRUE(file.Publish("a 3\n"));
      EXPECT_EQ(ReadBytes(Prom()), "a 3\n");
    }
    EXPECT_EQ(Names(Folder()), std::vector<std::string>{"thesis.txt"});
    EXPECT_EQ(ReadBytes(victim), "four years of work");
    fs::remove(victim);
  }
}

TEST_F(MetricsFileTest, AtTheEndOnlyOurOwnPlainFileIsRemovedAndAnythingSwappedInIsLeftAndSaid) {
  const fs::path victim = Folder() / "thesis.txt";
  for (const PlantedCase& c : kNotOurs) {
    SCOPED_TRACE(c.name);
    { std::ofstream(victim) << "four years of work"; }
    Messages messages;
    {
      MetricsFile file(Folder(), MetricsFileName(7), messages);
      ASSERT_TRUE(file.Publish("a 1\n"));
      // Swapped after the last sample.
      fs::remove(Prom());
      Plant(c.kind, Prom(), victim);
    }
    EXPECT_EQ(ReadBytes(victim), "four years of work");
    EXPECT_TRUE(fs::exists(fs::symlink_status(Prom()))) << "what was swapped in is left";
    // The message comes from the destructor, so it can be counted only after the inner scope has
    // closed.
    ASSERT_EQ(messages.said.size(), 1u);
    EXPECT_EQ(messages.said[0], "the metrics folder holds galemetr-7.prom, which is not a plain file; it is left as it is");
    // Removing a link removes the link and not its target, so the victim is still there for its
    // own removal.
    fs::remove(Prom());
    fs::remove(victim);
  }
}

TEST_F(MetricsFileTest, TwoSessionsInOneFolderEachKeepTheirOwnFileAndRemoveOnlyIt) {
  EXPECT_EQ(MetricsFileName(0), "galemetr-0.prom");
  EXPECT_EQ(MetricsFileName(4294967295u), "galemetr-4294967295.prom");
  Messages messages;
  // Held by pointer so that reset() can end it after the second session, with a listing of the
  // folder in between.
  auto first = std::make_unique<MetricsFile>(Folder(), MetricsFileName(1), messages);
  {
    MetricsFile second(Folder(), MetricsFileName(2), messages);
    ASSERT_TRUE(first->Publish("a{session=\"1\"} 1\n"));
    ASSERT_TRUE(second.Publish("a{session=\"2\"} 2\n"));
    EXPECT_EQ(Names(Folder()), (std::vector<std::string>{"galemetr-1.prom", "galemetr-2.prom"}));
  }
  EXPECT_EQ(Names(Folder()), std::vector<std::string>{"galemetr-1.prom"});
  EXPECT_EQ(ReadBytes(Folder() / "galemetr-1.prom"), "a{session=\"1\"} 1\n");
  first.reset();
  EXPECT_TRUE(Names(Folder()).empty());
  EXPECT_TRUE(messages.said.empty());
}

TEST_F(MetricsFileTest, TheWriterPutsTheLatestHandedTextInPlaceOnItsOwnThreadAndHandingAllocatesNothing) {
  Messages messages;
  MetricsFile file(Folder(), MetricsFileName(7), messages);
  {
    // The writer works on `file` from its own thread, so `file` is declared outside this scope and
    // outlives it.
    MetricsWriter writer(file, 64);
    const std::string full = std::string(63, '#') + "\n";  // the capacity exactly
    // Taken after `full` has been built, since that string allocates itself.
    const std::uint64_t before = test::AllocationCount();
    // The three texts are handed over without a wait. The first two may never reach the disk; only
    // the last one has to.
    writer.Hand("a 1\n");
    writer.Hand("a 2\n");
    writer.Hand(full);
    EXPECT_EQ(test::AllocationCount(), before);
    // A deadline in place of a fixed wait: the loop ends as soon as the text is there, and after 5
    // seconds the comparison below fails instead of the test hanging.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ReadBytes(Prom()) != full && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(ReadBytes(Prom()), full);
    writer.Hand("a 4\n");
  }  // stopped with a text perhaps not yet written: the end waits for no reader and leaves no new file
  // `file` is still alive, so its finished file belongs in the listing; a leftover
  // galemetr-7.prom.new would not.
  EXPECT_EQ(Names(Folder()), std::vector<std::string>{"galemetr-7.prom"});
  EXPECT_TRUE(messages.said.empty());
}

TEST_F(MetricsFileTest, AReaderNeverSeesAPartialFile) {
  Messages messages;
  MetricsFile file(Folder(), MetricsFileName(7), messages);
  const std::string small = "a 1\n";
  const std::string large = std::string(200000, '#') + "\nb 2\n";
  // Published before the reader starts, so a missing or empty file counts as torn too: it reads as
  // "", which equals neither text.
  ASSERT_TRUE(file.Publish(small));
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      const std::string seen = ReadBytes(Prom());
      if (seen != small && seen != large) ++torn;
      ++reads;
    }
  });
  // Even rounds write the 200,005 bytes and odd ones the 4, so each publish changes the file's
  // size.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(file.Publish(i % 2 ? small : large));
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  // Without this, a reader that never got to run would pass the check above having seen nothing.
  EXPECT_GT(reads, 0);
}

}  // namespace
}  // namespace galemetr
