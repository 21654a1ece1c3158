/*
 * Decodes the sense bytes a drive returns, in fixed or descriptor format, into a key, its codes
 * and, for long operations, a progress value.
 */
#include "platform/scsi_transport.h"

namespace tolvane {
namespace {

// SPC-4 4.5.1. The lowest bit only tells a current error from a deferred one.
constexpr uint8_t kResponseCodeMask = 0x7E;
constexpr uint8_t kFixedFormat = 0x70;
constexpr uint8_t kDescriptorFormat = 0x72;

bool HasFormat(std::span<const uint8_t> data, uint8_t format, size_t size)
{
    // The size is compared first, so that empty data is never indexed.
    return data.size() >= size && (data[0] & kResponseCodeMask) == format;
}

} // namespace

ScsiSense ParseSense(std::span<const uint8_t> data)
{
    constexpr uint8_t kDeferredBit = 0x01;
    if (HasFormat(data, kFixedFormat, 14))
        return {SenseKey(data[2] & 0x0F), data[12], data[13], (data[0] & kDeferredBit) != 0};
    if (HasFormat(data, kDescriptorFormat, 4))
        return {SenseKey(data[1] & 0x0F), data[2], data[3], (data[0] & kDeferredBit) != 0};
    return {};
}

std::optional<double> ParseSenseProgress(std::span<const uint8_t> data)
{
    constexpr uint8_t kKeySpecificValid = 0x80;
    if (!HasFormat(data, kFixedFormat, 18) || !(data[15] & kKeySpecificValid))
        return std::nullopt;
    // With other keys these bytes do not hold progress; for an illegal request they point at the
    // faulty field.
    if (const SenseKey key = ParseSense(data).key; key != SenseKey::NoSense && key != SenseKey::NotReady)
        return std::nullopt;
    // A big-endian fraction of 65536: the bytes 0x40 0x00 give 0.25. The result stays below 1.
    return (data[16] << 8 | data[17]) / 65536.0;
}

} // namespace tolvane
