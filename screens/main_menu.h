// The main menu: the demonstration screens and "Exit" in columns.
#pragma once

bool main_menu_setup();
void main_menu_tick();
void main_menu_cleanup();
