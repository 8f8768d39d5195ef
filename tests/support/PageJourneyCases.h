#pragma once
// The page journeys both engines run: the headless one in the journeys (tests/journey) and the
// desktop browser engine in the window under a virtual display (tests/host/window). What the
// person types on the stand-in's pages, and what the pages and the stand-in then hold.

namespace pagejourneys {

// The login screen's forgotten-password page: her phone number, the password the reset replaces
// and the new one, which then signs her in.
struct Reset {
    const char* phone;
    const char* oldPassword;
    const char* newPassword;
    // What the code form says once the code went out.
    const char* codeSent;
};
inline constexpr Reset kReset{"13800000001", "xuesheng123", "qingLan2027", "验证码已发送到 138****0001"};

// An activity's page opened from the hot list: she signs up, collects it and comments; the page
// then counts her comment.
struct Activity {
    const char* title;
    const char* comment;
    const char* commentsAfter;
};
inline constexpr Activity kActivity{"读书分享会", "想借一本《活着》，一起读！", "评论（3）"};

} // namespace pagejourneys
