#include "platform/sheet/zipio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sched.h>
#include <unistd.h>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zip.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <atomic>
#include <mutex>
#include <memory>
#include <random>
#include <system_error>
#include <thread>

#include "platform/runtime/filelock.h"
#include "platform/sheet/sheet.h"

namespace tv::sheet::detail {

namespace fs = std::filesystem;

namespace {
std::string zipErrorText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string s = zip_error_strerror(&e);
  zip_error_fini(&e);
  return s;
}
// A large part deflated here, a stretch at a time on several threads, each
// stretch ending on a byte boundary so that they join into one stream, which
// a last empty block ends.
struct Deflated {
  std::vector<std::string> pieces;  // the raw deflate stream, stretch by stretch
  uint64_t packed = 0;  // the stream's length
  uint64_t size = 0;  // of the part unpacked
  uint32_t crc = 0;
};

constexpr size_t kStretch = size_t(1) << 20;
// A final block of fixed codes holding nothing: the end of the stream.
constexpr char kStreamEnd[] = {0x03, 0x00};

struct Stretch {
  std::string data;
  uint32_t crc = 0;
  size_t size = 0;
};

// One packing thread's buffers, kept from one stretch to the next.
class Packer {
 public:
  Packer() : level_(ISAL_DEF_LVL1_DEFAULT) { text_.reserve(2 * kStretch); }
  Packer(const Packer&) = delete;
  Packer& operator=(const Packer&) = delete;

  Text& text() { return text_; }
  // Packs text() at the fastest level, as large sheets are packed (a year of
  // rows in a moment), ending on a byte boundary.
  Stretch pack() {
    Stretch out;
    out.size = text_.size();
    if (out.size > UINT32_MAX / 2) throw SheetError("a part could not be packed");
    const auto* in = reinterpret_cast<const uint8_t*>(text_.data());
    out.crc = crc32_gzip_refl(0, in, out.size);
    // Text that does not shrink is stored: 5 bytes a block of 64 KiB.
    const size_t bound = out.size + out.size / 1024 + 1024;
    if (packed_.size() < bound) packed_.resize(bound);
    isal_zstream z;
    isal_deflate_stateless_init(&z);
    z.level = 1;
    z.level_buf = level_.data();
    z.level_buf_size = uint32_t(level_.size());
    z.flush = FULL_FLUSH;
    z.end_of_stream = 0;
    z.next_in = const_cast<uint8_t*>(in);
    z.avail_in = uint32_t(out.size);
    z.next_out = packed_.data();
    z.avail_out = uint32_t(packed_.size());
    if (isal_deflate_stateless(&z) != COMP_OK || z.avail_in != 0) throw SheetError("a part could not be packed");
    out.data.assign(reinterpret_cast<const char*>(packed_.data()), packed_.size() - z.avail_out);
    return out;
  }

 private:
  Text text_;
  std::vector<uint8_t> level_;
  std::vector<uint8_t, rt::BigAllocator<uint8_t>> packed_;
};

Deflated deflatePart(const Part& p) {
  const size_t count = std::max<size_t>(1, p.stretch ? p.stretches : (p.data.size() + kStretch - 1) / kStretch);
  const unsigned workers = Workers(count);
  // The stretches are written (when the part is written in stretches) and
  // packed by a few threads, each taking the next one not yet taken; joined
  // in their order.
  std::vector<Stretch> done(count);
  std::atomic<size_t> next{0};
  std::mutex failed;
  std::exception_ptr error;
  auto work = [&] {
    try {
      Packer packer;
      for (size_t i; (i = next++) < count;) {
        Text& text = packer.text();
        text.clear();
        if (p.stretch) p.stretch(i, text);
        else if (i * kStretch < p.data.size()) text.append(p.data, i * kStretch, kStretch);
        done[i] = packer.pack();
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(failed);
      if (!error) error = std::current_exception();
      next = count;
    }
  };
  {
    std::vector<std::jthread> threads;
    for (unsigned t = 1; t < workers; ++t) threads.emplace_back(work);
    work();
  }
  if (error) std::rethrow_exception(error);
  Deflated d;
  d.pieces.reserve(count);
  for (Stretch& s : done) {
    d.crc = d.size == 0 ? s.crc : uint32_t(crc32_combine(d.crc, s.crc, z_off_t(s.size)));
    d.size += s.size;
    d.packed += s.data.size();
    d.pieces.push_back(std::move(s.data));
  }
  d.pieces.emplace_back(kStreamEnd, sizeof kStreamEnd);
  d.packed += sizeof kStreamEnd;
  return d;
}

// Deflated data handed to the zip as it stands, with its size and check sum.
struct DeflatedSource {
  const Deflated* d = nullptr;
  size_t piece = 0, at = 0;  // where the next read starts
  zip_error_t error;
  ~DeflatedSource() { zip_error_fini(&error); }

  static zip_int64_t call(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* s = static_cast<DeflatedSource*>(self);
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        s->piece = s->at = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        size_t n = 0;
        auto* out = static_cast<char*>(data);
        while (n < len && s->piece < s->d->pieces.size()) {
          const std::string& p = s->d->pieces[s->piece];
          const size_t k = std::min<size_t>(len - n, p.size() - s->at);
          std::memcpy(out + n, p.data() + s->at, k);
          n += k;
          s->at += k;
          if (s->at == p.size()) ++s->piece, s->at = 0;
        }
        return static_cast<zip_int64_t>(n);
      }
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        st->size = s->d->size;
        st->comp_size = s->d->packed;
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = s->d->crc;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, len);
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};


// Scratch files: "<target>.part" and digits beside the target, made new (never
// an existing file), and marked as being written by a lock on their first
// byte, held while the descriptor stays open. One left by an export that was
// cut short (the program killed) carries no lock and the next write removes it.
constexpr const char* kScratchMark = ".part";

std::function<void(const std::string&)>& scratchHook() {
  static std::function<void(const std::string&)> h;
  return h;
}
std::function<void(const std::string&)>& madeHook() {
  static std::function<void(const std::string&)> h;
  return h;
}

int makeScratch(const std::string& target, std::string& scratch) {
  std::random_device rd;
  for (int attempt = 0; attempt < 20; ++attempt) {
    scratch = target + kScratchMark + std::to_string(rd() % 1000000);
    const int fd = ::open(scratch.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    if (madeHook()) madeHook()(scratch);
    // Another write's sweep may have come between the making and the mark:
    // a file it holds or has removed is left to it, and another name taken.
    struct stat sb {};
    const bool marked = rt::TryLockFirstByte(fd);
    if ((!marked && (errno == EAGAIN || errno == EACCES)) || (::fstat(fd, &sb) == 0 && sb.st_nlink == 0)) {
      ::close(fd);
      continue;
    }
    return fd;
  }
  return -1;
}

// Removes the workbooks' scratch files in `dir` that no running write holds.
void removeStaleScratch(const fs::path& dir) {
  const std::string mark = std::string(".xlsx") + kScratchMark;
  std::error_code ec;
  for (fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const size_t at = name.rfind(mark);
    if (at == std::string::npos || at == 0 || at + mark.size() == name.size()) continue;
    if (name.find_first_not_of("0123456789", at + mark.size()) != std::string::npos) continue;
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const int fd = ::open(it->path().c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (rt::TryLockFirstByte(fd)) ::unlink(it->path().c_str());
    ::close(fd);
  }
}

// Gives `scratch` the name `path` only while no file holds it: false when
// one does (it is left as it is). Where the file system cannot refuse a
// rename, a second name is made and the scratch name dropped; where it has
// no second names either, the name is looked at just before the rename.
bool placeNew(const std::string& scratch, const std::string& path) {
  const auto cannot = [&path] {
    return SheetError("The workbook " + path + " cannot be written: " + std::strerror(errno) + ".");
  };
  if (::renameat2(AT_FDCWD, scratch.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) throw cannot();
  if (::link(scratch.c_str(), path.c_str()) == 0) {
    ::unlink(scratch.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  if (errno != EPERM && errno != ENOTSUP) throw cannot();
  struct stat sb {};
  if (::lstat(path.c_str(), &sb) == 0) return false;
  if (::rename(scratch.c_str(), path.c_str()) != 0) throw cannot();
  return true;
}

// Writes the package held in `memory` to a scratch file beside `path`, which
// then takes the target's name (unless `replace` is false and a file holds it
// by then: false); a failure removes it.
bool writeOut(zip_source_t* memory, const std::string& path, bool replace) {
  const auto cannot = [&path](const std::string& why) {
    return SheetError("The workbook " + path + " cannot be written: " + why + ".");
  };
  std::string scratch;
  const int fd = makeScratch(path, scratch);
  if (fd < 0) throw cannot(std::strerror(errno));
  struct Scratch {
    int fd;
    const std::string& name;
    bool kept = false;
    ~Scratch() {
      ::close(fd);
      if (!kept) ::unlink(name.c_str());
    }
  } out{fd, scratch};
  if (zip_source_open(memory) < 0) throw cannot(zip_error_strerror(zip_source_error(memory)));
  std::vector<char> buf(size_t(1) << 20);
  bool first = true;
  for (;;) {
    const zip_int64_t n = zip_source_read(memory, buf.data(), buf.size());
    if (n < 0) {
      zip_source_close(memory);
      throw cannot(zip_error_strerror(zip_source_error(memory)));
    }
    if (n == 0) break;
    for (zip_int64_t done = 0; done < n;) {
      const ssize_t w = ::write(fd, buf.data() + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        const std::string why = std::strerror(errno);
        zip_source_close(memory);
        throw cannot(why);
      }
      done += w;
    }
    if (first && scratchHook()) scratchHook()(scratch);
    first = false;
  }
  zip_source_close(memory);
  // On the disk before it takes the name, and the name after: a power cut
  // soon after leaves the workbook whole, not an empty file under its name.
  if (::fsync(fd) != 0) throw cannot(std::strerror(errno));
  if (replace) {
    std::error_code ec;
    fs::rename(scratch, path, ec);
    if (ec) throw cannot(ec.message());
  } else if (!placeNew(scratch, path)) {
    return false;
  }
  out.kept = true;
  const fs::path folder = fs::path(path).has_parent_path() ? fs::path(path).parent_path() : fs::path(".");
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace

unsigned Workers(size_t jobs) {
  cpu_set_t set;
  CPU_ZERO(&set);
  int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : int(std::thread::hardware_concurrency());
  cpus = std::clamp(cpus, 1, 3);
  return unsigned(std::min<size_t>(std::max<size_t>(jobs, 1), size_t(cpus)));
}

std::vector<Part> ReadPackage(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) throw SheetError("The workbook " + path + " is missing.");
  int code = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!za) throw SheetError("The workbook " + path + " cannot be opened: " + zipErrorText(code) + ".");
  std::vector<Part> parts;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    zip_file_t* f = nullptr;
    Part p;
    bool ok = zip_stat_index(za, i, 0, &st) == 0 && (st.valid & ZIP_STAT_NAME) && (st.valid & ZIP_STAT_SIZE);
    if (ok) {
      p.name = st.name;
      p.data.resize(st.size);
      f = zip_fopen_index(za, i, 0);
      ok = f != nullptr;
    }
    if (ok && st.size > 0) ok = zip_fread(f, p.data.data(), st.size) == static_cast<zip_int64_t>(st.size);
    if (f) zip_fclose(f);
    if (!ok) {
      const std::string why = zip_strerror(za);
      zip_discard(za);
      throw SheetError("The workbook " + path + " cannot be read: " + why + ".");
    }
    parts.push_back(std::move(p));
  }
  zip_discard(za);
  return parts;
}

bool WritePackage(const std::string& path, const std::vector<Part>& parts, bool replace) {
  const fs::path target(path);
  removeStaleScratch(target.has_parent_path() ? target.parent_path() : fs::path("."));
  // The package is made in memory, then written to a scratch file of ours.
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* za = memory ? zip_open_from_source(memory, ZIP_TRUNCATE, &error) : nullptr;
  if (!za) {
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    if (memory) zip_source_free(memory);
    throw SheetError("The workbook " + path + " cannot be written: " + why + ".");
  }
  zip_error_fini(&error);
  zip_source_keep(memory);
  struct Memory {
    zip_source_t* src;
    ~Memory() { zip_source_free(src); }
  } held{memory};
  // The large parts are packed here beforehand; their sources live until the
  // package is closed.
  std::vector<std::unique_ptr<Deflated>> packed;
  std::vector<std::unique_ptr<DeflatedSource>> sources;
  auto fail = [&](const std::string& why) {
    zip_discard(za);
    throw SheetError("The workbook " + path + " cannot be written: " + why + ".");
  };
  for (const Part& p : parts) {
    if (!p.name.empty() && p.name.back() == '/') {
      if (zip_dir_add(za, p.name.c_str(), ZIP_FL_ENC_UTF_8) < 0) fail(zip_strerror(za));
      continue;
    }
    zip_source_t* src = nullptr;
    if (p.stretch || p.data.size() > kStretch) {
      try {
        packed.push_back(std::make_unique<Deflated>(deflatePart(p)));
      } catch (const std::exception& e) {
        fail(e.what());
      }
      auto s = std::make_unique<DeflatedSource>();
      s->d = packed.back().get();
      zip_error_init(&s->error);
      src = zip_source_function(za, &DeflatedSource::call, s.get());
      sources.push_back(std::move(s));
    } else {
      src = zip_source_buffer(za, p.data.data(), p.data.size(), 0);
    }
    if (!src) fail(zip_strerror(za));
    const zip_int64_t index = zip_file_add(za, p.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(src);
      fail(zip_strerror(za));
    }
  }
  if (zip_close(za) != 0) fail(zip_strerror(za));
  return writeOut(memory, path, replace);
}

namespace testing {
void onScratchWritten(std::function<void(const std::string&)> f) { scratchHook() = std::move(f); }
void onScratchMade(std::function<void(const std::string&)> f) { madeHook() = std::move(f); }
}  // namespace testing

}  // namespace tv::sheet::detail
