#pragma once
// Draws a row of the picture table with kit::Canvas.
//
// Commands are separated by ';'; each is a word and its arguments, separated by spaces ("..."
// keeps spaces inside one argument). Numbers are expressions over + - * / % (a modulo that is never negative)
// and parentheses, sin(deg) and cos(deg), with the variables W and H (the picture's size in points),
// i (the index of a repeat), f and n (the frame and the frame count of an animation). A point is x,y. Colours
// are #rgb, #rrggbb, #rrggbbaa or %name from the palette, each optionally /alpha ("%bar/0.5"), or none.
//
//   fill C | stroke C | lw N | cap butt|round|square | join miter|round|bevel | dash a b.. | dash none
//   alpha A                       opacity of what follows
//   rect x y w h [r]              shapes: filled with the fill colour, then stroked
//   circle cx cy r | ellipse cx cy rx ry | poly x,y x,y .. | star cx cy R r points [turn]
//   path d                        SVG path data (M L H V C S Q T A Z, relative too); write
//                                 expressions in parentheses: "M (W-2) 4"
//   line x1 y1 x2 y2 | pline x,y x,y .. | arc cx cy r a0 a1      lines: stroked only;
//                                 arc angles in degrees, clockwise from +x
//   text cx cy size C weight words..  one line centred on cx,cy; weight r, m or b
//   lgrad x1 y1 x2 y2 C C..       a linear gradient over the clip (clip first); stops are even
//                                 unless written C@location (0..1)
//   rgrad cx cy r C C..           a radial gradient over the clip
//   clip rect|circle|path ...     narrows the clip to a shape
//   save | restore                the whole state, clip and transform included
//   translate dx dy | rotate deg [cx cy] | scale sx [sy]
//   shadow dx dy blur C | noshadow
//   use macro args..              runs a macro of the table
//   repeat count macro args..     runs a macro count times with i = 0, 1, ..

#include "Table.h"

#include "kit/graphics/Image.h"

namespace imagegen {

// The row's picture (its alias's drawing for an alias) at scale; frame is the animation frame.
// Throws std::runtime_error with a readable message for a bad command.
kit::ImagePtr paint(const Table& table, const Row& row, double scale, int frame = 0);

} // namespace imagegen
