// The Alt+letter of each button of a dialog, underlined in its caption.
#pragma once

class QWidget;

namespace tolvane {

// Gives every button of the window that has none a letter of its own: the first letter of a word of its caption where
// one is free, else any free letter or digit of it; push buttons choose before check boxes and radio buttons. A letter
// that a caption names already stays with it. A button whose caption is set again loses its letter until the next
// call.
void AssignMnemonics(QWidget& window);

} // namespace tolvane
