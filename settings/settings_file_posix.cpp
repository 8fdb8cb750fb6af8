// The settings file's system operations on POSIX, where the portable core's tests run.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <system_error>

#include "settings/settings_file_platform.h"
#include "settings/whole_write.h"

namespace galemetr::platform_files {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kOwnerOnly = 0600;
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kGroupBits = 0070;

class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() { Close(); }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  bool valid() const { return fd_ >= 0; }
  int get() const { return fd_; }
  bool Close() {
    const bool closed = fd_ < 0 || close(fd_) == 0;
    fd_ = -1;
    return closed;
  }

 private:
  int fd_;
};

// The folder a file is in, opened so that the file is then named by its name alone: a path the system takes
// for the file can always be saved, whatever the length of the new file's name beside it.
ScopedFd OpenFolderOf(const fs::path& file) {
  const fs::path folder = file.parent_path();
  return ScopedFd(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::chrono::system_clock::time_point WrittenAt(const struct stat& status) {
  const auto since1970 = std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec);
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(since1970));
}

// The facts of what a status describes; `real` is left to the caller.
PathCause CauseOf(mode_t mode) {
  if (S_ISREG(mode)) return PathCause::None;
  if (S_ISDIR(mode)) return PathCause::Folder;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return PathCause::Device;
  return PathCause::Pipe;
}

PathFacts FactsOf(const struct stat& status) {
  PathFacts facts;
  facts.kind = S_ISREG(status.st_mode) ? PathKind::PlainFile : PathKind::NotPlain;
  facts.cause = CauseOf(status.st_mode);
  facts.links = static_cast<std::uint32_t>(status.st_nlink);
  facts.readOnly = (status.st_mode & S_IWUSR) == 0;
  facts.written = WrittenAt(status);
  return facts;
}

// The model's owner, group and permission bits, which the umask may have narrowed on the new file. Only the
// system's administrator can give a file away, and only a member of a group can give it that group; where the
// group cannot be kept, its permission bits are not either, so that no other group gains what it had.
bool TakeModelsOwnershipAndMode(int fd, int folder, const fs::path& model) {
  struct stat modelStatus {};
  if (fstatat(folder, model.filename().c_str(), &modelStatus, 0) != 0) return errno == ENOENT;
  mode_t mode = modelStatus.st_mode & kPermissionBits;
  const bool ownerAndGroup = fchown(fd, modelStatus.st_uid, modelStatus.st_gid) == 0;
  if (!ownerAndGroup && fchown(fd, static_cast<uid_t>(-1), modelStatus.st_gid) != 0) {
    mode &= ~(kGroupBits | S_ISGID);
  }
  return fchmod(fd, mode) == 0;
}

}  // namespace

PathFacts Inspect(const fs::path& file) {
  struct stat status {};
  if (lstat(file.c_str(), &status) != 0) {
    PathFacts facts;
    facts.kind = errno == ENOENT ? PathKind::Missing : PathKind::Unreachable;
    facts.cause = errno == EACCES ? PathCause::NoAccess : PathCause::LinkNowhere;
    if (facts.kind == PathKind::Missing) facts.cause = PathCause::None;
    facts.real = file;
    return facts;
  }
  if (!S_ISLNK(status.st_mode)) {
    PathFacts facts = FactsOf(status);
    facts.real = file;
    return facts;
  }
  std::error_code error;
  fs::path real = fs::canonical(file, error);
  if (error || stat(real.c_str(), &status) != 0) {
    PathFacts facts;
    facts.kind = PathKind::Unreachable;
    facts.cause = errno == EACCES ? PathCause::NoAccess : PathCause::LinkNowhere;
    facts.real = file;
    return facts;
  }
  PathFacts facts = FactsOf(status);
  facts.real = std::move(real);
  return facts;
}

std::optional<std::string> ReadAtMost(const fs::path& file, std::size_t most) {
  // Without blocking: opening a FIFO for reading would otherwise wait for a writer.
  ScopedFd fd(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  struct stat status {};
  if (fstat(fd.get(), &status) != 0 || FactsOf(status).kind != PathKind::PlainFile) return std::nullopt;
  std::optional<std::string> bytes(std::in_place);
  char chunk[64 * 1024];
  while (bytes->size() < most) {
    const std::size_t wanted = std::min(sizeof chunk, most - bytes->size());
    const ssize_t got = read(fd.get(), chunk, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    bytes->append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

PathCause WhyUnreadable(const fs::path& file) {
  ScopedFd fd(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.valid()) return PathCause::None;
  return errno == EACCES || errno == EPERM ? PathCause::NoAccess : PathCause::None;
}

NewFileResult WriteNewFile(const fs::path& file, std::string_view bytes, const fs::path& model) {
  ScopedFd folder = OpenFolderOf(file);
  if (!folder.valid()) return NewFileResult::Failed;
  const fs::path name = file.filename();
  // O_EXCL refuses any name that is taken, a link included, even one that leads nowhere.
  ScopedFd fd(openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly));
  if (!fd.valid()) return errno == EEXIST ? NewFileResult::NameTaken : NewFileResult::Failed;
  const bool written =
      TakeModelsOwnershipAndMode(fd.get(), folder.get(), model) && WriteAll(fd.get(), bytes) && fsync(fd.get()) == 0;
  const bool closed = fd.Close();
  if (written && closed) return NewFileResult::Written;
  unlinkat(folder.get(), name.c_str(), 0);
  return NewFileResult::Failed;
}

bool OverwriteInPlace(const fs::path& file, std::string_view bytes) {
  ScopedFd fd(open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!fd.valid() || fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  return WriteAll(fd.get(), bytes) && ftruncate(fd.get(), static_cast<off_t>(bytes.size())) == 0 &&
         fsync(fd.get()) == 0 && fd.Close();
}

void RemoveNewFile(const fs::path& file) {
  ScopedFd folder = OpenFolderOf(file);
  if (folder.valid()) unlinkat(folder.get(), file.filename().c_str(), 0);
}

MoveResult MoveIntoPlace(const fs::path& from, const fs::path& to, bool /*replacing*/) {
  ScopedFd folder = OpenFolderOf(to);
  if (!folder.valid()) return MoveResult::Failed;
  if (renameat(folder.get(), from.filename().c_str(), folder.get(), to.filename().c_str()) != 0) {
    return MoveResult::Failed;
  }
  // Makes the rename durable; a folder that cannot be flushed changes nothing about the result.
  fsync(folder.get());
  return MoveResult::Moved;
}

RemovalResult RemoveOurPlainFile(const fs::path& file, std::chrono::seconds age) {
  // O_NOFOLLOW: a link at the name is never opened, so never taken for the file it leads to.
  ScopedFd fd(open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return errno == ENOENT ? RemovalResult::Missing : RemovalResult::NotOurs;
  struct stat opened {};
  if (fstat(fd.get(), &opened) != 0) return RemovalResult::NotOurs;
  const PathFacts facts = FactsOf(opened);
  if (facts.kind != PathKind::PlainFile || facts.links != 1) return RemovalResult::NotOurs;
  const auto sinceWritten = std::chrono::system_clock::now() - facts.written;
  if (sinceWritten < age && sinceWritten > -age) return RemovalResult::TooYoung;
  // Still the file that was checked; unlink removes a name, never what a link there would lead to.
  struct stat named {};
  if (lstat(file.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
    return RemovalResult::NotOurs;
  }
  return unlink(file.c_str()) == 0 ? RemovalResult::Removed : RemovalResult::NotOurs;
}

void VisitFolder(const fs::path& folder, const std::function<bool(const fs::path::string_type&)>& wanted,
                 const std::function<bool(const ListedEntry&)>& visit) {
  DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return;
  const int folderFd = dirfd(listing);
  while (const dirent* found = readdir(listing)) {
    const fs::path::string_type name(found->d_name);
    if (!wanted(name)) continue;
    // A status of the name itself, never what a link there leads to; nothing is opened.
    struct stat status {};
    if (fstatat(folderFd, found->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    ListedEntry entry;
    entry.name = name;
    entry.maybePlain = S_ISREG(status.st_mode);
    entry.written = WrittenAt(status);
    if (!visit(entry)) break;
  }
  closedir(listing);
}

bool NamesAreCountedInBytes() { return true; }

bool PathFits(const fs::path& file) {
  if (file.native().size() >= PATH_MAX) return false;
  for (const fs::path& name : file) {
    if (name.native().size() > NAME_MAX) return false;
  }
  return true;
}

std::uint64_t UnpredictableNumber() {
  std::uint64_t number = 0;
  ssize_t got = 0;
  do {
    got = getrandom(&number, sizeof number, 0);
  } while (got < 0 && errno == EINTR);
  // Eight bytes are always had at once from the call; a kernel without it gets the library's generator.
  if (got == static_cast<ssize_t>(sizeof number)) return number;
  std::random_device generator;
  return (std::uint64_t{generator()} << 32) | generator();
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace galemetr::platform_files
