/*
 * Turns Chinese text into Latin letters through ICU transliterators and orders texts with an ICU
 * collator. The pinyin functions reach ICU through kit::transliterate and one process-wide cache,
 * which keeps the transliterators and the first letters already worked out under a single lock.
 * sectionLetter builds on firstLetter, which asks ICU only for letters not yet cached. Failures
 * fall back to the unchanged text, to '#' or to byte order. Collator stands apart, with a lock
 * that its copies share.
 */
#include "kit/foundation/Pinyin.h"

#include "kit/foundation/Mutex.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/internal/IcuText.h"

#include <unicode/ucol.h>
#include <unicode/uscript.h>
#include <unicode/utrans.h>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

namespace kit {

using detail::length16;
using detail::toUtf16;
using detail::toUtf8;

namespace {

struct TransliteratorClose {
    void operator()(UTransliterator* transliterator) const { utrans_close(transliterator); }
};
using IcuTransliterator = std::unique_ptr<UTransliterator, TransliteratorClose>;

// Both ends are inclusive: firstLetter turns away only what lies below the first or above the
// last.
constexpr char32_t kFirstChinese = 0x4E00;
constexpr char32_t kLastChinese = 0x9FA6;
constexpr std::string_view kToPinyin = "Han-Latin; Latin-ASCII";

// Transliterators by id, built on first use. A transliterator is used under the cache's lock:
// ICU does not promise that one instance may run on two threads at once.
class TransliteratorCache {
public:
    static TransliteratorCache& shared() {
        static TransliteratorCache* cache = new TransliteratorCache(); // lives until exit
        return *cache;
    }

    std::optional<std::string> run(std::string_view id, std::string_view text) {
        // Held for the whole conversion, so a long text also keeps other threads waiting in
        // cachedLetter and storeLetter.
        MutexLock lock(mutex_);
        auto it = cache_.find(id);
        if (it == cache_.end()) {
            UErrorCode status = U_ZERO_ERROR;
            const std::u16string name = toUtf16(id);
            UParseError parseError;
            IcuTransliterator created(
                utrans_openU(name.data(), length16(name), UTRANS_FORWARD, nullptr, 0, &parseError, &status));
            if (U_FAILURE(status)) {
                created.reset();
            }
            // A failed build is stored too, as null, so ICU is asked for an unknown id once and
            // later calls return nothing straight away.
            it = cache_.emplace(std::string(id), std::move(created)).first;
        }
        if (!it->second) {
            return std::nullopt;
        }
        // Written in place, in a buffer with room for what it grows to (a character's syllable
        // and a space); asked again in a larger one when that was not enough.
        const std::u16string source = toUtf16(text);
        // One UTF-16 unit starts with room for 24, then 96, 384, 1536 and 6144. An overflow at
        // 6144 is not retried, since the bound for one unit is 512 + 4096 = 4608, and the text is
        // returned as it came.
        for (std::size_t room = source.size() * 8 + 16;; room *= 4) {
            // Each try starts from the source again, because the call overwrites the buffer, and
            // with a fresh status, because ICU does nothing when handed a failed one.
            std::u16string buffer = source;
            buffer.resize(room);
            std::int32_t length = length16(source);
            std::int32_t limit = length;
            UErrorCode status = U_ZERO_ERROR;
            utrans_transUChars(it->second.get(), buffer.data(), &length, static_cast<std::int32_t>(room), 0,
                               &limit, &status);
            if (status == U_BUFFER_OVERFLOW_ERROR && room < source.size() * 512 + 4096) {
                continue;
            }
            if (U_FAILURE(status) || length < 0 || static_cast<std::size_t>(length) > room) {
                return std::string(text);
            }
            buffer.resize(static_cast<std::size_t>(length));
            return toUtf8(std::u16string_view(buffer));
        }
    }

    // Memoised first letters of single characters.
    std::optional<char> cachedLetter(char32_t c) {
        MutexLock lock(mutex_);
        auto it = letters_.find(c);
        return it == letters_.end() ? std::nullopt : std::optional<char>(it->second);
    }
    void storeLetter(char32_t c, char letter) {
        MutexLock lock(mutex_);
        letters_[c] = letter;
    }

private:
    Mutex mutex_;
    std::map<std::string, IcuTransliterator, std::less<>> cache_ KIT_GUARDED_BY(mutex_);
    std::unordered_map<char32_t, char> letters_ KIT_GUARDED_BY(mutex_);
};

// Goes by script, not by the range firstLetter uses, so fullPinyin also converts Han characters
// outside it, such as U+3400, for which firstLetter gives '#'.
bool isHan(char32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(static_cast<UChar32>(c), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::optional<std::string> transliterate(std::string_view id, std::string_view text) {
    return TransliteratorCache::shared().run(id, text);
}

namespace pinyin {

std::string transliterate(std::string_view text, bool keepTones) {
    auto out = kit::transliterate(keepTones ? "Han-Latin" : kToPinyin, text);
    return out ? *out : std::string(text);
}

char firstLetter(char32_t character) {
    if (character < kFirstChinese || character > kLastChinese) {
        return '#';
    }
    // The lock is not held between this lookup and the store below. Two threads may both work out
    // the same letter, which only costs a second conversion.
    auto& cache = TransliteratorCache::shared();
    if (auto known = cache.cachedLetter(character)) {
        return *known;
    }
    char letter = '#';
    const auto latin = kit::transliterate(kToPinyin, text::fromCodePoint(character));
    if (latin && !latin->empty()) {
        // A character that ICU leaves as it is starts with a non-ASCII UTF-8 byte, which fails the
        // range test and keeps '#'.
        const char c = lowerAscii((*latin)[0]);
        if (c >= 'a' && c <= 'z') {
            letter = c;
        }
    }
    // '#' is stored as well, so a character without a reading is not converted again.
    cache.storeLetter(character, letter);
    return letter;
}

char sectionLetter(std::string_view text) {
    if (text.empty()) {
        return '#';
    }
    // Four bytes hold any single UTF-8 character, so a long text is not decoded in full. The cut
    // may split a later character ("中国" keeps 中 and one byte of 国), but only the first one is
    // used.
    const std::u32string chars = text::toUtf32(text.substr(0, std::min<std::size_t>(text.size(), 4)));
    const char32_t first = chars.empty() ? 0 : chars[0];
    if ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')) {
        return upperAscii(static_cast<char>(first));
    }
    return upperAscii(firstLetter(first));
}

std::optional<std::string> fullPinyin(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::string out;
    std::string hanRun;
    // Converts the Han characters gathered so far and appends them. The spaces dropped here come
    // from ICU, as the run holds nothing but Han characters; the text's own spaces and capitals
    // bypass this step, so "张三 Abc" gives "zhangsan Abc".
    auto flush = [&] {
        if (hanRun.empty()) {
            return;
        }
        const auto latin = kit::transliterate(kToPinyin, hanRun);
        for (char c : latin ? *latin : hanRun) {
            if (c != ' ') {
                out.push_back(lowerAscii(c));
            }
        }
        hanRun.clear();
    };
    for (char32_t c : text::toUtf32(text)) {
        if (isHan(c)) {
            hanRun += text::fromCodePoint(c);
        } else {
            // The run must be written before the character that ended it, or the order of the text
            // would change.
            flush();
            out += text::fromCodePoint(c);
        }
    }
    // Writes the run of a text that ends in Han characters.
    flush();
    return out;
}

} // namespace pinyin

// ---- Collator ---------------------------------------------------------------------------------

struct Collator::Impl {
    struct Close {
        void operator()(UCollator* collator) const { ucol_close(collator); }
    };
    Mutex mutex;
    // Set once at construction; compared with under the lock (ICU's collator is not shared
    // between threads).
    std::unique_ptr<UCollator, Close> collator;
};

Collator::Collator(std::string_view locale) : impl_(std::make_shared<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollator, Impl::Close> collator(ucol_open(std::string(locale).c_str(), &status));
    // On failure the pointer stays null, which is what isValid and compare test.
    if (U_SUCCESS(status)) {
        impl_->collator = std::move(collator);
    }
}

Collator::~Collator() = default;
Collator::Collator(const Collator&) = default;
Collator& Collator::operator=(const Collator&) = default;

// Reads the pointer without the lock, which holds only as long as nothing but the constructor sets
// it.
bool Collator::isValid() const {
    return impl_->collator != nullptr;
}

int Collator::compare(std::string_view a, std::string_view b) const {
    if (impl_->collator) {
        UErrorCode status = U_ZERO_ERROR;
        UCollationResult result;
        {
            MutexLock lock(impl_->mutex);
            result = ucol_strcollUTF8(impl_->collator.get(), a.data(), static_cast<std::int32_t>(a.size()),
                                      b.data(), static_cast<std::int32_t>(b.size()), &status);
        }
        if (U_SUCCESS(status)) {
            // Zero means equal in collation order, which texts with different bytes can be.
            return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
        }
    }
    // Reached without a collator or when ICU reports an error. string_view compares bytes as
    // unsigned values, which for UTF-8 is code point order.
    return a < b ? -1 : a > b ? 1 : 0;
}

} // namespace kit
