// Resource ids of the test application.
#pragma once
#define IDR_APPFRAME 200
#define IDR_APPDOC 129
#define IDD_APPPANEL 335
#define IDC_APPPANEL_LABEL 1001
#define IDC_APPPANEL_BUTTON 1002
#define IDS_APPREGKEY 260
