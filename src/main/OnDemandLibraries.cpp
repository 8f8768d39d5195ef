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
#include <unicode/ucal.h>
#include <unicode/ucol.h>
#include <unicode/udat.h>
#include <unicode/uregex.h>
#include <unicode/utrans.h>
#include <unicode/uversion.h>

#include <cstdint>
#include <type_traits>

namespace {

using pellak::OnDemandLibrary;

// PELLAK_ON_DEMAND takes one of these objects by its variable name: the EVP_md5 line comes to
// crypto.function("EVP_md5"). The 3 is the library's ABI version and has to agree with the OpenSSL
// headers the app is built with, as each looked-up address is cast to the type the headers
// declare. Several of the functions below, EVP_MD_fetch and EVP_PKEY_get_size among them, came
// with OpenSSL 3, so libcrypto.so.1.1 could not serve in its place. Moving to another major
// version means changing this name and going through the crypto lines again.
OnDemandLibrary crypto("libcrypto.so.3");
// The two functions taken from this library belong together: QRcode_encodeData allocates a QRcode
// and QRcode_free gives it back, so a code is released through that door and not with free or
// delete. QRcode is a plain structure, and whoever reads its fields does so by the layout in
// qrencode.h; the 4 in the name therefore has to be the ABI version of that header. The data goes
// with its size, so it may hold zero bytes. A null answer from a failed encoding is handed on as
// it is.
OnDemandLibrary qrencode("libqrencode.so.4");
// The archive's current place lives inside the unzFile, and the doors keep nothing of their own
// about it, so the library sees exactly the caller's order: open the archive, go to the first or
// next entry, open that entry, read it, close it, and close the archive last. unzGetGlobalInfo64
// and unzGetCurrentFileInfo64 write into structures the caller supplies, laid out by unzip.h, so
// header and library version must agree. The path of unzOpen64 is a const void*, so the compiler
// accepts any pointer there: pass the characters of a zero-terminated path, not the address of a
// string object.
OnDemandLibrary minizip("libminizip.so.1");

// Turns its argument into a string literal exactly as written, because # keeps the preprocessor
// from expanding a macro given to it. Used directly, PELLAK_TEXT(U_ICU_VERSION_MAJOR_NUM) would
// give the text "U_ICU_VERSION_MAJOR_NUM" and not the number. That is why the version and the ICU
// names reach it through a second macro, while a name that is to stay as written can go to # at
// once.
#define PELLAK_TEXT(X) #X
// The step in between that makes the expansion happen: X is not next to # here, so the
// preprocessor replaces it by its value before PELLAK_TEXT sees it. Were ICU's major version 74,
// PELLAK_VERSION_TEXT(U_ICU_VERSION_MAJOR_NUM) would first become PELLAK_TEXT(74) and then "74".
// Folding the two macros into one would lose this. PELLAK_NAME_TEXT further down does the same for
// function names.
#define PELLAK_VERSION_TEXT(X) PELLAK_TEXT(X)
// The two neighbouring literals join into one name at compile time: with major version 74,
// "libicui18n.so." and "74" make "libicui18n.so.74". The number comes from ICU's own header and is
// not written by hand, because ICU normally puts its major version into the function names too. A
// door built with those headers asks for ucal_open_74, which the library of another major version
// does not have, so the file name has to follow the headers. After a change of the installed ICU
// the app must be built again.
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

// This line defines EVP_CIPHER_CTX_new(void): its first call looks the name up in crypto and keeps
// the address in a static of its own, and threads arriving meanwhile wait for that. The
// parentheses keep a whole list together as one macro argument. A parameter list that differs from
// the header's does not compile, but arguments swapped within one type do, such as key and iv in
// EVP_CipherInit_ex. The looked-up name is the one written here, so it must be a real function:
// EVP_PKEY_size, in OpenSSL 3 a macro for EVP_PKEY_get_size, would not be found.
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

// ICU's i18n functions the kit calls: its plain C interface, each function under the name ICU's
// headers give it (ICU's version is part of every name), looked up under that name. ICU declares
// its functions exported: each door is a function of its own under the same name (its signature
// checked against ICU's), not exported either.
#define PELLAK_NAME_TEXT(X) PELLAK_TEXT(X)
// NAME is used in two ways. Next to ## it stays as written, giving pellakIcu_ucal_open; elsewhere
// ICU's renaming macro applies, so with version 74 both the lookup and the __asm__ label say
// ucal_open_74. The label gives the door that symbol, which is how ordinary calls of ucal_open
// link to it. It stands on a declaration of its own because GCC takes no such label on a
// definition. As the compiler sees two unrelated functions, a differing signature would pass
// unnoticed; the static_assert stops the build instead. The order of ARGUMENTS is checked by type
// alone.
#define PELLAK_ICU_ON_DEMAND(RESULT, NAME, PARAMETERS, ARGUMENTS)                                            \
    extern "C" __attribute__((visibility("hidden")))                                                         \
    RESULT pellakIcu_##NAME PARAMETERS __asm__(PELLAK_NAME_TEXT(NAME));                                      \
    static_assert(std::is_same_v<decltype(&pellakIcu_##NAME), decltype(&NAME)>);                             \
    extern "C" RESULT pellakIcu_##NAME PARAMETERS {                                                          \
        static const auto call =                                                                             \
            reinterpret_cast<decltype(&NAME)>(icuI18n.function(PELLAK_NAME_TEXT(NAME)));                     \
        return call ARGUMENTS;                                                                               \
    }

// Calendars and time zones.
PELLAK_ICU_ON_DEMAND(UCalendar*, ucal_open,
                     (const UChar* zoneID, int32_t len, const char* locale, UCalendarType type,
                      UErrorCode* status),
                     (zoneID, len, locale, type, status))
PELLAK_ICU_ON_DEMAND(void, ucal_close, (UCalendar * cal), (cal))
PELLAK_ICU_ON_DEMAND(UCalendar*, ucal_clone, (const UCalendar* cal, UErrorCode* status), (cal, status))
PELLAK_ICU_ON_DEMAND(void, ucal_setAttribute, (UCalendar * cal, UCalendarAttribute attr, int32_t newValue),
                     (cal, attr, newValue))
PELLAK_ICU_ON_DEMAND(void, ucal_setTimeZone,
                     (UCalendar * cal, const UChar* zoneID, int32_t len, UErrorCode* status),
                     (cal, zoneID, len, status))
PELLAK_ICU_ON_DEMAND(void, ucal_setMillis, (UCalendar * cal, UDate dateTime, UErrorCode* status),
                     (cal, dateTime, status))
PELLAK_ICU_ON_DEMAND(UDate, ucal_getMillis, (const UCalendar* cal, UErrorCode* status), (cal, status))
PELLAK_ICU_ON_DEMAND(int32_t, ucal_get, (const UCalendar* cal, UCalendarDateFields field, UErrorCode* status),
                     (cal, field, status))
PELLAK_ICU_ON_DEMAND(void, ucal_set, (UCalendar * cal, UCalendarDateFields field, int32_t value),
                     (cal, field, value))
PELLAK_ICU_ON_DEMAND(void, ucal_clear, (UCalendar * calendar), (calendar))
PELLAK_ICU_ON_DEMAND(void, ucal_add,
                     (UCalendar * cal, UCalendarDateFields field, int32_t amount, UErrorCode* status),
                     (cal, field, amount, status))
PELLAK_ICU_ON_DEMAND(int32_t, ucal_getLimit,
                     (const UCalendar* cal, UCalendarDateFields field, UCalendarLimitType type,
                      UErrorCode* status),
                     (cal, field, type, status))
PELLAK_ICU_ON_DEMAND(int32_t, ucal_getCanonicalTimeZoneID,
                     (const UChar* id, int32_t len, UChar* result, int32_t resultCapacity, UBool* isSystemID,
                      UErrorCode* status),
                     (id, len, result, resultCapacity, isSystemID, status))
PELLAK_ICU_ON_DEMAND(int32_t, ucal_getHostTimeZone, (UChar * result, int32_t resultCapacity, UErrorCode* ec),
                     (result, resultCapacity, ec))

// Dates written and read.
PELLAK_ICU_ON_DEMAND(UDateFormat*, udat_open,
                     (UDateFormatStyle timeStyle, UDateFormatStyle dateStyle, const char* locale,
                      const UChar* tzID, int32_t tzIDLength, const UChar* pattern, int32_t patternLength,
                      UErrorCode* status),
                     (timeStyle, dateStyle, locale, tzID, tzIDLength, pattern, patternLength, status))
PELLAK_ICU_ON_DEMAND(void, udat_close, (UDateFormat * format), (format))
PELLAK_ICU_ON_DEMAND(void, udat_setLenient, (UDateFormat * fmt, UBool isLenient), (fmt, isLenient))
PELLAK_ICU_ON_DEMAND(void, udat_set2DigitYearStart, (UDateFormat * fmt, UDate d, UErrorCode* status),
                     (fmt, d, status))
PELLAK_ICU_ON_DEMAND(int32_t, udat_format,
                     (const UDateFormat* format, UDate dateToFormat, UChar* result, int32_t resultLength,
                      UFieldPosition* position, UErrorCode* status),
                     (format, dateToFormat, result, resultLength, position, status))
PELLAK_ICU_ON_DEMAND(UDate, udat_parse,
                     (const UDateFormat* format, const UChar* text, int32_t textLength, int32_t* parsePos,
                      UErrorCode* status),
                     (format, text, textLength, parsePos, status))

// Regular expressions.
PELLAK_ICU_ON_DEMAND(URegularExpression*, uregex_open,
                     (const UChar* pattern, int32_t patternLength, uint32_t flags, UParseError* pe,
                      UErrorCode* status),
                     (pattern, patternLength, flags, pe, status))
PELLAK_ICU_ON_DEMAND(void, uregex_close, (URegularExpression * regexp), (regexp))
PELLAK_ICU_ON_DEMAND(URegularExpression*, uregex_clone,
                     (const URegularExpression* regexp, UErrorCode* status), (regexp, status))
PELLAK_ICU_ON_DEMAND(void, uregex_setText,
                     (URegularExpression * regexp, const UChar* text, int32_t textLength, UErrorCode* status),
                     (regexp, text, textLength, status))
PELLAK_ICU_ON_DEMAND(void, uregex_setTimeLimit,
                     (URegularExpression * regexp, int32_t limit, UErrorCode* status),
                     (regexp, limit, status))
PELLAK_ICU_ON_DEMAND(UBool, uregex_matches,
                     (URegularExpression * regexp, int32_t startIndex, UErrorCode* status),
                     (regexp, startIndex, status))
PELLAK_ICU_ON_DEMAND(UBool, uregex_findNext, (URegularExpression * regexp, UErrorCode* status),
                     (regexp, status))
PELLAK_ICU_ON_DEMAND(int32_t, uregex_groupCount, (URegularExpression * regexp, UErrorCode* status),
                     (regexp, status))
PELLAK_ICU_ON_DEMAND(int32_t, uregex_start,
                     (URegularExpression * regexp, int32_t groupNum, UErrorCode* status),
                     (regexp, groupNum, status))
PELLAK_ICU_ON_DEMAND(int32_t, uregex_end, (URegularExpression * regexp, int32_t groupNum, UErrorCode* status),
                     (regexp, groupNum, status))
PELLAK_ICU_ON_DEMAND(int32_t, uregex_replaceAll,
                     (URegularExpression * regexp, const UChar* replacementText, int32_t replacementLength,
                      UChar* destBuf, int32_t destCapacity, UErrorCode* status),
                     (regexp, replacementText, replacementLength, destBuf, destCapacity, status))

// Collation and transliteration (names' order by their pinyin).
PELLAK_ICU_ON_DEMAND(UCollator*, ucol_open, (const char* loc, UErrorCode* status), (loc, status))
PELLAK_ICU_ON_DEMAND(void, ucol_close, (UCollator * coll), (coll))
PELLAK_ICU_ON_DEMAND(UCollationResult, ucol_strcollUTF8,
                     (const UCollator* coll, const char* source, int32_t sourceLength, const char* target,
                      int32_t targetLength, UErrorCode* status),
                     (coll, source, sourceLength, target, targetLength, status))
PELLAK_ICU_ON_DEMAND(UTransliterator*, utrans_openU,
                     (const UChar* id, int32_t idLength, UTransDirection dir, const UChar* rules,
                      int32_t rulesLength, UParseError* parseError, UErrorCode* pErrorCode),
                     (id, idLength, dir, rules, rulesLength, parseError, pErrorCode))
PELLAK_ICU_ON_DEMAND(void, utrans_close, (UTransliterator * trans), (trans))
PELLAK_ICU_ON_DEMAND(void, utrans_transUChars,
                     (const UTransliterator* trans, UChar* text, int32_t* textLength, int32_t textCapacity,
                      int32_t start, int32_t* limit, UErrorCode* status),
                     (trans, text, textLength, textCapacity, start, limit, status))
