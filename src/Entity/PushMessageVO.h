#pragma once
// PushMessageVO: one comment notice as the server lists it: a comment on the user's item or a
// reply to the user's comment, with its sender, the commented item and the answered comment.

#include "Entity/ModelBase.h"

#include <optional>
#include <string>

namespace pellak {

struct PushMessageVO : Record<PushMessageVO> {
    std::optional<std::string> messageid;
    std::optional<std::string> messagetype;   // "0" a comment on the user's item, "1" a reply
    std::optional<std::string> messageModule; // "activity", "subcategory", "product", "lostfound", "circle"
    std::optional<std::string> sendUserId;
    std::optional<std::string> sendname;
    std::optional<std::string> sendnickname;
    std::optional<std::string> sendheader;
    std::optional<std::string> sendsex;
    std::optional<std::string> sendid; // the sender's comment, the target of a reply
    std::optional<std::string> sendtitle;
    std::optional<std::string> sendgmtCreate; // "yyyy-MM-dd HH:mm:ss"
    std::optional<std::string> contentId;
    std::optional<std::string> contentHeader;
    std::optional<std::string> contentnickname;
    std::optional<std::string> contenttitle;
    std::optional<std::string> commentId;
    std::optional<std::string> commentUserId;
    std::optional<std::string> commentUserNickName;
    std::optional<std::string> commentTitle;

    // A notice from one reply item: the three groups are read only when they are dictionaries
    // with entries; a key missing from a read group (or from the item) gives "".
    static std::shared_ptr<PushMessageVO> fromReplyItem(const kit::Value& item);

    // The time of the sender's comment relative to now: "刚刚", "%d秒前", "%d分前", "H:mm" today,
    // "dd/MM HH:mm" this year, "yyyy/MM/dd HH:mm" before; nothing without a time. A time ahead
    // of now reads "刚刚".
    std::optional<std::string> date() const;

    static const model::Schema& fields();
};

} // namespace pellak
