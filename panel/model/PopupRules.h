// Rules of the prompt popup of the V70C and V70I panels, free of window code: how many lines a
// prompt takes and which of its lines sets the width of the prompt beside the input field.
#pragma once

#include <string>

// Lines of a prompt split at '\n': one per '\n', plus one when text follows the last; a text
// without '\n' is one line, or none when empty.
int PopupPromptLines(const std::wstring& prompt);
// Lines the popup is high for a prompt: never fewer than one, so an open popup is always seen
// (and can be closed) even with an empty prompt.
int PopupShownLines(const std::wstring& prompt);
// The line whose width places the input field: the text after the last '\n' (all of a text
// without one).
std::wstring PopupLastLine(const std::wstring& prompt);
