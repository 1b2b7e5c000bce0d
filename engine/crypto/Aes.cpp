/*
 * Encrypts a whole buffer in one call, with a fresh OpenSSL context each time. Sizes are checked
 * before OpenSSL sees any pointer, and each failure leaves through Fail, which fills the error
 * text if the caller wants it. The IV is not part of the output, so whoever decrypts must get it
 * separately.
 */
#include "engine/crypto/Aes.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>

namespace engine {
namespace {

// Lets unique_ptr free the context on every return path, early failures included.
struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

std::optional<std::vector<std::uint8_t>> Fail(std::string* error, const char* text) {
  if (error) *error = text;
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> Aes256CbcEncrypt(std::span<const std::uint8_t> key,
                                                          std::span<const std::uint8_t> iv,
                                                          std::span<const std::uint8_t> plaintext,
                                                          std::string* error) {
  if (key.size() != kAes256KeyBytes) return Fail(error, "AES-256 needs a 32-byte key");
  if (iv.size() != kAesBlockBytes) return Fail(error, "AES-CBC needs a 16-byte IV");
  // EVP takes int lengths; leaving room for one block keeps written + last within int as well.
  if (plaintext.size() > static_cast<std::size_t>(INT_MAX) - kAesBlockBytes) return Fail(error, "AES input too large");

  std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return Fail(error, "AES context allocation failed");
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) != 1) {
    return Fail(error, "AES initialisation failed");
  }
  // PKCS7 padding is EVP's default; set it anyway, the token format depends on it.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 1);

  // Padding adds 1 to 16 bytes, so one extra block is enough: 16 bytes become 32, and so do 20.
  std::vector<std::uint8_t> out(plaintext.size() + kAesBlockBytes);
  int written = 0;
  if (EVP_EncryptUpdate(ctx.get(), out.data(), &written, plaintext.data(), static_cast<int>(plaintext.size())) != 1) {
    return Fail(error, "AES encryption failed");
  }
  int last = 0;
  if (EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &last) != 1) return Fail(error, "AES encryption failed");
  // For 20 bytes the buffer holds 36; the update writes 16 and the final call 16, so it is cut to
  // 32.
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

}  // namespace engine
