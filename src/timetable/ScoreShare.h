#pragma once
// The exam result cards share a picture of themselves with the app's share text.

#include <memory>

namespace kit {
class ViewController;
}

namespace pellak {

inline constexpr const char* kScoreShareText = "Quolmi校园成绩查询";

// A picture of the screen's view at scale 1, handed to the share sheet with the share text.
void shareScoreCard(const std::shared_ptr<kit::ViewController>& screen);

} // namespace pellak
