#include "skills/zip_writer.h"

#include <zlib.h>

#include <limits>
#include <utility>

#include "base/error.h"

namespace trovik::skills {
namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint16_t kVersionNeeded = 20;              // 2.0: deflate
constexpr uint16_t kVersionMadeBy = (3 << 8) | 20;   // Unix, 2.0: the mode below counts
constexpr uint16_t kMethodDeflate = 8;
constexpr uint32_t kUnixFileMode = 0100644;          // a regular file, rw-r--r--
constexpr uint64_t kMax32 = std::numeric_limits<uint32_t>::max();

void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xffff));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

// The raw deflate stream of data (no zlib or gzip wrapper, as zip stores it).
std::string Deflate(std::string_view data) {
  z_stream zs{};
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw Error("deflate: initialisation failed");
  }
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  if (status != Z_STREAM_END) throw Error("deflate: stream did not end");
  return out;
}

}  // namespace

// The fields that the local header and the central directory record share, from the version
// needed to extract up to the extra field length.
void ZipWriter::PutSharedFields(std::string& out, const Entry& e) {
  Put16(out, kVersionNeeded);
  Put16(out, 0);  // flags: sizes known up front, so no data descriptor
  Put16(out, kMethodDeflate);
  Put16(out, 0);  // modification time
  Put16(out, 0);  // modification date
  Put32(out, e.crc);
  Put32(out, e.compressed_size);
  Put32(out, e.size);
  Put16(out, static_cast<uint16_t>(e.name.size()));
  Put16(out, 0);  // extra field length
}

void ZipWriter::AddEntry(std::string_view name, std::string_view data) {
  const std::string context = "creating zip entry " + std::string(name);
  if (name.empty()) throw Error(context, Error("empty entry name"));
  if (name.size() > std::numeric_limits<uint16_t>::max()) {
    throw Error(context, Error("entry name too long"));
  }
  for (const Entry& e : entries_) {
    if (e.name == name) throw Error(context, Error("duplicate entry name"));
  }
  if (entries_.size() >= std::numeric_limits<uint16_t>::max()) {
    throw Error(context, Error("too many entries"));
  }

  std::string compressed;
  try {
    // zlib takes 32-bit lengths; bigger entries need the 64-bit format anyway.
    if (data.size() > kMax32) throw Error("entry too large");
    compressed = Deflate(data);
  } catch (const Error& e) {
    throw Error("writing zip entry " + std::string(name), e);
  }
  if (out_.size() > kMax32 || compressed.size() > kMax32) {
    throw Error("writing zip entry " + std::string(name), Error("archive too large"));
  }

  Entry entry{.name = std::string(name),
              .crc = static_cast<uint32_t>(
                  crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                        static_cast<uInt>(data.size()))),
              .compressed_size = static_cast<uint32_t>(compressed.size()),
              .size = static_cast<uint32_t>(data.size()),
              .offset = static_cast<uint32_t>(out_.size())};

  Put32(out_, kLocalHeaderSignature);
  PutSharedFields(out_, entry);
  out_.append(name);
  out_.append(compressed);
  entries_.push_back(std::move(entry));
}

std::string ZipWriter::Finish() {
  const uint64_t directory_offset = out_.size();
  std::string directory;
  for (const Entry& e : entries_) {
    Put32(directory, kCentralHeaderSignature);
    Put16(directory, kVersionMadeBy);
    PutSharedFields(directory, e);
    Put16(directory, 0);  // comment length
    Put16(directory, 0);  // disk number
    Put16(directory, 0);  // internal attributes
    Put32(directory, kUnixFileMode << 16);
    Put32(directory, e.offset);
    directory.append(e.name);
  }
  if (directory_offset > kMax32 || directory.size() > kMax32) {
    throw Error("closing zip", Error("archive too large"));
  }

  std::string out = std::move(out_);
  out.append(directory);
  Put32(out, kEndSignature);
  Put16(out, 0);  // this disk
  Put16(out, 0);  // disk of the central directory
  Put16(out, static_cast<uint16_t>(entries_.size()));
  Put16(out, static_cast<uint16_t>(entries_.size()));
  Put32(out, static_cast<uint32_t>(directory.size()));
  Put32(out, static_cast<uint32_t>(directory_offset));
  Put16(out, 0);  // comment length
  out_.clear();
  entries_.clear();
  return out;
}

}  // namespace trovik::skills
