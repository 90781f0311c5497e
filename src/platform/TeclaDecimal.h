// The decimal key of numeric boxes: the Portuguese number format writes decimals after a
// comma, and a typed full stop (the keypad's too) enters that comma, so that either key types
// a decimal number.
#pragma once

class QWidget;

namespace Teclas {

// Makes the box turn every full stop typed into it into a comma; the other keys pass as they
// are. The filter lives as long as the box.
void virgulaDecimal(QWidget* caixa);

} // namespace Teclas
