#pragma once
// HomeImgVO: the picture at the top of the home screen and its tap action. Its own action fields
// hold a copy of the nested action's id, type, data, dataId and description.

#include "Entity/ClickIOSVO.h"

#include <memory>
#include <optional>
#include <string>

namespace pellak {

struct HomeImgVO : Record<HomeImgVO, ClickIOSVO> {
    std::optional<std::string> img;       // picture URL
    std::shared_ptr<ClickIOSVO> clickIos; // its tap action; none: shown but not tappable

    static const model::Schema& fields();

    // From the configuration's "homeImg" object: its "ios" object holds "img" and the tap
    // action. The action is read under "click", or under " click" (with a leading blank) where
    // older configurations put it. Never nothing: without "ios" the record stays empty.
    static std::shared_ptr<HomeImgVO> createHomeImgByDic(const kit::Value& dictionary);
};

} // namespace pellak
