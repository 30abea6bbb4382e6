// Alias so code reads as it would with the usual header names.
#pragma once
#include "afx.h"
