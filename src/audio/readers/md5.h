// The MD5 by which lossless formats check their samples or their files.
#pragma once

#include "base/bytes.h"

#include <array>
#include <memory>

extern "C" {
#include <libavutil/md5.h>
#include <libavutil/mem.h>
}

namespace tolvane {

class Md5 {
public:
    using Digest = std::array<uint8_t, 16>;

    // The allocation can fail, and Add and Finish pass the pointer on unchecked, so IsValid has to
    // be asked first.
    Md5() : m_md5(av_md5_alloc())
    {
        if (m_md5)
            av_md5_init(m_md5.get());
    }

    bool IsValid() const { return m_md5 != nullptr; }
    void Add(ByteSpan bytes) { av_md5_update(m_md5.get(), bytes.data(), bytes.size()); }

    // Ends the sum. The context is not initialised again, so one object serves for one digest.
    Digest Finish()
    {
        Digest digest{};
        av_md5_final(m_md5.get(), digest.data());
        return digest;
    }

private:
    struct Free {
        void operator()(AVMD5* md5) const { av_free(md5); }
    };
    std::unique_ptr<AVMD5, Free> m_md5;
};

} // namespace tolvane
