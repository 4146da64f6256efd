/* The C interface with which a host builds its menus from menu files and serves their hot keys. */
#ifndef ORN_MENUS_H
#define ORN_MENUS_H

#include "orn/orn.h"

enum { ORN_MAX_MENU_HOTKEYS = 100 };

typedef struct MenuHotkey {
  /* The low byte is an upper-case character or, with 0x1000, a virtual key; 0x2000 Alt, 0x4000 Ctrl, 0x8000 Shift. */
  uint16_t key;
  uint16_t command;
} MenuHotkey;

/* The hot keys of all of a host's menus. The host owns the table. */
typedef struct MenuHotkeyTable {
  uint8_t hostData[32]; /* the engine neither reads nor writes it */
  uint32_t count;
  MenuHotkey entries[ORN_MAX_MENU_HOTKEYS];
} MenuHotkeyTable;

ORN_ASSERT_SIZE(MenuHotkeyTable, 436);
ORN_ASSERT_OFFSET(MenuHotkeyTable, count, 32);
ORN_ASSERT_OFFSET(MenuHotkeyTable, entries, 36);

/* For a WM_KEYDOWN or a character message of the host's loop: 1 when the keystroke is a hot key. Its command is then
 * posted to the window, unless that is disabled. */
ORN_API int HotKeyCheck(HGLOBAL engine, HWND window, UINT message, WPARAM key, const MenuHotkeyTable* table);

#endif
