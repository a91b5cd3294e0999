// The framed banner of the installation menu: 19 lines of 78 columns, each
// printed with "%-78s:\n". Columns 2-52 hold the logo panel, 54-78 the menu.
#pragma once

constexpr int MENU_BANNER_LINES = 19;

extern const char* const menu_banner[MENU_BANNER_LINES];
