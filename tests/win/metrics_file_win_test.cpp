// The metrics file under Wine: a replace that a reader's open handle refuses is tried again, and the real
// program writes the file after every sample, whole at every read, says what it cannot do, and removes it.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "metrics/metrics_file.h"
#include "tests/win/host_files.h"
#include "tests/win/running_program.h"
#include "tests/win/win_test_support.h"

namespace galemetr::test {
namespace {

namespace fs = std::filesystem;

class Messages : public MetricsMessages {
 public:
  void Say(std::string_view line) override { said.emplace_back(line); }
  std::vector<std::string> said;
};

std::string Utf8Path(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Opens the file as a collector does (Go's os.Open on Windows): shared for reading and writing, not for
// deleting, so that a replace of the file is refused while it is open.
HANDLE OpenAsCollector(const fs::path& file) {
  return CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::optional<std::string> ReadAsCollector(const fs::path& file) {
  HANDLE handle = OpenAsCollector(file);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(handle, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(handle);
  return bytes;
}

// The session Wine gives every process.
constexpr wchar_t kSessionFile[] = L"galemetr-1.prom";

TEST(MetricsFileUnderWine, AReplaceRefusedByAReadersHandleIsGivenUpAtOnceAndMadeAtTheNextSample) {
  TempFolder folder;
  const fs::path prom = folder.path() / L"galemetr-7.prom";
  // A new file left behind by a run that was killed mid-write is replaced.
  std::ofstream(folder.path() / L"galemetr-7.prom.new", std::ios::binary) << "a 0";
  Messages messages;
  MetricsFile file(folder.path(), MetricsFileName(7), messages);
  ASSERT_TRUE(file.Publish("a 1\n"));
  EXPECT_EQ(ListFolder(folder.path()), std::vector<fs::path>{L"galemetr-7.prom"});

  // Held: the sample's file is given up without a wait, the old one stays, nothing is left over.
  const HANDLE held = OpenAsCollector(prom);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(file.Publish("a 2\n")) << "Wine replaced a file that a reader holds open without delete sharing";
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(file.Publish("a 3\n"));
  CloseHandle(held);
  EXPECT_LT(took, std::chrono::milliseconds(20)) << "the replace waited for the reader";
  EXPECT_EQ(ReadFileBytes(prom), std::optional<std::string>("a 1\n"));
  EXPECT_EQ(ListFolder(folder.path()), std::vector<fs::path>{L"galemetr-7.prom"});
  EXPECT_EQ(messages.said, std::vector<std::string>{"cannot write the metrics file " + Utf8Path(prom) +
                                                    " (another program holds it open); trying again"});
  // Let go: the next sample's file is put in place.
  EXPECT_TRUE(file.Publish("a 4\n"));
  EXPECT_EQ(ReadFileBytes(prom), std::optional<std::string>("a 4\n"));
}

// What the host can plant at a name, links and second names being of thesis.txt.
enum class Planted { Link, LinkToNowhere, SecondName, Fifo, Folder };
struct PlantedCase {
  const char* name;
  Planted kind;
};
const PlantedCase kPlanted[] = {{"a link", Planted::Link},
                                {"a link to nowhere", Planted::LinkToNowhere},
                                {"a second name", Planted::SecondName},
                                {"a FIFO", Planted::Fifo},
                                {"a folder", Planted::Folder}};

void Plant(HostFiles& host, const fs::path& folder, Planted kind, const std::wstring& name) {
  switch (kind) {
    case Planted::Link: host.Link(L"thesis.txt", name); break;
    case Planted::LinkToNowhere: host.Link(L"nowhere.txt", name); break;
    case Planted::SecondName: host.SecondName(L"thesis.txt", name); break;
    case Planted::Fifo: host.Fifo(name); break;
    case Planted::Folder: ASSERT_TRUE(CreateDirectoryW((folder / name).c_str(), nullptr)); break;
  }
}

const std::string kThesis = "four years of work\n";

void WriteThesis(const fs::path& folder) {
  std::ofstream(folder / L"thesis.txt", std::ios::binary) << kThesis;
}

TEST(MetricsFileUnderWine, WhatIsPlantedAtTheNewFilesNameIsNeitherFollowedNorRemovedAndIsSaid) {
  for (const PlantedCase& c : kPlanted) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    WriteThesis(folder.path());
    HostFiles host(folder.path());
    Plant(host, folder.path(), c.kind, L"galemetr-7.prom.new");
    Messages messages;
    MetricsFile file(folder.path(), MetricsFileName(7), messages);
    EXPECT_FALSE(file.Publish("a 1\n"));
    EXPECT_FALSE(file.Publish("a 2\n"));
    EXPECT_EQ(ReadFileBytes(folder.path() / L"thesis.txt"), std::optional<std::string>(kThesis));
    EXPECT_FALSE(IsMissing(folder.path() / L"galemetr-7.prom.new")) << "what was planted was removed";
    EXPECT_EQ(messages.said, std::vector<std::string>{"the metrics folder holds galemetr-7.prom.new, which is not "
                                                      "a plain file; no metrics file is written until it is gone"});
    // Once it is gone, the next sample writes the file.
    host.Remove(L"galemetr-7.prom.new");
    EXPECT_TRUE(file.Publish("a 3\n"));
    EXPECT_EQ(ReadFileBytes(folder.path() / L"galemetr-7.prom"), std::optional<std::string>("a 3\n"));
  }
}

TEST(MetricsFileUnderWine, AtTheEndWhatWasSwappedInForTheFileIsLeftWithWhatItLeadsTo) {
  for (const PlantedCase& c : kPlanted) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    WriteThesis(folder.path());
    HostFiles host(folder.path());
    Messages messages;
    {
      MetricsFile file(folder.path(), MetricsFileName(7), messages);
      ASSERT_TRUE(file.Publish("a 1\n"));
      host.Remove(L"galemetr-7.prom");
      Plant(host, folder.path(), c.kind, L"galemetr-7.prom");
    }
    EXPECT_EQ(ReadFileBytes(folder.path() / L"thesis.txt"), std::optional<std::string>(kThesis));
    EXPECT_FALSE(IsMissing(folder.path() / L"galemetr-7.prom")) << "what was swapped in was removed";
    EXPECT_EQ(messages.said, std::vector<std::string>{"the metrics folder holds galemetr-7.prom, which is not a "
                                                      "plain file; it is left as it is"});
  }
}

// A settings file with one sample a second, the window shown, and these lines added.
fs::path WriteSettings(const TempFolder& folder, const std::string& extraLines) {
  const fs::path ini = folder.path() / L"GUSTVANE.INI";
  std::ofstream(ini, std::ios::binary) << "[GaleMetr]\r\nTest Seconds=1\r\nStart Iconic=0\r\n" << extraLines;
  return ini;
}

// The figure of a series in the file's text; nothing when the series is not there.
std::optional<std::string> ValueOf(const std::string& text, const std::string& series) {
  const std::size_t at = text.find("\n" + series + " ");
  if (at == std::string::npos) return std::nullopt;
  const std::size_t begin = at + series.size() + 2;
  return text.substr(begin, text.find('\n', begin) - begin);
}

// A whole file of a described Windows 3.1 machine: its 44 lines from the first family to the last series.
bool IsWholeWin31File(const std::string& text) {
  const bool lastSeries = text.ends_with("galemetr_alarm_active{resource=\"string\",session=\"1\"} 0\n") ||
                          text.ends_with("galemetr_alarm_active{resource=\"string\",session=\"1\"} 1\n");
  return text.starts_with("# HELP galemetr_build_info ") && lastSeries &&
         std::count(text.begin(), text.end(), '\n') == 44;
}

TEST(MetricsFileOfTheProgram, RenewedAtEverySampleWholeAtEveryReadAndGoneAfterQuit) {
  TempFolder folder;
  const fs::path metrics = folder.path() / L"metrics";
  fs::create_directory(metrics);
  const fs::path ini = WriteSettings(folder, "Metrics Folder=" + Utf8Path(metrics) + "\r\n");
  const fs::path prom = metrics / kSessionFile;
  RunningProgram program(RunnerFolder() / L"galemetr.exe",
                         {{L"GALEMETR_INI", ini.wstring()},
                          {L"GALEMETR_PROBE", SourceTreeFile("scenarios/win31-heaps-found.scn").wstring()}});
  ASSERT_TRUE(program.started());
  HWND mainWindow = program.WaitForMainWindow();
  ASSERT_NE(mainWindow, nullptr);
  ASSERT_TRUE(Eventually([&] { return ReadAsCollector(prom).has_value(); })) << "no galemetr-1.prom came";

  // Read as a collector does, as fast as it can, for four and a half samples.
  std::set<std::string> samples;
  int reads = 0;
  int partial = 0;
  // The moment between the new file's rename and the close of its handle refuses an open without delete
  // sharing (as any replace by rename does); the file itself is never missing.
  int missing = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(4500);
  while (std::chrono::steady_clock::now() < until) {
    const std::optional<std::string> text = ReadAsCollector(prom);
    if (!text) {
      missing += GetLastError() == ERROR_SHARING_VIOLATION ? 0 : 1;
      continue;
    }
    ++reads;
    if (!IsWholeWin31File(*text)) {
      ++partial;
      continue;
    }
    samples.insert(ValueOf(*text, "galemetr_samples_total{session=\"1\"}").value_or("?"));
    EXPECT_EQ(text->find('\r'), std::string::npos);
    EXPECT_FALSE(text->starts_with("\xEF\xBB\xBF"));
  }
  EXPECT_GE(reads, 1000);
  EXPECT_EQ(missing, 0) << "the file could not be opened but for the moment of a rename";
  EXPECT_EQ(partial, 0) << "of " << reads << " reads";
  EXPECT_GE(samples.size(), 3u) << "the file was not renewed at every sample";

  const std::string last = ReadFileBytes(prom).value_or("");
  EXPECT_EQ(ValueOf(last, "galemetr_build_info{version=\"1.3\",machine=\"win31\",session=\"1\"}"), std::optional<std::string>("1"));
  EXPECT_EQ(ValueOf(last, "galemetr_memory_total_bytes{session=\"1\"}"), std::optional<std::string>("12189696"));
  EXPECT_EQ(ValueOf(last, "galemetr_sample_interval_seconds{session=\"1\"}"), std::optional<std::string>("1"));

  EXPECT_EQ(program.CloseAndWaitForEnd(mainWindow), std::optional<DWORD>(0));
  EXPECT_TRUE(ListFolder(metrics).empty()) << "the program left files in its metrics folder";
  EXPECT_TRUE(ReadFileBytes(ini).value_or("").find("Metrics Folder=" + Utf8Path(metrics) + "\r\n") !=
              std::string::npos)
      << "the program changed or dropped the key it never writes";
}

TEST(MetricsFileOfTheProgram, TheWindowAnswersAtOnceWhileAReaderHoldsTheFile) {
  TempFolder folder;
  const fs::path metrics = folder.path() / L"metrics";
  fs::create_directory(metrics);
  const fs::path ini = WriteSettings(folder, "Metrics Folder=" + Utf8Path(metrics) + "\r\n");
  const fs::path prom = metrics / kSessionFile;
  const fs::path errors = folder.path() / L"stderr.txt";
  RunningProgram program(RunnerFolder() / L"galemetr.exe",
                         {{L"GALEMETR_INI", ini.wstring()},
                          {L"GALEMETR_PROBE", SourceTreeFile("scenarios/win31-heaps-found.scn").wstring()}},
                         errors);
  HWND mainWindow = program.WaitForMainWindow();
  ASSERT_NE(mainWindow, nullptr);
  ASSERT_TRUE(Eventually([&] { return ReadAsCollector(prom).has_value(); })) << "no galemetr-1.prom came";
  const std::string before = ReadFileBytes(prom).value_or("");

  // Held through three samples, as windows_exporter holds it while it reads, with no delete sharing.
  const HANDLE held = OpenAsCollector(prom);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  auto worst = std::chrono::steady_clock::duration::zero();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3200);
  while (std::chrono::steady_clock::now() < until) {
    const auto asked = std::chrono::steady_clock::now();
    DWORD_PTR answer = 0;
    ASSERT_NE(SendMessageTimeoutW(mainWindow, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer), 0);
    worst = std::max(worst, std::chrono::steady_clock::now() - asked);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(ReadFileBytes(prom).value_or(""), before) << "the held file was replaced";
  CloseHandle(held);
  EXPECT_LT(worst, std::chrono::milliseconds(20))
      << "the window took " << std::chrono::duration_cast<std::chrono::milliseconds>(worst).count() << " ms";
  // Let go: a later sample renews it.
  EXPECT_TRUE(Eventually([&] { return ReadFileBytes(prom).value_or(before) != before; }, std::chrono::seconds(3)));
  EXPECT_EQ(program.CloseAndWaitForEnd(mainWindow), std::optional<DWORD>(0));
  EXPECT_EQ(ReadFileBytes(errors), std::optional<std::string>("galemetr: cannot write the metrics file " +
                                                              Utf8Path(prom) +
                                                              " (another program holds it open); trying again\n"))
      << "said once";
}

TEST(MetricsFileOfTheProgram, ARelativeFolderIsRefusedOnStandardErrorAndTheProgramRuns) {
  TempFolder folder;
  const fs::path ini = WriteSettings(folder, "Metrics Folder=metrics\r\n");
  const fs::path errors = folder.path() / L"stderr.txt";
  RunningProgram program(RunnerFolder() / L"galemetr.exe", {{L"GALEMETR_INI", ini.wstring()}}, errors);
  HWND mainWindow = program.WaitForMainWindow();
  ASSERT_NE(mainWindow, nullptr);
  EXPECT_EQ(program.CloseAndWaitForEnd(mainWindow), std::optional<DWORD>(0));
  EXPECT_EQ(ReadFileBytes(errors),
            std::optional<std::string>("galemetr: Metrics Folder \"metrics\" is not a full path (such as "
                                       "C:\\metrics); no metrics file is written.\n"));
}

TEST(MetricsFileOfTheProgram, AFolderThatCannotBeWrittenIsSaidOnceAndTriedAgainAtEachSample) {
  TempFolder folder;
  const fs::path metrics = folder.path() / L"later";
  const fs::path ini = WriteSettings(folder, "Metrics Folder=" + Utf8Path(metrics) + "\r\n");
  const fs::path errors = folder.path() / L"stderr.txt";
  RunningProgram program(RunnerFolder() / L"galemetr.exe", {{L"GALEMETR_INI", ini.wstring()}}, errors);
  HWND mainWindow = program.WaitForMainWindow();
  ASSERT_NE(mainWindow, nullptr);
  // The first failing sample says so; two more, a second apart, say nothing.
  EXPECT_TRUE(Eventually([&] { return ReadFileBytes(errors).value_or("").ends_with("\n"); }, std::chrono::milliseconds(5000)))
      << "no line on standard error";
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  const std::string said = ReadFileBytes(errors).value_or("");
  const std::string expected = "galemetr: cannot write the metrics file " + Utf8Path(metrics / kSessionFile) + " (";
  EXPECT_TRUE(said.starts_with(expected)) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_TRUE(said.ends_with("); trying again at every sample\n")) << said;

  fs::create_directory(metrics);
  ASSERT_TRUE(Eventually([&] { return ReadFileBytes(metrics / kSessionFile).has_value(); }, std::chrono::milliseconds(5000)));
  // The host under Wine: three rows, only memory measured.
  const std::string text = ReadFileBytes(metrics / kSessionFile).value_or("");
  EXPECT_TRUE(ValueOf(text, "galemetr_build_info{version=\"1.3\",machine=\"host\",session=\"1\"}")) << text;
  EXPECT_TRUE(ValueOf(text, "galemetr_used_ratio{resource=\"memory\",session=\"1\"}")) << text;
  EXPECT_FALSE(ValueOf(text, "galemetr_used_ratio{resource=\"gdi\",session=\"1\"}")) << text;
  EXPECT_TRUE(ValueOf(text, "galemetr_alarm_active{resource=\"user\",session=\"1\"}")) << text;
  EXPECT_EQ(program.CloseAndWaitForEnd(mainWindow), std::optional<DWORD>(0));
  EXPECT_TRUE(ListFolder(metrics).empty());
  EXPECT_EQ(ReadFileBytes(errors).value_or(""), said) << "the failure was said again";
}

}  // namespace
}  // namespace galemetr::test
