// The cryptography (libcrypto), QR code (libqrencode), zip (libminizip) and ICU's i18n
// (libicui18n: dates, time zones, calendars, regular expressions, collation, transliteration)
// functions the app calls, each handing the call to its library, opened the first time one of its
// functions runs. The executable does not name these libraries: a launch would load and relocate
// each before main, though none is needed for the first frame, and each lengthens the symbol
// lookups of the libraries opened after them (GTK's renderer among them). libcrypto is mostly
// loaded by then anyway, under the network library on its own thread.

#include "OnDemandLibrary.h"

#include <minizip/unzip.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <qrencode.h>
#include <unicode/uversion.h>

#include <cstdint>

namespace {

using pellak::OnDemandLibrary;

OnDemandLibrary crypto("libcrypto.so.3");
OnDemandLibrary qrencode("libqrencode.so.4");
OnDemandLibrary minizip("libminizip.so.1");

#define PELLAK_TEXT(X) #X
#define PELLAK_VERSION_TEXT(X) PELLAK_TEXT(X)
OnDemandLibrary icuI18n("libicui18n.so." PELLAK_VERSION_TEXT(U_ICU_VERSION_MAJOR_NUM));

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

// ICU's i18n functions the kit calls are C++ members: each is defined here under the name the
// compiler gives it (ICU's version is part of every name), as a function of the same arguments in
// the same registers, the object first. Where a function returns an object, the place for it comes
// first, before the object: as x86-64 passes them, so only there. A function of the library used
// anywhere in the app and missing here makes the executable name the library again (the launch
// then loads it, and the app still works).
#if defined(__x86_64__) && defined(__linux__)

#define PELLAK_ICU_NAME(PREFIX, REST) PREFIX "6icu_" PELLAK_VERSION_TEXT(U_ICU_VERSION_MAJOR_NUM) REST
#define PELLAK_ICU_ON_DEMAND(PREFIX, REST, RESULT, ID, PARAMETERS, ARGUMENTS)                                \
    extern "C" RESULT ID PARAMETERS __asm__(PELLAK_ICU_NAME(PREFIX, REST));                                  \
    extern "C" __attribute__((visibility("hidden"))) RESULT ID PARAMETERS {                                  \
        static const auto call =                                                                             \
            reinterpret_cast<decltype(&ID)>(icuI18n.function(PELLAK_ICU_NAME(PREFIX, REST)));                \
        return call ARGUMENTS;                                                                               \
    }
// A member function (the object first); a const one; a function of the class (no object).
#define PELLAK_ICU_MEMBER(REST, RESULT, ID, PARAMETERS, ARGUMENTS)                                           \
    PELLAK_ICU_ON_DEMAND("_ZN", REST, RESULT, ID, PARAMETERS, ARGUMENTS)
#define PELLAK_ICU_CONST(REST, RESULT, ID, PARAMETERS, ARGUMENTS)                                            \
    PELLAK_ICU_ON_DEMAND("_ZNK", REST, RESULT, ID, PARAMETERS, ARGUMENTS)

namespace {
using Object = void*;
using Item = const void*; // an argument by reference or pointer
using Status = void*;     // UErrorCode&
} // namespace

// Dates and calendars.
PELLAK_ICU_MEMBER("16SimpleDateFormatC1ERKNS_13UnicodeStringERKNS_6LocaleER10UErrorCode", void,
                  pellakIcuSimpleDateFormatMake, (Object self, Item pattern, Item locale, Status status),
                  (self, pattern, locale, status))
PELLAK_ICU_CONST("10DateFormat5parseERKNS_13UnicodeStringERNS_13ParsePositionE", double, pellakIcuDateParse,
                 (Object self, Item text, Object position), (self, text, position))
PELLAK_ICU_CONST("10DateFormat6formatEdRNS_13UnicodeStringE", void*, pellakIcuDateFormat,
                 (Object self, double date, Object appendTo), (self, date, appendTo))
PELLAK_ICU_MEMBER("17GregorianCalendarC1ERKNS_6LocaleER10UErrorCode", void, pellakIcuGregorianMake,
                  (Object self, Item locale, Status status), (self, locale, status))
PELLAK_ICU_MEMBER("8Calendar10setLenientEa", void, pellakIcuCalendarSetLenient, (Object self, std::int8_t on),
                  (self, on))
PELLAK_ICU_MEMBER("8Calendar11setTimeZoneERKNS_8TimeZoneE", void, pellakIcuCalendarSetZone,
                  (Object self, Item zone), (self, zone))
PELLAK_ICU_MEMBER("8Calendar15setTimeInMillisEdR10UErrorCode", void, pellakIcuCalendarSetTime,
                  (Object self, double millis, Status status), (self, millis, status))
PELLAK_ICU_MEMBER("8Calendar17setFirstDayOfWeekE19UCalendarDaysOfWeek", void, pellakIcuCalendarSetFirstDay,
                  (Object self, int day), (self, day))
PELLAK_ICU_MEMBER("8Calendar25setMinimalDaysInFirstWeekEh", void, pellakIcuCalendarSetMinimalDays,
                  (Object self, std::uint8_t days), (self, days))
PELLAK_ICU_MEMBER("8Calendar3setE19UCalendarDateFieldsi", void, pellakIcuCalendarSet,
                  (Object self, int field, std::int32_t value), (self, field, value))
PELLAK_ICU_MEMBER("8Calendar5clearEv", void, pellakIcuCalendarClear, (Object self), (self))
PELLAK_ICU_CONST("8Calendar15getTimeInMillisER10UErrorCode", double, pellakIcuCalendarTime,
                 (Object self, Status status), (self, status))
PELLAK_ICU_CONST("8Calendar3getE19UCalendarDateFieldsR10UErrorCode", std::int32_t, pellakIcuCalendarGet,
                 (Object self, int field, Status status), (self, field, status))

// Time zones.
PELLAK_ICU_MEMBER("14SimpleTimeZoneC1EiRKNS_13UnicodeStringE", void, pellakIcuSimpleZoneMake,
                  (Object self, std::int32_t rawOffset, Item id), (self, rawOffset, id))
PELLAK_ICU_MEMBER("8TimeZone10getUnknownEv", const void*, pellakIcuZoneUnknown, (), ())
PELLAK_ICU_MEMBER("8TimeZone14createTimeZoneERKNS_13UnicodeStringE", void*, pellakIcuZoneNamed, (Item id),
                  (id))
PELLAK_ICU_MEMBER("8TimeZone18detectHostTimeZoneEv", void*, pellakIcuZoneOfHost, (), ())

// Regular expressions.
PELLAK_ICU_MEMBER("12RegexPattern7compileERKNS_13UnicodeStringEjR11UParseErrorR10UErrorCode", void*,
                  pellakIcuRegexCompile,
                  (Item pattern, std::uint32_t flags, Object parseError, Status status),
                  (pattern, flags, parseError, status))
PELLAK_ICU_MEMBER("12RegexPatternD0Ev", void, pellakIcuRegexPatternDelete, (Object self), (self))
PELLAK_ICU_CONST("12RegexPattern7matcherER10UErrorCode", void*, pellakIcuRegexMatcher,
                 (Object self, Status status), (self, status))
PELLAK_ICU_MEMBER("12RegexMatcherD0Ev", void, pellakIcuRegexMatcherDelete, (Object self), (self))
PELLAK_ICU_MEMBER("12RegexMatcher10replaceAllERKNS_13UnicodeStringER10UErrorCode", void*,
                  pellakIcuRegexReplaceAll, (Object result, Object self, Item replacement, Status status),
                  (result, self, replacement, status))
PELLAK_ICU_MEMBER("12RegexMatcher12setTimeLimitEiR10UErrorCode", void, pellakIcuRegexSetTimeLimit,
                  (Object self, std::int32_t limit, Status status), (self, limit, status))
PELLAK_ICU_MEMBER("12RegexMatcher4findER10UErrorCode", std::int8_t, pellakIcuRegexFind,
                  (Object self, Status status), (self, status))
PELLAK_ICU_MEMBER("12RegexMatcher5resetERKNS_13UnicodeStringE", void*, pellakIcuRegexReset,
                  (Object self, Item input), (self, input))
PELLAK_ICU_MEMBER("12RegexMatcher7matchesER10UErrorCode", std::int8_t, pellakIcuRegexMatches,
                  (Object self, Status status), (self, status))
PELLAK_ICU_CONST("12RegexMatcher10groupCountEv", std::int32_t, pellakIcuRegexGroupCount, (Object self),
                 (self))
PELLAK_ICU_CONST("12RegexMatcher3endEiR10UErrorCode", std::int32_t, pellakIcuRegexEnd,
                 (Object self, std::int32_t group, Status status), (self, group, status))
PELLAK_ICU_CONST("12RegexMatcher5startEiR10UErrorCode", std::int32_t, pellakIcuRegexStart,
                 (Object self, std::int32_t group, Status status), (self, group, status))

// Collation and transliteration (names' order by their pinyin).
PELLAK_ICU_MEMBER("8Collator14createInstanceERKNS_6LocaleER10UErrorCode", void*, pellakIcuCollatorMake,
                  (Item locale, Status status), (locale, status))
PELLAK_ICU_MEMBER("14Transliterator14createInstanceERKNS_13UnicodeStringE15UTransDirectionR10UErrorCode",
                  void*, pellakIcuTransliteratorMake, (Item id, int direction, Status status),
                  (id, direction, status))

#endif
