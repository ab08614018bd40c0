#pragma once

// String table of the formatter.
#define IDS_ABOUTBOX 101
#define IDS_CONFIRM_FORMAT 102
#define IDS_FORMAT_COMPLETE 103
#define IDS_ERR_IN_USE 104
#define IDS_ERR_WRITE_PROTECTED 105
#define IDS_ERR_UNEXPECTED 106
#define IDS_CAPTION 108
#define IDS_ERR_STANDBY 109
#define IDS_ERR_QUIT 110
#define IDS_ERR_ADMIN 111
#define IDS_ERR_REINSERT 112
#define IDS_ERR_NOT_READY 113
#define IDS_ERR_TOO_LARGE 114
#define IDS_ERR_NOT_SUPPORTED 115

// Dialog templates.
#define IDD_ABOUTBOX 100
#define IDD_CARDWELL_DIALOG 102

// Pictures.
#define IDR_MAINFRAME 128       // the program icon
#define IDB_WORDMARK 129        // the wordmark on its key colour; no operation uses it
#define IDB_BANNER_LEFT 133     // banner before Windows 6: left piece
#define IDB_BANNER_FILL 135     //   fill column
#define IDB_BANNER_RIGHT 136    //   right piece
#define IDB_BANNER_FILL6 137    // banner from Windows 6 on: fill column
#define IDB_BANNER_RIGHT6 138   //   right piece

// Controls of the main dialog.
#define IDC_DRIVE 1000
#define IDC_CAPACITY 1001
#define IDC_QUICK 1002
#define IDC_FULL 1003
#define IDC_PROGRESS 1004
#define IDC_BANNER 1009
#define IDC_STATIC (-1)         // labels, frames and pictures that no code addresses

// The About item of the system menu.
#define IDM_ABOUTBOX 0x0010
