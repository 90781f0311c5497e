// The keys of the number boxes. The Portuguese number format writes decimals after a comma; a box
// that takes the keypad's way turns a typed full stop into that comma, and a number typed key by
// key ends meaning what the same text pasted means:
// - a full stop typed where the box holds no comma yet enters the comma (the keypad's decimal key,
//   so "12.5" typed shows "12,5");
// - a comma typed after such a comma, or a second full stop, shows that the first full stop was
//   the digit grouping: it becomes the grouping point again, and the comma typed stays the
//   decimal comma ("1.234,56" typed key by key shows "1.234,56" and reads 1234,56, as pasted;
//   "1.234.567" typed reads 1234567);
// - a comma entered from a full stop with exactly three digits after it and nothing more
//   ("1.234" typed, shown "1,234") reads two ways, 1,234 or 1234: the box's validator asks
//   virgulaDePonto and holds it as unfinished until typing on settles it.
// In every number box, a keystroke the box refuses lets no key after it in: the keys that would
// write are held back (and the refusal told again) until the user deletes, moves the cursor, pastes,
// clicks into the box or leaves it, so the digits typed after a refused key never make a number of
// their own.
#pragma once

class QLineEdit;
class QWidget;

namespace Teclas {

// The keypad's way in the box (a text box, a spin box or an editable list); it also holds back
// the keys after a refused one, as seguraRecusas. The filter lives as long as the box.
void virgulaDecimal(QWidget* caixa);
// Only the holding back of the keys after a refused one (every number box has it).
void seguraRecusas(QWidget* caixa);
// Whether the one comma the box holds was typed as a full stop, so that it may yet turn out to
// be the digit grouping. Any change to the box's text other than by its keys (a paste, the
// program's) makes it a plain comma.
bool virgulaDePonto(const QLineEdit* caixa);

} // namespace Teclas
