#pragma once
// The texts the servers hand the app to lay out, bounded where they are read. A view that grows
// with its text (a label of many lines, a list row as high as its text, a bubble, a card of one
// label a line) costs in time, memory and height what the text holds: a tip of a megabyte of line
// breaks would take seconds a bubble and stand millions of points above the screen. So each kind
// of text has a bound in bytes of UTF-8 and in lines, far over what an ordinary text of its kind
// holds (those are kept whole) and small enough that its view stays quick and in reach:
//
//  - kTip: a first-use tip of the home screen, whose bubble stands over a tile or a tab;
//  - kName: a nickname, a sender's name, the title of goods, a lost-and-found notice, an activity
//    or a club;
//  - kComment: a comment on goods, a lost-and-found notice or an activity, and the comment or item
//    a comment notice quotes;
//  - kMessage: a chat message and a school or system notice, with its title (the bytes of the
//    longest message the message server takes);
//  - kDescription: a circle post and a comment on it (one record holds both), a club's
//    introduction and what it posts, the description of goods, a lost-and-found notice or an
//    activity;
//  - kMostUpdateLines and kUpdateLine: the notes of a new version, one label a line on a
//    card that must fit the smallest screen.
//
// A text over its bound is cut before a character (and before the line break that passes the
// lines) and ends in "…", all within the bound: cutting a cut text again changes nothing, so a
// record written back and read again reads the same.

#include "Entity/TextBound.h"

#include <cstddef>

namespace pellak {

namespace ServerTexts {

inline constexpr TextBound kTip{160, 3};
inline constexpr TextBound kName{200, 2};
inline constexpr TextBound kComment{2000, 30};
inline constexpr TextBound kMessage{60000, 500};
inline constexpr TextBound kDescription{10000, 200};
inline constexpr std::size_t kMostUpdateLines = 12;
inline constexpr TextBound kUpdateLine{200, 1};

} // namespace ServerTexts

} // namespace pellak
