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

/* One menu file. The host owns the record, and fills in the path and the index. */
typedef struct MenuFileRecord {
  uint16_t date; /* of the file when it was loaded, in DOS form */
  uint16_t time;
  char path[280]; /* loading replaces it by the path that was opened */
  int16_t lastId; /* the last command id that loading gave out */
  int16_t index;  /* 0 for the first of the host's menus, whose loading empties the hot-key table */
} MenuFileRecord;

ORN_ASSERT_SIZE(MenuFileRecord, 288);
ORN_ASSERT_OFFSET(MenuFileRecord, time, 2);
ORN_ASSERT_OFFSET(MenuFileRecord, path, 4);
ORN_ASSERT_OFFSET(MenuFileRecord, lastId, 284);
ORN_ASSERT_OFFSET(MenuFileRecord, index, 286);

/* Any other mode is the handle of a menu to which the items are added. */
enum { ORN_MENU_NEW_POPUP = 0, ORN_MENU_NEW_BAR = 1 };

/* Builds the menus of a file. Failures are shown in boxes with that owner and title; the result is then null or, for a
 * fault in the file's structure, the menus that were complete. */
ORN_API HMENU LoadStandardMenu(HGLOBAL engine, HWND owner, int firstId, int lastId, MenuFileRecord* file,
                               const char* title, MenuHotkeyTable* hotkeys, intptr_t mode);

enum { ORN_MENU_FILE_CHANGED = -1 };

/* The code of a command, or the file's initial code, in a moveable block that the caller frees. 0 when there is none or
 * an error has been shown; ORN_MENU_FILE_CHANGED when the menus must be loaded again. */
ORN_API intptr_t ParseStandardMenu(HGLOBAL engine, HWND owner, int commandId, int initialCode, int firstId, int unused,
                                   const MenuFileRecord* file, const char* title);

enum {
  ORN_STATUS_LINE_NO_ENGINE = -1,
  ORN_STATUS_LINE_MENU_CLOSED,
  ORN_STATUS_LINE_TEXT,
  ORN_STATUS_LINE_SYSTEM_CAPTION,
  ORN_STATUS_LINE_POPUP_CAPTION,
  ORN_STATUS_LINE_FOREIGN_CAPTION,
  ORN_STATUS_LINE_NOTHING
};

/* The status-line text for a WM_MENUSELECT, whose wParam is `itemWord`; the result says what kind of text it is.
 * Captions are looked for in `menu` when `useGivenMenu` is set, else in the window's own menus. */
ORN_API int MenuSelectProcessing(HGLOBAL engine, HWND window, uint32_t itemWord, HMENU menu, int firstId, int lastId,
                                 char* buffer, int size, const MenuFileRecord* file, int useGivenMenu);

/* For a WM_KEYDOWN or a character message of the host's loop: 1 when the keystroke is a hot key. Its command is then
 * posted to the window, unless that is disabled. */
ORN_API int HotKeyCheck(HGLOBAL engine, HWND window, UINT message, WPARAM key, const MenuHotkeyTable* table);

#endif
