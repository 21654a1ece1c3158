// Decoded sound kept in numbered files. An id names three of them: the samples as raw floats (".aud"), a waveform
// overview (".grf") and the format (".audinfo").
#pragma once

#include "base/file_system.h"

#include <bitset>
#include <memory>
#include <mutex>

namespace tolvane {

inline constexpr std::string_view kAudExtension = ".aud";
inline constexpr std::string_view kGraphExtension = ".grf";
inline constexpr std::string_view kAudInfoExtension = ".audinfo";

class LAudioFileStore {
public:
    static constexpr int kIdCount = 0xFFFE;

    // The store of this process, in a private folder that goes when nothing uses the store any more.
    static std::shared_ptr<LAudioFileStore> Shared();

    explicit LAudioFileStore(std::string folder);
    explicit LAudioFileStore(TemporaryFolder folder);

    const std::string& Folder() const { return m_folder; }
    std::string GetPath(int id, std::string_view extension) const;

    // The lowest id that has no files. When there is none, it first deletes the files that nothing refers to.
    std::optional<int> AllocateId();

    // Deletes the files, unless they were decoded from a file that is still the same.
    void Release(int id);

private:
    std::optional<int> TakeFreeId();
    void DeleteOrphans();

    TemporaryFolder m_ownedFolder;
    std::string m_folder;
    std::mutex m_mutex;
    std::bitset<kIdCount> m_held;
    std::bitset<kIdCount> m_present; // held, or with files in the folder
};

// Holds a new id; copies share it, and the last of them releases it.
class LAudioFileId {
public:
    explicit LAudioFileId(std::shared_ptr<LAudioFileStore> store = LAudioFileStore::Shared());

    // False when the store is full or has no folder.
    bool IsValid() const { return m_claim != nullptr; }

    // These three only for a valid id.
    int Number() const { return m_claim->number; }
    const LAudioFileStore& Store() const { return *m_claim->store; }
    std::string GetPath(std::string_view extension) const { return Store().GetPath(Number(), extension); }

private:
    struct Claim {
        Claim(std::shared_ptr<LAudioFileStore> from, int id) : store(std::move(from)), number(id) {}
        Claim(const Claim&) = delete;
        ~Claim() { store->Release(number); }

        std::shared_ptr<LAudioFileStore> store;
        int number;
    };

    std::shared_ptr<const Claim> m_claim;
};

} // namespace tolvane
