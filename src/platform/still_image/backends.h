// One reader, and where there is one a writer, for each library behind still_image.h.
#pragma once

#include "platform/still_image/still_image.h"

namespace tolvane::still_image {

// Sends what libtiff and libpng say of a file to Qt's messages. Any thread, as often as wanted.
void RouteLibraryMessages();

StillImageRead ReadWithQt(const StillImageReadRequest& request, const char* format);
LByteBuffer WriteWithQt(const StillImageWriteRequest& request);

bool IsHeif(ByteSpan file);
StillImageRead ReadHeif(const StillImageReadRequest& request);
LByteBuffer WriteHeif(const StillImageWriteRequest& request);

StillImageRead ReadCameraRaw(LTaskContext& task, const StillImageReadRequest& request);

// Nothing when a file of this size can hold such a picture and we can hold it too; otherwise why not. Asked before a
// library allocates for a header.
std::optional<StillImageFailure> CheckSize(int64_t width, int64_t height, ByteSpan file);

// From three or four bytes a pixel, red first, to B, G, R, A; and, as red and blue just change places, back.
void SwapRedAndBlue(uint8_t* to, size_t toBytes, const uint8_t* from, size_t fromBytes, int width);

} // namespace tolvane::still_image
