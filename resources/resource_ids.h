/* The names and numbers of the program's resources, read by galemetr.rc and by the code. */
#ifndef GALEMETR_RESOURCES_RESOURCE_IDS_H
#define GALEMETR_RESOURCES_RESOURCE_IDS_H

/*
 * Kept readable by both windres and C++: plain #define lines only, one literal each. Every value here
 * (name or number) is distinct; the Windows resources test reads this file and fails on a duplicate.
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

/* The two logo poses, 36 x 36, and the alarm bell, 12 x 12. */
#define IDB_LOGO1 "GVNIBMP1"
#define IDB_LOGO2 "GVNIBMP2"
#define IDB_BELL "BELLBMP"

/* The program's icon and the maker's logo in the About box, 32 x 32. */
#define IDI_PROGRAM "1GUVNICO"
#define IDI_MAKER "MAKERICO"

#endif /* GALEMETR_RESOURCES_RESOURCE_IDS_H */
