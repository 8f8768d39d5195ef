#pragma once
// A name's index letter and its full pinyin, reading 重 as chong and 长 as chang (the readings
// names carry), whatever the converter would pick.

#include <string>

namespace pellak {

class HYUtil {
public:
    // "#" for an empty text; "C" when it starts with 重 or 长; the digit itself when it starts
    // with 0 to 9; otherwise the section letter of its first character (an ASCII letter in upper
    // case, the upper-case pinyin initial of a Chinese character, "#" for anything else).
    static std::string indexStrOfString(const std::string& text);
    // The pinyin of the text's Chinese characters without tones or separators, other characters
    // kept in place, all in lower case; "#" for an empty text.
    static std::string pingyinStrOfString(const std::string& text);
};

} // namespace pellak
