#pragma once
// Pinyin and collation, over ICU's transliterators ("Han-Latin", "Latin-ASCII") and collators.
// Transliterators are created once per id and shared (they are slow to build); every function
// here may be called from any thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The text run through ICU's transliterator with that id (a compound id such as
// "Han-Latin; Latin-ASCII" works too); nothing when ICU has no such transliterator.
std::optional<std::string> transliterate(std::string_view id, std::string_view text);

namespace pinyin {

// The whole text through "Han-Latin": syllables separated by spaces as ICU writes them, other
// characters as they are. Tone marks are stripped (through "Latin-ASCII") unless asked for.
// "中国" gives "zhong guo" (with tones "zhōng guó").
std::string transliterate(std::string_view text, bool keepTones = false);

// For a character from U+4E00 to U+9FA6, the lower-case first letter of its pinyin ('z' for 张);
// '#' for any other character and for one without a reading.
char firstLetter(char32_t character);

// The section letter of a text for an index bar: '#' for an empty text; an ASCII letter first
// gives that letter in upper case; a Chinese character (U+4E00 to U+9FA6) first gives the upper
// case first letter of its pinyin; anything else gives '#'.
char sectionLetter(std::string_view text);

// The pinyin of the text's Chinese characters, in order, without tone marks or separators, every
// other character kept in place ("张三abc" gives "zhangsanabc"); nothing for an empty text.
std::optional<std::string> fullPinyin(std::string_view text);

} // namespace pinyin

// Locale-aware comparison of texts ("zh": pinyin order). Copies share one ICU collator.
class Collator {
public:
    explicit Collator(std::string_view locale = "zh");
    ~Collator();
    Collator(const Collator&);
    Collator& operator=(const Collator&);

    // False when ICU could not open a collator for the locale; compare then falls back to byte
    // order.
    bool isValid() const;
    // Negative, zero or positive as a sorts before, with or after b.
    int compare(std::string_view a, std::string_view b) const;
    // As a sort predicate: a before b.
    bool operator()(std::string_view a, std::string_view b) const { return compare(a, b) < 0; }

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace kit
