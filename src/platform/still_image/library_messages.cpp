#include "platform/still_image/backends.h"

#include <QtGlobal>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <png.h>
#include <tiffio.h>

namespace tolvane::still_image {
namespace {

// As libtiff words them on standard error.
void SayTiffMessage(const char* kind, const char* module, const char* format, va_list arguments)
{
    std::array<char, 1024> text{};
    std::vsnprintf(text.data(), text.size(), format, arguments);
    qWarning("%s%s%s%s.", module ? module : "", module ? ": " : "", kind, text.data());
}

void OnTiffWarning(const char* module, const char* format, va_list arguments)
{
    SayTiffMessage("Warning, ", module, format, arguments);
}

void OnTiffError(const char* module, const char* format, va_list arguments)
{
    SayTiffMessage("", module, format, arguments);
}

// What libpng does without a handler of its own, but through Qt's messages.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message)
{
    qWarning("libpng error: %s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp /*png*/, png_const_charp message)
{
    qWarning("libpng warning: %s", message);
}

} // namespace

void RouteLibraryMessages()
{
    static std::once_flag routed;
    std::call_once(routed, [] {
        TIFFSetWarningHandler(OnTiffWarning);
        TIFFSetErrorHandler(OnTiffError);
    });
}

} // namespace tolvane::still_image

// libtiff and libpng tell of what a file holds on standard error unless they are given a handler, and Qt gives them
// none for errors. Their texts are to reach Qt's messages, which the program escapes and marks as its own. libtiff has
// one handler for the process. A png_struct has its own, so every one of the process is given ours where it would
// have none: this definition takes the place of libpng's, to which it then hands the call.
extern "C" void png_set_error_fn(png_structrp png, png_voidp errorPointer, png_error_ptr onError,
                                 png_error_ptr onWarning)
{
    using Setter = void (*)(png_structrp, png_voidp, png_error_ptr, png_error_ptr);
    static const auto libpngOwn = reinterpret_cast<Setter>(dlsym(RTLD_NEXT, "png_set_error_fn"));
    if (libpngOwn)
        libpngOwn(png, errorPointer, onError ? onError : tolvane::still_image::OnPngError,
                  onWarning ? onWarning : tolvane::still_image::OnPngWarning);
}
