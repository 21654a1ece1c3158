// Between Qt's key events and LKey.
#pragma once

#include "gui/core/key.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace tolvane {

LKey KeyEventToVirtualKey(const QKeyEvent& event);

// The modifier bits of an LKey.
uint32_t ToKeyModifiers(Qt::KeyboardModifiers modifiers);

// Empty for no key.
QKeySequence ToKeySequence(const LKey& key);

// Keeps what IsVirtualKeyDown() answers up to date.
void RecordCurrentKey(const QKeyEvent& event);

} // namespace tolvane
