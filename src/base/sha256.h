// SHA-256 (FIPS 180-4), small and without set-up cost: the completion cache key hashes the API
// key on every TAB, and the self-update checks the checksum of a downloaded archive.
//
//   Sha256 hash;
//   hash.Update(first_chunk);
//   hash.Update(second_chunk);
//   std::string hex = hash.HexDigest();   // 64 lower-case hex digits
//
//   Sha256Hex("abc") == "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace trovik {

class Sha256 {
 public:
  Sha256();
  void Update(std::string_view data);
  void Update(const void* data, std::size_t size);
  // The digest of everything given so far. The object is finished afterwards: further Update
  // calls are a programming error.
  std::array<uint8_t, 32> Digest();
  std::string HexDigest();

 private:
  void Block(const uint8_t* block);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes
};

// The hex digest of data in one call.
std::string Sha256Hex(std::string_view data);

}  // namespace trovik
