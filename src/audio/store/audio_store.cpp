/*
 * Hands out numbers for stored sound and deletes the files when they are no longer needed. m_held
 * marks the ids claimed in this process, and m_present adds those whose files were found or kept,
 * so held ids are a subset of present ones. An LAudioFileId takes an id through AllocateId, and
 * its last copy gives it back through Release. The mutex guards both sets once the store is
 * constructed.
 */
#include "audio/store/audio_store.h"

#include "audio/store/aud_info.h"
#include "base/folders.h"
#include "base/path.h"

namespace tolvane {
namespace {

constexpr std::string_view kExtensions[] = {kAudExtension, kGraphExtension, kAudInfoExtension};

// A title that is no number counts as 0.
std::optional<int> IdOfFile(std::string_view name)
{
    const int id = ParseInt(GetFileTitle(name));
    // Keeps the value within the bitsets: ids run from 0 to 65533.
    return id >= 0 && id < LAudioFileStore::kIdCount ? std::optional(id) : std::nullopt;
}

} // namespace

std::shared_ptr<LAudioFileStore> LAudioFileStore::Shared()
{
    static std::mutex mutex;
    // Weak, so that this variable does not keep the store and its folder alive. The lock above
    // stops two threads from each creating a store.
    static std::weak_ptr<LAudioFileStore> current;

    const std::lock_guard lock(mutex);
    std::shared_ptr<LAudioFileStore> store = current.lock();
    if (!store)
        current = store = std::make_shared<LAudioFileStore>(TemporaryFolder(GetCachesFolder(), "tolvane-audio"));
    return store;
}

LAudioFileStore::LAudioFileStore(std::string folder) : m_folder(std::move(folder))
{
    // Only samples mark an id as present; an overview or format file left alone does not.
    for (const std::string& name : LDirectoryIterator(m_folder, "*.aud")) {
        if (const std::optional<int> id = IdOfFile(name))
            m_present.set(*id);
    }
}

LAudioFileStore::LAudioFileStore(TemporaryFolder folder)
    : m_ownedFolder(std::move(folder)), m_folder(m_ownedFolder.Path())
{}

std::string LAudioFileStore::GetPath(int id, std::string_view extension) const
{
    return PathCombine(m_folder, IntToString(id), extension);
}

std::optional<int> LAudioFileStore::AllocateId()
{
    if (m_folder.empty())
        return std::nullopt;
    const std::lock_guard lock(m_mutex);
    // The folder is searched only when all ids are taken, since files kept by Release may then be
    // given up. If all are held, the result is still empty.
    if (m_present.all())
        DeleteOrphans();
    return TakeFreeId();
}

void LAudioFileStore::Release(int id)
{
    // The files are handled before the lock is taken. The id is still marked held and present
    // meanwhile, so no other caller can be given it until its files are dealt with.
    const bool keep = AudInfoMatchesSource(GetPath(id, kAudInfoExtension));
    if (!keep) {
        for (const std::string_view extension : kExtensions)
            DeleteFile(GetPath(id, extension));
    }
    const std::lock_guard lock(m_mutex);
    m_held.reset(id);
    m_present.set(id, keep);
}

std::optional<int> LAudioFileStore::TakeFreeId()
{
    // The caller must hold m_mutex. Both bits are set together, before the id is handed out.
    for (int id = 0; id < kIdCount; ++id) {
        if (!m_present[id]) {
            m_present.set(id);
            m_held.set(id);
            return id;
        }
    }
    return std::nullopt;
}

void LAudioFileStore::DeleteOrphans()
{
    for (const std::string& name : LDirectoryIterator(m_folder)) {
        const std::optional<int> id = IdOfFile(name);
        // Files with other extensions are left alone even when their title is a number.
        if (id && !m_held[*id] && HasAnyExtension(name, kExtensions))
            DeleteFile(PathCombine(m_folder, name));
    }
    m_present = m_held;
}

LAudioFileId::LAudioFileId(std::shared_ptr<LAudioFileStore> store)
{
    if (const std::optional<int> id = store->AllocateId())
        m_claim = std::make_shared<Claim>(std::move(store), *id);
}

} // namespace tolvane
