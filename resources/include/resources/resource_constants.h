// SPDX-License-Identifier: MIT
/* The resource script's names for styles, command ids, version values and languages. */
#ifndef RESOURCES_RESOURCE_CONSTANTS_H
#define RESOURCES_RESOURCE_CONSTANTS_H

/* Only plain #define lines: the resource compiler's preprocessor reads this file, for quorin.rc
   alone. C++ has the same values as typed constants (winsys/styles.h, winsys/messages.h and the
   resources/ decoders' headers), which the build checks against these. Macros of these names
   would turn those constants' declarations into numbers, and clash with <windows.h>'s own: no
   C++ file includes this one but the check. */
#if defined(__cplusplus) && !defined(QUORIN_COMPARING_RESOURCE_SCRIPT_CONSTANTS)
#error "resource_constants.h is the resource script's; C++ uses winsys/styles.h and its like"
#endif

/* Window styles. */
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L

/* Extended window styles. */
#define WS_EX_APPWINDOW 0x00040000L

/* Dialog styles. */
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_CENTER 0x0800L

/* Button styles. */
#define BS_PUSHBUTTON 0x0L
#define BS_DEFPUSHBUTTON 0x1L
#define BS_CHECKBOX 0x2L
#define BS_AUTOCHECKBOX 0x3L
#define BS_TYPEMASK 0xFL

/* Static styles. */
#define SS_LEFT 0x0L
#define SS_CENTER 0x1L
#define SS_RIGHT 0x2L
#define SS_ICON 0x3L
#define SS_TYPEMASK 0x1FL
#define SS_NOPREFIX 0x80L

/* Standard dialog command ids. */
#define IDOK 1
#define IDCANCEL 2
#define IDC_STATIC (-1)

/* Version block values. */
#define VS_VERSION_INFO 1
#define VS_FF_DEBUG 0x1L
#define VS_FFI_FILEFLAGSMASK 0x3FL
#define VOS__WINDOWS32 0x4L
#define VFT_APP 0x1L
#define VFT2_UNKNOWN 0x0L

/* Languages. */
#define LANG_ENGLISH 0x09
#define SUBLANG_ENGLISH_US 0x01

#endif
