// The controls of the standard dialogs, besides IDOK and IDCANCEL.
#pragma once

#define IDC_PROMPT 11
#define IDC_ANSWER 12
#define IDC_ITEMS 101
#define IDC_ABOUT_NOTICE 10
#define IDC_ABOUT_VERSION 500
#define IDC_ABOUT_ENGINE 501
