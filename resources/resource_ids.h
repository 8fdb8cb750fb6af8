/* The names and numbers of the program's resources, read by galemetr.rc and by the code. */
#ifndef GALEMETR_RESOURCES_RESOURCE_IDS_H
#define GALEMETR_RESOURCES_RESOURCE_IDS_H

/*
 * Kept readable by both windres and C++: plain #define lines only, one literal each. Every name is distinct,
 * every command number among the commands (CM_) and every control number among the controls; the Windows
 * resources test reads this file and fails on a duplicate.
 * Names are in capitals because resource names are stored that way and looked up without regard to case.
 * In C++ a name is used as GALEMETR_WIDE(IDB_LED0), which gives the wide string L"LED0BMP".
 */

#define GALEMETR_WIDE_TEXT(text) L##text
#define GALEMETR_WIDE(name) GALEMETR_WIDE_TEXT(name)

/* The LED digit pictures, 13 x 23: the digits 0 to 9 and the colon. */
#define IDB_LED0 "LED0BMP"
#define IDB_LED1 "LED1BMP"
#define IDB_LED2 "LED2BMP"
#define IDB_LED3 "LED3BMP"
#define IDB_LED4 "LED4BMP"
#define IDB_LED5 "LED5BMP"
#define IDB_LED6 "LED6BMP"
#define IDB_LED7 "LED7BMP"
#define IDB_LED8 "LED8BMP"
#define IDB_LED9 "LED9BMP"
#define IDB_LED_COLON "LEDCOLBMP"
/* The dash a read-out shows in each cell for a figure that is not measured: the middle segment lit. */
#define IDB_LED_DASH "LEDDASHBMP"

/* The two logo poses, 36 x 36, and the alarm bell, 12 x 12. */
#define IDB_LOGO1 "GVNIBMP1"
#define IDB_LOGO2 "GVNIBMP2"
#define IDB_BELL "BELLBMP"

/* The program's icon and the maker's logo in the About box, 32 x 32. */
#define IDI_PROGRAM "1GUVNICO"
#define IDI_MAKER "MAKERICO"

/* The dialog templates. */
#define IDD_ABOUT "ABOUTGVT"
#define IDD_OPTIONS "GVTOPTNS"

/* Controls of the About box: its two icons share one id, as its texts share the static id. */
#define IDC_ABOUT_ICON 102
#define IDC_ABOUT_NOTICE 105

/* Controls of the Options dialog (the Help button's id is CM_OPTIONS_HELP). */
#define IDC_OPTION_SETTINGS_GROUP 207
#define IDC_TEST_EVERY_GROUP 208
#define IDC_THRESHOLDS_GROUP 209
#define IDC_AUDIBLE_ALARM_BOX 210
#define IDC_FLOAT_ON_TOP_BOX 211
#define IDC_TEST_SECONDS_EDIT 212
#define IDC_GLOBAL_MEM_EDIT 213
#define IDC_GDI_HEAP_EDIT 214
#define IDC_USER_HEAP_EDIT 215
#define IDC_MENU_HEAP_EDIT 216
#define IDC_STRING_HEAP_EDIT 217
#define IDC_WAVE_LOGO_BOX 218
#define IDC_START_ICONIC_BOX 219

/* Commands: the main window's buttons and system-menu items, the history window's OK, the Options Help. */
#define CM_ABOUT 201
#define CM_HELP 202
#define CM_HISTORY 203
#define CM_OPTIONS 204
#define CM_QUIT 205
#define CM_HISTORY_OK 206
/* The "GUI Objects by Process" window: shown by the host's system-menu item, closed by its OK. */
#define CM_PROCESSES 207
#define CM_PROCESSES_OK 208
#define CM_OPTIONS_HELP 998

/* The system menu's checked item that keeps or takes away the notification-area icon (the machine the program
 * runs on only). Its low four bits are clear: the system keeps those of a system command for itself. */
#define CM_TRAY_ICON 224
/* The checked "&Record..." item of the system menu and the notification icon's menu (the host only). */
#define CM_RECORD 240

#endif /* GALEMETR_RESOURCES_RESOURCE_IDS_H */
