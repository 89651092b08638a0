// SPDX-License-Identifier: MIT
/* Identifiers of quorin's resources, shared by quorin.rc and the C++ code. */
#ifndef QUORIN_RESOURCE_H
#define QUORIN_RESOURCE_H

/* Only plain #define lines: the resource compiler's preprocessor reads this file too. The
   system's styles and ids are not here: C++ has them from the framework, the script from
   resources/resource_constants.h. */

#define IDD_ABOUT 100
#define IDS_ABOUT_MENU 101
#define IDD_MONITOR 102
#define IDI_APP 128

#define IDC_PIN10 1000
#define IDC_PIN11 1001
#define IDC_PIN12 1002
#define IDC_PIN13 1003
#define IDC_PIN15 1004

#define IDM_ABOUT 0x0010

#endif
