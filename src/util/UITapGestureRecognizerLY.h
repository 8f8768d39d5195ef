#pragma once
// UITapGestureRecognizerLY: a tap recognizer that carries the tap-action records of the
// configurable home screen, so that one action (tapclick) serves every tile, picture and advert:
// the action reads the records from the recognizer it receives. Creators set only what their
// view needs (tiles and entries: modvo; the home picture: clickvo; the splash advert: advertvo
// and clickInfoDic). Recognition, targets and actions are the tap recognizer's own.

#include "Entity/AdvertSeccendVO.h"
#include "Entity/ClickIOSVO.h"
#include "Entity/ModuleVO.h"

#include "kit/foundation/Value.h"
#include "kit/ui/Gestures.h"

#include <memory>
#include <optional>
#include <string>

namespace pellak {

class UITapGestureRecognizerLY : public kit::TapGestureRecognizer {
public:
    using kit::TapGestureRecognizer::TapGestureRecognizer;

    std::shared_ptr<ModuleVO> modvo;             // the home module tapped
    std::shared_ptr<ClickIOSVO> clickvo;         // the tap action of a home picture
    std::shared_ptr<AdvertSeccendVO> advertvo;   // the splash advert tapped
    std::optional<kit::Dictionary> clickInfoDic; // click code -> target, consulted by the action
};

} // namespace pellak
