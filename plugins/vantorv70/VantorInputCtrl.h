// CVantorInputCtrl: the V70 panel's input line under the screen pages. Its whole state is its
// window text, stored and drawn by the base.
#pragma once

#include "VantorBaseStatic.h"

class CVantorInputCtrl : public CVantorBaseStatic {};
