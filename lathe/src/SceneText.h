// Language texts of the scene: the core keeps them in two tables and a key lives in one of them.
#pragma once
#include <afx.h>

// The text of `key` from the first table, else from the second, else the key itself.
CString SceneText(const wchar_t* key);
