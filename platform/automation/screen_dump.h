#pragma once
// The text picture of the visible screen that `dump` prints and headless screenshots
// save. One item a line (a value's line breaks and backslashes written as \n, \r and
// \\; see one_line_text.h), in this order:
//
//   screen: <the controller's declared screen name>
//   title: <title>
//   orientation: landscape                        only while the window is turned
//   item: < <previous screen's title, or Back>    the back button, when shown
//   item: <title or system item name>             left item, then right items ("refresh")
//   then the shown views of the screen in tree order:
//   table <identifier>: offset <y> inset <top>   a table scrolled or pulled from its top
//                                                 (nameless: "table: ...")
//   refresh header: <normal|pulling|loading> "<status>" "<last updated>"
//                                                 a table's pull-to-refresh header
//   row <n>: <text> | <detail>                    table cells; n counts across sections;
//                                                 " | <detail>" only with detail text; the
//                                                 cell's own subviews follow as lines
//   label: <text>                                 labels with text
//   field <identifier>: <text>                    secure fields show one * per character
//   picker <identifier>: <row> | <row> [<n>]      the first column's row titles and its
//                                                 selected row n; "(no rows)" when empty
//   button: <title>                               "[<image name>]" for a button without title
//   image <identifier or image name>: <w>x<h>     image views with a name or a picture; a
//                                                 view with an identifier showing a named
//                                                 image adds " <image name>", one showing
//                                                 a picture " #<pictures it was given>"
//   player <identifier>: <url> <status>          playback views: their player's URL and
//                                                 status (unknown, ready, failed); "(none)"
//                                                 without a player
//   then the overlays, those of the screen's view first, then the window's:
//   hud: <label> | <detail>                       progress overlays; detail as for rows
//   notice: <text>                                transient notices
//   alert: <title> | <message> | <buttons, joined by ", ">   the alert that is up
//
// Items show only while the navigation bar does. Without a window: "screen: (none)".

#include <string>

#include "platform/automation/screen_query.h"

namespace platform::automation {

std::string dumpScreen(const std::optional<Screen>& screen);
// The key window's visible screen.
std::string dumpScreen();

}  // namespace platform::automation
