// The cryptography (libcrypto), QR code (libqrencode) and zip (libminizip) functions the app
// calls, each handing the call to its library, opened the first time one of its functions runs.
// The executable does not name these libraries: a launch would load and relocate each before
// main, though none is needed for the first frame, and each lengthens the symbol lookups of the
// libraries opened after them (GTK's renderer among them). libcrypto is mostly loaded by then
// anyway, under the network library on its own thread.

#include "OnDemandLibrary.h"

#include <minizip/unzip.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <qrencode.h>

namespace {

using pellak::OnDemandLibrary;

OnDemandLibrary crypto("libcrypto.so.3");
OnDemandLibrary qrencode("libqrencode.so.4");
OnDemandLibrary minizip("libminizip.so.1");

} // namespace

// Defines NAME with the declared signature, handing the call to the library's function (looked up
// once). The definitions are the executable's own: not exported, so that the libraries loaded
// later (the network library's TLS under libcrypto) keep calling their own.
#define PELLAK_ON_DEMAND(LIBRARY, RESULT, NAME, PARAMETERS, ARGUMENTS)                                       \
    __attribute__((visibility("hidden"))) RESULT NAME PARAMETERS {                                           \
        static const auto call = reinterpret_cast<decltype(&NAME)>(LIBRARY.function(#NAME));                 \
        return call ARGUMENTS;                                                                               \
    }

extern "C" {

PELLAK_ON_DEMAND(crypto, EVP_CIPHER_CTX*, EVP_CIPHER_CTX_new, (void), ())
PELLAK_ON_DEMAND(crypto, void, EVP_CIPHER_CTX_free, (EVP_CIPHER_CTX * c), (c))
PELLAK_ON_DEMAND(crypto, int, EVP_CIPHER_CTX_set_padding, (EVP_CIPHER_CTX * c, int pad), (c, pad))
PELLAK_ON_DEMAND(crypto, int, EVP_CipherInit_ex,
                 (EVP_CIPHER_CTX * ctx, const EVP_CIPHER* cipher, ENGINE* impl, const unsigned char* key,
                  const unsigned char* iv, int enc),
                 (ctx, cipher, impl, key, iv, enc))
PELLAK_ON_DEMAND(crypto, int, EVP_CipherUpdate,
                 (EVP_CIPHER_CTX * ctx, unsigned char* out, int* outl, const unsigned char* in, int inl),
                 (ctx, out, outl, in, inl))
PELLAK_ON_DEMAND(crypto, int, EVP_CipherFinal_ex, (EVP_CIPHER_CTX * ctx, unsigned char* outm, int* outl),
                 (ctx, outm, outl))
PELLAK_ON_DEMAND(crypto, int, EVP_EncodeBlock, (unsigned char* t, const unsigned char* f, int n), (t, f, n))
PELLAK_ON_DEMAND(crypto, int, EVP_DecodeBlock, (unsigned char* t, const unsigned char* f, int n), (t, f, n))
PELLAK_ON_DEMAND(crypto, int, EVP_Digest,
                 (const void* data, size_t count, unsigned char* md, unsigned int* size, const EVP_MD* type,
                  ENGINE* impl),
                 (data, count, md, size, type, impl))
PELLAK_ON_DEMAND(crypto, EVP_MD*, EVP_MD_fetch,
                 (OSSL_LIB_CTX * ctx, const char* algorithm, const char* properties),
                 (ctx, algorithm, properties))
PELLAK_ON_DEMAND(crypto, const EVP_MD*, EVP_md5, (void), ())
PELLAK_ON_DEMAND(crypto, const EVP_MD*, EVP_sha1, (void), ())
PELLAK_ON_DEMAND(crypto, const EVP_CIPHER*, EVP_aes_128_cbc, (void), ())
PELLAK_ON_DEMAND(crypto, const EVP_CIPHER*, EVP_aes_256_cbc, (void), ())
PELLAK_ON_DEMAND(crypto, EVP_PKEY_CTX*, EVP_PKEY_CTX_new, (EVP_PKEY * pkey, ENGINE* e), (pkey, e))
PELLAK_ON_DEMAND(crypto, void, EVP_PKEY_CTX_free, (EVP_PKEY_CTX * ctx), (ctx))
PELLAK_ON_DEMAND(crypto, int, EVP_PKEY_CTX_set_rsa_padding, (EVP_PKEY_CTX * ctx, int pad_mode),
                 (ctx, pad_mode))
PELLAK_ON_DEMAND(crypto, int, EVP_PKEY_encrypt_init, (EVP_PKEY_CTX * ctx), (ctx))
PELLAK_ON_DEMAND(crypto, int, EVP_PKEY_encrypt,
                 (EVP_PKEY_CTX * ctx, unsigned char* out, size_t* outlen, const unsigned char* in,
                  size_t inlen),
                 (ctx, out, outlen, in, inlen))
PELLAK_ON_DEMAND(crypto, void, EVP_PKEY_free, (EVP_PKEY * pkey), (pkey))
PELLAK_ON_DEMAND(crypto, int, EVP_PKEY_get_base_id, (const EVP_PKEY* pkey), (pkey))
PELLAK_ON_DEMAND(crypto, int, EVP_PKEY_get_size, (const EVP_PKEY* pkey), (pkey))
PELLAK_ON_DEMAND(crypto, EVP_PKEY*, d2i_PUBKEY, (EVP_PKEY * *a, const unsigned char** in, long len),
                 (a, in, len))
PELLAK_ON_DEMAND(crypto, EVP_PKEY*, d2i_PublicKey,
                 (int type, EVP_PKEY** a, const unsigned char** pp, long length), (type, a, pp, length))

PELLAK_ON_DEMAND(qrencode, QRcode*, QRcode_encodeData,
                 (int size, const unsigned char* data, int version, QRecLevel level),
                 (size, data, version, level))
PELLAK_ON_DEMAND(qrencode, void, QRcode_free, (QRcode * qrcode), (qrcode))

PELLAK_ON_DEMAND(minizip, unzFile, unzOpen64, (const void* path), (path))
PELLAK_ON_DEMAND(minizip, int, unzClose, (unzFile file), (file))
PELLAK_ON_DEMAND(minizip, int, unzGetGlobalInfo64, (unzFile file, unz_global_info64* pglobal_info),
                 (file, pglobal_info))
PELLAK_ON_DEMAND(minizip, int, unzGoToFirstFile, (unzFile file), (file))
PELLAK_ON_DEMAND(minizip, int, unzGoToNextFile, (unzFile file), (file))
PELLAK_ON_DEMAND(minizip, int, unzGetCurrentFileInfo64,
                 (unzFile file, unz_file_info64* pfile_info, char* szFileName, uLong fileNameBufferSize,
                  void* extraField, uLong extraFieldBufferSize, char* szComment, uLong commentBufferSize),
                 (file, pfile_info, szFileName, fileNameBufferSize, extraField, extraFieldBufferSize,
                  szComment, commentBufferSize))
PELLAK_ON_DEMAND(minizip, ZPOS64_T, unzGetCurrentFileZStreamPos64, (unzFile file), (file))
PELLAK_ON_DEMAND(minizip, int, unzOpenCurrentFile, (unzFile file), (file))
PELLAK_ON_DEMAND(minizip, int, unzReadCurrentFile, (unzFile file, voidp buf, unsigned len), (file, buf, len))
PELLAK_ON_DEMAND(minizip, int, unzCloseCurrentFile, (unzFile file), (file))

} // extern "C"
