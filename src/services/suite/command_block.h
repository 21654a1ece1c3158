// The message in which our programs hand a command line to a running instance: a 32-bit count in the host's byte
// order, then 128 fields of 260 bytes, each a zero-terminated argument. The first is the program's name.
#pragma once

#include "base/bytes.h"
#include "base/text.h"

#include <optional>

namespace tolvane {

constexpr size_t kCommandBlockFields = 128;
constexpr size_t kCommandBlockFieldSize = 260;
constexpr size_t kCommandBlockSize = sizeof(int32_t) + kCommandBlockFields * kCommandBlockFieldSize;

// Empty when there are too many arguments, or one is too long: a path that was cut would name another file.
std::optional<LByteBuffer> EncodeCommandBlock(const LStringList& arguments);

LStringList DecodeCommandBlock(ByteSpan block);

} // namespace tolvane
