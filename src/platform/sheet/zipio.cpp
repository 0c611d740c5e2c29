#include "platform/sheet/zipio.h"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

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
// A part's pieces handed to the zip as it packs them, so that a large part is
// never held whole.
struct PieceSource {
  const std::function<void(std::string&)>* pieces = nullptr;
  std::string piece;
  size_t at = 0;
  bool done = false;
  zip_error_t error;
  ~PieceSource() { zip_error_fini(&error); }

  static zip_int64_t call(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* s = static_cast<PieceSource*>(self);
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        s->piece.clear();
        s->at = 0;
        s->done = false;
        return 0;
      case ZIP_SOURCE_READ: {
        auto* out = static_cast<char*>(data);
        zip_uint64_t n = 0;
        try {
          while (n < len) {
            if (s->at == s->piece.size()) {
              if (s->done) break;
              s->piece.clear();
              s->at = 0;
              (*s->pieces)(s->piece);
              if (s->piece.empty()) {
                s->done = true;
                break;
              }
            }
            const size_t k = std::min<size_t>(len - n, s->piece.size() - s->at);
            std::memcpy(out + n, s->piece.data() + s->at, k);
            s->at += k;
            n += k;
          }
        } catch (...) {
          zip_error_set(&s->error, ZIP_ER_MEMORY, 0);
          return -1;
        }
        return static_cast<zip_int64_t>(n);
      }
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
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

}  // namespace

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

void WritePackage(const std::string& path, const std::vector<Part>& parts) {
  const std::string tmp = path + ".part";
  std::error_code ec;
  fs::remove(tmp, ec);
  int code = 0;
  zip_t* za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!za) throw SheetError("The workbook " + path + " cannot be written: " + zipErrorText(code) + ".");
  // The streamed parts' sources live until the package is closed.
  std::vector<std::unique_ptr<PieceSource>> streams;
  auto fail = [&](const std::string& why) {
    zip_discard(za);
    fs::remove(tmp, ec);
    throw SheetError("The workbook " + path + " cannot be written: " + why + ".");
  };
  for (const Part& p : parts) {
    if (!p.name.empty() && p.name.back() == '/') {
      if (zip_dir_add(za, p.name.c_str(), ZIP_FL_ENC_UTF_8) < 0) fail(zip_strerror(za));
      continue;
    }
    zip_source_t* src = nullptr;
    if (p.pieces) {
      auto s = std::make_unique<PieceSource>();
      s->pieces = &p.pieces;
      zip_error_init(&s->error);
      src = zip_source_function(za, &PieceSource::call, s.get());
      streams.push_back(std::move(s));
    } else {
      src = zip_source_buffer(za, p.data.data(), p.data.size(), 0);
    }
    if (!src) fail(zip_strerror(za));
    const zip_int64_t index = zip_file_add(za, p.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(src);
      fail(zip_strerror(za));
    }
    // A large sheet is packed at the fastest level: a year of rows in a moment.
    if ((p.pieces || p.data.size() > (1u << 20)) && zip_set_file_compression(za, index, ZIP_CM_DEFLATE, 1) < 0)
      fail(zip_strerror(za));
  }
  if (zip_close(za) != 0) fail(zip_strerror(za));
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    throw SheetError("The workbook " + path + " cannot be written: " + ec.message() + ".");
  }
}

}  // namespace tv::sheet::detail
