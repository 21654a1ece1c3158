#include "services/suite/command_block.h"

#include <algorithm>
#include <cstring>

namespace tolvane {
namespace {

constexpr size_t FieldOffset(size_t index)
{
    return sizeof(int32_t) + index * kCommandBlockFieldSize;
}

} // namespace

std::optional<LByteBuffer> EncodeCommandBlock(const LStringList& arguments)
{
    if (arguments.size() > kCommandBlockFields)
        return std::nullopt;
    LByteBuffer block(kCommandBlockSize);
    const auto count = static_cast<int32_t>(arguments.size());
    std::memcpy(block.data(), &count, sizeof count);
    for (size_t index = 0; index < arguments.size(); ++index) {
        if (arguments[index].size() >= kCommandBlockFieldSize)
            return std::nullopt;
        std::ranges::copy(arguments[index], &block[FieldOffset(index)]);
    }
    return block;
}

LStringList DecodeCommandBlock(ByteSpan block)
{
    if (block.size() != kCommandBlockSize)
        return {};
    int32_t count = 0;
    std::memcpy(&count, block.data(), sizeof count);

    LStringList arguments(std::clamp<int32_t>(count, 0, kCommandBlockFields));
    for (size_t index = 0; index < arguments.size(); ++index) {
        const ByteSpan field = block.subspan(FieldOffset(index), kCommandBlockFieldSize - 1);
        arguments[index].assign(field.begin(), std::ranges::find(field, 0));
    }
    return arguments;
}

} // namespace tolvane
